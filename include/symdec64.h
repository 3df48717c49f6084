/*
 * symdec64 — barcode and two-dimensional symbol decoding library.
 *
 * Plain C interface of the five decoder families: linear (1-D, GS1 DataBar,
 * postal four-state codes, Pharmacode), Data Matrix, QR Code and Micro QR,
 * PDF417 and Aztec.
 *
 * Image model, common to every family: an 8-bit greyscale image is passed as
 * its number of rows (height), its number of columns (width) and an array of
 * `height` row pointers, each to `width` bytes (0 darkest, 255 lightest).
 * Rows need not be contiguous.
 *
 * Every record below is laid out field by field in the order given, with
 * natural alignment on 64-bit targets; the sizes and offsets that callers
 * rely on are pinned by static assertions at the end of this file.
 */
#ifndef SYMDEC64_H
#define SYMDEC64_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define SYMDEC64_API
#elif defined(SYMDEC64_BUILDING)
#define SYMDEC64_API __attribute__((visibility("default")))
#else
#define SYMDEC64_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Linear family
 * ==================================================================== */

/* Every linear handle is an option set; its first 32-bit field holds this. */
#define SYMDEC64_LINEAR_HANDLE_MAGIC 0x7178FB0Du

/* Linear symbology identifiers (option field 1 and `LinearResult.symbology`). */
enum LinearSymbology {
    LINEAR_CODE128 = 1,
    LINEAR_CODE39 = 2,
    LINEAR_CODABAR = 3,
    LINEAR_INTERLEAVED_2_OF_5 = 4,
    LINEAR_EAN13 = 5,
    LINEAR_EAN8 = 6,
    LINEAR_UPCE = 7,
    LINEAR_POSTNET = 8,
    LINEAR_INTELLIGENT_MAIL = 9,
    LINEAR_PHARMACODE = 10,
    LINEAR_DATABAR_OMNIDIRECTIONAL = 11,
    LINEAR_DATABAR_LIMITED = 12,
    LINEAR_DATABAR_EXPANDED = 13,
    LINEAR_EAN13_ADDON = 14,
    LINEAR_UPCE_ADDON = 15,
    LINEAR_CODE93 = 16,
    LINEAR_FOUR_STATE = 17,
    /* Option value only: the four-state code in its 69-bar layout. */
    LINEAR_FOUR_STATE_69 = 18
};

/* `LinearResult.status` values. */
enum LinearStatus {
    LINEAR_SUCCESSFUL = 0,
    LINEAR_CHECKSUM_FAILED = 6,
    LINEAR_NOT_CONFIRMED = 7,
    LINEAR_NOT_QUIET_ZONE = 8,
    LINEAR_COMPOSITE_NOT_READ = 9
};

typedef struct LinearOptionSet LinearOptionSet;

/* 21 signed 32-bit fields (0..20). Out-of-range values are replaced or
 * clamped silently when a decode copies them. */
typedef struct LinearOptions {
    int32_t maxResults;          /*  0: 1..100, else 1 */
    int32_t symbology;           /*  1: selection, see LinearSymbology; <= 0 default set */
    int32_t unused2;             /*  2: not used by the linear family */
    int32_t grading;             /*  3: 1 = scan reflectance grading on */
    int32_t i25CheckDigit;       /*  4: 1 = Interleaved 2 of 5 check digit must verify */
    int32_t code39CheckChar;     /*  5: 1 = Code 39 check character must verify */
    int32_t quietZoneRatio;      /*  6: 4..18 narrow widths, else automatic (-1) */
    int32_t maxStartOffset;      /*  7: elements before a symbol's start; 0 exact, < 0 anywhere */
    int32_t imbRepairCount;      /*  8: Intelligent Mail damaged characters tried */
    int32_t pharmacodeOption;    /*  9: 0..5 */
    int32_t scanDirections;      /* 10: 0 columns, 1 rows, 2 both */
    int32_t scanLineDistance;    /* 11: 1..20 pixels, else 8 */
    int32_t codabarCheckChar;    /* 12: 1 = Codabar check character must verify */
    int32_t code39FullAscii;     /* 13: 1 = full ASCII interpretation */
    int32_t roiFirstColumn;      /* 14 */
    int32_t roiLastColumn;       /* 15 */
    int32_t roiFirstRow;         /* 16 */
    int32_t roiLastRow;          /* 17 */
    int32_t fourStateBarCount;   /* 18: 20..99 (99 = any), else 65 */
    int32_t fourStatePolarity;   /* 19: 1 dark on light, 2 light on dark */
    int32_t scanStrategy;        /* 20: 0 raster, 1 and 2 single-line strategies */
} LinearOptions;

typedef struct LinearImageInfo {
    int32_t count;   /* results of the last decode */
    int32_t status;  /* image status (1 nothing recognised, 2 nothing accepted, else result status) */
    int32_t timeOut; /* always 0: the linear family has no time limit */
} LinearImageInfo;

typedef struct ScanLineRead {
    int16_t startX, startY, endX, endY; /* symbol extent along this scan line */
    uint8_t selected;  /* 1 on the read that `LinearResult.selectedRead` names */
    uint8_t quietZone; /* 1 when both quiet zones were found */
    uint8_t checkOk;   /* 1 when the check character verified or none is required */
    uint8_t length;    /* data length of this read */
    char* data;        /* this read's own zero-terminated copy of its data */
} ScanLineRead;

/* Measured profile, nine values: decode grade (4.0), symbol contrast, minimum
 * reflectance, maximum reflectance, global threshold, minimum edge contrast,
 * modulation, defects, decodability. Grade blocks, nine values 0..4: decode,
 * symbol contrast, minimum reflectance, 4.0, minimum edge contrast,
 * modulation, defects, decodability, scan grade. */
typedef struct LinearGrading {
    float profile[9];       /* `ReflectanceProfile` of the selected read */
    float grades[9];        /* grades of the selected read */
    float averageGrades[9]; /* grades averaged over all graded reads */
} LinearGrading;

typedef struct LinearResult {
    int16_t status;         /* LinearStatus */
    int16_t corners[8];     /* four corner points, each as y then x */
    int16_t symbology;      /* LinearSymbology */
    uint8_t selectedRead;   /* index (0..9) of the reported read */
    uint8_t length;         /* number of data characters (low 8 bits) */
    char* data;             /* zero-terminated; the symbology identifier ("]C1", ...) is in the 3 bytes before it */
    ScanLineRead reads[10];
    LinearGrading grading;  /* all zero unless grading was on */
    unsigned char* sharedArea; /* 7752-byte per-decode block of the four-state decoder */
} LinearResult;

/* The two integers are ignored (the linear family has no image maximum). */
SYMDEC64_API LinearOptionSet* Connect_L_Decoder(int maxHeight, int maxWidth);
SYMDEC64_API LinearOptionSet* Create_L_Options(LinearOptionSet* handle, const LinearOptions* options);
/* Key 1000: 0 reports UPC-E as 8 digits, anything else as the 12-digit UPC-A expansion. */
SYMDEC64_API int Set_L_Addition_Option(LinearOptionSet* handle, int key, int value);
SYMDEC64_API int Decode_L_Bits(LinearOptionSet* handle, int height, int width, unsigned char** rows);
SYMDEC64_API LinearImageInfo* GetL_ImageInfo(LinearOptionSet* handle);
SYMDEC64_API LinearResult* GetL_Info(LinearOptionSet* handle, int index);
SYMDEC64_API void Delete_L_Options(LinearOptionSet* handle);
SYMDEC64_API void Disconnect_L_Decoder(LinearOptionSet* handle);

/* ======================================================================
 * Data Matrix family
 * ==================================================================== */

typedef struct DmDecoder DmDecoder;
typedef struct DmOptionSet DmOptionSet;

typedef struct DmOptions {
    int32_t maxSymbols;   /* 0: 1..400 */
    int32_t polarity;     /* 1: 1 dark on light, 2 light on dark, 3 both */
    int32_t mirror;       /* 2: 1 normal, 2 mirrored, 3 both */
    int32_t searchLevel;  /* 3: 0..6 */
    int32_t gradingMask;  /* 4: 0 off; bit 0 axial, 1 print growth, 2 contrast, 3 grid/fixed pattern/modulation */
    int32_t searchMethod; /* 5: 0 full, 1 half resolution, 2 outlier filter, 3 full then half */
    int32_t reserved6;    /* 6: never read */
    int32_t prefilter;    /* 7: 0..6 */
    int32_t refineTwice;  /* 8: 0 or 1 */
} DmOptions;

/* Layout of the three integers `GetDM_ImageInfo` points at. */
typedef struct DmImageInfo {
    int32_t count;      /* records in the result table */
    int32_t notDecoded; /* 0 decoded; 1 nothing, 2 finder/sampling, 3 grid/size, 5 error correction */
    int32_t status;     /* reserved, 0 */
} DmImageInfo;

typedef struct DmResult {
    float corners[8];              /*   0: four (row, column) points */
    int32_t length;                /*  32: text length, identifier excluded */
    int32_t reserved36;            /*  36 */
    char* text;                    /*  40: "]dN" identifier in the 3 bytes before it */
    int32_t decodeStatus;          /*  48: corrected codewords, negative when not decoded */
    int32_t rows;                  /*  52 */
    int32_t columns;               /*  56 */
    int32_t appendCount;           /*  60: structured append symbols (255 reader programming) */
    int32_t appendPosition;        /*  64 */
    int32_t fileId1;               /*  68 */
    int32_t fileId2;               /*  72 */
    int32_t mirrored;              /*  76 */
    int32_t halfResolution;        /*  80 */
    int32_t polarity;              /*  84: 0 dark on light, 255 light on dark, 127 unknown */
    float symbolContrast;          /*  88 */
    float axialNonUniformity;      /*  92 */
    float gridNonUniformity;       /*  96 */
    float fixedPatternDamage;      /* 100 */
    float unusedErrorCorrection;   /* 104 */
    float printGrowthHorizontal;   /* 108 */
    float printGrowthVertical;     /* 112 */
    int32_t symbolContrastGrade;   /* 116 */
    int32_t axialNonUniformityGrade; /* 120 */
    int32_t gridNonUniformityGrade;  /* 124 */
    float fixedPatternDamageGrade;   /* 128 */
    int32_t unusedErrorCorrectionGrade; /* 132 */
    float modulationGrade;         /* 136 */
    int32_t decodeGrade;           /* 140 */
    int32_t overallGrade;          /* 144 */
    int32_t reserved148;           /* 148 */
} DmResult;

SYMDEC64_API DmDecoder* Connect_DM_Decoder(int maxHeight, int maxWidth);
SYMDEC64_API DmOptionSet* Create_DM_Options(DmDecoder* decoder, const DmOptions* options);
SYMDEC64_API DmOptionSet* Create_DM_OptionsP(DmDecoder* decoder, int maxSymbols, int polarity, int mirror,
                                             int searchLevel, int gradingMask, int searchMethod, int reserved6,
                                             int prefilter, int refineTwice);
SYMDEC64_API int DecodeDM_Bits(DmOptionSet* set, int height, int width, unsigned char** rows);
/* Points at three integers laid out as `DmImageInfo`. */
SYMDEC64_API int* GetDM_ImageInfo(DmOptionSet* set);
SYMDEC64_API DmResult* GetDM_Info(DmOptionSet* set, int index);
SYMDEC64_API void Delete_DM_Options(DmOptionSet** handle);
SYMDEC64_API void Disconnect_DM_Decoder(DmDecoder** handle);

/* ======================================================================
 * QR Code and Micro QR family
 * ==================================================================== */

typedef struct QrDecoder QrDecoder;
typedef struct QrOptionSet QrOptionSet;

typedef struct QrOptions {
    int32_t maxSymbols;      /* 0: 1..10 */
    int32_t polarity;        /* 1: 1 dark on light, 2 light on dark, 3 both */
    int32_t mirror;          /* 2: 1 normal, 2 mirrored, 3 both */
    int32_t reserved3;       /* 3: stored as 0 */
    int32_t qualityGrading;  /* 4: non-zero computes the print-quality block */
    int32_t reserved5;       /* 5: stored as 0 */
    int32_t timeLimitMs;     /* 6: stored, not enforced */
    int32_t preprocess;      /* 7: 0 none, 1 sharpening, 2 band binarisation */
    int32_t symbolKinds;     /* 8: 0 QR Code, 1 Micro QR, 2 both */
    int32_t relaxedGeometry; /* 9: 0 or 1 */
} QrOptions;

/* `QrImageInfo.status` codes. */
enum QrStatus {
    QR_DECODED = 0,
    QR_NOT_LOCATED = 2,
    QR_GEOMETRY_FAILED = 3,
    QR_CORRECTION_FAILED = 4,
    QR_DATA_FAILED = 5,
    QR_STRUCTURED_APPEND = 10
};

typedef struct QrImageInfo {
    int32_t count;
    int32_t status;      /* QrStatus */
    int32_t reserved[4]; /* written as 0 */
} QrImageInfo;

typedef struct QrQualityBlock {
    float symbolContrast;
    float axialNonUniformity;
    float gridNonUniformity;
    float unusedErrorCorrection;
    float symbolContrastGrade;
    float axialNonUniformityGrade;
    float gridNonUniformityGrade;
    float unusedErrorCorrectionGrade;
    float modulationGrade;
    float fixedPatternGrade;
    float formatInformationGrade;
    float versionInformationGrade;
    float decodeGrade;
    float overallGrade;
} QrQualityBlock;

typedef struct QrResult {
    float corners[8];       /*   0: (row, column): top-right, top-left, bottom-left, bottom-right */
    int32_t length;         /*  32: UTF-16 code units, identifier excluded */
    int32_t reserved36;     /*  36 */
    uint16_t* text;         /*  40: UTF-16, "]Qn" identifier in the 3 units before it */
    int32_t correctedCount; /*  48: -13 correction failed, -1 not reached */
    int32_t size;           /*  52: modules per side */
    int32_t version;        /*  56: 1..40, Micro QR M1..M4 as 1..4 */
    int32_t ecLevel;        /*  60: 'L', 'M', 'Q', 'H' or '?' */
    int32_t mask;           /*  64: -1 unknown */
    int32_t micro;          /*  68 */
    int32_t polarity;       /*  72: 1 as given, 2 inverted */
    int32_t mirrored;       /*  76 */
    QrQualityBlock quality; /*  80 */
} QrResult;

SYMDEC64_API QrDecoder* Connect_QR_Decoder(int maxRows, int maxColumns);
SYMDEC64_API QrOptionSet* Create_QR_Options(QrDecoder* decoder, const QrOptions* options);
SYMDEC64_API QrOptionSet* Create_QR_OptionsP(QrDecoder* decoder, int maxSymbols, int polarity, int mirror,
                                             int reserved3, int qualityGrading, int reserved5, int timeLimitMs,
                                             int preprocess, int symbolKinds, int relaxedGeometry);
SYMDEC64_API int DecodeQR_Bits(QrOptionSet* set, int rows, int columns, unsigned char** rowPointers);
SYMDEC64_API QrImageInfo* GetQR_ImageInfo(QrOptionSet* set);
SYMDEC64_API QrResult* GetQR_Info(QrOptionSet* set, int index);
SYMDEC64_API void Delete_QR_Options(QrOptionSet* set);
SYMDEC64_API void Disconnect_QR_Decoder(QrDecoder* decoder);

/* ======================================================================
 * PDF417 family
 * ==================================================================== */

/* The handle is both decoder and option set; its first four bytes are "417I". */
#define SYMDEC64_PDF417_MAGIC 0x49373134u

typedef struct Pdf417OptionSet Pdf417OptionSet;

typedef struct Pdf417Options {
    int32_t maxResults;        /* 0 */
    int32_t searchMode;        /* 1: 0, 1, 2 (99 = 2) */
    int32_t grading;           /* 2: non-zero computes the print-quality block */
    int32_t orientationPasses; /* 3: 0, 1, 3, else all four */
    int32_t imageFilter;       /* 4: -1 lighten, 1 darken, else none */
    int32_t timeLimitMs;       /* 5: 0 = no limit */
    int32_t lineStep;          /* 6: scan-line distance, < 1 = preset */
} Pdf417Options;

typedef struct Pdf417ImageInfo {
    int32_t count;          /* results (0 after a time-out) */
    int32_t code;           /* 0, or the failure record's code */
    const char* message;    /* text of the code */
    int32_t stopReason;     /* 0 all inspected, 1 time-out, 2 terminated */
    const char* stopText;
} Pdf417ImageInfo;

/* 20 values, -1 where not established. */
typedef struct Pdf417QualityBlock {
    float symbolContrast;
    float minReflectance;
    float maxReflectance;
    float globalThreshold;
    float minEdgeContrast;
    float modulation;
    float defects;
    float decodability;
    float reserved8;
    float unusedErrorCorrection;
    float decodeGrade;
    float symbolContrastGrade;
    float minReflectanceGrade;
    float edgeContrastGrade;
    float modulationGrade;
    float defectsGrade;
    float decodabilityGrade;
    float unusedErrorCorrectionGrade;
    float overallGrade;
    float reserved19;
} Pdf417QualityBlock;

/* The public view of one result or of the failure record. */
typedef struct Pdf417ResultView {
    int32_t code;           /*   0: 0 decoded, else a negative message code */
    int32_t corners[8];     /*   4: (row, column) points, clamped to the image */
    int32_t located;        /*  36 */
    int32_t correctedCount; /*  40 */
    int32_t dataColumns;    /*  44 */
    int32_t rows;           /*  48 */
    int32_t reserved52;     /*  52 */
    const char* message;    /*  56 */
    int32_t ecLevel;        /*  64 */
    int32_t length;         /*  68 */
    char* text;             /*  72: null unless decoded */
    char* text2;            /*  80: the same text */
    Pdf417QualityBlock quality; /* 88 */
} Pdf417ResultView;

SYMDEC64_API Pdf417OptionSet* Connect_PDF417_Decoder(int maxRows, int maxColumns);
SYMDEC64_API Pdf417OptionSet* Create_PDF417_Options(Pdf417OptionSet* handle, const Pdf417Options* options);
SYMDEC64_API int DecodePDF417_Bits(Pdf417OptionSet* set, int rows, int columns, unsigned char** rowPointers);
/* The same function under its second export name. */
SYMDEC64_API int Decode_PDF417_Bits(Pdf417OptionSet* set, int rows, int columns, unsigned char** rowPointers);
SYMDEC64_API Pdf417ImageInfo* GetPDF417_ImageInfo(Pdf417OptionSet* set);
SYMDEC64_API Pdf417ResultView* GetPDF417_Info(Pdf417OptionSet* set, int index);
SYMDEC64_API void Delete_PDF417_Options(Pdf417OptionSet** handleVariable);
SYMDEC64_API void Disconnect_PDF417_Decoder(Pdf417OptionSet** handleVariable);

/* ======================================================================
 * Aztec family
 * ==================================================================== */

#define SYMDEC64_AZTEC_DECODER_MAGIC 0x0B924D94476789FBull
#define SYMDEC64_AZTEC_OPTIONS_MAGIC 0x0B924D94475789FBull

typedef struct AzDecoder AzDecoder;
typedef struct AzOptionSet AzOptionSet;

/* Nine integers stored with the option set; no decoding stage reads them. */
typedef struct AzOptions {
    int32_t values[9];
} AzOptions;

/* Layout of the two integers `Get_AZ_ImageInfo` points at. */
typedef struct AzImageInfo {
    int32_t count;  /* 0 or 1 */
    int32_t status; /* 0 decoded, -1 not found or rejected, -7 mode message, -8 data codewords */
} AzImageInfo;

typedef struct AzResult {
    float corners[8];        /*   0: (row, column) centres of the outermost modules */
    int32_t length;          /*  32 */
    int32_t reserved36;      /*  36 */
    char* text;              /*  40 */
    int32_t correctedCount;  /*  48 */
    int32_t size;            /*  52: modules per side */
    int32_t compact;         /*  56 */
    int32_t layers;          /*  60 */
    int32_t dataCodewords;   /*  64 */
    int32_t reserved68[13];  /*  68 */
    int32_t codewordBits;    /* 120 */
    int32_t totalCodewords;  /* 124 */
} AzResult;

SYMDEC64_API AzDecoder* Connect_AZ_Decoder(int maxHeight, int maxWidth);
SYMDEC64_API AzOptionSet* Create_AZ_Options(AzDecoder* decoder, const AzOptions* options);
SYMDEC64_API int Decode_AZ_Bits(AzOptionSet* set, int height, int width, unsigned char** rows);
/* Points at two integers laid out as `AzImageInfo`. */
SYMDEC64_API int* Get_AZ_ImageInfo(AzOptionSet* set);
SYMDEC64_API AzResult* Get_AZ_Info(AzOptionSet* set, int index);
/* Both take the address of the handle variable (set to null) or the handle itself. */
SYMDEC64_API void Delete_AZ_Options(AzOptionSet** handle);
SYMDEC64_API void Disconnect_AZ_Decoder(AzDecoder** handle);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ======================================================================
 * Layout checks (64-bit targets)
 * ==================================================================== */
#ifdef __cplusplus
#define SYMDEC64_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define SYMDEC64_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
SYMDEC64_STATIC_ASSERT(sizeof(LinearOptions) == 84, "LinearOptions is 21 integers");
SYMDEC64_STATIC_ASSERT(sizeof(LinearImageInfo) == 12, "LinearImageInfo is 3 integers");
SYMDEC64_STATIC_ASSERT(sizeof(ScanLineRead) == 24, "ScanLineRead size");
SYMDEC64_STATIC_ASSERT(offsetof(LinearResult, symbology) == 18, "LinearResult.symbology");
SYMDEC64_STATIC_ASSERT(offsetof(LinearResult, data) == 24, "LinearResult.data");
SYMDEC64_STATIC_ASSERT(offsetof(LinearResult, reads) == 32, "LinearResult.reads");
SYMDEC64_STATIC_ASSERT(offsetof(LinearResult, grading) == 272, "LinearResult.grading");
SYMDEC64_STATIC_ASSERT(offsetof(LinearResult, sharedArea) == 384, "LinearResult.sharedArea");

SYMDEC64_STATIC_ASSERT(sizeof(DmOptions) == 36, "DmOptions is 9 integers");
SYMDEC64_STATIC_ASSERT(sizeof(DmImageInfo) == 12, "DmImageInfo is 3 integers");
SYMDEC64_STATIC_ASSERT(sizeof(DmResult) == 152, "DmResult is 152 bytes");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, length) == 32, "DmResult.length");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, text) == 40, "DmResult.text");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, decodeStatus) == 48, "DmResult.decodeStatus");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, appendCount) == 60, "DmResult.appendCount");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, polarity) == 84, "DmResult.polarity");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, symbolContrast) == 88, "DmResult.symbolContrast");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, printGrowthVertical) == 112, "DmResult.printGrowthVertical");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, symbolContrastGrade) == 116, "DmResult.symbolContrastGrade");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, fixedPatternDamageGrade) == 128, "DmResult.fixedPatternDamageGrade");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, modulationGrade) == 136, "DmResult.modulationGrade");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, decodeGrade) == 140, "DmResult.decodeGrade");
SYMDEC64_STATIC_ASSERT(offsetof(DmResult, overallGrade) == 144, "DmResult.overallGrade");

SYMDEC64_STATIC_ASSERT(sizeof(QrOptions) == 40, "QrOptions is 10 integers");
SYMDEC64_STATIC_ASSERT(sizeof(QrImageInfo) == 24, "QrImageInfo is 6 integers");
SYMDEC64_STATIC_ASSERT(sizeof(QrQualityBlock) == 56, "QrQualityBlock is 14 floats");
SYMDEC64_STATIC_ASSERT(sizeof(QrResult) == 136, "QrResult is 136 bytes");
SYMDEC64_STATIC_ASSERT(offsetof(QrResult, length) == 32, "QrResult.length");
SYMDEC64_STATIC_ASSERT(offsetof(QrResult, text) == 40, "QrResult.text");
SYMDEC64_STATIC_ASSERT(offsetof(QrResult, correctedCount) == 48, "QrResult.correctedCount");
SYMDEC64_STATIC_ASSERT(offsetof(QrResult, ecLevel) == 60, "QrResult.ecLevel");
SYMDEC64_STATIC_ASSERT(offsetof(QrResult, mirrored) == 76, "QrResult.mirrored");
SYMDEC64_STATIC_ASSERT(offsetof(QrResult, quality) == 80, "QrResult.quality");

SYMDEC64_STATIC_ASSERT(sizeof(Pdf417Options) == 28, "Pdf417Options is 7 integers");
SYMDEC64_STATIC_ASSERT(offsetof(Pdf417ImageInfo, message) == 8, "Pdf417ImageInfo.message");
SYMDEC64_STATIC_ASSERT(offsetof(Pdf417ImageInfo, stopText) == 24, "Pdf417ImageInfo.stopText");
SYMDEC64_STATIC_ASSERT(sizeof(Pdf417QualityBlock) == 80, "Pdf417QualityBlock is 20 floats");
SYMDEC64_STATIC_ASSERT(sizeof(Pdf417ResultView) == 168, "Pdf417ResultView is 168 bytes");
SYMDEC64_STATIC_ASSERT(offsetof(Pdf417ResultView, corners) == 4, "Pdf417ResultView.corners");
SYMDEC64_STATIC_ASSERT(offsetof(Pdf417ResultView, located) == 36, "Pdf417ResultView.located");
SYMDEC64_STATIC_ASSERT(offsetof(Pdf417ResultView, message) == 56, "Pdf417ResultView.message");
SYMDEC64_STATIC_ASSERT(offsetof(Pdf417ResultView, ecLevel) == 64, "Pdf417ResultView.ecLevel");
SYMDEC64_STATIC_ASSERT(offsetof(Pdf417ResultView, text) == 72, "Pdf417ResultView.text");
SYMDEC64_STATIC_ASSERT(offsetof(Pdf417ResultView, text2) == 80, "Pdf417ResultView.text2");
SYMDEC64_STATIC_ASSERT(offsetof(Pdf417ResultView, quality) == 88, "Pdf417ResultView.quality");

SYMDEC64_STATIC_ASSERT(sizeof(AzOptions) == 36, "AzOptions is 9 integers");
SYMDEC64_STATIC_ASSERT(sizeof(AzImageInfo) == 8, "AzImageInfo is 2 integers");
SYMDEC64_STATIC_ASSERT(sizeof(AzResult) == 128, "AzResult is 128 bytes");
SYMDEC64_STATIC_ASSERT(offsetof(AzResult, length) == 32, "AzResult.length");
SYMDEC64_STATIC_ASSERT(offsetof(AzResult, text) == 40, "AzResult.text");
SYMDEC64_STATIC_ASSERT(offsetof(AzResult, correctedCount) == 48, "AzResult.correctedCount");
SYMDEC64_STATIC_ASSERT(offsetof(AzResult, dataCodewords) == 64, "AzResult.dataCodewords");
SYMDEC64_STATIC_ASSERT(offsetof(AzResult, codewordBits) == 120, "AzResult.codewordBits");
SYMDEC64_STATIC_ASSERT(offsetof(AzResult, totalCodewords) == 124, "AzResult.totalCodewords");
#endif

#endif /* SYMDEC64_H */
