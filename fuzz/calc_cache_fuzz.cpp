// Fuzz entry point of the calculated-values cache reader (".chc"): any bytes parse or are
// refused; a cache is used only under the key its first three lines name; what was read writes
// back and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/calc_cache.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The first three lines as the cache reader splits them (LF, an optional CR before it).
zeno::shell::CalcCacheKey keyOf(std::string_view bytes) {
    std::string parts[3];
    for (std::string& part : parts) {
        if (bytes.empty()) break;
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        part = line;
    }
    return {parts[0], parts[1], parts[2]};
}

// An entry that the written form carries unchanged: an identifier that fits six characters and
// a value without a line break.
bool writable(const zeno::shell::CalcCacheEntry& entry) {
    return entry.fieldId >= -99999 && entry.fieldId <= 999999 &&
           entry.value.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zeno::shell;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CalcCacheKey key = keyOf(bytes);

    CalcCacheKey other = key;
    other.formId += "X";
    check(!parseCalcCache(bytes, other).ok);
    other = key;
    other.algorithmStamp += "1";
    check(!parseCalcCache(bytes, other).ok);

    const CalcCacheRead read = parseCalcCache(bytes, key);
    if (!read.ok) return 0;
    const std::vector<CalcCacheEntry>& entries = read.value;
    for (const CalcCacheEntry& entry : entries) {
        check(entry.fieldId >= -99999 && entry.fieldId <= 999999);
    }

    std::vector<CalcCacheEntry> kept;
    for (const CalcCacheEntry& entry : entries) {
        if (writable(entry)) kept.push_back(entry);
    }
    const std::string written = serializeCalcCache(key, entries);
    const CalcCacheRead again = parseCalcCache(written, key);
    check(again.ok);
    check(again.value == kept);
    check(serializeCalcCache(key, again.value) == written);
    return 0;
}
