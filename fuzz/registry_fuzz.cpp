// Fuzz entry point of the registry store's file reader: the bytes are read as the file of either
// root. Whatever parses must be written back to a text that parses to the same keys and values,
// and writing that again must give the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zeno::reg;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (Root root : {Root::CurrentUser, Root::LocalMachine}) {
        std::optional<Key> hive = parseHive(text, root);
        if (!hive) continue;
        const std::string written = serializeHive(*hive, root);
        std::optional<Key> again = parseHive(written, root);
        if (!again || !(*again == *hive)) std::abort();
        if (serializeHive(*again, root) != written) std::abort();
    }
    return 0;
}
