// The cache of calculated values of a new form (CalcCache, ".chc" in the template folder): after
// a full calculation the values of the read-only and hidden fields are written down with the
// time stamps of the template and the algorithm file; the next new form of the same package
// takes them from there instead of calculating everything again.
//
// The file is lines ending in CR LF: the form identifier, the template's time stamp, the
// algorithm file's time stamp ("yyyy.mm.dd hh:mm:ss", empty when the file is missing), then one
// line per field: the field identifier right-aligned in six characters, ":", the value.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/read_result.h"

namespace zeno::shell {

struct CalcCacheEntry {
    int fieldId = 0;
    std::string value;  // Windows-1250
    friend bool operator==(const CalcCacheEntry&, const CalcCacheEntry&) = default;
};

// The entries of a cache that was read and matches. A cache that is missing or stale is not ok;
// its message is for the log, never shown: the form is then simply calculated.
using CalcCacheRead = ReadValue<std::vector<CalcCacheEntry>>;

// What a cache must match to be used: the form and the files it was calculated from.
struct CalcCacheKey {
    std::string formId;
    std::string templateStamp;
    std::string algorithmStamp;
};

// The local last-write time of a file as "yyyy.mm.dd hh:mm:ss"; empty when it does not exist.
std::string fileTimeStamp(const std::filesystem::path& file);

// The key of a template: its FormId and the stamps of the template and of its .alg.
CalcCacheKey calcCacheKey(const std::filesystem::path& templatePath, std::string_view formId);

// The main forms of the pairing family keep no cache (their sub-forms do).
bool usesCalcCache(std::string_view formId);

// The file's text. An entry whose value holds a line break is left out: it could not be read
// back as one value.
std::string serializeCalcCache(const CalcCacheKey& key, const std::vector<CalcCacheEntry>& entries);

// The entries of a cache text when its first three lines equal the key; not ok otherwise. The
// field identifier is the first six characters as a number (0 when they are not one); the value
// is the text from the eighth character.
CalcCacheRead parseCalcCache(std::string_view bytes, const CalcCacheKey& key);

// Where the cache is written: the template folder, the form identifier without "/" and "\",
// ".chc". nullopt when that leaves no plain file name.
std::optional<std::filesystem::path> calcCacheWritePath(const std::filesystem::path& templateDir,
                                                        std::string_view formId);

// Restores from the template's base name + ".chc", else from the written name; not ok when
// neither holds a cache that matches, and for a form that keeps no cache.
CalcCacheRead readCalcCache(const std::filesystem::path& templatePath, const CalcCacheKey& key);

// Writes the cache beside the template (atomically); a form that keeps no cache writes nothing.
// False with `error` when it cannot be written or the identifier gives no file name.
bool writeCalcCache(const std::filesystem::path& templatePath, const CalcCacheKey& key,
                    const std::vector<CalcCacheEntry>& entries, std::string* error = nullptr);

}  // namespace zeno::shell
