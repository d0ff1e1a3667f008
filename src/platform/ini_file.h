// INI files with Windows profile semantics: zeno.ini, package descriptions (.nyk), the taxpayer
// registers, version files.
//
// - Sections and keys compare case-insensitively (Windows-1250 case table); the first matching
//   section and the first matching key win, for reading and for writing.
// - Names and values are trimmed of blanks; a value enclosed in a pair of double quotation marks
//   is read without them. Lines starting with ";" are comments and are kept on rewrite.
// - Booleans are integers: "0" false, anything else that reads as a non-zero integer true.
// - Bytes stay Windows-1250: nothing is converted on read or write.
// - Written with CR LF line ends, through an atomic replace: an interrupted save leaves the old
//   or the new file, never a broken one.
// - Any bytes parse: a damaged file yields what can be read (lines without "=" outside a
//   section header are ignored), never a crash.
// - A file that exists but cannot be read (no permission, not a regular file, over the size
//   cap) is no empty file: load says so, and a caller never writes an ini it could not read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/read_result.h"

namespace zeno {

class IniFile {
  public:
    IniFile() = default;

    static IniFile parse(std::string_view bytes);
    // A missing file is read as an empty IniFile. An unreadable one fails with the reason (and
    // an empty value, so that a reader may go on with defaults); it must not be saved over.
    static ReadValue<IniFile> load(const std::filesystem::path& file);

    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    long long readInteger(std::string_view section, std::string_view key,
                          long long defaultValue) const;
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // One section as read: its name and its key lines (key, value as value() reads it) in file
    // order. Within it the first matching key wins, as everywhere.
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;

        std::optional<std::string> value(std::string_view key) const;
        std::string readString(std::string_view key) const;
        long long readInteger(std::string_view key, long long defaultValue) const;
    };
    // Every section in file order in one pass, sections of equal names kept apart (a look-up by
    // name merges them and, per section, walks the whole file).
    std::vector<Section> sectionWalk() const;

    // Section names and key names in file order, as written.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    // Writing changes the first matching key, or appends it to the first matching section, or
    // appends the section at the end.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, long long value);
    void writeBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"
    void eraseKey(std::string_view section, std::string_view key);
    void eraseSection(std::string_view section);

    // The file's bytes: CR LF line ends.
    std::string serialize() const;
    // Atomic replace of `file`; false with `error` set when it fails (the old file stays whole).
    bool save(const std::filesystem::path& file, std::string* error = nullptr) const;

  private:
    struct Line {
        std::string text;     // the line as read or written, without line end
        std::string section;  // for a section header: the section name
        std::string key;      // for a key line: the key (trimmed)
        enum Kind { Other, Section, Key } kind = Other;
    };
    std::vector<Line> lines_;
};

}  // namespace zeno
