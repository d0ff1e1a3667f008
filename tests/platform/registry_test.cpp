/*
 * Tests reg::Store, which keeps keys and typed values for two roots in two text files laid out as
 * REGEDIT4 exports; parseHive and serializeHive convert between that text and a Key tree. Each
 * fixture test backs its store with user.reg and machine.reg in a fresh mkdtemp folder. A new
 * Store over the same files shows that every read goes to the files. Besides round trips and the
 * exact written layout, the tests cover case-insensitive names, and writes refused when the format
 * cannot hold them. They also cover reading hand-written files, and keeping what parses of a
 * damaged file before setting it aside. Locking must keep concurrent and killed writers from
 * losing values or tearing the file, and the environment decides where the files live.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::reg {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using text::W;

// A key path under the current-user root; backslashes separate its parts.
constexpr std::string_view kOptions = "Software\\Zeno6\\Opciok";

// The whole file as bytes; binary mode keeps CR LF and any other bytes exactly.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the file's whole content with exactly these bytes.
void writeText(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zeno-registry-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so it needs the writable string; the test stops if
        // no folder can be made.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload, so a failed cleanup does not throw out of TearDown.
        fs::remove_all(dir_, ec);
    }

    fs::path userFile() const { return dir_ / "user.reg"; }
    fs::path machineFile() const { return dir_ / "machine.reg"; }
    // A new Store on each call; several stores over the same files stand for separate programs.
    Store store() const { return Store(userFile(), machineFile()); }

    fs::path dir_;
};

TEST_F(RegistryTest, TypedValuesRoundTripThroughTheFile) {
    std::string allBytes;
    // Every byte value from 0 to 255, for the binary value.
    for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
    // Each type with empty and extreme contents, the default value (empty name), text with
    // escapes, line breaks and raw bytes, and a value name with quotes and a backslash.
    const std::vector<NamedValue> values = {
        {"Empty", Value::string("")},
        {"Accented", Value::string(W("Feladás árvíztűrő tükörfúrógép ŐŰ"))},
        {"Escapes", Value::string("C:\\Program Files\\\"quoted\"\\")},
        {"LineBreaks", Value::string("first\r\nsecond\tthird")},
        {"Undefined", Value::string(std::string("a\x81z\x98", 4))},
        {"", Value::string("default value")},
        {"Expand", Value::expandString(W("%HOME%\\Számlák"))},
        {"ExpandEmpty", Value::expandString("")},
        {"Zero", Value::dword(0)},
        {"Max", Value::dword(0xFFFFFFFFu)},
        {"Answer", Value::dword(42)},
        {"NoBytes", Value::binary("")},
        {"AllBytes", Value::binary(allBytes)},
        {W("Név \"idézett\" \\ perjel"), Value::string("x")},
    };
    ASSERT_TRUE(store().write(Root::CurrentUser, kOptions, values));

    Store fresh = store();  // nothing is cached: every read goes to the file
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fresh.read(Root::CurrentUser, kOptions, name), value);
    }
    std::vector<std::string> names;
    for (const auto& named : values) names.push_back(named.first);
    // valueNames lists the names in the order they were written, the empty default name included.
    EXPECT_EQ(fresh.valueNames(Root::CurrentUser, kOptions), names);

    std::string onDisk = fileText(userFile());
    // The raw-byte and all-byte values must therefore be written in an encoded form rather than as
    // literal bytes.
    EXPECT_TRUE(text::fromUtf8(onDisk).ok()) << "the file is valid UTF-8";
    // rfind at position 0 checks that the header is the very first line.
    EXPECT_EQ(onDisk.rfind("REGEDIT4\n", 0), 0u);
    EXPECT_NE(onDisk.find("[HKEY_CURRENT_USER\\Software\\Zeno6\\Opciok]\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(machineFile())) << "the other root is untouched";
}

TEST_F(RegistryTest, RawBytesAreWhatTheRegistryHandsOut) {
    // A string comes back with a trailing zero byte and a DWord as four little-endian bytes, so
    // 0x00434241 gives "ABC\0". Binary data comes back exactly as stored.
    EXPECT_EQ(Value::string("abc").rawBytes(), std::string("abc\0", 4));
    EXPECT_EQ(Value::expandString("").rawBytes(), std::string("\0", 1));
    EXPECT_EQ(Value::dword(0x00434241).rawBytes(), std::string("ABC\0", 4));
    EXPECT_EQ(Value::binary(std::string("\0\1", 2)).rawBytes(), std::string("\0\1", 2));
    EXPECT_EQ(Value::dword(0x12345678).asDword(), 0x12345678u);
    // asDword accepts only the DWord type, not digits stored as text.
    EXPECT_EQ(Value::string("1234").asDword(), std::nullopt);
}

TEST_F(RegistryTest, WrittenFileLooksLikeARegistryExport) {
    ASSERT_TRUE(store().write(Root::CurrentUser, kOptions,
                              {{"OnExit", Value::dword(1)},
                               {"ImportPath", Value::string("C:\\Adat\\\"import\"")},
                               {W("Név"), Value::string(W("Feladás"))},
                               {"", Value::string("alap")},
                               {"Path", Value::expandString("%HOME%")},
                               {"Blob", Value::binary("\x00\xff"s)},
                               {"Lines", Value::string("a\r\nb")}}));
    ASSERT_TRUE(store().write(Root::LocalMachine, "SOFTWARE\\TORV\\VIXA", "PostaDir",
                              Value::string("/home/anna/posta")));

    // Every ancestor key gets its own section, and each section ends with an empty line. Plain
    // text is quoted with backslash and quote escaped, a DWord is eight hex digits, and the
    // default value is @. Expandable text becomes a hex(2) list and text with line breaks a hex(1)
    // list, both keeping the trailing zero; binary becomes a hex list.
    EXPECT_EQ(fileText(userFile()),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Zeno6]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Zeno6\\Opciok]\n"
              "\"OnExit\"=dword:00000001\n"
              "\"ImportPath\"=\"C:\\\\Adat\\\\\\\"import\\\"\"\n"
              "\"Név\"=\"Feladás\"\n"
              "@=\"alap\"\n"
              "\"Path\"=hex(2):25,48,4f,4d,45,25,00\n"
              "\"Blob\"=hex:00,ff\n"
              "\"Lines\"=hex(1):61,0d,0a,62,00\n"
              "\n");
    EXPECT_EQ(fileText(machineFile()),
              "REGEDIT4\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TORV]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TORV\\VIXA]\n"
              "\"PostaDir\"=\"/home/anna/posta\"\n"
              "\n");
}

TEST_F(RegistryTest, LongBinaryWrapsWithContinuationLines) {
    // 60 bytes do not fit on one hex line. The writer breaks after a comma and backslash and
    // indents the new line by two spaces, and reading joins the lines again.
    std::string bytes(60, '\x5a');
    ASSERT_TRUE(store().write(Root::CurrentUser, "K", "Long", Value::binary(bytes)));
    std::string onDisk = fileText(userFile());
    EXPECT_NE(onDisk.find(",\\\n  5a"), std::string::npos) << onDisk;
    EXPECT_EQ(store().read(Root::CurrentUser, "K", "Long"), Value::binary(bytes));
}

TEST_F(RegistryTest, NamesCompareWithoutRegardToCase) {
    Store s = store();
    ASSERT_TRUE(s.write(Root::CurrentUser, kOptions, "OnExit", Value::dword(1)));
    ASSERT_TRUE(
        s.write(Root::CurrentUser, W("Software\\Beállítások"), W("Árvíz"), Value::string("x")));

    // Key paths and value names match in any case, accented letters included.
    EXPECT_EQ(s.readDword(Root::CurrentUser, "SOFTWARE\\zeno6\\OPCIOK", "onexit"), 1u);
    EXPECT_EQ(s.readString(Root::CurrentUser, W("software\\BEÁLLÍTÁSOK"), W("áRVÍZ")), "x");
    EXPECT_TRUE(s.keyExists(Root::CurrentUser, "software\\ZENO6"));

    // Writing through another spelling changes the same value and keeps the stored names.
    ASSERT_TRUE(s.write(Root::CurrentUser, "SOFTWARE\\ZENO6\\opciok", "ONEXIT", Value::dword(0)));
    EXPECT_EQ(s.readDword(Root::CurrentUser, kOptions, "OnExit"), 0u);
    // The first spelling is kept and no second value appears.
    EXPECT_EQ(s.valueNames(Root::CurrentUser, kOptions), std::vector<std::string>{"OnExit"});
    // Sub-keys are listed in creation order with their stored spelling.
    EXPECT_EQ(s.subKeyNames(Root::CurrentUser, "software"),
              (std::vector<std::string>{"Zeno6", W("Beállítások")}));
}

TEST_F(RegistryTest, TypedReadersRefuseOtherTypes) {
    Store s = store();
    ASSERT_TRUE(s.write(Root::CurrentUser, "K",
                        {{"S", Value::string("12")},
                         {"E", Value::expandString("%X%")},
                         {"D", Value::dword(12)},
                         {"B", Value::binary("12")}}));
    EXPECT_EQ(s.readString(Root::CurrentUser, "K", "S"), "12");
    EXPECT_EQ(s.readString(Root::CurrentUser, "K", "E"), "%X%");
    // readString takes string and expandable-string values; other types, missing names and missing
    // keys give nullopt.
    EXPECT_EQ(s.readString(Root::CurrentUser, "K", "D"), std::nullopt);
    EXPECT_EQ(s.readString(Root::CurrentUser, "K", "B"), std::nullopt);
    EXPECT_EQ(s.readDword(Root::CurrentUser, "K", "D"), 12u);
    EXPECT_EQ(s.readDword(Root::CurrentUser, "K", "S"), std::nullopt);
    EXPECT_EQ(s.readDword(Root::CurrentUser, "K", "Missing"), std::nullopt);
    EXPECT_EQ(s.read(Root::CurrentUser, "Missing", "S"), std::nullopt);
}

TEST_F(RegistryTest, KeysAreCreatedListedAndDeleted) {
    Store s = store();
    EXPECT_FALSE(s.keyExists(Root::CurrentUser, "A"));
    EXPECT_FALSE(fs::exists(userFile())) << "reading creates nothing";

    ASSERT_TRUE(s.createKey(Root::CurrentUser, "A\\B\\C"));
    ASSERT_TRUE(s.write(Root::CurrentUser, "A\\D", "v", Value::dword(1)));
    ASSERT_TRUE(s.write(Root::CurrentUser, "A\\B", "w", Value::dword(2)));
    EXPECT_TRUE(s.keyExists(Root::CurrentUser, "A\\B\\C"));
    EXPECT_TRUE(s.keyExists(Root::CurrentUser, "\\A\\\\B\\"));  // empty parts are skipped
    // The empty path is the root itself.
    EXPECT_TRUE(s.keyExists(Root::CurrentUser, ""));
    EXPECT_EQ(s.subKeyNames(Root::CurrentUser, "A"), (std::vector<std::string>{"B", "D"}));
    EXPECT_EQ(s.subKeyNames(Root::CurrentUser, ""), std::vector<std::string>{"A"});

    // Value names match in any case here too; the key stays after its last value is gone.
    ASSERT_TRUE(s.deleteValue(Root::CurrentUser, "A\\D", "V"));
    EXPECT_EQ(s.read(Root::CurrentUser, "A\\D", "v"), std::nullopt);
    EXPECT_TRUE(s.keyExists(Root::CurrentUser, "A\\D"));

    ASSERT_TRUE(s.deleteKey(Root::CurrentUser, "a\\b"));  // with its sub-key C and value w
    EXPECT_FALSE(s.keyExists(Root::CurrentUser, "A\\B"));
    EXPECT_FALSE(s.keyExists(Root::CurrentUser, "A\\B\\C"));
    EXPECT_TRUE(s.keyExists(Root::CurrentUser, "A\\D"));

    // Deleting what is not there succeeds; the root itself cannot be deleted.
    std::string before = fileText(userFile());
    EXPECT_TRUE(s.deleteValue(Root::CurrentUser, "A\\D", "nothing"));
    EXPECT_TRUE(s.deleteValue(Root::CurrentUser, "No\\Such", "v"));
    EXPECT_TRUE(s.deleteKey(Root::CurrentUser, "A\\Nothing"));
    EXPECT_FALSE(s.deleteKey(Root::CurrentUser, ""));
    EXPECT_FALSE(s.deleteKey(Root::CurrentUser, "\\"));
    // None of these calls rewrote the file.
    EXPECT_EQ(fileText(userFile()), before);
}

TEST_F(RegistryTest, WritesOfWhatTheFileCannotHoldAreRefused) {
    struct Case {
        const char* what;
        std::string key;
        std::string name;
        Value value;
    };
    // Each case is something the file or its limits cannot hold: key parts over 255 bytes, and
    // more than 512 nesting levels (the lambda builds 1 + 512 = 513 parts). Line breaks or raw
    // bytes in names, a zero byte inside text, and a DWord of other than four bytes are refused
    // too.
    const std::vector<Case> cases = {
        {"key name over 255 bytes", std::string(256, 'k'), "v", Value::dword(1)},
        {"line break in a key name", "A\nB", "v", Value::dword(1)},
        {"undefined byte in a key name", "A\x81", "v", Value::dword(1)},
        {"keys nested over 512 deep",
         [] {
             std::string path = "k";
             for (int i = 0; i < 512; ++i) path += "\\k";
             return path;
         }(),
         "v", Value::dword(1)},
        {"line break in a value name", "A", "v\r\nw", Value::dword(1)},
        {"zero byte in a text", "A", "v", Value::string(std::string("a\0b", 3))},
        {"zero byte in an expandable text", "A", "v", Value::expandString(std::string("\0", 1))},
        {"DWord of three bytes", "A", "v", Value{ValueType::DWord, "abc"}},
    };
    Store s = store();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(s.write(Root::CurrentUser, c.key, c.name, c.value));
        // A refused write creates no file, so the checks come before any writing.
        EXPECT_FALSE(fs::exists(userFile()));
    }
    EXPECT_FALSE(s.createKey(Root::CurrentUser, std::string(256, 'k')));
    // A key name of exactly 255 bytes is fine.
    EXPECT_TRUE(s.write(Root::CurrentUser, std::string(255, 'k'), "v", Value::dword(1)));
    // Read back through another case of the key and name.
    EXPECT_EQ(s.readDword(Root::CurrentUser, std::string(255, 'K'), "V"), 1u);
}

// A file as a person writes it, or as pasted from registry exports of either generation.
TEST_F(RegistryTest, HandWrittenFileIsRead) {
    // It opens with a UTF-8 byte order mark and uses CR LF and a comment line. It has a lower-case
    // root, spaces around '=', an upper-case DWord and one section given twice. It also has a hex
    // list continued over lines, and hex(2), hex(1), hex(4) and hex(7) values, the expandable text
    // in both single-byte and UTF-16 form.
    const std::string handWritten =
        "\xEF\xBB\xBF"
        "REGEDIT4\r\n"
        "; installed by hand\r\n"
        "\r\n"
        "[hkey_local_machine\\SOFTWARE\\TORV\\VIXA]\r\n"
        "\"PostaDir\"=\"/home/anna/posta\"\r\n"
        "  \"Spaced\" = dword:0000002A  \r\n"
        "\"Temp\"=\"C:\\Temp\\\\x\"\r\n"
        "@=\"Alapérték\"\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zeno\\Deep\\Key]\r\n"
        "\"Blob\"=hex:01,02,\\\r\n"
        "  03,04,\\\r\n"
        "  05\r\n"
        "\"Ansi\"=hex(2):25,50,41,54,48,25,5c,e1,00\r\n"
        "\"Wide\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,e1,00,00,00\r\n"
        "\"WideSz\"=hex(1):46,00,51,01,00,00\r\n"
        "\"Quad\"=hex(4):2a,00,00,00\r\n"
        "\"Multi\"=hex(7):61,00,00\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TORV\\VIXA]\r\n"
        "\"postadir\"=\"/srv/posta\"\r\n"
        "\"Nev\"=\"Éva\"\r\n";
    writeText(machineFile(), handWritten);
    Store s = store();
    const std::string vixa = "SOFTWARE\\TORV\\VIXA";
    const std::string deep = "Software\\Zeno\\Deep\\Key";

    EXPECT_EQ(s.readString(Root::LocalMachine, vixa, "PostaDir"), "/srv/posta") << "later wins";
    // The repeated section merges into the first: PostaDir keeps its place and stored spelling,
    // and Nev is appended.
    EXPECT_EQ(s.valueNames(Root::LocalMachine, vixa),
              (std::vector<std::string>{"PostaDir", "Spaced", "Temp", "", "Nev"}));
    EXPECT_EQ(s.readDword(Root::LocalMachine, vixa, "Spaced"), 42u);
    // The file holds C:\Temp\\x: the backslash before T stays as it is and the escaped pair
    // becomes one backslash.
    EXPECT_EQ(s.readString(Root::LocalMachine, vixa, "Temp"), "C:\\Temp\\x");
    EXPECT_EQ(s.readString(Root::LocalMachine, vixa, ""), W("Alapérték"));
    EXPECT_EQ(s.readString(Root::LocalMachine, vixa, "Nev"), W("Éva"));
    EXPECT_EQ(s.subKeyNames(Root::LocalMachine, "Software"),
              (std::vector<std::string>{"TORV", "Zeno"}));

    // The continuation lines join into one list, ending with 05 from the last line.
    EXPECT_EQ(s.read(Root::LocalMachine, deep, "Blob"), Value::binary("\1\2\3\4\5"));
    EXPECT_EQ(s.read(Root::LocalMachine, deep, "Ansi"), Value::expandString(W("%PATH%\\á")));
    EXPECT_EQ(s.read(Root::LocalMachine, deep, "Wide"), Value::expandString(W("%PATH%á")));
    EXPECT_EQ(s.read(Root::LocalMachine, deep, "WideSz"), Value::string(W("Fő")));
    EXPECT_EQ(s.read(Root::LocalMachine, deep, "Quad"), Value::dword(42));
    // hex(4) is read as a DWord, while hex(7) is kept as binary with its bytes as listed.
    EXPECT_EQ(s.read(Root::LocalMachine, deep, "Multi"), Value::binary("a\0\0"s));

    // The next write keeps everything that was read.
    std::optional<Key> before = parseHive(handWritten, Root::LocalMachine);
    ASSERT_TRUE(before);
    ASSERT_TRUE(s.write(Root::LocalMachine, vixa, "New", Value::dword(7)));
    std::optional<Key> after = parseHive(fileText(machineFile()), Root::LocalMachine);
    ASSERT_TRUE(after);
    // The indexes follow the parsed tree to VIXA, the first key at each level (SOFTWARE, TORV,
    // VIXA). The new value goes last there, so the written file must equal the hand-written tree
    // plus that value.
    before->subKeys[0].subKeys[0].subKeys[0].values.emplace_back("New", Value::dword(7));
    EXPECT_EQ(*after, *before);
    // A file that parses in full is never set aside.
    EXPECT_FALSE(fs::exists(dir_ / "machine.reg.corrupt"));
}

// A file that does not parse in full is read as what does parse ("Old" with its value, when the
// damage is elsewhere), and the next write sets it aside, writes the kept keys anew and says so
// once.
TEST_F(RegistryTest, DamagedFileKeepsTheKeysThatParseAndIsSetAsideByTheNextWrite) {
    // 513 nested parts, one more than the limit.
    std::string deepKey = "[HKEY_CURRENT_USER";
    for (int i = 0; i < 513; ++i) deepKey += "\\k";
    deepKey += "]\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool keepsOld = true;  // "Old" and its value parse apart from the damage
    };
    const std::string valid = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Old]\n\"v\"=dword:00000001\n";
    // Each case damages the format. Except for the empty file and the binary noise, the Old key
    // and its value still parse, whether the damage comes before or after them.
    const std::vector<Case> cases = {
        {"empty file", "", false},
        {"no header", "[HKEY_CURRENT_USER\\Old]\n\"v\"=dword:00000001\n"},
        {"later format header",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Old]\n\"v\"=dword:1\n"},
        {"invalid UTF-8", valid + "\"x\"=\"\xC3\x28\"\n"},
        {"character outside Windows-1250", valid + "\"x\"=\"\xE4\xB8\xAD\"\n"},
        {"zero byte", valid + std::string("\"x\"=\"a\0\"\n", 9)},
        {"garbage line", valid + "this is not a value\n"},
        {"value before any key",
         "REGEDIT4\n\"w\"=dword:00000002\n[HKEY_CURRENT_USER\\Old]\n\"v\"=dword:1\n"},
        {"unterminated text", valid + "\"x\"=\"abc\n"},
        {"text followed by more", valid + "\"x\"=\"abc\" junk\n"},
        {"key of another root", valid + "[HKEY_LOCAL_MACHINE\\Old]\n"},
        {"unclosed key header", valid + "[HKEY_CURRENT_USER\\Old\n"},
        {"DWord of nine digits", valid + "\"x\"=dword:000000001\n"},
        {"DWord not hex", valid + "\"x\"=dword:0000000g\n"},
        {"hex without colon", valid + "\"x\"=hex 00,01\n"},
        {"hex list with junk", valid + "\"x\"=hex:00,zz\n"},
        {"continuation at the end of the file", valid + "\"x\"=hex:00,\\\n"},
        {"hex(2) in UTF-16 outside Windows-1250", valid + "\"x\"=hex(2):2d,4e,00,00\n"},
        {"deletion syntax", valid + "\"v\"=-\n"},
        {"key name over 255 bytes", valid + "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n"},
        {"keys nested over 512 deep", valid + deepKey},
        {"control character in a value name", valid + "\"a\x01\"=dword:00000001\n"},
        {"binary noise", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, which also removes the previous case's .corrupt copy.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        writeText(userFile(), c.bytes);
        // parseHive refuses the whole text, while the Store below keeps what did parse.
        EXPECT_FALSE(parseHive(c.bytes, Root::CurrentUser));

        Store s = store();
        const std::optional<Value> old = c.keepsOld ? std::optional(Value::dword(1)) : std::nullopt;
        EXPECT_EQ(s.keyExists(Root::CurrentUser, "Old"), c.keepsOld);
        EXPECT_EQ(s.read(Root::CurrentUser, "Old", "v"), old);
        EXPECT_EQ(s.subKeyNames(Root::CurrentUser, "").empty(), !c.keepsOld);
        EXPECT_TRUE(s.takeNotices().empty()) << "reading alone changes nothing";

        ASSERT_TRUE(s.write(Root::CurrentUser, "New", "v", Value::dword(2)));
        EXPECT_EQ(fileText(dir_ / "user.reg.corrupt"), c.bytes) << "set aside unchanged";
        // The new file parses in full and holds the kept keys with New after them.
        std::optional<Key> now = parseHive(fileText(userFile()), Root::CurrentUser);
        ASSERT_TRUE(now);
        const std::vector<std::string> keys =
            c.keepsOld ? std::vector<std::string>{"Old", "New"} : std::vector<std::string>{"New"};
        EXPECT_EQ(s.subKeyNames(Root::CurrentUser, ""), keys);
        EXPECT_EQ(s.read(Root::CurrentUser, "Old", "v"), old);
        EXPECT_EQ(s.readDword(Root::CurrentUser, "New", "v"), 2u);
        EXPECT_EQ(store().read(Root::CurrentUser, "Old", "v"), old) << "kept in the new file";

        // Said once: which file, and where its copy is.
        const std::vector<std::string> notices = s.takeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(files::textFromPath(userFile())), std::string::npos);
        EXPECT_NE(notices[0].find(files::textFromPath(dir_ / "user.reg.corrupt")),
                  std::string::npos);
        // The second write finds a sound file, so it gives no further notice.
        ASSERT_TRUE(s.write(Root::CurrentUser, "New", "v", Value::dword(3)));
        EXPECT_TRUE(s.takeNotices().empty());
    }

    // A second damaged file goes beside the first, numbered.
    writeText(userFile(), "garbage again");
    // user.reg.corrupt from the last case still exists, so the next copy gets the suffix .1.
    ASSERT_TRUE(store().deleteValue(Root::CurrentUser, "New", "v"));
    EXPECT_EQ(fileText(dir_ / "user.reg.corrupt.1"), "garbage again");
    EXPECT_TRUE(parseHive(fileText(userFile()), Root::CurrentUser));
}

TEST_F(RegistryTest, UnwritableRootFailsToOpenForWriting) {
    writeText(dir_ / "plain", "a regular file");
    struct Case {
        const char* what;
        fs::path file;
    };
    // user.reg is a folder here, so it cannot be opened as a file.
    fs::create_directories(dir_ / "folder" / "user.reg");
    const std::vector<Case> cases = {
        {"folder below a regular file", dir_ / "plain" / "sub" / "user.reg"},
        {"the file is a folder", dir_ / "folder" / "user.reg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store s(c.file, machineFile());
        // canWrite reports the failure up front. Every writing call then fails and reads find
        // nothing, while the plain file is never changed.
        EXPECT_FALSE(s.canWrite(Root::CurrentUser));
        EXPECT_FALSE(s.createKey(Root::CurrentUser, "A"));
        EXPECT_FALSE(s.write(Root::CurrentUser, "A", "v", Value::dword(1)));
        EXPECT_FALSE(s.write(Root::CurrentUser, "A", {}));
        EXPECT_FALSE(s.deleteValue(Root::CurrentUser, "A", "v"));
        EXPECT_FALSE(s.deleteKey(Root::CurrentUser, "A"));
        EXPECT_EQ(s.read(Root::CurrentUser, "A", "v"), std::nullopt);

        // The other root is unaffected.
        EXPECT_TRUE(s.canWrite(Root::LocalMachine));
        EXPECT_TRUE(s.write(Root::LocalMachine, "A", "v", Value::dword(1)));
    }
    EXPECT_EQ(fileText(dir_ / "plain"), "a regular file");

    // A missing folder is created when possible.
    Store nested(dir_ / "new" / "deeper" / "user.reg", machineFile());
    // Both missing parent folders are made on the way to the file.
    EXPECT_TRUE(nested.canWrite(Root::CurrentUser));
    EXPECT_TRUE(nested.write(Root::CurrentUser, "A", "v", Value::dword(1)));
}

// Two forked processes, each with its own Store, write 200 values apiece. Every write rewrites the
// one file, so only locking between them keeps all 400 names.
TEST_F(RegistryTest, ConcurrentWritersLoseNoValue) {
    constexpr int kWrites = 200;
    std::vector<pid_t> children;
    for (char writer : {'A', 'B'}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Store s = store();
            for (int i = 0; i < kWrites; ++i) {
                std::string name = writer + std::to_string(i);
                // _exit leaves the child without running the parent's test cleanup or destructors.
                if (!s.write(Root::CurrentUser, kOptions, name, Value::dword(i))) ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Store s = store();
    // 2 × 200 = 400 names, each with the value it was written with.
    EXPECT_EQ(s.valueNames(Root::CurrentUser, kOptions).size(), 2u * kWrites);
    for (char writer : {'A', 'B'})
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(s.readDword(Root::CurrentUser, kOptions, writer + std::to_string(i)),
                      static_cast<uint32_t>(i));
}

// Another program that keeps the store's lock does not stall a write for ever: after the
// time-out the write fails, the notice says the settings are in use, and later writes to that
// root fail at once (read-only) while reads go on.
TEST_F(RegistryTest, HeldLockGivesTheNoticeWithinTheTimeOut) {
    ASSERT_TRUE(store().write(Root::CurrentUser, kOptions, "OnExit", Value::dword(1)));
    // The first write created user.reg.lock. The child opens it without O_CREAT and holds an
    // exclusive flock on it until it is killed.
    const pid_t holder = test::holdInChild([&] {
        const int fd = ::open((dir_ / "user.reg.lock").c_str(), O_RDWR);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    });
    ASSERT_GT(holder, 0);

    Store s = store();
    // The wait is bounded at 300 ms; the failed write must take at least that long, but well under
    // 5 seconds.
    s.setLockTimeout(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.write(Root::CurrentUser, kOptions, "OnExit", Value::dword(0)));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(5));
    const std::vector<std::string> notices = s.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    // The notice names the user file by its path text.
    EXPECT_EQ(notices[0], W("A beállításokat (") + files::textFromPath(userFile()) +
                              W(") egy másik program használja. A program folytatja, de a "
                                "beállítások módosításai nem kerülnek mentésre."));

    const auto again = std::chrono::steady_clock::now();
    // After the time-out the root is treated as read-only: the next write fails without waiting.
    EXPECT_FALSE(s.write(Root::CurrentUser, kOptions, "ShowTip", Value::dword(0)));
    EXPECT_FALSE(s.canWrite(Root::CurrentUser));
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(300));
    EXPECT_TRUE(s.takeNotices().empty()) << "said once";
    EXPECT_EQ(s.readDword(Root::CurrentUser, kOptions, "OnExit"), 1u);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // With the holder dead, a new Store can write again.
    EXPECT_TRUE(store().write(Root::CurrentUser, kOptions, "OnExit", Value::dword(0)));
}

TEST_F(RegistryTest, WriterKilledMidwayLeavesAWholeFile) {
    const std::string key = "Software\\Zeno6\\Szamlalo";
    // The padding length depends on i (20000 plus 0 to 7918 bytes), so each write has a different
    // size and a torn file would show.
    auto paddingFor = [](uint32_t i) { return std::string(20000 + i % 7919, 'x'); };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Store s = store();
            // The loop never ends; the child stops only when SIGKILL arrives.
            for (uint32_t i = 0;; ++i) {
                // Values written together, with padding between them that makes every write
                // take a while.
                s.write(Root::CurrentUser, key,
                        {{"Counter", Value::dword(i)},
                         {"Padding", Value::binary(paddingFor(i))},
                         {"Copy", Value::dword(i)}});
            }
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The parent waits up to 20 seconds for the first file, then kills at a different moment
        // in each round, from 3 ms up to 3 + 7 × 5 = 38 ms later.
        while (!fs::exists(userFile()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));

        std::optional<Key> hive = parseHive(fileText(userFile()), Root::CurrentUser);
        ASSERT_TRUE(hive) << "the file is whole";
        Store s = store();
        std::optional<uint32_t> counter = s.readDword(Root::CurrentUser, key, "Counter");
        ASSERT_TRUE(counter);
        EXPECT_EQ(s.readDword(Root::CurrentUser, key, "Copy"), counter) << "old or new, not half";
        // The padding must come from the same write as Counter.
        EXPECT_EQ(s.read(Root::CurrentUser, key, "Padding"), Value::binary(paddingFor(*counter)));
        // The dead writer's lock went with it.
        EXPECT_TRUE(s.write(Root::CurrentUser, key, "After", Value::dword(round)));
    }
}

TEST(RegistryStoreLocation, FollowsTheEnvironment) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    // The three variables are saved first and restored at the end, since the test changes the
    // process environment.
    std::vector<Saved> saved;
    for (const char* name : {"ZENO_REGISTRY_DIR", "XDG_CONFIG_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }

    ::setenv("ZENO_REGISTRY_DIR", "/tmp/zeno-reg", 1);
    // When ZENO_REGISTRY_DIR is set, it holds both files.
    Store inDir = Store::fromEnvironment();
    EXPECT_EQ(inDir.fileOf(Root::CurrentUser), fs::path("/tmp/zeno-reg/user.reg"));
    EXPECT_EQ(inDir.fileOf(Root::LocalMachine), fs::path("/tmp/zeno-reg/machine.reg"));

    ::setenv("ZENO_REGISTRY_DIR", "", 1);
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    // An empty ZENO_REGISTRY_DIR counts as unset: the user file then goes under
    // XDG_CONFIG_HOME/zeno and the machine file under /etc/zeno.
    Store xdg = Store::fromEnvironment();
    EXPECT_EQ(xdg.fileOf(Root::CurrentUser), fs::path("/tmp/xdg/zeno/user.reg"));
    EXPECT_EQ(xdg.fileOf(Root::LocalMachine), fs::path("/etc/zeno/machine.reg"));

    ::unsetenv("ZENO_REGISTRY_DIR");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/anna", 1);
    // A relative XDG_CONFIG_HOME is ignored and HOME/.config/zeno is used instead.
    EXPECT_EQ(Store::fromEnvironment().fileOf(Root::CurrentUser),
              fs::path("/home/anna/.config/zeno/user.reg"));

    for (const auto& s : saved) {
        if (s.value)
            ::setenv(s.name, s.value->c_str(), 1);
        else
            ::unsetenv(s.name);
    }
}

TEST(RegistryFormat, ParseOfTheWrittenTextGivesTheSameTree) {
    Key hive;
    hive.values = {{"", Value::string("root default")}};
    // A key name with brackets and a trailing space, text with a tab, quotes and a backslash, and
    // a raw byte in expandable text must all survive serialising and parsing under either root.
    hive.subKeys = {Key{W("Kulcs ][ "), {{"a", Value::string("\t\"x\"\\")}}, {Key{"Sub", {}, {}}}},
                    Key{"Other", {{"b", Value::expandString("\x81")}}, {}}};
    for (Root root : {Root::CurrentUser, Root::LocalMachine}) {
        std::string written = serializeHive(hive, root);
        EXPECT_EQ(parseHive(written, root), hive);
        Root other = root == Root::CurrentUser ? Root::LocalMachine : Root::CurrentUser;
        EXPECT_FALSE(parseHive(written, other)) << "keys name their root";
    }
}

}  // namespace
}  // namespace zeno::reg
