// Decompression of outside bzip2 data (template bodies, compressed files on the command line,
// packages) with the output cap every caller sets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/bzip2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)zeno::bzip2::decompress(input, 1u << 20);
    return 0;
}
