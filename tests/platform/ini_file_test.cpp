/*
 * Tests how IniFile parses raw bytes into sections and keys, answers look-ups, edits the text and
 * writes it back. Look-ups ignore case, and the first section and first key of a given name win.
 * Typed readers fall back to a default, and edits keep every untouched line while giving all lines
 * CRLF endings. Most tests parse text, read or change it, then compare values or the text from
 * serialize(), often parsing that text again as a round trip. The disk tests share a fixture that
 * makes a fresh temporary directory for each test. One of them runs a save in a forked child under
 * a file-size limit.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace zeno {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using text::W;

// Binary mode keeps the exact bytes, CR included, so the result can be compared byte for byte with
// serialize().
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each case is checked through three readers that must agree: value gives nullopt, valueExists
// gives false and readString gives the default exactly when the key is absent.
TEST(IniFileRead, ValuesByProfileRules) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string section;
        std::string key;
        std::optional<std::string> expected;
    };
    // A later section whose name differs only in case adds nothing to look-ups, even for a key
    // that only it has. Quotes are stripped only when a trimmed value both starts and ends with
    // one. A ';' starts a comment only at the start of a line. Bytes that are not UTF-8, including
    // a zero byte, pass through unchanged.
    const std::vector<Case> cases = {
        {"plain", "[Options]\r\nDataPath=C:\\Data\\\r\n", "Options", "DataPath", "C:\\Data\\"},
        {"case ignored", "[Options]\r\nDataPath=x\r\n", "OPTIONS", "datapath", "x"},
        {"accented case ignored", W("[Zeno]\r\nVerzió=2.45.0\r\n"), "zeno", W("VERZIÓ"), "2.45.0"},
        {"first section wins", "[A]\nk=1\n[a]\nk=2\nj=3\n", "A", "k", "1"},
        {"later same-named section unseen", "[A]\nk=1\n[a]\nk=2\nj=3\n", "a", "j", std::nullopt},
        {"first key wins", "[A]\nk=1\nK=2\n", "A", "K", "1"},
        {"blanks trimmed", "  [ A ]  \n \t k \t=  v  w \t\n", "A", "k", "v  w"},
        {"quotes removed", "[A]\nk=  \"  padded  \"  \n", "A", "k", "  padded  "},
        {"empty quotes", "[A]\nk=\"\"\n", "A", "k", ""},
        {"lone quote kept", "[A]\nk=\"\n", "A", "k", "\""},
        {"inner quotes kept", "[A]\nk=\"a\"b\"\n", "A", "k", "a\"b"},
        {"one-sided quote kept", "[A]\nk=\"abc\n", "A", "k", "\"abc"},
        {"first = splits", "[A]\nk=a=b\n", "A", "k", "a=b"},
        {"empty value", "[A]\nk=\n", "A", "k", ""},
        {"comment is no key", "[A]\n;k=1\n", "A", ";k", std::nullopt},
        {"key before any section", "k=1\n[A]\n", "A", "k", std::nullopt},
        {"line without = ignored", "[A]\njunk\nk=1\n", "A", "k", "1"},
        {"text after the header", "[A] ; note\nk=1\n", "A", "k", "1"},
        {"LF only, no final line end", "[A]\nk=1", "A", "k", "1"},
        {"inline ; is part of the value", "[A]\nk=1 ; no comment\n", "A", "k", "1 ; no comment"},
        {"Windows-1250 bytes kept", "[A]\nk=\xE1rv\xEDz\x81\n", "A", "k", "\xE1rv\xEDz\x81"},
        {"zero byte kept", "[A]\nk=a\0b\n"s, "A", "k", "a\0b"s},
        {"unclosed header is no section", "[A\nk=1\n", "A", "k", std::nullopt},
        {"empty section name", "[]\nk=1\n", "", "k", "1"},
        {"missing key", "[A]\nk=1\n", "A", "x", std::nullopt},
        {"missing section", "[A]\nk=1\n", "B", "k", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IniFile ini = IniFile::parse(c.bytes);
        EXPECT_EQ(ini.value(c.section, c.key), c.expected);
        EXPECT_EQ(ini.valueExists(c.section, c.key), c.expected.has_value());
        // An empty value is still present, so readString returns "" rather than the default (see
        // the "empty value" case).
        EXPECT_EQ(ini.readString(c.section, c.key, "default"), c.expected.value_or("default"));
    }
}

// readInteger takes the leading sign and digits after quotes are removed, and clamps overflow to
// the long long limits. readBool matches whether that integer is nonzero. An empty or missing
// value gives both defaults (7 and true). A value with no digits gives 0 and false.
TEST(IniFileRead, IntegersAndBooleans) {
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    struct Case {
        std::optional<std::string> value;
        long long integer;  // with default 7
        bool boolean;       // with default true
    };
    const std::vector<Case> cases = {
        {std::nullopt, 7, true},
        {"", 7, true},
        {"0", 0, false},
        {"1", 1, true},
        {"-12", -12, true},
        {"+5", 5, true},
        {"12abc", 12, true},
        {"abc", 0, false},
        {"-", 0, false},
        {"\"3\"", 3, true},
        {"007", 7, true},
        {"99999999999999999999", kMax, true},
        {"-99999999999999999999", kMin, true},
        {"-9223372036854775808", kMin, true},
        {"9223372036854775807", kMax, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(missing)"));
        std::string bytes = "[Options]\r\n";
        // The key line is added only when the case has a value, so nullopt tests a key that does
        // not exist at all.
        if (c.value) bytes += "v=" + *c.value + "\r\n";
        IniFile ini = IniFile::parse(bytes);
        EXPECT_EQ(ini.readInteger("Options", "v", 7), c.integer);
        EXPECT_EQ(ini.readBool("Options", "v", true), c.boolean);
    }
    // An empty object has no such key, so the default false comes back unchanged.
    EXPECT_FALSE(IniFile().readBool("Options", "v", false));
}

TEST(IniFileRead, SectionAndKeyNamesInFileOrder) {
    IniFile ini = IniFile::parse(
        "; head\r\n"
        "stray=1\r\n"
        "[Options]\r\nb=1\r\na=2\r\nB=3\r\n"
        "[Bev]\r\nx=1\r\n"
        "[options]\r\nc=4\r\n");
    // The repeated [options] header is not listed again. "stray" comes before any header, so it
    // belongs to no section.
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Options", "Bev"}));
    // "B" repeats "b" in another case and is dropped. "c" lives in the later same-named section
    // and is not merged in.
    EXPECT_EQ(ini.keys("OPTIONS"), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(ini.keys("Missing").empty());
    EXPECT_TRUE(ini.sectionExists("bev"));
    EXPECT_FALSE(ini.sectionExists("stray"));
}

// The walk keeps sections of equal names apart, where look-ups by name merge them.
TEST(IniFileRead, SectionWalkKeepsRepeatedSectionsApart) {
    // The walk returns every header in file order, including the repeated and empty ones. The key
    // "stray" before the first header belongs to none of them.
    IniFile ini = IniFile::parse(
        "stray=1\r\n"
        "[K]\r\nn = \"first\" \r\nN=shadowed\r\nt=12x\r\n; note=no\r\n"
        "[k]\r\nn=second\r\n"
        "[Empty]\r\n");
    const std::vector<IniFile::Section> walk = ini.sectionWalk();
    ASSERT_EQ(walk.size(), 3u);
    EXPECT_EQ(walk[0].name, "K");
    // Three entries: n, N and t. The "; note=no" line is a comment even though it holds '='.
    EXPECT_EQ(walk[0].entries.size(), 3u);
    // Section look-ups also ignore case and keep the first key, so "N" finds the quoted "
    // \"first\" " with blanks and quotes removed.
    EXPECT_EQ(walk[0].readString("N"), "first");
    EXPECT_EQ(walk[0].readInteger("t", 5), 12);
    EXPECT_EQ(walk[0].readInteger("missing", 5), 5);
    EXPECT_EQ(walk[1].name, "k");
    EXPECT_EQ(walk[1].readString("n"), "second");
    // With no entries, readString falls back to its default, which is empty here.
    EXPECT_EQ(walk[2].readString("n"), "");
    EXPECT_FALSE(walk[2].value("n"));
}

// Uses LF-only line ends, comments, a blank line, spaces around '=', and a second section whose
// name differs from [Options] only in case.
const std::string kOriginal =
    "; zeno.ini\n"
    "[Options]\n"
    "DataPath=C:\\Data\\\n"
    "; barcode\n"
    "Vonalkod = 1\n"
    "\n"
    "; forms\n"
    "[Bev]\n"
    "A/ÉK/2005=1.2\n"
    "[options]\n"
    "DataPath=second\n";

// Each case parses kOriginal again, applies one change and compares the whole output. Untouched
// lines keep their spacing, for example "Vonalkod = 1". A rewritten line becomes a bare key=value,
// and every line ends in CRLF.
TEST(IniFileWrite, ChangesAreMinimalAndLinesEndInCrLf) {
    struct Case {
        const char* what;
        std::function<void(IniFile&)> change;
        std::string expected;
    };
    // A new key goes after the section's last key line, before trailing blank and comment lines. A
    // new section is appended after a blank line, with its names trimmed. Erasing a section
    // removes every line up to the next header, including the "; forms" comment that stands before
    // [Bev].
    const std::vector<Case> cases = {
        {"nothing changed", [](IniFile&) {},
         "; zeno.ini\r\n[Options]\r\nDataPath=C:\\Data\\\r\n; barcode\r\nVonalkod = 1\r\n\r\n"
         "; forms\r\n[Bev]\r\nA/ÉK/2005=1.2\r\n[options]\r\nDataPath=second\r\n"},
        {"first matching key changed, its spelling kept",
         [](IniFile& ini) { ini.writeString("OPTIONS", "datapath", "D:\\"); },
         "; zeno.ini\r\n[Options]\r\nDataPath=D:\\\r\n; barcode\r\nVonalkod = 1\r\n\r\n"
         "; forms\r\n[Bev]\r\nA/ÉK/2005=1.2\r\n[options]\r\nDataPath=second\r\n"},
        {"new key after the section's last key",
         [](IniFile& ini) { ini.writeInteger("options", "vixa", -1); },
         "; zeno.ini\r\n[Options]\r\nDataPath=C:\\Data\\\r\n; barcode\r\nVonalkod = 1\r\n"
         "vixa=-1\r\n\r\n; forms\r\n[Bev]\r\nA/ÉK/2005=1.2\r\n[options]\r\nDataPath=second\r\n"},
        {"new section at the end",
         [](IniFile& ini) { ini.writeBool(" Zeno ", " Konvertalt ", true); },
         "; zeno.ini\r\n[Options]\r\nDataPath=C:\\Data\\\r\n; barcode\r\nVonalkod = 1\r\n\r\n"
         "; forms\r\n[Bev]\r\nA/ÉK/2005=1.2\r\n[options]\r\nDataPath=second\r\n\r\n"
         "[Zeno]\r\nKonvertalt=1\r\n"},
        {"bool written as 0", [](IniFile& ini) { ini.writeBool("options", "VONALKOD", false); },
         "; zeno.ini\r\n[Options]\r\nDataPath=C:\\Data\\\r\n; barcode\r\nVonalkod=0\r\n\r\n"
         "; forms\r\n[Bev]\r\nA/ÉK/2005=1.2\r\n[options]\r\nDataPath=second\r\n"},
        {"first matching key erased", [](IniFile& ini) { ini.eraseKey("Options", "DataPath"); },
         "; zeno.ini\r\n[Options]\r\n; barcode\r\nVonalkod = 1\r\n\r\n"
         "; forms\r\n[Bev]\r\nA/ÉK/2005=1.2\r\n[options]\r\nDataPath=second\r\n"},
        {"first matching section erased with its lines",
         [](IniFile& ini) { ini.eraseSection("OPTIONS"); },
         "; zeno.ini\r\n[Bev]\r\nA/ÉK/2005=1.2\r\n[options]\r\nDataPath=second\r\n"},
        {"erasing what is missing changes nothing",
         [](IniFile& ini) {
             // None of these names match, so the text must come out exactly as "nothing changed".
             ini.eraseKey("Options", "nothing");
             ini.eraseKey("Nothing", "DataPath");
             ini.eraseSection("Nothing");
         },
         "; zeno.ini\r\n[Options]\r\nDataPath=C:\\Data\\\r\n; barcode\r\nVonalkod = 1\r\n\r\n"
         "; forms\r\n[Bev]\r\nA/ÉK/2005=1.2\r\n[options]\r\nDataPath=second\r\n"},
        {"key into an empty section right after its header",
         [](IniFile& ini) {
             // Once its only key is gone, [Bev] has no key line to follow, so the new key is
             // placed directly under the header.
             ini.eraseKey("Bev", W("A/ÉK/2005"));
             ini.writeString("bev", "X", "2.0");
         },
         "; zeno.ini\r\n[Options]\r\nDataPath=C:\\Data\\\r\n; barcode\r\nVonalkod = 1\r\n\r\n"
         "; forms\r\n[Bev]\r\nX=2.0\r\n[options]\r\nDataPath=second\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Input and expected text both go through W, so both compare in the same encoding.
        IniFile ini = IniFile::parse(W(kOriginal));
        c.change(ini);
        EXPECT_EQ(ini.serialize(), W(c.expected));
    }
}

// Each value is written, serialized and parsed again, and must come back unchanged. Blanks,
// quotes, '=' and ';' must all survive. The only exception is the embedded CRLF, which cannot stay
// on one line and comes back as two spaces.
TEST(IniFileWrite, WrittenValuesReadBackUnchanged) {
    const std::vector<std::string> values = {
        "plain", "",    "  padded  ",      "\tx",          "\"quoted\"",
        "\"",    "a=b", "; not a comment", "\xE1\x81\xFF", "first\r\nsecond",
    };
    for (const auto& value : values) {
        SCOPED_TRACE(value);
        IniFile ini;
        ini.writeString("S", "k", value);
        IniFile reread = IniFile::parse(ini.serialize());
        std::string expected = value == "first\r\nsecond" ? "first  second" : value;
        EXPECT_EQ(reread.value("S", "k"), expected);
        EXPECT_EQ(ini.value("S", "k"), expected) << "the object reads what it will write";
    }
    IniFile ini;
    // The most negative long long must survive writing and reading without overflowing on its
    // sign.
    ini.writeInteger("S", "min", std::numeric_limits<long long>::min());
    EXPECT_EQ(ini.readInteger("S", "min", 0), std::numeric_limits<long long>::min());
}

// Nothing is written for an empty file. The first section added to an empty file gets no leading
// blank line, unlike a section appended after existing text.
TEST(IniFileWrite, EmptyFileSerializesToNothing) {
    EXPECT_EQ(IniFile().serialize(), "");
    EXPECT_EQ(IniFile::parse("").serialize(), "");
    IniFile ini;
    ini.writeString("A", "k", "v");
    EXPECT_EQ(ini.serialize(), "[A]\r\nk=v\r\n");
}

class IniFileDiskTest : public ::testing::Test {
  protected:
    // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer from data(). A null
    // result fails the test before dir_ is set.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zeno-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

// Covers save followed by load, plus three failure cases: a missing file, which loads as empty and
// ok; a directory, which fails with a message; and a save into a folder that does not exist.
TEST_F(IniFileDiskTest, SaveAndLoad) {
    IniFile ini = IniFile::parse(W(kOriginal));
    ini.writeString("Zeno", W("Verzió"), "2.45.0.0");
    std::string error;
    ASSERT_TRUE(ini.save(dir_ / "zeno.ini", &error)) << error;
    EXPECT_EQ(fileText(dir_ / "zeno.ini"), ini.serialize());
    const ReadValue<IniFile> read = IniFile::load(dir_ / "zeno.ini");
    ASSERT_TRUE(read.ok) << read.message;
    const IniFile& loaded = read.value;
    EXPECT_EQ(loaded.serialize(), ini.serialize());
    EXPECT_EQ(loaded.readString("zeno", W("verzió")), "2.45.0.0");

    const ReadValue<IniFile> missing = IniFile::load(dir_ / "missing.ini");
    EXPECT_TRUE(missing.value.sections().empty());
    EXPECT_TRUE(missing.ok) << "a missing file is no error";
    EXPECT_EQ(missing.message, "");

    // A directory at the file's path cannot be read as a file, so load must report an error while
    // still returning an empty IniFile.
    fs::create_directory(dir_ / "folder.ini");
    const ReadValue<IniFile> folder = IniFile::load(dir_ / "folder.ini");
    EXPECT_TRUE(folder.value.sections().empty());
    EXPECT_FALSE(folder.ok) << "an unreadable file is";
    EXPECT_NE(folder.message, "");

    error.clear();
    EXPECT_FALSE(ini.save(dir_ / "no" / "such" / "folder" / "zeno.ini", &error));
    EXPECT_NE(error, "");
}

// A save that fails part-way (here: the file-size limit stops the write) leaves the old file.
TEST_F(IniFileDiskTest, FailedSaveLeavesTheOldFile) {
    const fs::path file = dir_ / "zeno.ini";
    const std::string old = "[Options]\r\nDataPath=old\r\n";
    { std::ofstream(file, std::ios::binary) << old; }

    // Forking confines the file-size limit and the ignored SIGXFSZ to the child. With the signal
    // ignored, writing past 64 bytes makes the write fail instead of killing the process.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        IniFile ini = IniFile::parse(old);
        // The 1000-byte value pushes the serialized text well past the 64-byte limit.
        ini.writeString("Options", "DataPath", std::string(1000, 'n'));
        std::string error;
        bool saved = ini.save(file, &error);
        ::_exit(!saved && !error.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "save reported failure";
    // The earlier file still holds its old bytes after the failed save.
    EXPECT_EQ(fileText(file), old);
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path());
    // Afterwards the directory holds only the original file, so nothing else the save created
    // remains.
    EXPECT_EQ(left, std::vector<fs::path>{file}) << "no temporary file left behind";
}

TEST(IniFileRead, DamagedInputParses) {
    std::string noise;
    // The byte sequence is fixed rather than random, so any failure repeats on every run.
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
    const std::vector<std::string> inputs = {
        noise,
        "[",
        "]",
        "=",
        "[]=",
        "\r\r\r\n\n",
        "[A]\n=\n=x\n",
        "[A]\n\0\0=\0\n"s,
        std::string(100000, '['),
    };
    // Damaged input must parse without failing. Its serialized form must be stable: parsing it
    // again gives the same text and the same section list.
    for (const auto& input : inputs) {
        IniFile ini = IniFile::parse(input);
        IniFile again = IniFile::parse(ini.serialize());
        EXPECT_EQ(again.serialize(), ini.serialize());
        EXPECT_EQ(again.sections(), ini.sections());
    }
    IniFile ini = IniFile::parse("[A]\n=\n=x\n");
    // The line "=" defines a key with an empty name. The later "=x" repeats it and loses, so the
    // value is "".
    EXPECT_EQ(ini.value("A", ""), "") << "an empty key name is a key";
}

}  // namespace
}  // namespace zeno
