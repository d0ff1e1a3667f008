/*
 * Exercises the calc cache, a text file whose first three lines are a key (form identifier,
 * template time stamp, algorithm time stamp) and whose remaining lines are number:text entries.
 * serializeCalcCache and parseCalcCache convert between entries and that text, and parseCalcCache
 * gives nothing unless the head matches the key line by line. writeCalcCache and readCalcCache
 * place the file in the template's folder. The key comes from calcCacheKey, which reads the
 * template's and the algorithm file's modification times, so touching either file invalidates what
 * was written.
 */
#include "shell/calc_cache.h"

#include <cstdlib>
#include <ctime>
#include <optional>

#include <gtest/gtest.h>
#include <sys/time.h>

#include "test_support.h"

namespace zeno::shell {
namespace {

using Entries = std::vector<CalcCacheEntry>;

// The entries a read gave, none when it was not ok.
std::optional<Entries> entriesOf(const CalcCacheRead& read) {
    if (!read.ok) return std::nullopt;
    return read.value;
}

// The key every text-format test uses, in the order of the file's first three lines.
const CalcCacheKey kKey{"Z0101", "2026.01.02 03:04:05", "2026.01.02 03:04:06"};

// Sets both access and modification time to a whole second, so fileTimeStamp has an exact value to
// render.
void setModified(const std::filesystem::path& file, std::time_t seconds) {
    timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
}

// Each entry is its number right-aligned in six characters, a colon, and the text. The entry whose
// text holds a line break is left out rather than split. With no entries, only the three key lines
// are written.
TEST(CalcCache, TextFormat) {
    const Entries entries = {{12, "1 234"}, {123456, "x"}, {7, "two\r\nlines"}, {-5, "neg"}};
    EXPECT_EQ(serializeCalcCache(kKey, entries),
              "Z0101\r\n2026.01.02 03:04:05\r\n2026.01.02 03:04:06\r\n"
              "    12:1 234\r\n123456:x\r\n    -5:neg\r\n");
    EXPECT_EQ(serializeCalcCache({"Z0101", "", ""}, {}), "Z0101\r\n\r\n\r\n");
}

TEST(CalcCache, ParseAcceptsOnlyAMatchingKey) {
    const std::string head = "Z0101\r\n2026.01.02 03:04:05\r\n2026.01.02 03:04:06\r\n";
    EXPECT_EQ(entriesOf(parseCalcCache(head, kKey)), Entries{});
    // The number runs up to the first colon, and the text after it may hold further colons. A
    // number field that is not a number gives 0. A line with no colon gives an entry with empty
    // text, whether it ends in a bare LF or has no line ending at all.
    EXPECT_EQ(
        entriesOf(parseCalcCache(head + "    12:a:b\r\n  x   :v\r\n     5:\r\n     7\nabc", kKey)),
        (Entries{{12, "a:b"}, {0, "v"}, {5, ""}, {7, ""}, {0, ""}}));
    // Bare LF line endings are accepted in the head too.
    EXPECT_EQ(entriesOf(parseCalcCache(
                  "Z0101\n2026.01.02 03:04:05\n2026.01.02 03:04:06\n     1:LF\n", kKey)),
              (Entries{{1, "LF"}}));

    struct Case {
        const char* name;
        std::string bytes;
    };
    // A difference in any key line, or a head shorter than three lines, makes the parse fail
    // instead of giving an empty list.
    const Case refused[] = {
        {"other form", "Z0102\r\n2026.01.02 03:04:05\r\n2026.01.02 03:04:06\r\n"},
        {"template changed", "Z0101\r\n2026.01.02 03:04:00\r\n2026.01.02 03:04:06\r\n"},
        {"algorithm changed", "Z0101\r\n2026.01.02 03:04:05\r\n\r\n"},
        {"two lines", "Z0101\r\n2026.01.02 03:04:05\r\n"},
        {"empty", ""},
    };
    for (const Case& c : refused)
        EXPECT_EQ(entriesOf(parseCalcCache(c.bytes, kKey)), std::nullopt) << c.name;
}

TEST(CalcCache, RoundTrip) {
    const Entries entries = {{1, "abc"}, {65535, ""}, {42, "  spaced  "}};
    EXPECT_EQ(entriesOf(parseCalcCache(serializeCalcCache(kKey, entries), kKey)), entries);
}

// fileTimeStamp renders the modification time as yyyy.mm.dd hh:mm:ss in the local time zone. TZ is
// therefore pinned to UTC for a known result, then restored or removed. A missing file gives an
// empty string.
TEST(CalcCache, FileTimeStampIsLocalTime) {
    zeno::test::TempDir dir;
    zeno::test::writeFile(dir / "a.bev", "x");
    const char* oldTz = std::getenv("TZ");
    std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    setModified(dir / "a.bev", 1767322800 + 3 * 60 + 4);  // 2026.01.02 03:03:04 UTC
    EXPECT_EQ(fileTimeStamp(dir / "a.bev"), "2026.01.02 03:03:04");
    if (oldTz) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    EXPECT_EQ(fileTimeStamp(dir / "missing.bev"), "");
}

// A package whose template file is not named after its form identifier.
class CacheFiles : public ::testing::Test {
  protected:
    // Template and algorithm share the base name demo and the same modification time, both of
    // which calcCacheKey reads.
    void SetUp() override {
        bev = dir / "bev" / "demo.bev";
        zeno::test::writeFile(bev, "template");
        zeno::test::writeFile(dir / "bev" / "demo.alg", "algorithm");
        setModified(bev, 1767322800);
        setModified(dir / "bev" / "demo.alg", 1767322800);
    }
    // The form identifier holds a slash and a backslash; the cache file name drops them, giving
    // AB1.chc.
    CalcCacheKey key() { return calcCacheKey(bev, "A/B\\1"); }

    zeno::test::TempDir dir;
    std::filesystem::path bev;
    const Entries entries = {{3, "300"}, {4, "x"}};
};

TEST_F(CacheFiles, WrittenUnderTheFormIdentifierAndReadBack) {
    std::string error;
    ASSERT_TRUE(writeCalcCache(bev, key(), entries, &error)) << error;
    EXPECT_TRUE(std::filesystem::exists(dir / "bev" / "AB1.chc"));
    EXPECT_EQ(entriesOf(readCalcCache(bev, key())), entries);
}

// readCalcCache tries the template's base name (demo.chc) first and uses it when its key matches.
// When that file's key is stale, it falls back to the file named after the form identifier.
TEST_F(CacheFiles, BaseNameIsReadFirstAndAStaleOneFallsBack) {
    ASSERT_TRUE(writeCalcCache(bev, key(), entries));
    zeno::test::writeFile(dir / "bev" / "demo.chc", serializeCalcCache(key(), {{9, "base"}}));
    EXPECT_EQ(entriesOf(readCalcCache(bev, key())), (Entries{{9, "base"}}));
    zeno::test::writeFile(dir / "bev" / "demo.chc", "A/B\\1\r\nstale\r\nstale\r\n     9:base\r\n");
    EXPECT_EQ(entriesOf(readCalcCache(bev, key())), entries);
}

// A later algorithm time, an earlier template time and a deleted algorithm file each change what
// key() returns, so the cache no longer parses. Each round rewrites the cache first, so only one
// change is in play at a time.
TEST_F(CacheFiles, ChangedAlgorithmOrTemplateInvalidates) {
    ASSERT_TRUE(writeCalcCache(bev, key(), entries));
    setModified(dir / "bev" / "demo.alg", 1767322800 + 60);
    EXPECT_EQ(entriesOf(readCalcCache(bev, key())), std::nullopt);

    ASSERT_TRUE(writeCalcCache(bev, key(), entries));
    EXPECT_EQ(entriesOf(readCalcCache(bev, key())), entries);
    setModified(bev, 1767322800 - 60);
    EXPECT_EQ(entriesOf(readCalcCache(bev, key())), std::nullopt);

    ASSERT_TRUE(writeCalcCache(bev, key(), entries));
    std::filesystem::remove(dir / "bev" / "demo.alg");
    EXPECT_EQ(entriesOf(readCalcCache(bev, key())), std::nullopt);
}

// usesCalcCache refuses 0608A and 0808A but accepts 0608B. For a refused identifier,
// writeCalcCache reports success without creating a file, and readCalcCache ignores a matching
// file that already exists.
TEST_F(CacheFiles, PairingMainFormsKeepNoCache) {
    EXPECT_FALSE(usesCalcCache("0608A"));
    EXPECT_FALSE(usesCalcCache("0808A"));
    EXPECT_TRUE(usesCalcCache("0608B"));
    CalcCacheKey main = calcCacheKey(bev, "0608A");
    EXPECT_TRUE(writeCalcCache(bev, main, entries));
    EXPECT_FALSE(std::filesystem::exists(dir / "bev" / "0608A.chc"));
    zeno::test::writeFile(dir / "bev" / "0608A.chc", serializeCalcCache(main, entries));
    EXPECT_EQ(entriesOf(readCalcCache(bev, main)), std::nullopt);
}

// A control character in the form identifier makes calcCacheWritePath give no path, and
// writeCalcCache then fails with a non-empty error. A slash is simply dropped from the name.
TEST(CalcCache, WritePathNeedsAPlainName) {
    EXPECT_EQ(calcCacheWritePath("/t", "0601/A"), std::filesystem::path("/t/0601A.chc"));
    EXPECT_EQ(calcCacheWritePath("/t", std::string("a\x01", 2)), std::nullopt);
    std::string error;
    zeno::test::TempDir dir;
    EXPECT_FALSE(writeCalcCache(dir / "x.bev", {std::string("a\x01", 2), "", ""}, {}, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zeno::shell
