// Fuzz entry point of the legacy form-id list: any bytes parse; every non-empty line is an
// identifier of the table and the table holds nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "shell/form_gate.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zeno::shell::LegacyFormIds;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LegacyFormIds table = LegacyFormIds::parse(bytes);

    std::set<std::string> expected;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) expected.emplace(line);
    }
    check(table.size() == expected.size());
    for (const std::string& id : expected) {
        check(table.contains(id));
        check(!table.contains(id + "\n"));
    }
    check(!table.contains(""));
    return 0;
}
