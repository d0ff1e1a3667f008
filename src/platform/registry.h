// The registry store: what the Windows registry is to the system, kept as text files in REGEDIT4
// syntax, one per root.
//
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/zeno/user.reg   (~/.config/zeno/user.reg)
//   HKEY_LOCAL_MACHINE  /etc/zeno/machine.reg
//   ZENO_REGISTRY_DIR   puts both (user.reg, machine.reg) into one folder; every test does.
//
// The files are UTF-8, begin with the line "REGEDIT4" and name every key with its full path
// including the root, as a registry export does:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\TORV\VIXA]
//   "PostaDir"="/home/anna/posta"
//   "OnExit"=dword:00000001
//
// Key paths are given without the root ("Software\Zeno6\Opciok"), "\" separated. Key and value
// names compare case-insensitively (Windows-1250 case table); the name "" is the key's default
// value ("@" in the file). Texts in this interface are Windows-1250 bytes. Every write locks the
// file (flock on a companion lock file), re-reads it, and replaces it atomically, so concurrent
// writers never lose each other's values and a write killed mid-way leaves the old or the new
// file. A write waits a few seconds at most for another program's lock; past that the root is
// read-only for this Store and a notice says the settings are in use. A file that does not parse
// in full is read as the keys and values that do parse (each line not understood is left out),
// and the next write sets it aside (renamed with a ".corrupt" suffix) and writes those keys anew,
// with a notice naming both files; the reader never crashes. A parsed file is kept while it is
// unchanged on disk, so a run of reads parses it once.
//
// The file format in detail (parseHive / serializeHive):
// - Lines end with LF (CR LF is read too). Blank lines and lines starting with ";" are skipped
//   (comments are not kept when the file is rewritten).
// - "[<root>\<key path>]" opens a key; the root name must be the file's own root, compared
//   without regard to case; empty parts of a path are skipped; parent keys exist implicitly.
//   A key that appears twice is one key; a value that appears twice keeps the later one.
// - Value lines: "name" or @ (the default value), "=", then
//     "text"            String; \\ and \" are the escapes, a "\" before any other character
//                       stands for itself
//     dword:0000002a    DWord, 1 to 8 hex digits
//     hex:01,02,...     Binary; a "\" at the end of a line continues the list on the next line
//     hex(1):.. hex(2):..  String and ExpandString as bytes: Windows-1250 bytes and a
//                       terminating zero, as a REGEDIT4 export writes them; UTF-16LE ending in a
//                       zero character (as later exports write them) is recognised when reading
//     hex(4):..         DWord when it has four bytes; other hex(n) types read as Binary
// - Written: every key in tree order, texts as "text" unless they hold bytes a line cannot carry
//   (line breaks, other control characters, the five bytes Windows-1250 leaves undefined), then
//   as hex(1)/hex(2); ExpandString always as hex(2).
// - Anything else makes the whole file unparseable: no "REGEDIT4" first line, invalid UTF-8, a
//   character Windows-1250 cannot hold, a line not understood, a key name over 255 bytes or keys
//   nested deeper than 512 levels.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeno::reg {

enum class Root { LocalMachine, CurrentUser };

enum class ValueType { String, ExpandString, DWord, Binary };

struct Value {
    ValueType type = ValueType::String;
    // String, ExpandString: Windows-1250 text without terminator.
    // DWord: exactly 4 bytes, little-endian, as the registry hands them out.
    // Binary: the raw bytes.
    std::string data;

    static Value string(std::string text);
    static Value expandString(std::string text);
    static Value dword(uint32_t number);
    static Value binary(std::string bytes);

    // The number of a DWord value; nullopt for other types.
    std::optional<uint32_t> asDword() const;
    // The bytes as the registry's query call would hand them to a caller (texts with their
    // terminating zero, a DWord's four bytes, binary data as is).
    std::string rawBytes() const;

    friend bool operator==(const Value&, const Value&) = default;
};

using NamedValue = std::pair<std::string, Value>;

struct Key;
struct HiveSnapshot;

// How long a write waits for another program's lock on a root's file.
inline constexpr std::chrono::milliseconds kDefaultLockTimeout{3000};

// Shares what it has read between copies: a copy of a Store is the same store.
class Store {
  public:
    Store(std::filesystem::path userFile, std::filesystem::path machineFile);

    // The store of the current user, by the rules at the top of this file.
    static Store fromEnvironment();

    const std::filesystem::path& fileOf(Root root) const;

    bool keyExists(Root root, std::string_view key) const;
    std::optional<Value> read(Root root, std::string_view key, std::string_view name) const;
    // Convenience readers: nullopt when missing or of another type (readString takes String and
    // ExpandString, the latter not expanded).
    std::optional<std::string> readString(Root root, std::string_view key,
                                          std::string_view name) const;
    std::optional<uint32_t> readDword(Root root, std::string_view key, std::string_view name) const;

    // Names as stored (original case), in file order.
    std::vector<std::string> valueNames(Root root, std::string_view key) const;
    std::vector<std::string> subKeyNames(Root root, std::string_view key) const;

    // "Open for writing": false when the root's file or folder cannot be written (missing
    // folders are created when possible).
    bool canWrite(Root root) const;

    // Writes create the key (and its parents) when missing. All-or-nothing: false when the root
    // cannot be written, and then nothing changed. False as well, without touching the file, for
    // what the file cannot hold: a key name that is empty, longer than 255 bytes, or holds a
    // control character or one of the five undefined Windows-1250 bytes; a value name with such
    // bytes; a text with a zero byte; a DWord whose data are not four bytes. Deleting what does
    // not exist succeeds; deleteKey of the root itself ("") fails.
    bool createKey(Root root, std::string_view key);
    bool write(Root root, std::string_view key, std::string_view name, const Value& value);
    bool write(Root root, std::string_view key, const std::vector<NamedValue>& values);
    bool deleteValue(Root root, std::string_view key, std::string_view name);
    // Deletes the key with all its sub-keys.
    bool deleteKey(Root root, std::string_view key);

    // Messages for the user gathered since the last call, each given once (Windows-1250): a
    // damaged file set aside (which file, where its copy is), the settings held by another
    // program past the lock's time-out.
    std::vector<std::string> takeNotices();
    void setLockTimeout(std::chrono::milliseconds timeout);

  private:
    struct State;
    std::shared_ptr<const HiveSnapshot> snapshot(Root root) const;
    bool update(Root root, const std::function<bool(Key&)>& change);

    std::filesystem::path userFile_;
    std::filesystem::path machineFile_;
    std::shared_ptr<State> state_;
};

// One root's keys and values as its file holds them: a tree of keys (the root itself has the
// name ""). Names keep their case; lookups ignore it.
struct Key {
    std::string name;
    std::vector<NamedValue> values;
    std::vector<Key> subKeys;

    friend bool operator==(const Key&, const Key&) = default;
};

// The text of a root's file (UTF-8) as a key tree; nullopt when it is not a valid file of that
// root (see the format above). What the store reads from a file, and what tests and fuzzing use.
std::optional<Key> parseHive(std::string_view fileText, Root root);
// What a damaged file still holds: every key and value that parses, and the number of lines left
// out. What the store reads from a file that parseHive refuses.
struct HiveRecovery {
    Key hive;
    std::size_t skippedLines = 0;
};
HiveRecovery recoverHive(std::string_view fileText, Root root);
// The key tree as the text of a root's file; parseHive gives the same tree back.
std::string serializeHive(const Key& hive, Root root);

}  // namespace zeno::reg
