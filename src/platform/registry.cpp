#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::reg {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::size_t kMaxKeyNameBytes = 255;
constexpr std::size_t kMaxValueNameBytes = 16383;
constexpr std::size_t kMaxDepth = 512;
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{16} * 1024 * 1024;
constexpr std::size_t kHexBytesPerLine = 25;
constexpr int kMaxCorruptCopies = 1000;
constexpr auto kLockPoll = std::chrono::milliseconds(2);

std::string_view rootName(Root root) {
    return root == Root::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && text::equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes a line of the file can carry inside quotes: no control character, no undefined
// Windows-1250 byte (it has no UTF-8 form).
bool isLineSafe(unsigned char byte) {
    return byte >= 0x20 && text::toUnicode(byte) != 0xFFFD;
}

bool isValidName(std::string_view name, std::size_t maxBytes) {
    return name.size() <= maxBytes && std::all_of(name.begin(), name.end(), [](char c) {
               return isLineSafe(static_cast<unsigned char>(c));
           });
}

bool isValidKeyName(std::string_view name) {
    return !name.empty() && name.find('\\') == std::string_view::npos &&
           isValidName(name, kMaxKeyNameBytes);
}

bool isValidValue(const Value& value) {
    switch (value.type) {
        case ValueType::String:
        case ValueType::ExpandString:
            return value.data.find('\0') == std::string::npos;
        case ValueType::DWord:
            return value.data.size() == 4;
        case ValueType::Binary:
            return true;
    }
    return false;
}

// "Software\Zeno6\Opciok" → its parts; empty parts are skipped.
std::vector<std::string_view> splitKeyPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        std::size_t cut = path.find('\\');
        std::string_view part = path.substr(0, cut);
        if (!part.empty()) parts.push_back(part);
        if (cut == std::string_view::npos) break;
        path.remove_prefix(cut + 1);
    }
    return parts;
}

bool isValidKeyPath(const std::vector<std::string_view>& parts) {
    return parts.size() <= kMaxDepth && std::all_of(parts.begin(), parts.end(), isValidKeyName);
}

// --- The key tree ---

template <typename KeyT>
KeyT* findSubKey(KeyT& key, std::string_view name) {
    for (auto& sub : key.subKeys)
        if (text::equalsIgnoreCase(sub.name, name)) return &sub;
    return nullptr;
}

template <typename KeyT>
KeyT* findKey(KeyT& hive, const std::vector<std::string_view>& parts) {
    KeyT* key = &hive;
    for (std::string_view part : parts) {
        key = findSubKey(*key, part);
        if (key == nullptr) return nullptr;
    }
    return key;
}

// The key at `parts`, created with its parents when missing; `created` tells whether it was.
Key& makeKey(Key& hive, const std::vector<std::string_view>& parts, bool* created = nullptr) {
    Key* key = &hive;
    for (std::string_view part : parts) {
        Key* sub = findSubKey(*key, part);
        if (sub == nullptr) {
            key->subKeys.push_back(Key{std::string(part), {}, {}});
            sub = &key->subKeys.back();
            if (created != nullptr) *created = true;
        }
        key = sub;
    }
    return *key;
}

template <typename KeyT>
auto findValue(KeyT& key, std::string_view name) {
    return std::find_if(key.values.begin(), key.values.end(), [name](const NamedValue& v) {
        return text::equalsIgnoreCase(v.first, name);
    });
}

// Sets a value (the stored name keeps its case); true when anything changed.
bool setValue(Key& key, std::string_view name, const Value& value) {
    auto it = findValue(key, name);
    if (it == key.values.end()) {
        key.values.emplace_back(std::string(name), value);
        return true;
    }
    if (it->second == value) return false;
    it->second = value;
    return true;
}

// --- Reading the file format ---

// The lines of a text (each ending with LF or CR LF), made into views when asked for from where
// each line starts: four bytes a line rather than a view each, for a file of many lines.
class Lines {
  public:
    explicit Lines(std::string_view text) : text_(text) {
        starts_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
        starts_.push_back(0);
        for (std::size_t at = text.find('\n'); at != std::string_view::npos;
             at = text.find('\n', at + 1))
            starts_.push_back(static_cast<std::uint32_t>(at + 1));
        // A text ending with a line end has no further line after it.
        count_ = starts_.back() == text.size() ? starts_.size() - 1 : starts_.size();
    }

    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t index) const {
        const std::size_t begin = starts_[index];
        const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] - 1 : text_.size();
        std::string_view line = text_.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

  private:
    std::string_view text_;
    std::vector<std::uint32_t> starts_;
    std::size_t count_ = 0;
};

// A quoted text starting at line[pos] == '"'; pos ends after the closing quote.
std::optional<std::string> parseQuoted(std::string_view line, std::size_t& pos) {
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        // The run up to the next quote or backslash in one piece.
        const std::size_t stop = std::min(line.find_first_of("\"\\", pos), line.size());
        out.append(line.substr(pos, stop - pos));
        pos = stop;
        if (pos == line.size()) break;
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (pos + 1 < line.size() && (line[pos + 1] == '\\' || line[pos + 1] == '"'))
            c = line[++pos];
        out += c;
    }
    return std::nullopt;
}

// 1 to 8 hex digits, the whole of `digits`.
std::optional<uint32_t> parseHexNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint32_t number = 0;
    for (char c : digits) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        number = number * 16 + static_cast<uint32_t>(d);
    }
    return number;
}

// A hex byte list from lines[index] at pos, continued over the following lines where a line
// ends with "\"; index ends on the list's last line.
std::optional<std::string> parseHexList(const Lines& lines, std::size_t& index, std::size_t pos) {
    std::string bytes;
    std::string_view rest = trim(lines[index].substr(pos));
    while (true) {
        if (rest.empty()) return bytes;
        if (rest == "\\") {
            if (++index >= lines.size()) return std::nullopt;
            rest = trim(lines[index]);
            continue;
        }
        std::size_t digits = 0;
        int byte = 0;
        while (digits < rest.size() && digits < 2 && hexDigit(rest[digits]) >= 0)
            byte = byte * 16 + hexDigit(rest[digits++]);
        if (digits == 0) return std::nullopt;
        bytes += static_cast<char>(byte);
        rest = trim(rest.substr(digits));
        if (!rest.empty() && rest.front() == ',')
            rest = trim(rest.substr(1));
        else if (!rest.empty() && rest != "\\")
            return std::nullopt;
    }
}

// Text stored as bytes (hex(1), hex(2)): UTF-16LE ending in a zero character, or Windows-1250
// bytes; either is taken up to its first zero.
std::optional<std::string> decodeTextBytes(std::string_view bytes) {
    std::size_t n = bytes.size();
    bool utf16 = n >= 2 && n % 2 == 0 && bytes[n - 1] == '\0' && bytes[n - 2] == '\0';
    if (!utf16) return std::string(bytes.substr(0, bytes.find('\0')));
    std::string out;
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        char32_t unit = static_cast<unsigned char>(bytes[i]) |
                        static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (unit == 0) break;
        int byte = (unit >= 0xD800 && unit <= 0xDFFF) ? -1 : text::fromUnicode(unit);
        if (byte < 0) return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

// The value after "=" on lines[index] from pos.
std::optional<Value> parseValueData(const Lines& lines, std::size_t& index, std::size_t pos) {
    std::string_view line = lines[index];
    std::string_view rest = line.substr(pos);
    if (!rest.empty() && rest.front() == '"') {
        auto textValue = parseQuoted(line, pos);
        if (!textValue || !trim(line.substr(pos)).empty()) return std::nullopt;
        return Value::string(std::move(*textValue));
    }
    if (startsWithIgnoreCase(rest, "dword:")) {
        auto number = parseHexNumber(trim(rest.substr(6)));
        if (!number) return std::nullopt;
        return Value::dword(*number);
    }
    if (!startsWithIgnoreCase(rest, "hex")) return std::nullopt;
    pos += 3;
    std::optional<uint32_t> type;
    if (pos < line.size() && line[pos] == '(') {
        std::size_t close = line.find(')', pos);
        if (close == std::string_view::npos) return std::nullopt;
        type = parseHexNumber(line.substr(pos + 1, close - pos - 1));
        if (!type) return std::nullopt;
        pos = close + 1;
    }
    if (pos >= line.size() || line[pos] != ':') return std::nullopt;
    auto bytes = parseHexList(lines, index, pos + 1);
    if (!bytes) return std::nullopt;
    if (type == 1u || type == 2u) {
        auto textValue = decodeTextBytes(*bytes);
        if (!textValue) return std::nullopt;
        return type == 1u ? Value::string(std::move(*textValue))
                          : Value::expandString(std::move(*textValue));
    }
    if (type == 4u && bytes->size() == 4) return Value{ValueType::DWord, std::move(*bytes)};
    return Value::binary(std::move(*bytes));
}

// "[HKEY_CURRENT_USER\Software\Zeno6]" → the key path parts; nullopt when not of this root.
std::optional<std::vector<std::string_view>> parseKeyHeader(std::string_view line, Root root) {
    if (line.size() < 2 || line.back() != ']') return std::nullopt;
    std::vector<std::string_view> parts = splitKeyPath(line.substr(1, line.size() - 2));
    if (parts.empty() || !text::equalsIgnoreCase(parts.front(), rootName(root)) || line[1] == '\\')
        return std::nullopt;
    parts.erase(parts.begin());
    if (!isValidKeyPath(parts)) return std::nullopt;
    return parts;
}

// A value line ("name"=... or @=...) from lines[i], `line` being its trimmed view; i ends on
// the value's last line (a hex list may continue).
std::optional<NamedValue> parseValueLine(const Lines& lines, std::size_t& i,
                                         std::string_view line) {
    const std::string_view whole = lines[i];
    std::size_t pos = static_cast<std::size_t>(line.data() - whole.data());
    std::string name;
    if (line.front() == '@') {
        ++pos;
    } else {
        auto quoted = parseQuoted(whole, pos);
        if (!quoted || !isValidName(*quoted, kMaxValueNameBytes)) return std::nullopt;
        name = std::move(*quoted);
    }
    while (pos < whole.size() && isBlank(whole[pos])) ++pos;
    if (pos >= whole.size() || whole[pos] != '=') return std::nullopt;
    ++pos;
    while (pos < whole.size() && isBlank(whole[pos])) ++pos;
    auto value = parseValueData(lines, i, pos);
    if (!value) return std::nullopt;
    return NamedValue(std::move(name), std::move(*value));
}

// Makes the keys of a file being read in two steps. First every header is numbered: an existing
// key is found by its parent's number and folded name in one look instead of a search among its
// siblings at every level (a file of many keys stays linear). Then the keys are made, each
// parent's sub-keys reserved in full, so no key moves while the tree grows: a file of many keys
// is built without copying its keys again and again, and the index is gone before the values are
// read.
class KeyMaker {
  public:
    // `text` holds every name given to number(); `headers` is how many there are.
    KeyMaker(std::string_view text, std::size_t headers) : text_(text) {
        keys_.reserve(headers + 1);
        std::size_t size = 64;
        while (size < (headers + 1) * 2) size *= 2;
        slots_.assign(size, kFree);
    }

    // The number of the key at `parts`, its parents numbered too (the root's is 0).
    std::uint32_t number(const std::vector<std::string_view>& parts) {
        std::uint32_t id = 0;
        for (std::string_view part : parts) {
            // Open addressing on the parent's number and the folded name; a slot holds a number.
            if ((keys_.size() + 1) * 2 > slots_.size()) grow();
            std::size_t slot = hashOf(id, part) & (slots_.size() - 1);
            for (;; slot = (slot + 1) & (slots_.size() - 1)) {
                const std::uint32_t found = slots_[slot];
                if (found == kFree) {
                    slots_[slot] = static_cast<std::uint32_t>(keys_.size());
                    const auto at = static_cast<std::uint32_t>(part.data() - text_.data());
                    keys_.push_back({id, 0, at, static_cast<std::uint32_t>(part.size())});
                    ++keys_[id].subKeys;
                    id = slots_[slot];
                    break;
                }
                if (keys_[found].parent == id && text::equalsIgnoreCase(nameOf(found), part)) {
                    id = found;
                    break;
                }
            }
        }
        return id;
    }

    // Makes the numbered keys in `hive`, in the order they were first named; the keys by number.
    std::vector<Key*> make(Key& hive) {
        slots_ = {};
        std::vector<Key*> made(keys_.size());
        made[0] = &hive;
        hive.subKeys.reserve(keys_[0].subKeys);
        for (std::size_t id = 1; id < keys_.size(); ++id) {
            const Numbered& numbered = keys_[id];
            Key& parent = *made[numbered.parent];
            parent.subKeys.push_back(Key{std::string(nameOf(id)), {}, {}});
            made[id] = &parent.subKeys.back();
            made[id]->subKeys.reserve(numbered.subKeys);
        }
        return made;
    }

  private:
    struct Numbered {
        std::uint32_t parent = 0;
        std::uint32_t subKeys = 0;
        std::uint32_t nameAt = 0;  // in text_
        std::uint32_t nameSize = 0;
    };
    static constexpr std::uint32_t kFree = 0;  // the root is nobody's sub-key

    std::string_view nameOf(std::size_t id) const {
        return text_.substr(keys_[id].nameAt, keys_[id].nameSize);
    }
    static std::size_t hashOf(std::uint32_t parent, std::string_view name) {
        std::uint64_t hash = 14695981039346656037ull ^ parent;  // FNV-1a
        for (char c : name)
            hash = (hash ^ text::toLower(static_cast<unsigned char>(c))) * 1099511628211ull;
        return static_cast<std::size_t>(hash);
    }
    void grow() {
        std::vector<std::uint32_t> old = std::exchange(
            slots_,
            std::vector<std::uint32_t>(std::max<std::size_t>(64, slots_.size() * 2), kFree));
        for (std::uint32_t id : old) {
            if (id == kFree) continue;
            std::size_t slot = hashOf(keys_[id].parent, nameOf(id)) & (slots_.size() - 1);
            while (slots_[slot] != kFree) slot = (slot + 1) & (slots_.size() - 1);
            slots_[slot] = id;
        }
    }

    std::string_view text_;
    std::vector<Numbered> keys_{Numbered{}};  // by number; the root first
    // The keys by the parent's number and their folded name: a table of numbers, kFree where
    // there is none.
    std::vector<std::uint32_t> slots_;
};

// Makes a file's text (UTF-8) Windows-1250 in place, line by line (no line grows). Strict
// (`skipped` null): false when a line is not valid UTF-8, holds a zero byte or a character
// Windows-1250 cannot hold. Otherwise such a line is left empty and counted.
bool decodeInPlace(std::string& fileText, std::size_t* skipped) {
    std::size_t from = fileText.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::size_t to = 0;
    while (from < fileText.size()) {
        std::size_t end = fileText.find('\n', from);
        const bool ended = end != std::string::npos;
        if (!ended) end = fileText.size();
        const std::string_view line(fileText.data() + from, end - from);
        const bool plain = std::all_of(line.begin(), line.end(), [](char c) {
            return c != '\0' && static_cast<unsigned char>(c) < 0x80;
        });
        if (plain) {
            std::memmove(fileText.data() + to, line.data(), line.size());
            to += line.size();
        } else if (text::EncodeResult decoded = text::fromUtf8(line);
                   decoded.ok() && line.find('\0') == std::string_view::npos) {
            std::memcpy(fileText.data() + to, decoded.bytes.data(), decoded.bytes.size());
            to += decoded.bytes.size();
        } else if (skipped == nullptr) {
            return false;
        } else {
            ++*skipped;
        }
        if (ended) fileText[to++] = '\n';
        from = end + 1;
    }
    fileText.resize(to);
    return true;
}

// The one parser of the file format. Strict (`skipped` null): nullopt at the first thing not
// understood. Recovering: every line not understood is left out and counted, and so are the
// values under a key header not understood; what parses is kept.
std::optional<Key> parseHiveText(std::string fileText, Root root, std::size_t* skipped) {
    if (!decodeInPlace(fileText, skipped)) return std::nullopt;
    const Lines lines(fileText);
    const auto refuse = [skipped]() {
        if (skipped != nullptr) ++*skipped;
        return skipped != nullptr;
    };
    std::size_t first = 1;
    if (lines.size() == 0 || trim(lines[0]) != kHeader) {
        if (!refuse()) return std::nullopt;
        first = 0;
    }

    // The keys first, from the headers alone (a value's continuation line never starts with
    // "["); the number of each header in file order, kNotAKey for one not understood.
    constexpr std::uint32_t kNotAKey = 0xFFFFFFFF;
    std::vector<std::uint32_t> headers;  // their lines first
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string_view line = trim(lines[i]);
        if (!line.empty() && line.front() == '[') headers.push_back(static_cast<std::uint32_t>(i));
    }
    Key hive;
    std::vector<Key*> keys;  // by number; the index is gone before the values take memory
    {
        KeyMaker maker(fileText, headers.size());
        for (std::uint32_t& header : headers) {
            auto parts = parseKeyHeader(trim(lines[header]), root);
            header = parts ? maker.number(*parts) : kNotAKey;
        }
        keys = maker.make(hive);
    }

    auto header = headers.begin();
    Key* current = nullptr;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string_view line = trim(lines[i]);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::uint32_t id = *header++;
            current = id != kNotAKey ? keys[id] : nullptr;
            if (id == kNotAKey && !refuse()) return std::nullopt;
            continue;
        }
        if (current == nullptr || (line.front() != '"' && line.front() != '@')) {
            if (!refuse()) return std::nullopt;
            continue;
        }
        // Positions below are in lines[i], which `line` is a trimmed view of.
        const std::size_t start = i;
        std::optional<NamedValue> named = parseValueLine(lines, i, line);
        if (!named) {
            if (!refuse()) return std::nullopt;
            i = start;
            continue;
        }
        setValue(*current, named->first, named->second);
    }
    return hive;
}

// --- Writing the file format ---

std::string quote(std::string_view textValue) {
    std::string out = "\"";
    for (char c : textValue) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string hexList(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += (i % kHexBytesPerLine == 0) ? ",\\\n  " : ",";
        auto byte = static_cast<unsigned char>(bytes[i]);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

std::string valueLine(const NamedValue& named) {
    const auto& [name, value] = named;
    std::string line = name.empty() ? std::string("@") : quote(name);
    line += '=';
    switch (value.type) {
        case ValueType::String: {
            bool quotable = std::all_of(value.data.begin(), value.data.end(), [](char c) {
                return c == '\t' || isLineSafe(static_cast<unsigned char>(c));
            });
            line += quotable ? quote(value.data) : "hex(1):" + hexList(value.data + '\0');
            break;
        }
        case ValueType::ExpandString:
            line += "hex(2):" + hexList(value.data + '\0');
            break;
        case ValueType::DWord: {
            static constexpr char kDigits[] = "0123456789abcdef";
            uint32_t number = value.asDword().value_or(0);
            line += "dword:";
            for (int shift = 28; shift >= 0; shift -= 4) line += kDigits[(number >> shift) & 0xF];
            break;
        }
        case ValueType::Binary:
            line += "hex:" + hexList(value.data);
            break;
    }
    line += '\n';
    return line;
}

void serializeKey(const Key& key, const std::string& path, bool writeHeader, std::string& out) {
    if (writeHeader) {
        out += '[' + path + "]\n";
        for (const auto& named : key.values) out += valueLine(named);
        out += '\n';
    }
    for (const Key& sub : key.subKeys) serializeKey(sub, path + '\\' + sub.name, true, out);
}

// --- The files ---

// A root's file as read: not ok (with the reader's message) when it exists but cannot be read,
// and then it is never written; a missing file is an empty tree; a damaged one (too large, or not
// parsing in full) gives the keys and values that parse, and the next write sets it aside.
struct LoadedHive : ReadValue<Key> {
    bool missing = false;
    bool damaged = false;

    static LoadedHive of(Key hive, bool damaged) {
        LoadedHive loaded;
        loaded.ok = true;
        loaded.value = std::move(hive);
        loaded.damaged = damaged;
        return loaded;
    }
    // Read in full: a write may start from it as it is.
    bool whole() const { return ok && !damaged; }
};

LoadedHive loadHive(const fs::path& file, Root root) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 && errno == ENOENT) {
        LoadedHive missing = LoadedHive::of({}, false);
        missing.missing = true;
        return missing;
    }
    ReadValue<std::string> bytes = files::readFile(file, kMaxFileBytes);
    if (!bytes.ok) {
        // Too large to be ours is damaged; anything else that cannot be read is left alone.
        if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes)
            return LoadedHive::of({}, true);
        LoadedHive unreadable;
        unreadable.message = bytes.message;
        return unreadable;
    }
    // One reading: what parses in full is what the recovering parse keeps without a line left out.
    std::size_t skipped = 0;
    std::optional<Key> hive = parseHiveText(std::move(bytes.value), root, &skipped);
    return LoadedHive::of(std::move(*hive), skipped > 0);
}

// What tells a file apart from its earlier self: a replace (every write) makes a new inode, an
// edit in place changes the size or the times.
struct FileSignature {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static std::optional<FileSignature> of(const fs::path& file) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0)
            return errno == ENOENT ? std::optional(FileSignature{}) : std::nullopt;
        return FileSignature{true,         info.st_dev,  info.st_ino,
                             info.st_size, info.st_mtim, info.st_ctim};
    }
    bool operator==(const FileSignature& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

fs::path siblingPath(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

// The companion lock file, held with flock for as long as the object lives.
class WriteLock {
  public:
    enum class Outcome { Locked, Busy, Failed };

    explicit WriteLock(const fs::path& file) {
        std::error_code ec;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        fd_ = ::open(siblingPath(file, ".lock").c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the flock
    }

    bool opened() const { return fd_ >= 0; }
    // Waits for other holders to let go; Busy when the lock stayed held for `timeout` while
    // the store's file did not change (writers taking turns keep changing it; a program that
    // keeps the lock does not).
    Outcome lock(const fs::path& file, std::chrono::milliseconds timeout) {
        if (fd_ < 0) return Outcome::Failed;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        std::optional<FileSignature> seen = FileSignature::of(file);
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return Outcome::Locked;
            if (errno != EWOULDBLOCK && errno != EINTR) return Outcome::Failed;
            const auto now = std::chrono::steady_clock::now();
            if (std::optional<FileSignature> current = FileSignature::of(file); current != seen) {
                seen = current;
                deadline = now + timeout;
            } else if (now >= deadline) {
                return Outcome::Busy;
            }
            std::this_thread::sleep_for(kLockPoll);
        }
    }

  private:
    int fd_ = -1;
};

// The file may be replaced: missing, or a regular file we may write.
bool isReplaceable(const fs::path& file) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return true;
    return !ec && fs::is_regular_file(status) && ::access(file.c_str(), W_OK) == 0;
}

// Renames an unparseable file to "<file>.corrupt" (or ".corrupt.<n>" when that exists); the
// name it got, nullopt when it could not be renamed.
std::optional<fs::path> setAside(const fs::path& file) {
    for (int n = 0; n < kMaxCorruptCopies; ++n) {
        fs::path target = siblingPath(file, n == 0 ? ".corrupt" : ".corrupt." + std::to_string(n));
        if (files::renameNoReplace(file, target)) return target;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(target, ec))) return std::nullopt;
    }
    return std::nullopt;
}

std::string damagedMessage(const fs::path& file, const fs::path& copy) {
    return text::W("A(z) ") + files::textFromPath(file) +
           text::W(" beállításfájl hibás részeket tartalmazott. Az eredeti állomány másolata: ") +
           files::textFromPath(copy) +
           text::W(
               ". A hibátlan beállításokat a program megtartotta, a többi az alapértékére "
               "állt vissza.");
}

std::string inUseMessage(const fs::path& file) {
    return text::W("A beállításokat (") + files::textFromPath(file) +
           text::W(
               ") egy másik program használja. A program folytatja, de a beállítások "
               "módosításai nem kerülnek mentésre.");
}

fs::path userConfigFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : "/";
    }
    return fs::path(home) / ".config";
}

}  // namespace

// --- Value ---

Value Value::string(std::string text) {
    return {ValueType::String, std::move(text)};
}
Value Value::expandString(std::string text) {
    return {ValueType::ExpandString, std::move(text)};
}
Value Value::binary(std::string bytes) {
    return {ValueType::Binary, std::move(bytes)};
}

Value Value::dword(uint32_t number) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return {ValueType::DWord, std::move(bytes)};
}

std::optional<uint32_t> Value::asDword() const {
    if (type != ValueType::DWord || data.size() != 4) return std::nullopt;
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(data[i]);
    return number;
}

std::string Value::rawBytes() const {
    if (type == ValueType::String || type == ValueType::ExpandString) return data + '\0';
    return data;
}

// --- The file format ---

std::optional<Key> parseHive(std::string_view fileText, Root root) {
    return parseHiveText(std::string(fileText), root, nullptr);
}

HiveRecovery recoverHive(std::string_view fileText, Root root) {
    HiveRecovery recovery;
    recovery.hive = *parseHiveText(std::string(fileText), root, &recovery.skippedLines);
    return recovery;
}

std::string serializeHive(const Key& hive, Root root) {
    std::string out = std::string(kHeader) + "\n\n";
    serializeKey(hive, std::string(rootName(root)), !hive.values.empty(), out);
    return text::toUtf8(out);
}

// --- Store ---

// A root's file as last read: kept while the file is unchanged, so a run of reads parses it
// once.
struct HiveSnapshot {
    FileSignature signature;
    LoadedHive loaded;

    const Key* find(const std::vector<std::string_view>& parts) const {
        return findKey(loaded.value, parts);
    }
};

struct Store::State {
    std::mutex mutex;
    std::shared_ptr<const HiveSnapshot> snapshots[2];
    bool readOnly[2] = {false, false};  // a write found the lock held past the time-out
    std::vector<std::string> notices;
    std::chrono::milliseconds lockTimeout = kDefaultLockTimeout;
};

namespace {

int slotOf(Root root) {
    return root == Root::LocalMachine ? 0 : 1;
}

std::shared_ptr<const HiveSnapshot> makeSnapshot(FileSignature signature, LoadedHive loaded) {
    auto snapshot = std::make_shared<HiveSnapshot>();
    snapshot->signature = signature;
    snapshot->loaded = std::move(loaded);
    return snapshot;
}

}  // namespace

Store::Store(std::filesystem::path userFile, std::filesystem::path machineFile)
    : userFile_(std::move(userFile)),
      machineFile_(std::move(machineFile)),
      state_(std::make_shared<State>()) {}

Store Store::fromEnvironment() {
    if (const char* dir = std::getenv("ZENO_REGISTRY_DIR"); dir != nullptr && *dir != '\0')
        return Store(fs::path(dir) / "user.reg", fs::path(dir) / "machine.reg");
    return Store(userConfigFolder() / "zeno" / "user.reg", "/etc/zeno/machine.reg");
}

const std::filesystem::path& Store::fileOf(Root root) const {
    return root == Root::LocalMachine ? machineFile_ : userFile_;
}

std::vector<std::string> Store::takeNotices() {
    std::lock_guard<std::mutex> guard(state_->mutex);
    return std::exchange(state_->notices, {});
}

void Store::setLockTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> guard(state_->mutex);
    state_->lockTimeout = timeout;
}

std::shared_ptr<const HiveSnapshot> Store::snapshot(Root root) const {
    const fs::path& file = fileOf(root);
    const std::optional<FileSignature> signature = FileSignature::of(file);
    {
        std::lock_guard<std::mutex> guard(state_->mutex);
        const auto& kept = state_->snapshots[slotOf(root)];
        if (kept && signature && kept->signature == *signature) return kept;
    }
    // Read outside the mutex; a file that changed while it was read is read again next time.
    std::shared_ptr<const HiveSnapshot> fresh =
        makeSnapshot(signature.value_or(FileSignature{}), loadHive(file, root));
    if (signature && FileSignature::of(file) == signature) {
        std::lock_guard<std::mutex> guard(state_->mutex);
        state_->snapshots[slotOf(root)] = fresh;
    }
    return fresh;
}

// The locked read-modify-write of one root's file. `change` edits the tree and tells whether
// it changed anything.
bool Store::update(Root root, const std::function<bool(Key&)>& change) {
    const fs::path& file = fileOf(root);
    std::chrono::milliseconds timeout;
    {
        std::lock_guard<std::mutex> guard(state_->mutex);
        if (state_->readOnly[slotOf(root)]) return false;
        timeout = state_->lockTimeout;
    }
    WriteLock lock(file);
    const WriteLock::Outcome locked = lock.lock(file, timeout);
    if (locked == WriteLock::Outcome::Busy) {
        std::lock_guard<std::mutex> guard(state_->mutex);
        state_->readOnly[slotOf(root)] = true;
        state_->notices.push_back(inUseMessage(file));
        return false;
    }
    if (locked != WriteLock::Outcome::Locked || !isReplaceable(file)) return false;
    const std::shared_ptr<const HiveSnapshot> current = snapshot(root);
    if (!current->loaded.ok) return false;
    Key hive = current->loaded.value;
    bool changed = change(hive);
    if (current->loaded.damaged) {
        const std::optional<fs::path> copy = setAside(file);
        if (!copy) return false;
        std::lock_guard<std::mutex> guard(state_->mutex);
        state_->notices.push_back(damagedMessage(file, *copy));
        changed = true;
    }
    if (!changed) return true;
    if (!files::writeFileAtomic(file, serializeHive(hive, root))) return false;
    // Still under the lock: what was written is what the file now holds.
    if (const std::optional<FileSignature> signature = FileSignature::of(file)) {
        std::shared_ptr<const HiveSnapshot> written =
            makeSnapshot(*signature, LoadedHive::of(std::move(hive), false));
        std::lock_guard<std::mutex> guard(state_->mutex);
        state_->snapshots[slotOf(root)] = std::move(written);
    }
    return true;
}

bool Store::keyExists(Root root, std::string_view key) const {
    return snapshot(root)->find(splitKeyPath(key)) != nullptr;
}

std::optional<Value> Store::read(Root root, std::string_view key, std::string_view name) const {
    const std::shared_ptr<const HiveSnapshot> current = snapshot(root);
    const Key* found = current->find(splitKeyPath(key));
    if (found == nullptr) return std::nullopt;
    auto it = findValue(*found, name);
    if (it == found->values.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> Store::readString(Root root, std::string_view key,
                                             std::string_view name) const {
    std::optional<Value> value = read(root, key, name);
    if (!value || (value->type != ValueType::String && value->type != ValueType::ExpandString))
        return std::nullopt;
    return std::move(value->data);
}

std::optional<uint32_t> Store::readDword(Root root, std::string_view key,
                                         std::string_view name) const {
    std::optional<Value> value = read(root, key, name);
    return value ? value->asDword() : std::nullopt;
}

std::vector<std::string> Store::valueNames(Root root, std::string_view key) const {
    const std::shared_ptr<const HiveSnapshot> current = snapshot(root);
    std::vector<std::string> names;
    if (const Key* found = current->find(splitKeyPath(key)))
        for (const auto& named : found->values) names.push_back(named.first);
    return names;
}

std::vector<std::string> Store::subKeyNames(Root root, std::string_view key) const {
    const std::shared_ptr<const HiveSnapshot> current = snapshot(root);
    std::vector<std::string> names;
    if (const Key* found = current->find(splitKeyPath(key)))
        for (const Key& sub : found->subKeys) names.push_back(sub.name);
    return names;
}

bool Store::canWrite(Root root) const {
    {
        std::lock_guard<std::mutex> guard(state_->mutex);
        if (state_->readOnly[slotOf(root)]) return false;
    }
    WriteLock lock(fileOf(root));
    return lock.opened() && isReplaceable(fileOf(root));
}

bool Store::createKey(Root root, std::string_view key) {
    std::vector<std::string_view> parts = splitKeyPath(key);
    if (!isValidKeyPath(parts)) return false;
    return update(root, [&](Key& hive) {
        bool created = false;
        makeKey(hive, parts, &created);
        return created;
    });
}

bool Store::write(Root root, std::string_view key, std::string_view name, const Value& value) {
    return write(root, key, {NamedValue(std::string(name), value)});
}

bool Store::write(Root root, std::string_view key, const std::vector<NamedValue>& values) {
    std::vector<std::string_view> parts = splitKeyPath(key);
    if (!isValidKeyPath(parts)) return false;
    for (const auto& [name, value] : values)
        if (!isValidName(name, kMaxValueNameBytes) || !isValidValue(value)) return false;
    // What the file already holds needs no write (the start-up writes every option back).
    const std::shared_ptr<const HiveSnapshot> current = snapshot(root);
    const Key* found = current->loaded.whole() ? current->find(parts) : nullptr;
    if (found != nullptr && std::all_of(values.begin(), values.end(), [found](const NamedValue& v) {
            auto it = findValue(*found, v.first);
            return it != found->values.end() && it->second == v.second;
        }))
        return true;
    return update(root, [&](Key& hive) {
        bool changed = false;
        Key& target = makeKey(hive, parts, &changed);
        for (const auto& [name, value] : values) changed |= setValue(target, name, value);
        return changed;
    });
}

bool Store::deleteValue(Root root, std::string_view key, std::string_view name) {
    std::vector<std::string_view> parts = splitKeyPath(key);
    return update(root, [&](Key& hive) {
        Key* target = findKey(hive, parts);
        if (target == nullptr) return false;
        auto it = findValue(*target, name);
        if (it == target->values.end()) return false;
        target->values.erase(it);
        return true;
    });
}

bool Store::deleteKey(Root root, std::string_view key) {
    std::vector<std::string_view> parts = splitKeyPath(key);
    if (parts.empty()) return false;
    std::string_view leaf = parts.back();
    parts.pop_back();
    return update(root, [&](Key& hive) {
        Key* parent = findKey(hive, parts);
        if (parent == nullptr) return false;
        auto it =
            std::find_if(parent->subKeys.begin(), parent->subKeys.end(),
                         [leaf](const Key& k) { return text::equalsIgnoreCase(k.name, leaf); });
        if (it == parent->subKeys.end()) return false;
        parent->subKeys.erase(it);
        return true;
    });
}

}  // namespace zeno::reg
