/*
 * Caches computed field values in a ".chc" text file next to the template. The file is keyed by
 * the form id and the modification stamps of the template and of its ".alg" companion. Three
 * header lines hold the key, then each line holds a right-aligned six-wide field id, a colon and
 * the value. Reading tries the companion name first, then the written name, and accepts the first
 * file whose header matches. Forms listed in `kPairingMainForms` neither read nor write a cache.
 */
#include "shell/calc_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/num_text.h"
#include "shell/package_description.h"

namespace zeno::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPairingMainForms[] = {"0608A",  "06081KA", "06082A", "06083A",
                                                  "06084A", "0708A",   "0808A"};

// Splits on '\n' and drops one trailing '\r' per line. A final newline adds no empty last line,
// but empty lines in the middle are kept; for example, "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string_view> lines(std::string_view bytes) {
    std::vector<std::string_view> result;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        result.push_back(line);
    }
    return result;
}

// Reads at most the first six characters and trims spaces; anything unparsable or outside the int
// range becomes id 0. For example, "    42:x" gives 42.
int fieldIdOf(std::string_view line) {
    std::string_view digits = line.substr(0, 6);
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
    std::optional<int64_t> number = num::parseInt(digits);
    if (!number || *number < INT32_MIN || *number > INT32_MAX) return 0;
    return static_cast<int>(*number);
}

}  // namespace

std::string fileTimeStamp(const fs::path& file) {
    struct stat info {};
    // A file that cannot be stat'ed, such as a missing ".alg", gives an empty stamp, which is
    // still compared as part of the key.
    if (::stat(file.c_str(), &info) != 0) return {};
    std::tm local{};
    if (!::localtime_r(&info.st_mtime, &local)) return {};
    // The stamp is the local date, a space and the time, to the second.
    return num::formatDate({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}) + " " +
           num::formatTime({local.tm_hour, local.tm_min, local.tm_sec});
}

CalcCacheKey calcCacheKey(const fs::path& templatePath, std::string_view formId) {
    std::optional<fs::path> algorithm = companionFile(templatePath, ".alg");
    return {std::string(formId), fileTimeStamp(templatePath),
            algorithm ? fileTimeStamp(*algorithm) : ""};
}

// True for every form id not in the list.
bool usesCalcCache(std::string_view formId) {
    return std::find(std::begin(kPairingMainForms), std::end(kPairingMainForms), formId) ==
           std::end(kPairingMainForms);
}

std::string serializeCalcCache(const CalcCacheKey& key,
                               const std::vector<CalcCacheEntry>& entries) {
    std::string out =
        key.formId + "\r\n" + key.templateStamp + "\r\n" + key.algorithmStamp + "\r\n";
    for (const CalcCacheEntry& entry : entries) {
        // Values containing CR or LF are left out, since they would split into extra lines.
        if (entry.value.find_first_of("\r\n") != std::string::npos) continue;
        char id[16];
        // "%6d:" pads the id to six columns plus a colon, so the value starts at offset 7, where
        // `parseCalcCache` takes it; id 42 gives "    42:".
        std::snprintf(id, sizeof id, "%6d:", entry.fieldId);
        out += id + entry.value + "\r\n";
    }
    return out;
}

CalcCacheRead parseCalcCache(std::string_view bytes, const CalcCacheKey& key) {
    std::vector<std::string_view> all = lines(bytes);
    // Fewer than three lines, or any header line differing from the key, rejects the whole file.
    if (all.size() < 3 || all[0] != key.formId || all[1] != key.templateStamp ||
        all[2] != key.algorithmStamp) {
        return CalcCacheRead::failure("the cache is of another form or other files");
    }
    std::vector<CalcCacheEntry> entries;
    for (std::size_t i = 3; i < all.size(); ++i) {
        std::string_view line = all[i];
        // A line of seven characters or fewer gives an empty value.
        entries.push_back({fieldIdOf(line), std::string(line.size() > 7 ? line.substr(7) : "")});
    }
    return CalcCacheRead::success(std::move(entries));
}

std::optional<fs::path> calcCacheWritePath(const fs::path& templateDir, std::string_view formId) {
    std::string name(formId);
    // Slashes and backslashes are removed before ".chc" is appended, so "A/B" becomes "AB.chc". A
    // name that is still not plain gives no path.
    std::erase_if(name, [](char c) { return c == '/' || c == '\\'; });
    name += ".chc";
    if (!files::isPlainName(name)) return std::nullopt;
    return templateDir / files::pathFromText(name);
}

CalcCacheRead readCalcCache(const fs::path& templatePath, const CalcCacheKey& key) {
    if (!usesCalcCache(key.formId)) return CalcCacheRead::failure("the form keeps no cache");
    // Both candidates may name the same file, in which case it is read twice.
    std::optional<fs::path> candidates[] = {
        companionFile(templatePath, ".chc"),
        calcCacheWritePath(templatePath.parent_path(), key.formId)};
    for (const std::optional<fs::path>& file : candidates) {
        if (!file) continue;
        const ReadValue<std::string> bytes = files::readFile(*file);
        if (!bytes.ok) continue;
        // A file that reads but carries another key does not stop the search.
        if (CalcCacheRead read = parseCalcCache(bytes.value, key); read.ok) return read;
    }
    return CalcCacheRead::failure("no cache matches the form and its files");
}

bool writeCalcCache(const fs::path& templatePath, const CalcCacheKey& key,
                    const std::vector<CalcCacheEntry>& entries, std::string* error) {
    // Excluded forms count as a successful write without touching any file.
    if (!usesCalcCache(key.formId)) return true;
    std::optional<fs::path> file = calcCacheWritePath(templatePath.parent_path(), key.formId);
    if (!file) {
        // The error text is filled in only when the caller passed a place for it.
        if (error) *error = "no cache file name for the form identifier";
        return false;
    }
    return files::writeFileAtomic(*file, serializeCalcCache(key, entries), error);
}

}  // namespace zeno::shell
