// Linear family: 1-D symbologies, GS1 DataBar, postal codes and Pharmacode.
#include <zint.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "families/family.h"
#include "families/generators.h"

#ifdef SYMBENCH_WITH_LINEAR
#include "symdec64.h"
#endif

namespace symbench {
namespace {

using symtest::EncodedSymbol;
using symtest::Random;
using symtest::SymbolSpec;

// Keeps only the decimal digits, in their order. The cast to unsigned char keeps std::isdigit
// defined for bytes above 127.
std::string DigitsOnly(const std::string& text) {
    std::string out;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) out += c;
    return out;
}

// Drops one leading GS (0x1D), the FNC1 mark LinearDecoder puts in front of "]C1" reads, so texts
// with and without it compare equal. An empty text is returned as it is.
std::string WithoutLeadingGs(const std::string& text) {
    return !text.empty() && text[0] == '\x1D' ? text.substr(1) : text;
}

// Removes every occurrence of any character listed in `characters`. The text is taken by value, so
// the caller's string is left unchanged.
std::string Without(std::string text, const std::string& characters) {
    std::erase_if(text, [&](char c) { return characters.find(c) != std::string::npos; });
    return text;
}

// DataBar carries a GTIN, reported with its AI "01"; some readers give the 14 digits alone.
std::string WithGtinAi(const std::string& text) {
    // Only a text of exactly 14 digits gets the prefix. The 16-character result passes through
    // unchanged a second time, so applying this to a truth that already has the AI does nothing.
    return text.size() == 14 && DigitsOnly(text) == text ? "01" + text : text;
}

// UPC-A is reported as EAN-13 with a leading 0; some readers give 12 digits.
std::string AsEan13(const std::string& text) {
    // Only a text of exactly twelve digits gains the '0'. A 13-digit text is returned as it is, so
    // EAN-13 reads and the expected text meet in one form.
    return text.size() == 12 && DigitsOnly(text) == text ? "0" + text : text;
}

// The UPC-A expansion of an eight-digit UPC-E number ("0", six digits, check).
std::string UpcEToUpcA(const std::string& upce) {
    // Expects at least eight characters: the number system at 0, six digits at 1-6 and the check
    // digit at 7.
    const std::string d = upce.substr(1, 6);
    const char check = upce[7];
    std::string body;
    // The last of the six digits picks the expansion. Each case builds a ten-digit body, so the
    // result always has twelve digits. For "01234565", d = "123456" ends in '6', so the body is
    // "12345" + "0000" + "6" and the result is "012345000065". For d = "123450" the body is "12" +
    // "0" + "0000" + "345".
    switch (d[5]) {
        case '0': case '1': case '2': body = d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3); break;
        case '3': body = d.substr(0, 3) + "00000" + d.substr(3, 2); break;
        case '4': body = d.substr(0, 4) + "00000" + d[4]; break;
        default: body = d.substr(0, 5) + "0000" + d[5]; break;
    }
    return upce.substr(0, 1) + body + check;
}

// UPC-E with add-on is reported with the twelve-digit expansion; readers
// that keep the eight UPC-E digits are brought to the same form.
std::string UpcEAddOnComparable(const std::string& text) {
    const std::string digits = DigitsOnly(text);
    // Ten digits are UPC-E with a two-digit add-on, thirteen are UPC-E with a five-digit add-on.
    // The first eight are expanded and the add-on is appended, so "01234565" + "12" becomes
    // "01234500006512". Other lengths, such as an already expanded 14 or 17 digits, come back as
    // digits only, which makes the mapping stable when applied twice.
    if (digits.size() == 10 || digits.size() == 13) return UpcEToUpcA(digits.substr(0, 8)) + digits.substr(8);
    return digits;
}

// Twelve random digits, one short of an EAN-13. The symbologies that use this take their expected
// text from the encoder's human-readable form rather than from this data.
std::string Gtin13Body(Random& random) { return RandomString(random, kDigits, 12); }

std::string RandomDate(Random& random) {
    char date[7];
    // YYMMDD with year 20-35, month 1-12 and a day of at most 28, so every date exists in every
    // month. Seven bytes hold the six digits and the terminator.
    std::snprintf(date, sizeof date, "%02d%02d%02d", random.Int(20, 35), random.Int(1, 12), random.Int(1, 28));
    return date;
}

// GS1 element strings: a GTIN, and sometimes a batch and an expiry date.
std::string Gs1Data(Random& random) {
    // Thirteen random digits followed by their check digit make a valid 14-digit GTIN for AI 01.
    const std::string gtin = RandomString(random, kDigits, 13);
    std::string data = "[01]" + gtin + Gs1CheckDigit(gtin);
    // The three optional element strings are drawn independently, so any subset of batch (10),
    // expiry date (17) and serial (21) may follow the GTIN, always in that order.
    if (random.Chance(0.7)) data += "[10]" + RandomString(random, kUpperAlphanumeric, 1, 10);
    if (random.Chance(0.5)) data += "[17]" + RandomDate(random);
    if (random.Chance(0.3)) data += "[21]" + RandomString(random, kUpperAlphanumeric, 1, 12);
    return data;
}

// Sets only the symbology, data and input mode; the other SymbolSpec fields keep their defaults.
// The GS1 symbologies pass GS1_MODE so that their bracketed AIs are parsed.
SymbolSpec Spec(int symbology, std::string data, int inputMode = DATA_MODE) {
    SymbolSpec spec;
    spec.symbology = symbology;
    spec.data = std::move(data);
    spec.inputMode = inputMode;
    return spec;
}

std::vector<Symbology> LinearSymbologies() {
    // Several symbologies below take their truth from the encoder's human-readable text instead of
    // from the encoded text.
    auto humanReadable = [](const EncodedSymbol& s) { return s.humanReadable; };
    // The Code 39 character set, upper-case alphanumerics plus its seven symbols. The Code 93
    // entry below reuses it with lower case added.
    const std::string code39Set = std::string(kUpperAlphanumeric) + "-. $/+%";
    std::vector<Symbology> list = {
        {.key = "code128", .name = "Code 128",
         .makeSpec = [](Random& r) { return Spec(BARCODE_CODE128, RandomString(r, kPrintable, 4, 16)); },
         .selector = 1},
        {.key = "gs1-128", .name = "GS1-128",
         .makeSpec = [](Random& r) { return Spec(BARCODE_GS1_128, Gs1Data(r), GS1_MODE); },
         .comparable = WithoutLeadingGs, .selector = 1},
        {.key = "code39", .name = "Code 39",
         .makeSpec = [code39Set](Random& r) { return Spec(BARCODE_CODE39, RandomString(r, code39Set, 3, 12)); },
         .selector = 2},
        {.key = "codabar", .name = "Codabar",
         .makeSpec = [](Random& r) {
             // Start and stop characters from A-D around 3-12 data characters from Codabar's
             // digit-and-symbol set.
             return Spec(BARCODE_CODABAR, RandomString(r, "ABCD", 1) + RandomString(r, "0123456789-$:/.+", 3, 12) +
                                              RandomString(r, "ABCD", 1));
         },
         .selector = 3},
        {.key = "itf", .name = "Interleaved 2 of 5",
         .makeSpec = [](Random& r) { return Spec(BARCODE_C25INTER, RandomString(r, kDigits, 2 * r.Int(3, 10))); },
         .selector = 4},
        {.key = "itf14", .name = "ITF-14",
         .makeSpec = [](Random& r) { return Spec(BARCODE_ITF14, RandomString(r, kDigits, 13)); },
         .expected = humanReadable, .selector = 4},
        {.key = "ean13", .name = "EAN-13",
         .makeSpec = [](Random& r) { return Spec(BARCODE_EANX, Gtin13Body(r)); },
         .expected = humanReadable, .selector = 5},
        {.key = "upca", .name = "UPC-A",
         .makeSpec = [](Random& r) { return Spec(BARCODE_UPCA, RandomString(r, kDigits, 11)); },
         .expected = [](const EncodedSymbol& s) { return "0" + s.humanReadable; },
         .comparable = AsEan13, .selector = 5},
        {.key = "ean8", .name = "EAN-8",
         .makeSpec = [](Random& r) { return Spec(BARCODE_EANX, RandomString(r, kDigits, 7)); },
         .expected = humanReadable, .selector = 6},
        {.key = "upce", .name = "UPC-E",
         .makeSpec = [](Random& r) { return Spec(BARCODE_UPCE, RandomString(r, kDigits, 6)); },
         .expected = humanReadable, .selector = 7},
        {.key = "ean13-addon", .name = "EAN-13 + add-on",
         .makeSpec = [](Random& r) {
             // An EAN-13 body, '+', then a two- or five-digit add-on with equal chance. Truth and
             // reads are both compared as digits only, so the '+' and any spacing in the
             // human-readable form drop out.
             return Spec(BARCODE_EANX, Gtin13Body(r) + "+" + RandomString(r, kDigits, r.Chance(0.5) ? 2 : 5));
         },
         .expected = [](const EncodedSymbol& s) { return DigitsOnly(s.humanReadable); },
         .comparable = DigitsOnly, .selector = 14},
        {.key = "upce-addon", .name = "UPC-E + add-on",
         .makeSpec = [](Random& r) {
             // The same layout for UPC-E: six digits, '+' and a two- or five-digit add-on. The
             // truth is brought through UpcEAddOnComparable so it matches reads given as expanded
             // or as eight digits.
             return Spec(BARCODE_UPCE, RandomString(r, kDigits, 6) + "+" + RandomString(r, kDigits, r.Chance(0.5) ? 2 : 5));
         },
         .expected = [](const EncodedSymbol& s) { return UpcEAddOnComparable(s.humanReadable); },
         .comparable = UpcEAddOnComparable, .selector = 15},
        {.key = "code93", .name = "Code 93",
         .makeSpec = [code39Set](Random& r) {
             // 3-14 characters from the Code 39 set with lower case added.
             return Spec(BARCODE_CODE93, RandomString(r, code39Set + "abcdefghijklmnopqrstuvwxyz", 3, 14));
         },
         .selector = 16},
        {.key = "pharmacode", .name = "Pharmacode",
         .makeSpec = [](Random& r) { return Spec(BARCODE_PHARMA, std::to_string(r.Int(3, 131070))); },
         .selector = 10},
        {.key = "databar", .name = "GS1 DataBar",
         .makeSpec = [](Random& r) { return Spec(BARCODE_DBAR_OMN, RandomString(r, kDigits, 13)); },
         .expected = [](const EncodedSymbol& s) { return Without(s.humanReadable, "()"); },
         .comparable = WithGtinAi, .quietZone = 2, .selector = 11},
        {.key = "databar-limited", .name = "GS1 DataBar Limited",
         .makeSpec = [](Random& r) { return Spec(BARCODE_DBAR_LTD, RandomString(r, "01", 1) + RandomString(r, kDigits, 12)); },
         .expected = [](const EncodedSymbol& s) { return Without(s.humanReadable, "()"); },
         .comparable = WithGtinAi, .quietZone = 2, .selector = 12},
        // Expanded reports its element strings without separators; some
        // readers write the AIs in parentheses.
        {.key = "databar-expanded", .name = "GS1 DataBar Expanded",
         .makeSpec = [](Random& r) { return Spec(BARCODE_DBAR_EXP, Gs1Data(r), GS1_MODE); },
         .expected = [](const EncodedSymbol& s) { return Without(s.text, "\x1D"); },
         .comparable = [](const std::string& text) { return Without(text, "\x1D()"); },
         .quietZone = 2, .selector = 13},
        {.key = "postnet", .name = "POSTNET",
         .makeSpec = [](Random& r) { return Spec(BARCODE_POSTNET, RandomString(r, kDigits, r.Chance(0.5) ? 5 : 11)); },
         .expected = [](const EncodedSymbol& s) {
             // Appends the POSTNET check digit, which brings the digit sum to a multiple of 10.
             // For "12345" the sum is 15, so '5' is appended.
             int sum = 0;
             for (char c : s.text) sum += c - '0';
             return s.text + static_cast<char>('0' + (10 - sum % 10) % 10);
         },
         .quietZone = 4, .selector = 8},
        {.key = "imb", .name = "Intelligent Mail",
         .makeSpec = [](Random& r) {
             // The first field is any digit followed by a digit from 0-4.
             const std::string id = RandomString(r, kDigits, 1) + RandomString(r, "01234", 1);
             // A routing code of 0, 5, 9 or 11 digits, each length with equal chance. A length of
             // 0 means the data has no routing part.
             const std::string routing = RandomString(r, kDigits, std::vector<int>{0, 5, 9, 11}[static_cast<size_t>(r.Int(0, 3))]);
             // Three digits, one digit from 0-8 and fourteen more digits: with the two-digit id
             // that makes 20 digits before any routing code.
             std::string data = id + RandomString(r, kDigits, 3) + RandomString(r, "012345678", 1) + RandomString(r, kDigits, 14);
             // The routing code follows a hyphen, so a text with routing has the hyphen at index
             // 20.
             if (!routing.empty()) data += "-" + routing;
             return Spec(BARCODE_USPS_IMAIL, data);
         },
         // "id-service-mailer-serial-routing", six-digit mailer identifiers.
         .expected = [](const EncodedSymbol& s) {
             const std::string& d = s.text;
             // The routing code starts after the hyphen at index 20. A text of 20 digits has none,
             // which leaves an empty last field and a trailing hyphen.
             const std::string routing = d.size() > 21 ? d.substr(21) : "";
             // "01234567890123456789" becomes "01-234-567890-123456789-".
             return d.substr(0, 2) + "-" + d.substr(2, 3) + "-" + d.substr(5, 6) + "-" + d.substr(11, 9) + "-" + routing;
         },
         .quietZone = 4, .selector = 9},
    };
    return list;
}

#ifdef SYMBENCH_WITH_LINEAR
// Option field 1 for one symbology: its identifier, except for the add-on
// forms, whose identifiers 14 and 15 select Intelligent Mail and the
// four-state code; they are selected by their mask bit (8 + identifier).
int SelectionOf(int selector) {
    // Any other selector is passed as it is. For the add-on forms the value is a single mask bit,
    // e.g. selector 14 becomes 1 << 22.
    return selector == LINEAR_EAN13_ADDON || selector == LINEAR_UPCE_ADDON ? 1 << (8 + selector) : selector;
}

// Reads at most one symbol of the one selected symbology per image. The option set built in the
// constructor is the one every Decode call uses.
class LinearDecoder : public Decoder {
public:
    // pharmacode_ is fixed here from the selector and decides later whether each read is split
    // into two candidate texts.
    explicit LinearDecoder(const Symbology& symbology) : pharmacode_(symbology.selector == LINEAR_PHARMACODE) {
        context_ = Connect_L_Decoder(0, 0);
        // The demonstration program's record with one symbology selected and
        // grading off (the other readers do not grade). Pharmacode is read in
        // both directions, since the symbol does not tell its direction.
        const LinearOptions options = {
            .maxResults = 1, .symbology = SelectionOf(symbology.selector), .unused2 = 0, .grading = 0, .i25CheckDigit = 0,
            .code39CheckChar = 0, .quietZoneRatio = -1, .maxStartOffset = 0, .imbRepairCount = 0,
            .pharmacodeOption = pharmacode_ ? 4 : 0, .scanDirections = 2, .scanLineDistance = 8,
            .codabarCheckChar = 0, .code39FullAscii = 0, .roiFirstColumn = -1, .roiLastColumn = -1,
            .roiFirstRow = -1, .roiLastRow = -1, .fourStateBarCount = 99, .fourStatePolarity = 1, .scanStrategy = 0};
        // The option set is created from the context; the addition option below is applied to that
        // set, so it must come after this call.
        options_ = Create_L_Options(context_, &options);
        Set_L_Addition_Option(options_, 1000, 0);  // UPC-E as eight digits
    }
    ~LinearDecoder() override { Disconnect_L_Decoder(context_); }

    std::vector<std::string> Decode(symtest::Image& image) override {
        std::vector<std::string> texts;
        // Any return other than 1 yields no texts. The number of results is taken from the image
        // info, not from this return value.
        if (Decode_L_Bits(options_, image.Height(), image.Width(), image.Rows()) != 1) return texts;
        const LinearImageInfo* info = GetL_ImageInfo(options_);
        // A null image info ends the loop before its first pass.
        for (int i = 0; info && i < info->count; ++i) {
            const LinearResult* result = GetL_Info(options_, i);
            // Checksum failures and unconfirmed reads are not reads a caller would take.
            if (!result || result->status == LINEAR_CHECKSUM_FAILED || result->status == LINEAR_NOT_CONFIRMED) continue;
            // Built from pointer and length, so no terminator is needed and embedded NUL bytes are
            // kept.
            std::string text(result->data, result->length);
            // GS1-128 is reported as "]C1" and its element strings; the
            // expected texts write its initial FNC1 as a leading GS.
            if (std::string(result->data - 3, 3) == "]C1") text.insert(0, 1, '\x1D');
            if (pharmacode_) {
                // "forward backward": either may be the symbol's own direction.
                const size_t space = text.find(' ');
                // Without a space, substr(0, npos) gives the whole text as the only candidate.
                texts.push_back(text.substr(0, space));
                if (space != std::string::npos) texts.push_back(text.substr(space + 1));
            } else {
                texts.push_back(text);
            }
        }
        return texts;
    }

private:
    // context_ comes from Connect_L_Decoder and is what the destructor disconnects; options_ is
    // the set every decode and result query goes through.
    LinearOptionSet* context_ = nullptr;
    LinearOptionSet* options_ = nullptr;
    // True only for Pharmacode, whose reads are split at the first space.
    bool pharmacode_;
};
#endif

}  // namespace

// open stays empty unless the linear exports are built, and main then lists the family as not
// built.
Family LinearFamily() {
    Family family{.name = "linear", .symbologies = LinearSymbologies(), .open = {}};
#ifdef SYMBENCH_WITH_LINEAR
    // Width and height are unused because the linear decoder is connected without image
    // dimensions.
    family.open = [](const Symbology& s, int, int) { return std::make_unique<LinearDecoder>(s); };
#endif
    return family;
}

}  // namespace symbench
