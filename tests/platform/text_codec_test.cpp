/*
 * Checks the Windows-1250 codec against the system `iconv` program, which serves as an independent
 * reference. `runIconv` feeds bytes to `iconv` through a temporary file and captures its output.
 * `splitUtf8` cuts that output into characters so they line up one-to-one with the input bytes.
 * Case mapping is checked pair by pair and against the C library's Unicode tables for the whole
 * code page. Further tests cover conversions between Windows-1250 and code page 852, reporting of
 * unmappable or malformed input, and the `W` literal helper that throws on text the code page
 * cannot hold.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <locale.h>

extern char** environ;

namespace zeno::text {
namespace {

// The five bytes Windows-1250 leaves undefined.
bool isUndefined1250(unsigned b) {
    // These five bytes are skipped wherever the codec is compared with `iconv`, which rejects
    // them. That leaves 251 defined bytes.
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

struct IconvRun {
    // Stays -1 when the spawn fails or the child does not exit normally, for example when it is
    // killed by a signal.
    int exitCode = -1;
    std::string output;
};

// Runs the system's iconv on `input` (through a temporary file, argument list, no shell).
IconvRun runIconv(const std::string& from, const std::string& to, const std::string& input) {
    // `mkstemp` rewrites the trailing six X's in place, so the string must end with them and be
    // passed as a writable buffer.
    std::string path = (std::filesystem::temp_directory_path() / "zeno-iconv-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    // Only the unique name is needed: the descriptor is closed at once and the file is rewritten
    // by name in binary mode, so bytes pass unchanged.
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end and both original ends are closed. The
    // read end then reaches end of file once the child exits.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    // The child's stderr is discarded, so `iconv`'s complaints about undefined bytes do not mix
    // into the test output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> args = {"iconv", "-f", from, "-t", to, path};
    // `argv` points into the strings owned by `args`, so `args` must stay alive until the spawn
    // call returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // `posix_spawnp` searches PATH and returns an error number instead of setting errno; a nonzero
    // value means no child exists.
    const int spawned = ::posix_spawnp(&pid, "iconv", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);

    // The parent closed its copy of the write end first; otherwise the read loop would never see
    // end of file. Reading everything before `waitpid` also keeps a child with large output from
    // blocking on a full pipe.
    IconvRun run;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    // The child is waited for only if it was started. The temporary file is removed before any
    // throw, so a failed spawn leaves no file behind.
    if (spawned == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::remove(path);
    if (spawned != 0) throw std::runtime_error("cannot start iconv");
    return run;
}

// Splits UTF-8 text into its characters (a new character starts at every non-continuation byte).
std::vector<std::string> splitUtf8(const std::string& s) {
    std::vector<std::string> chars;
    for (const char c : s) {
        // A byte of the form 10xxxxxx continues the current character; any other byte starts a new
        // one. For example, C3 A9 ("é") stays together as one entry. A stray continuation byte at
        // the very start opens its own entry instead of indexing an empty vector.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || chars.empty()) chars.emplace_back();
        chars.back() += c;
    }
    return chars;
}

std::string byteText(unsigned b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

TEST(Cp1250, EveryByteDecodesAsIconvDoes) {
    std::string defined;
    for (unsigned b = 0; b < 256; ++b) {
        if (!isUndefined1250(b)) defined += static_cast<char>(b);
    }
    ASSERT_EQ(defined.size(), 251u);

    const IconvRun run = runIconv("CP1250", "UTF-8", defined);
    ASSERT_EQ(run.exitCode, 0);
    // Each defined byte must become exactly one character, so `expected[i]` belongs to
    // `defined[i]`.
    const std::vector<std::string> expected = splitUtf8(run.output);
    ASSERT_EQ(expected.size(), defined.size());
    for (std::size_t i = 0; i < defined.size(); ++i) {
        const auto b = static_cast<unsigned char>(defined[i]);
        // Each byte is converted on its own, so a mismatch points at a single table entry.
        EXPECT_EQ(toUtf8(std::string(1, defined[i])), expected[i]) << byteText(b);
        EXPECT_NE(toUnicode(b), U'\uFFFD') << byteText(b);
    }

    // iconv refuses each undefined byte; we decode it as U+FFFD and never encode to it.
    for (const unsigned b : {0x81u, 0x83u, 0x88u, 0x90u, 0x98u}) {
        const std::string one(1, static_cast<char>(b));
        // A nonzero exit shows that `iconv` rejects the byte.
        EXPECT_NE(runIconv("CP1250", "UTF-8", one).exitCode, 0) << byteText(b);
        EXPECT_EQ(toUnicode(static_cast<unsigned char>(b)), U'\uFFFD') << byteText(b);
        // EF BF BD is the UTF-8 form of U+FFFD.
        EXPECT_EQ(toUtf8(one), "\xEF\xBF\xBD") << byteText(b);
    }
    // -1 means there is no byte for the character, so a decoded U+FFFD never encodes back to an
    // undefined byte.
    EXPECT_EQ(fromUnicode(0xFFFD), -1);
}

TEST(Cp1250, EveryDefinedByteRoundTrips) {
    std::string defined;
    for (unsigned b = 0; b < 256; ++b) {
        if (isUndefined1250(b)) continue;
        defined += static_cast<char>(b);
        // Decoding then encoding must give the byte back, which proves no two defined bytes share
        // a code point.
        EXPECT_EQ(fromUnicode(toUnicode(static_cast<unsigned char>(b))), static_cast<int>(b))
            << byteText(b);
    }
    const std::string utf8 = toUtf8(defined);
    const EncodeResult back = fromUtf8(utf8);
    EXPECT_TRUE(back.ok());
    EXPECT_EQ(back.bytes, defined);

    // The peer agrees on the way back as well.
    const IconvRun run = runIconv("UTF-8", "CP1250", utf8);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, defined);
}

TEST(Cp1250, CharactersOutsideTheCodePageAreReported) {
    struct Case {
        const char* utf8;
        std::string bytes;
        std::vector<char32_t> unmappable;
    };
    // Unmappable characters are left out of `bytes` and listed in input order; `ok()` is true
    // exactly when that list is empty. In the first case, ő (U+0151) becomes F5 and € becomes 80.
    // õ (U+00F5) is F5 in Latin-1, but F5 here is ő, so õ cannot be held.
    const std::vector<Case> cases = {
        {"ab\xC5\x91\xE2\x82\xAC", "ab\xF5\x80", {}},  // ő and € are held
        {"a中b", "ab", {0x4E2D}},                      // CJK
        {"\xC3\xB5", "", {0x00F5}},                    // õ: Latin-1 0xF5, not ő
        {"x\xF0\x9F\x98\x80y", "xy", {0x1F600}},       // four-byte sequence
        {"\xEF\xBF\xBD", "", {0xFFFD}},                // a real U+FFFD in the input
        {"\xC3\xB1\xC3\xB5", "", {0x00F1, 0x00F5}},    // every character is listed
    };
    for (const Case& c : cases) {
        const EncodeResult r = fromUtf8(c.utf8);
        EXPECT_EQ(r.bytes, c.bytes) << c.utf8;
        EXPECT_EQ(r.unmappable, c.unmappable) << c.utf8;
        EXPECT_EQ(r.ok(), c.unmappable.empty()) << c.utf8;
    }
    // A NUL byte is an ordinary character.
    const EncodeResult withNul = fromUtf8(std::string_view("a\0b", 3));
    EXPECT_TRUE(withNul.ok());
    EXPECT_EQ(withNul.bytes, std::string("a\0b", 3));
}

TEST(Cp1250, MalformedUtf8IsReportedAndTheRestKept) {
    struct Case {
        std::string utf8;
        std::string bytes;
        std::size_t replacements;
    };
    // Each case gives its count of U+FFFD entries in `unmappable`. A sequence cut short by a
    // non-continuation byte counts once, and that byte is decoded normally. Overlong forms,
    // surrogates, code points above U+10FFFF and FF/FE are counted once per byte: C0 AF gives 2,
    // E0 80 AF and ED A0 80 give 3, F4 90 80 80 gives 4.
    const std::vector<Case> cases = {
        {"\x80", "", 1},              // lone continuation byte
        {"a\xC3", "a", 1},            // truncated at the end
        {"\xC3(", "(", 1},            // truncated, next byte kept
        {"\xE2\x82x", "x", 1},        // truncated three-byte sequence
        {"\xC0\xAF", "", 2},          // overlong '/'
        {"\xE0\x80\xAF", "", 3},      // overlong three-byte form
        {"\xED\xA0\x80", "", 3},      // UTF-16 surrogate
        {"\xF4\x90\x80\x80", "", 4},  // above U+10FFFF
        {"\xFF\xFE", "", 2},          // never valid
        {"\xC3\xA9\xC3", "\xE9", 1},  // é then a cut-off sequence
    };
    for (const Case& c : cases) {
        const EncodeResult r = fromUtf8(c.utf8);
        EXPECT_EQ(r.bytes, c.bytes) << testing::PrintToString(c.utf8);
        EXPECT_EQ(r.unmappable, std::vector<char32_t>(c.replacements, 0xFFFD))
            << testing::PrintToString(c.utf8);
    }
}

TEST(Cp1250Case, LetterPairs) {
    struct Pair {
        unsigned upper;
        unsigned lower;
        const char* upperUtf8;
        const char* lowerUtf8;
    };
    // Upper and lower bytes are not always a fixed distance apart: Ľ/ľ sit at BC/BE and Ł/ł at
    // A3/B3, so the mapping cannot be simple arithmetic.
    const std::vector<Pair> pairs = {
        {'A', 'a', "A", "a"},   {'Z', 'z', "Z", "z"},   {0xC1, 0xE1, "Á", "á"},
        {0xC9, 0xE9, "É", "é"}, {0xCD, 0xED, "Í", "í"}, {0xD3, 0xF3, "Ó", "ó"},
        {0xD6, 0xF6, "Ö", "ö"}, {0xD5, 0xF5, "Ő", "ő"}, {0xDA, 0xFA, "Ú", "ú"},
        {0xDC, 0xFC, "Ü", "ü"}, {0xDB, 0xFB, "Ű", "ű"}, {0x8A, 0x9A, "Š", "š"},
        {0x8E, 0x9E, "Ž", "ž"}, {0xBC, 0xBE, "Ľ", "ľ"}, {0xA3, 0xB3, "Ł", "ł"},
        {0xA5, 0xB9, "Ą", "ą"}, {0xAA, 0xBA, "Ş", "ş"}, {0xAF, 0xBF, "Ż", "ż"},
        {0x8F, 0x9F, "Ź", "ź"}, {0x8D, 0x9D, "Ť", "ť"}, {0x8C, 0x9C, "Ś", "ś"},
        {0xC0, 0xE0, "Ŕ", "ŕ"}, {0xC8, 0xE8, "Č", "č"}, {0xDE, 0xFE, "Ţ", "ţ"},
    };
    for (const Pair& p : pairs) {
        const auto up = static_cast<unsigned char>(p.upper);
        const auto low = static_cast<unsigned char>(p.lower);
        EXPECT_EQ(W(p.upperUtf8), std::string(1, static_cast<char>(up))) << p.upperUtf8;
        EXPECT_EQ(W(p.lowerUtf8), std::string(1, static_cast<char>(low))) << p.lowerUtf8;
        EXPECT_EQ(toUpper(low), up) << p.lowerUtf8;
        EXPECT_EQ(toLower(up), low) << p.upperUtf8;
        EXPECT_EQ(toUpper(up), up) << p.upperUtf8;
        EXPECT_EQ(toLower(low), low) << p.lowerUtf8;
    }
    // No partner in the code page, or not a letter: the byte stays.
    for (const unsigned b : {0xDFu /* ß */, 0xB5u /* µ */, 0xD7u /* × */, 0xF7u /* ÷ */,
                             0xFFu /* ˙ */, 0xA7u /* § */, unsigned{'5'}, unsigned{'@'}}) {
        const auto c = static_cast<unsigned char>(b);
        EXPECT_EQ(toUpper(c), c) << byteText(b);
        EXPECT_EQ(toLower(c), c) << byteText(b);
    }
    // The string overloads apply the byte mapping to every character, accented ones included.
    EXPECT_EQ(toUpper(W("árvíztűrő tükörfúrógép")), W("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP"));
    EXPECT_EQ(toLower(W("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP")), W("árvíztűrő tükörfúrógép"));
}

// The whole table against the C library's Unicode case mapping: a byte maps to the case
// partner of its character when Windows-1250 holds that partner, else to itself.
TEST(Cp1250Case, WholeTableAgreesWithUnicode) {
    const locale_t utf8Locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    // Without a C.UTF-8 locale there is no Unicode reference, so the test is skipped.
    if (utf8Locale == static_cast<locale_t>(0)) GTEST_SKIP() << "no C.UTF-8 locale";
    for (unsigned b = 0; b < 256; ++b) {
        if (isUndefined1250(b)) continue;
        const auto c = static_cast<unsigned char>(b);
        const auto cp = static_cast<wint_t>(toUnicode(c));
        // When the Unicode partner is outside the code page, `fromUnicode` returns -1 and the byte
        // itself is expected. For example, µ (U+00B5) upper-cases to Greek Mu (U+039C), which the
        // code page lacks, so B5 stays B5.
        const int up = fromUnicode(static_cast<char32_t>(::towupper_l(cp, utf8Locale)));
        const int low = fromUnicode(static_cast<char32_t>(::towlower_l(cp, utf8Locale)));
        EXPECT_EQ(toUpper(c), up >= 0 ? up : b) << byteText(b);
        EXPECT_EQ(toLower(c), low >= 0 ? low : b) << byteText(b);
    }
    ::freelocale(utf8Locale);
}

TEST(Cp1250Case, CompareIgnoringCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"árvíztűrő", "ÁRVÍZTŰRŐ", 0},
        {"Őz", "őz", 0},
        {"", "", 0},
        {"a", "B", -1},  // by letters, not by raw bytes ('a' 0x61 > 'B' 0x42)
        {"abc", "abd", -1},
        {"ab", "abc", -1},  // a prefix sorts first
        {"z", "ő", -1},     // then by byte value of the lower-case letters
        {"ŐZ", "őa", 1},
        {"ß", "SS", 1},  // ß has no upper case here
    };
    for (const Case& c : cases) {
        const std::string a = W(c.a);
        const std::string b = W(c.b);
        const int result = compareIgnoreCase(a, b);
        // Only the sign of the result is specified, so it is reduced to -1, 0 or 1 before
        // comparing. Swapping the arguments must flip it.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
        const int reverse = compareIgnoreCase(b, a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " / " << c.a;
        EXPECT_EQ(equalsIgnoreCase(a, b), c.sign == 0) << c.a << " / " << c.b;
    }
}

TEST(Oem852, SampleBytesDecode) {
    struct Case {
        unsigned byte;
        const char* utf8;
    };
    // Hand-checked against the published code page 852 chart.
    const std::vector<Case> cases = {
        {0x41, "A"}, {0xA0, "á"}, {0x82, "é"}, {0xA1, "í"},      {0xA2, "ó"}, {0x94, "ö"},
        {0x8B, "ő"}, {0xA3, "ú"}, {0x81, "ü"}, {0xFB, "ű"},      {0xB5, "Á"}, {0x90, "É"},
        {0xD6, "Í"}, {0xE0, "Ó"}, {0x99, "Ö"}, {0x8A, "Ő"},      {0xE9, "Ú"}, {0x9A, "Ü"},
        {0xEB, "Ű"}, {0xF5, "§"}, {0xE1, "ß"}, {0xFF, "\u00A0"}, {0xB0, "░"}, {0xC9, "╔"},
        {0xCD, "═"}, {0xDB, "█"}, {0xFE, "■"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oem852ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8)
            << byteText(c.byte);
    }
}

TEST(Oem852, ToCp1250ReportsWhatTheCodePageLacks) {
    // In code page 852, A0 is á, 8B is ő, EB is Ű and F5 is §; all four exist in Windows-1250.
    const EncodeResult letters = oem852ToCp1250("\xA0\x8B\xEB\xF5 x");
    EXPECT_TRUE(letters.ok());
    EXPECT_EQ(letters.bytes, W("áőŰ§ x"));

    const EncodeResult box = oem852ToCp1250(
        "a\xC9\xCD"
        "b");
    EXPECT_EQ(box.bytes, "ab");
    // ╔ (U+2554) and ═ (U+2550) have no Windows-1250 byte, so they are dropped from the output and
    // listed.
    EXPECT_EQ(box.unmappable, (std::vector<char32_t>{0x2554, 0x2550}));

    // Every byte of code page 852 decodes to something other than U+FFFD.
    std::string all;
    for (unsigned b = 0; b < 256; ++b) all += static_cast<char>(b);
    // Code page 852 defines all 256 bytes, so no replacement character may appear.
    EXPECT_EQ(oem852ToUtf8(all).find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(Oem852, FromCp1250WritesQuestionMarksForWhatItLacks) {
    const EncodeResult letters = cp1250ToOem852(W("áőŰ§ x"));
    EXPECT_TRUE(letters.ok());
    EXPECT_EQ(letters.bytes, "\xA0\x8B\xEB\xF5 x");

    const EncodeResult euro = cp1250ToOem852(W("1 € „a”"));
    // Each character that 852 lacks becomes one '?': € (U+20AC), „ (U+201E) and ” (U+201D).
    EXPECT_EQ(euro.bytes, "1 ? ?a?");
    EXPECT_EQ(euro.unmappable, (std::vector<char32_t>{0x20AC, 0x201E, 0x201D}));

    // Every Windows-1250 byte that 852 holds comes back unchanged.
    std::string all;
    for (unsigned b = 0; b < 256; ++b) all += static_cast<char>(b);
    const EncodeResult oem = cp1250ToOem852(all);
    // Replacements are one byte each, so the output is exactly as long as the input and index b
    // lines up.
    ASSERT_EQ(oem.bytes.size(), all.size());
    for (unsigned b = 0; b < 256; ++b) {
        // A '?' produced from any byte other than '?' marks an unmapped byte, so that byte is left
        // out of the round trip.
        if (oem.bytes[b] == '?' && b != '?') continue;
        const EncodeResult back = oem852ToCp1250(oem.bytes.substr(b, 1));
        EXPECT_EQ(back.bytes, all.substr(b, 1)) << b;
    }
}

TEST(TextLiteral, HungarianLiterals) {
    EXPECT_EQ(W("Kérdés"), "K\xE9rd\xE9s");
    EXPECT_EQ(W("Figyelem !"), "Figyelem !");
    EXPECT_EQ(W("Mégsem"), "M\xE9gsem");
    EXPECT_EQ(W("Őrző ÜŰ üű"), "\xD5rz\xF5 \xDC\xDB \xFC\xFB");
    // € is byte 80 in Windows-1250.
    EXPECT_EQ(W("§ €"), "\xA7 \x80");
    EXPECT_EQ(W(""), "");
}

TEST(TextLiteral, ThrowsOnWhatTheCodePageCannotHold) {
    // `W` throws `std::logic_error` on characters outside the code page and on malformed UTF-8,
    // rather than dropping them.
    EXPECT_THROW(W("中"), std::logic_error);
    EXPECT_THROW(W("Kõrte"), std::logic_error);  // õ is not ő
    EXPECT_THROW(W("a\xC3"), std::logic_error);  // malformed
}

}  // namespace
}  // namespace zeno::text
