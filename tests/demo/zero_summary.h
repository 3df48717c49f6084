// The summary symdemo prints when no image was loaded.
#pragma once

namespace demotest {

// This is the full expected text: two blank lines, a table of linear symbologies with every
// counter at zero (one row has no name), the totals, and then one decoded count for each 2D family
// between rules. Trailing blanks, the unnamed row and every newline are part of the text, so
// changing any of them changes what matches.
inline constexpr char kZeroSummary[] =
    "\n\n"
    "1D Symbology !  OK ,  CS , Conf,  QZ \n"
    "-------------------------------------\n"
    "CODE128      !   0 ,   0 ,   0 ,   0 \n"
    "CODE39       !   0 ,   0 ,   0 ,   0 \n"
    "CODABAR      !   0 ,   0 ,   0 ,   0 \n"
    "INTERLEAVED  !   0 ,   0 ,   0 ,   0 \n"
    "EAN13        !   0 ,   0 ,   0 ,   0 \n"
    "EAN8         !   0 ,   0 ,   0 ,   0 \n"
    "UPCE         !   0 ,   0 ,   0 ,   0 \n"
    "POSTNET      !   0 ,   0 ,   0 ,   0 \n"
    "IMB          !   0 ,   0 ,   0 ,   0 \n"
    "PHARMACODE   !   0 ,   0 ,   0 ,   0 \n"
    "RSS          !   0 ,   0 ,   0 ,   0 \n"
    "RSS_L        !   0 ,   0 ,   0 ,   0 \n"
    "RSS_E        !   0 ,   0 ,   0 ,   0 \n"
    "EAN13 addon  !   0 ,   0 ,   0 ,   0 \n"
    "UPCE addon   !   0 ,   0 ,   0 ,   0 \n"
    "             !   0 ,   0 ,   0 ,   0 \n"
    "TADF         !   0 ,   0 ,   0 ,   0 \n"
    "NZP          !   0 ,   0 ,   0 ,   0 \n"
    "SUISSPOST    !   0 ,   0 ,   0 ,   0 \n"
    "\n count=0,  1D decoded=0  \n"
    "\n SUCCESSFUL=0, NOT_QUIET_ZONE=0, CHECKSUM_FAILED=0, NOT_CONFIRMED=0 \n"
    "\n=========================================\n"
    "Data Matrix decoded=0 \n"
    "=========================================\n\n"
    "QR Code decoded=0 \n"
    "=========================================\n\n"
    "PDF417 decoded=0 \n"
    "=========================================\n\n"
    "Aztec decoded=0 \n"
    "=========================================\n\n";

}  // namespace demotest
