/*
 * Turns a data file stem into an 8-character print code: its last eight characters, padded with
 * '_' (e.g. "abc" gives "abc_____"), or kUnsavedPrintCode for an empty stem.
 */
#include "print/print_settings.h"

namespace zeno::print {

std::string printCodeOf(const std::string& dataFileStem) {
    if (dataFileStem.empty()) return kUnsavedPrintCode;
    std::string code =
        dataFileStem.size() > 8 ? dataFileStem.substr(dataFileStem.size() - 8) : dataFileStem;
    code.resize(8, '_');
    return code;
}

}  // namespace zeno::print
