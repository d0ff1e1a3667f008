#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <system_error>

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

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A quoted text starting at line[pos] == '"'; pos ends after the closing quote.
std::optional<std::string> parseQuoted(std::string_view line, std::size_t& pos) {
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\' && pos + 1 < line.size() && (line[pos + 1] == '\\' || line[pos + 1] == '"'))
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
std::optional<std::string> parseHexList(const std::vector<std::string_view>& lines,
                                        std::size_t& index, std::size_t pos) {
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
std::optional<Value> parseValueData(const std::vector<std::string_view>& lines, std::size_t& index,
                                    std::size_t pos) {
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

enum class FileState { Missing, Parsed, Corrupt, Unreadable };

struct LoadedHive {
    FileState state = FileState::Missing;
    Key hive;
};

LoadedHive loadHive(const fs::path& file, Root root) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return {};
    if (ec || !fs::is_regular_file(status)) return {FileState::Unreadable, {}};
    std::uintmax_t size = fs::file_size(file, ec);
    if (!ec && size > kMaxFileBytes) return {FileState::Corrupt, {}};
    std::optional<std::string> bytes = files::readFile(file, kMaxFileBytes);
    if (!bytes) return {FileState::Unreadable, {}};
    std::optional<Key> hive = parseHive(*bytes, root);
    if (!hive) return {FileState::Corrupt, {}};
    return {FileState::Parsed, std::move(*hive)};
}

Key readHive(const fs::path& file, Root root) {
    LoadedHive loaded = loadHive(file, root);
    return loaded.state == FileState::Parsed ? std::move(loaded.hive) : Key{};
}

fs::path siblingPath(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

// The companion lock file, held with flock for as long as the object lives.
class WriteLock {
  public:
    explicit WriteLock(const fs::path& file) {
        std::error_code ec;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        fd_ = ::open(siblingPath(file, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the flock
    }

    bool opened() const { return fd_ >= 0; }
    bool lock() {
        if (fd_ < 0) return false;
        int rc;
        do rc = ::flock(fd_, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        return rc == 0;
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

// Renames an unparseable file to "<file>.corrupt" (or ".corrupt.<n>" when that exists).
bool setAside(const fs::path& file) {
    for (int n = 0; n < kMaxCorruptCopies; ++n) {
        fs::path target = siblingPath(file, n == 0 ? ".corrupt" : ".corrupt." + std::to_string(n));
        if (files::renameNoReplace(file, target)) return true;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(target, ec))) return false;
    }
    return false;
}

// The locked read-modify-write of one root's file. `change` edits the tree and tells whether
// it changed anything.
bool updateHive(const fs::path& file, Root root, const std::function<bool(Key&)>& change) {
    WriteLock lock(file);
    if (!lock.lock() || !isReplaceable(file)) return false;
    LoadedHive loaded = loadHive(file, root);
    if (loaded.state == FileState::Unreadable) return false;
    bool changed = change(loaded.hive);
    if (loaded.state == FileState::Corrupt) {
        if (!setAside(file)) return false;
        changed = true;
    }
    return !changed || files::writeFileAtomic(file, serializeHive(loaded.hive, root));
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
    if (fileText.find('\0') != std::string_view::npos) return std::nullopt;
    if (fileText.starts_with("\xEF\xBB\xBF")) fileText.remove_prefix(3);
    text::EncodeResult decoded = text::fromUtf8(fileText);
    if (!decoded.ok()) return std::nullopt;
    std::vector<std::string_view> lines = splitLines(decoded.bytes);
    if (lines.empty() || trim(lines.front()) != kHeader) return std::nullopt;

    Key hive;
    Key* current = nullptr;  // valid until the next header: only headers add keys
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = trim(lines[i]);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            auto parts = parseKeyHeader(line, root);
            if (!parts) return std::nullopt;
            current = &makeKey(hive, *parts);
            continue;
        }
        if (current == nullptr || (line.front() != '"' && line.front() != '@')) return std::nullopt;
        // Positions below are in lines[i], which `line` is a trimmed view of.
        std::size_t pos = static_cast<std::size_t>(line.data() - lines[i].data());
        std::string name;
        if (line.front() == '@') {
            ++pos;
        } else {
            auto quoted = parseQuoted(lines[i], pos);
            if (!quoted || !isValidName(*quoted, kMaxValueNameBytes)) return std::nullopt;
            name = std::move(*quoted);
        }
        while (pos < lines[i].size() && isBlank(lines[i][pos])) ++pos;
        if (pos >= lines[i].size() || lines[i][pos] != '=') return std::nullopt;
        ++pos;
        while (pos < lines[i].size() && isBlank(lines[i][pos])) ++pos;
        auto value = parseValueData(lines, i, pos);
        if (!value) return std::nullopt;
        setValue(*current, name, *value);
    }
    return hive;
}

std::string serializeHive(const Key& hive, Root root) {
    std::string out = std::string(kHeader) + "\n\n";
    serializeKey(hive, std::string(rootName(root)), !hive.values.empty(), out);
    return text::toUtf8(out);
}

// --- Store ---

Store::Store(std::filesystem::path userFile, std::filesystem::path machineFile)
    : userFile_(std::move(userFile)), machineFile_(std::move(machineFile)) {}

Store Store::fromEnvironment() {
    if (const char* dir = std::getenv("ZENO_REGISTRY_DIR"); dir != nullptr && *dir != '\0')
        return Store(fs::path(dir) / "user.reg", fs::path(dir) / "machine.reg");
    return Store(userConfigFolder() / "zeno" / "user.reg", "/etc/zeno/machine.reg");
}

const std::filesystem::path& Store::fileOf(Root root) const {
    return root == Root::LocalMachine ? machineFile_ : userFile_;
}

bool Store::keyExists(Root root, std::string_view key) const {
    const Key hive = readHive(fileOf(root), root);
    return findKey(hive, splitKeyPath(key)) != nullptr;
}

std::optional<Value> Store::read(Root root, std::string_view key, std::string_view name) const {
    Key hive = readHive(fileOf(root), root);
    const Key* found = findKey(hive, splitKeyPath(key));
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
    Key hive = readHive(fileOf(root), root);
    std::vector<std::string> names;
    if (const Key* found = findKey(hive, splitKeyPath(key)))
        for (const auto& named : found->values) names.push_back(named.first);
    return names;
}

std::vector<std::string> Store::subKeyNames(Root root, std::string_view key) const {
    Key hive = readHive(fileOf(root), root);
    std::vector<std::string> names;
    if (const Key* found = findKey(hive, splitKeyPath(key)))
        for (const Key& sub : found->subKeys) names.push_back(sub.name);
    return names;
}

bool Store::canWrite(Root root) const {
    WriteLock lock(fileOf(root));
    return lock.opened() && isReplaceable(fileOf(root));
}

bool Store::createKey(Root root, std::string_view key) {
    std::vector<std::string_view> parts = splitKeyPath(key);
    if (!isValidKeyPath(parts)) return false;
    return updateHive(fileOf(root), root, [&](Key& hive) {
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
    return updateHive(fileOf(root), root, [&](Key& hive) {
        bool changed = false;
        Key& target = makeKey(hive, parts, &changed);
        for (const auto& [name, value] : values) changed |= setValue(target, name, value);
        return changed;
    });
}

bool Store::deleteValue(Root root, std::string_view key, std::string_view name) {
    std::vector<std::string_view> parts = splitKeyPath(key);
    return updateHive(fileOf(root), root, [&](Key& hive) {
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
    return updateHive(fileOf(root), root, [&](Key& hive) {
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
