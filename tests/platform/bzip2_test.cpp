/*
 * Checks the bzip2 wrapper against libbzip2's status codes and against the bzip2 program:
 * in-memory round trips, the block size, concatenated streams, damaged input and the output cap.
 * It also covers the file helpers with their progress callback, cancellation and the rule that a
 * failure leaves the target as it was. The external program both reads the streams made here and
 * makes reference streams, so these tests need a bzip2 program that process::run can start.
 */
#include "platform/bzip2.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform_test_support.h"

namespace zeno::bzip2 {
namespace {

namespace fs = std::filesystem;
using zeno::testing::readBytes;
using zeno::testing::TempFolder;
using zeno::testing::writeBytes;

// A 64 MiB limit, used both as the decompression cap and as the capture limit for the program's
// output. It is far above every input here, the largest being a few megabytes.
constexpr std::size_t kCap = 64u * 1024 * 1024;

std::string randomBytes(std::size_t size) {
    // The fixed seed gives the same bytes on every run. Taking the low byte of each draw gives
    // data that hardly compresses.
    std::mt19937 generator(12345);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Repetitive CRLF lines that compress very well, unlike randomBytes.
std::string lines(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "VID=mezo" + std::to_string(i) + "\r\n";
    return text;
}

// Runs the real bzip2 program; its standard output.
std::string bzip2Program(const std::vector<std::string>& arguments) {
    // A nonzero exit fails the current test, but whatever output was captured is still returned.
    process::Options options;
    options.captureOutput = true;
    options.captureLimit = kCap;
    options.timeoutMs = 30000;
    process::Result result = process::run("bzip2", arguments, options);
    EXPECT_EQ(result.exitCode, 0) << result.error << result.standardError;
    return result.standardOutput;
}

TEST(Bzip2, RoundTripsAndTheBzip2ProgramReadsOurStreams) {
    TempFolder folder;
    // The inputs are: empty, one byte, zero and high bytes with CRLF, compressible text, and
    // random data.
    const std::vector<std::string> inputs = {"", "a", std::string("\0\xFF\r\n", 4), lines(20000),
                                             randomBytes(300000)};
    for (const std::string& input : inputs) {
        const std::string packed = compress(input);
        // The stream starts with the magic "BZh" and a block-size digit; without a level argument
        // compress writes 9.
        ASSERT_EQ(packed.substr(0, 4), "BZh9");
        EXPECT_EQ(decompress(packed, kCap), input) << input.size();

        writeBytes(folder / "ours.bz2", packed);
        // -dc writes the decompressed bytes to standard output, so the program must restore
        // exactly the input.
        EXPECT_EQ(bzip2Program({"-dc", (folder / "ours.bz2").string()}), input) << input.size();
    }
}

TEST(Bzip2, BlockSizeIsHonoured) {
    const std::string input = lines(50000);
    // Block size 2 shows as "BZh2". Only 1 to 9 are accepted, so 0 and 10 throw.
    const std::string packed = compress(input, 2);
    EXPECT_EQ(packed.substr(0, 4), "BZh2");
    EXPECT_EQ(decompress(packed, kCap), input);
    EXPECT_THROW(compress(input, 0), std::invalid_argument);
    EXPECT_THROW(compress(input, 10), std::invalid_argument);
}

TEST(Bzip2, ReadsStreamsOfTheBzip2ProgramOneAfterTheOther) {
    TempFolder folder;
    writeBytes(folder / "one", lines(1000));
    writeBytes(folder / "two", "second part");
    // Two separately packed streams, joined byte after byte, must decompress into the two texts
    // one after the other.
    const std::string joined = bzip2Program({"-c", (folder / "one").string()}) +
                               bzip2Program({"-c", (folder / "two").string()});
    EXPECT_EQ(decompress(joined, kCap), lines(1000) + "second part");
}

TEST(Bzip2, DamagedInputFailsWithTheLibraryCode) {
    const std::string packed = compress(lines(5000));
    std::string flipped = packed;
    // XOR with 0x10 flips a single bit in the middle of the compressed data.
    flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x10);

    struct Case {
        std::string name;
        std::string input;
        int code;
    };
    // The last two cases show that data after a complete stream is read as another stream: bytes
    // that cannot be a stream header give the magic error, while a bare "BZ" runs out early.
    const std::vector<Case> cases = {
        {"empty", "", BZ_UNEXPECTED_EOF},
        {"not bzip2", "hello, world", BZ_DATA_ERROR_MAGIC},
        {"header only", "BZh9", BZ_UNEXPECTED_EOF},
        {"truncated", packed.substr(0, packed.size() - 10), BZ_UNEXPECTED_EOF},
        {"flipped bit", flipped, BZ_DATA_ERROR},
        {"trailing garbage", packed + "garbage", BZ_DATA_ERROR_MAGIC},
        {"trailing half stream", packed + "BZ", BZ_UNEXPECTED_EOF},
    };
    for (const Case& c : cases) {
        std::string error;
        int code = 0;
        // On failure decompress returns nullopt and, when the pointers are given, fills in both
        // the message and the library code.
        EXPECT_EQ(decompress(c.input, kCap, &error, &code), std::nullopt) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(Bzip2, OutputCapIsNeverExceeded) {
    const std::string input(1000, 'x');
    const std::string packed = compress(input);
    // The cap counts output bytes inclusively: 1000 bytes fit a cap of 1000, while 999 fails with
    // BZ_OUTBUFF_FULL.
    EXPECT_EQ(decompress(packed, 1000), input);
    int code = 0;
    // Passing nullptr for the message is accepted; only the code is asked for.
    EXPECT_EQ(decompress(packed, 999, nullptr, &code), std::nullopt);
    EXPECT_EQ(code, BZ_OUTBUFF_FULL);

    // A small stream of a huge output stops at the cap.
    const std::string bomb = compress(std::string(50u * 1024 * 1024, '\0'));
    // 50 MiB of zeros packs to under 10000 bytes. This proves the small input really would expand
    // far past the 1 MiB cap used next.
    ASSERT_LT(bomb.size(), 10000u);
    std::string error;
    EXPECT_EQ(decompress(bomb, 1024 * 1024, &error, &code), std::nullopt);
    EXPECT_EQ(code, BZ_OUTBUFF_FULL);
    EXPECT_FALSE(error.empty());
}

TEST(Bzip2, CompressFileEqualsTheBzip2ProgramAndACancelLeavesNoFile) {
    TempFolder folder;
    // Over two of the program's 900k blocks and several of our reading blocks.
    const std::string input = lines(60000) + randomBytes(700000) + lines(40000);
    writeBytes(folder / "data.xml", input);
    std::vector<std::uint64_t> seen;
    // The callback gets the bytes read so far and the file size. Returning true lets the work go
    // on.
    const CompressFileResult packed = compressFile(folder / "data.xml", folder / "data.xml.bzip2",
                                                   [&](std::uint64_t done, std::uint64_t total) {
                                                       EXPECT_EQ(total, input.size());
                                                       seen.push_back(done);
                                                       return true;
                                                   });
    ASSERT_TRUE(packed.ok) << packed.message;
    EXPECT_EQ(readBytes(folder / "data.xml.bzip2"),
              bzip2Program({"-9", "-c", (folder / "data.xml").string()}));
    ASSERT_FALSE(seen.empty());
    // The last progress report equals the whole size, so a caller sees completion.
    EXPECT_EQ(seen.back(), input.size());

    // This callback returns false once 1 MiB has been read, which cancels the work. The result is
    // not ok, it is marked cancelled, and other.bzip2 must not be left behind.
    const CompressFileResult cancelled = compressFile(
        folder / "data.xml", folder / "other.bzip2",
        [](std::uint64_t done, std::uint64_t) { return done < (std::uint64_t{1} << 20); });
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"data.xml", "data.xml.bzip2"}));
}

TEST(Bzip2, DecompressFileReplacesTheTargetOnlyOnSuccess) {
    TempFolder folder;
    const std::string input = lines(30000);  // several reading blocks of compressed input
    writeBytes(folder / "data.bz2", compress(input));
    writeBytes(folder / "out.xml", "old");

    // A successful decompression replaces the existing "old" file.
    ASSERT_TRUE(decompressFile(folder / "data.bz2", folder / "out.xml", kCap));
    EXPECT_EQ(readBytes(folder / "out.xml"), input);

    struct Case {
        std::string name;
        std::string source;
        std::uint64_t cap;
        int code;
    };
    const std::string packed = compress(input);
    // The cases fail in different ways: one byte over the cap, a stream cut in half, and text that
    // is not bzip2 at all.
    const std::vector<Case> cases = {
        {"over the cap", packed, input.size() - 1, BZ_OUTBUFF_FULL},
        {"truncated", packed.substr(0, packed.size() / 2), kCap, BZ_UNEXPECTED_EOF},
        {"not bzip2", "<?xml version=\"1.0\"?>", kCap, BZ_DATA_ERROR_MAGIC},
    };
    for (const Case& c : cases) {
        writeBytes(folder / "bad.bz2", c.source);
        writeBytes(folder / "out.xml", "old");
        std::string error;
        int code = 0;
        EXPECT_FALSE(decompressFile(folder / "bad.bz2", folder / "out.xml", c.cap, &error, &code))
            << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // Each failure keeps the earlier "old" content, and the name check after the loop shows
        // that no temporary file remains.
        EXPECT_EQ(readBytes(folder / "out.xml"), "old") << c.name;
    }
    EXPECT_EQ(folder.names(), (std::set<std::string>{"bad.bz2", "data.bz2", "out.xml"}));

    std::string error;
    // A missing source reports an error and creates no target.
    EXPECT_FALSE(decompressFile(folder / "missing.bz2", folder / "new.xml", kCap, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(folder / "new.xml"));
}

}  // namespace
}  // namespace zeno::bzip2
