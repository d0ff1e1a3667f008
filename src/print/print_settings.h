// What a print run is told besides the form: the settings the shell takes from the options and
// the command (barcodes, black and white, picture print, block backgrounds, field codes, the
// print code and the two footer texts). The engine takes them as a parameter, never from a
// global, so the envelope print and the tests set their own.
#pragma once

#include <string>

#include "print/page_barcodes.h"

namespace zeno::print {

// The print code of a form printed without a saved data file.
inline constexpr const char* kUnsavedPrintCode = "1A2B3C4D";

struct PrintSettings {
    bool printBarcode = false;        // PrintBarcode: [Options] Vonalkod, VKPrint in general mode
    bool blackWhite = false;          // PrintBlackWhite: PrintBW
    bool asPicture = false;           // PrintAsPicture: PicPrint
    bool blockBackgroundOff = false;  // BlockBackgroundOff: BlockWhite
    bool fieldCodes = false;          // PrintFieldCodes: "Közös azonosítók nyomtatása"
    std::string printCode = kUnsavedPrintCode;  // PrintCode, 8 characters
    std::string footerLeft;                     // Windows-1250
    std::string footerRight;
    BarcodeEncoder encoder = BarcodeEncoder::Authority;
};

}  // namespace zeno::print
