// The bitmap the outside PDF417 encoder hands back, read as the print reads it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "print/barcode/symbol_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)zeno::print::barcode::readSymbolDib(std::span(data, size));
    return 0;
}
