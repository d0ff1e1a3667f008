/*
 * Keeps an INI file as the list of its lines, each with its original text and, for section headers
 * and key lines, the parsed name, so that a rewrite gives back comments, blank lines and unknown
 * lines. parse splits bytes into that list, and load reads a file into it. Every lookup scans the
 * list through findSection and findKey and takes the first case-insensitive match. Writes and
 * erasures edit the list in place, and serialize joins the texts with CR LF for save. A value is
 * cut from its key line's text each time it is read, so replacing that text is all a change needs.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno {
namespace {

constexpr std::size_t kMaxFileBytes = std::size_t{16} * 1024 * 1024;

// CR counts as a blank, so stray carriage returns are trimmed from names and values too.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A name or value as written into a line: trimmed, line breaks turned into blanks.
std::string lineSafe(std::string_view s) {
    // Replacing CR and LF keeps a written name or value on its own line after serialize.
    std::string out(s);
    std::replace(out.begin(), out.end(), '\r', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

// A value as written after "=": enclosed in quotation marks when reading would otherwise change
// it (blanks at either end, or quotation marks at both ends).
std::string valueText(std::string_view value) {
    std::string safe = lineSafe(value);
    // Example: the value " a" becomes "\" a\"", which valueOf trims and unquotes back to " a"; the
    // value "\"x\"" becomes "\"\"x\"\"", which loses one pair on reading. An empty value stays
    // unquoted.
    bool quote = !safe.empty() && (isBlank(safe.front()) || isBlank(safe.back()) ||
                                   (safe.size() >= 2 && safe.front() == '"' && safe.back() == '"'));
    return quote ? '"' + safe + '"' : safe;
}

// The value of a key line: the text after the first "=", trimmed, without enclosing quotes.
std::string_view valueOf(std::string_view line) {
    // Only called for key lines, which parse and writeString always give an "=". After trimming,
    // one pair of enclosing quotes is removed, so `k = " a " ` reads as " a ".
    std::string_view value = trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

IniFile IniFile::parse(std::string_view bytes) {
    IniFile ini;
    bool inSection = false;
    // Splits at LF; a last line without a line end is still taken, and a trailing LF adds no empty
    // line, so "a\nb\n" gives two lines.
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view text = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
        // For CR LF files the CR before the LF is dropped here; serialize writes it back after
        // every line.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);

        // Every line is kept with its text whatever its kind, so serialize gives back comments and
        // damaged lines unchanged.
        Line line{std::string(text), {}, {}, Line::Other};
        std::string_view trimmed = trim(text);
        std::size_t close = trimmed.rfind(']');
        // A header needs "[" first and some "]" after it; the name is what lies between "[" and
        // the last "]", trimmed, so "[ Main ] ; x" is section "Main". Text after that "]" is kept
        // only in the line's text.
        if (!trimmed.empty() && trimmed.front() == '[' && close != std::string_view::npos) {
            line.kind = Line::Section;
            line.section = std::string(trim(trimmed.substr(1, close - 1)));
            inSection = true;
        } else if (inSection && !trimmed.empty() && trimmed.front() != ';' &&
                   trimmed.find('=') != std::string_view::npos) {
            // Key lines exist only after the first header; lines before it, ";" comments and lines
            // without "=" stay Other and every lookup passes over them. The key is the trimmed
            // text before the first "=".
            line.kind = Line::Key;
            line.key = std::string(trim(trimmed.substr(0, trimmed.find('='))));
        }
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

ReadValue<IniFile> IniFile::load(const std::filesystem::path& file) {
    std::error_code ec;
    // Only a path that does not exist at all counts as an empty file; symlink_status keeps a
    // dangling link from counting as missing, and any other status, an error included, goes on to
    // readFile.
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found)
        return ReadValue<IniFile>::success({});
    const ReadValue<std::string> bytes = files::readFile(file, kMaxFileBytes);
    // The read's message is passed on, so a caller can tell an unreadable file from a missing one.
    if (!bytes.ok) return ReadValue<IniFile>::failure(bytes.message);
    return ReadValue<IniFile>::success(parse(bytes.value));
}

namespace {

// Index range of the first matching section: [header, end); nullopt when there is none.
template <typename Lines>
std::optional<std::pair<std::size_t, std::size_t>> findSection(const Lines& lines,
                                                               std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Lines::value_type::Section ||
            !text::equalsIgnoreCase(lines[i].section, section))
            continue;
        // The range runs from the header to the next header of any name, or to the end of the
        // list, so it takes in the section's comments and blank lines.
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != Lines::value_type::Section) ++end;
        return std::pair{i, end};
    }
    return std::nullopt;
}

// Index of the first matching key of the first matching section.
template <typename Lines>
std::optional<std::size_t> findKey(const Lines& lines, std::string_view section,
                                   std::string_view key) {
    auto range = findSection(lines, section);
    if (!range) return std::nullopt;
    // Only keys of the first matching section are searched; a key in a later section of the same
    // name is never found here.
    for (std::size_t i = range->first + 1; i < range->second; ++i)
        if (lines[i].kind == Lines::value_type::Key && text::equalsIgnoreCase(lines[i].key, key))
            return i;
    return std::nullopt;
}

// Appends `name` to `names` unless a name equal to it without regard to case is there.
void addUnique(std::vector<std::string>& names, const std::string& name) {
    auto same = [&](const std::string& n) { return text::equalsIgnoreCase(n, name); };
    // The first spelling seen is kept: "Main" then "MAIN" gives only "Main". Each call scans the
    // whole list.
    if (std::none_of(names.begin(), names.end(), same)) names.push_back(name);
}

// As the Windows profile reader: a missing or empty value gives the default; otherwise the
// leading integer of the value (sign, digits), 0 when it has none, clamped to the range.
long long profileInteger(const std::optional<std::string>& text, long long defaultValue) {
    // Examples: "" gives the default, "42x" gives 42, "x" and "+" give 0, "-9223372036854775808"
    // gives the minimum, "99999999999999999999" gives the maximum.
    if (!text || text->empty()) return defaultValue;
    std::string_view digits = *text;
    bool negative = false;
    // from_chars on an unsigned type accepts no sign, so the one allowed sign is taken off here;
    // "--5" then fails to parse and gives 0.
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    unsigned long long magnitude = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (end == digits.data()) return 0;
    constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (ec == std::errc::result_out_of_range || magnitude > kMax + (negative ? 1 : 0))
        return negative ? std::numeric_limits<long long>::min()
                        : std::numeric_limits<long long>::max();
    // A negative value may reach kMax + 1, the magnitude of the minimum, which cannot be negated
    // as a long long; that case returns the minimum directly.
    if (negative)
        return magnitude == kMax + 1 ? std::numeric_limits<long long>::min()
                                     : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

}  // namespace

std::optional<std::string> IniFile::Section::value(std::string_view key) const {
    // Same first-match rule as IniFile::value, over the entries that sectionWalk collected.
    for (const auto& entry : entries)
        if (text::equalsIgnoreCase(entry.first, key)) return entry.second;
    return std::nullopt;
}

std::string IniFile::Section::readString(std::string_view key) const {
    return value(key).value_or(std::string());
}

long long IniFile::Section::readInteger(std::string_view key, long long defaultValue) const {
    // A missing key and an empty value both give the default.
    return profileInteger(value(key), defaultValue);
}

std::vector<IniFile::Section> IniFile::sectionWalk() const {
    std::vector<Section> walk;
    // One pass: each header opens a new Section even when its name repeats, and each key line goes
    // to the latest one. The emptiness check covers key lines before any header, which parse never
    // makes.
    for (const Line& line : lines_) {
        if (line.kind == Line::Section)
            walk.push_back(Section{line.section, {}});
        else if (line.kind == Line::Key && !walk.empty())
            walk.back().entries.emplace_back(line.key, std::string(valueOf(line.text)));
    }
    return walk;
}

bool IniFile::sectionExists(std::string_view section) const {
    return findSection(lines_, section).has_value();
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    return findKey(lines_, section, key).has_value();
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    auto index = findKey(lines_, section, key);
    if (!index) return std::nullopt;
    // The value is cut from the line's text on every call.
    return std::string(valueOf(lines_[*index].text));
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    return value(section, key).value_or(std::string(defaultValue));
}

long long IniFile::readInteger(std::string_view section, std::string_view key,
                               long long defaultValue) const {
    return profileInteger(value(section, key), defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default goes through as 1 or 0, so a missing or empty value gives it back; any other
    // value is true exactly when it reads as a non-zero integer.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    for (const Line& line : lines_)
        if (line.kind == Line::Section) addUnique(names, line.section);
    return names;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> names;
    // An absent section gives an empty list.
    if (auto range = findSection(lines_, section))
        for (std::size_t i = range->first + 1; i < range->second; ++i)
            if (lines_[i].kind == Line::Key) addUnique(names, lines_[i].key);
    return names;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    // Names are cleaned the way parse reads them back, so a lookup with the trimmed name finds the
    // line just written.
    std::string keyName = std::string(trim(lineSafe(key)));
    std::string sectionName = std::string(trim(lineSafe(section)));
    Line keyLine{keyName + '=' + valueText(value), {}, keyName, Line::Key};

    auto range = findSection(lines_, sectionName);
    if (!range) {
        // A blank line separates the new section from non-blank text before it; a list that is
        // empty or already ends blank gets none.
        if (!lines_.empty() && !trim(lines_.back().text).empty())
            lines_.push_back(Line{"", {}, {}, Line::Other});
        lines_.push_back(Line{'[' + sectionName + ']', sectionName, {}, Line::Section});
        lines_.push_back(std::move(keyLine));
        return;
    }
    if (auto index = findKey(lines_, sectionName, keyName)) {
        Line& line = lines_[*index];
        // The key keeps its spelling from the file, so "Name" stays "Name" when written as "NAME";
        // only the value part is replaced, and blanks before the key are dropped.
        line.text = line.key + '=' + valueText(value);
        return;
    }
    // After the section's last key (or its header), so that comments and blank lines before
    // the next section stay with that section.
    std::size_t insertAt = range->first + 1;
    // Example: header at 3, keys at 4 and 5, a comment at 6, next header at 7: the new key goes to
    // 6, ahead of the comment.
    for (std::size_t i = range->first + 1; i < range->second; ++i)
        if (lines_[i].kind == Line::Key) insertAt = i + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(keyLine));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, long long value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::eraseKey(std::string_view section, std::string_view key) {
    if (auto index = findKey(lines_, section, key))
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
}

void IniFile::eraseSection(std::string_view section) {
    // Removes the header and everything up to the next header, comments and blank lines included;
    // a later section of the same name stays.
    if (auto range = findSection(lines_, section))
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->first),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range->second));
}

std::string IniFile::serialize() const {
    std::string out;
    for (const Line& line : lines_) {
        // Every line, the last one included, ends in CR LF.
        out += line.text;
        out += "\r\n";
    }
    return out;
}

bool IniFile::save(const std::filesystem::path& file, std::string* error) const {
    return files::writeFileAtomic(file, serialize(), error);
}

}  // namespace zeno
