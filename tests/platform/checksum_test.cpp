/*
 * Checks CRC-32, SHA-1 and SHA-256 against fixed inputs with known results, both as lowercase hex
 * and as raw digest bytes. It also shows that feeding SHA-1 in pieces gives the same digest, and
 * that CRC-32 can be continued from an earlier value.
 */
#include "platform/checksum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeno::checksum {
namespace {

// One input with its expected CRC-32 and the lowercase hex of its SHA-1 and SHA-256.
struct Vector {
    std::string input;
    std::uint32_t crc;
    std::string sha1;
    std::string sha256;
};

const std::vector<Vector>& vectors() {
    // A function-local static, built once on first use and shared by the tests that loop over it.
    static const std::vector<Vector> table = {
        {"", 0x00000000u, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", 0x352441C2u, "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"123456789", 0xCBF43926u, "f7c3bc1d808e04732adf679965ccc34ca7ae3441",
         "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"},
        // Bytes with the high bit set and a zero byte in the middle (Windows-1250 "a\0árvíz").
        {std::string("a\0\xE1rv\xEDz", 7), 0x6F531F36u, "bd61233d15ae95d2a335bff257d0a45552d16b06",
         "5bd632ac53abe46eca73b21c962fddfc98f2001612a771fed88e6106c251b0b4"},
    };
    return table;
}

TEST(Checksum, KnownVectors) {
    for (const Vector& v : vectors()) {
        EXPECT_EQ(crc32(v.input), v.crc) << v.input;
        EXPECT_EQ(sha1Hex(v.input), v.sha1) << v.input;
        EXPECT_EQ(sha256Hex(v.input), v.sha256) << v.input;
        EXPECT_EQ(toHex(sha1(v.input)), v.sha1);
        EXPECT_EQ(toHex(sha256(v.input)), v.sha256);
    }
    // A million-byte input runs through many 64-byte SHA-1 blocks, not just a single one.
    EXPECT_EQ(sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Checksum, RawDigestBytes) {
    const Sha1Digest digest = sha1("abc");
    // The raw digest is a byte array whose first and last bytes match the hex "a9…9d" above.
    EXPECT_EQ(digest.front(), 0xA9);
    EXPECT_EQ(digest.back(), 0x9D);
    const Sha256Digest digest256 = sha256("abc");
    EXPECT_EQ(digest256.front(), 0xBA);
    EXPECT_EQ(digest256.back(), 0xAD);
    const unsigned char bytes[] = {0x00, 0x0F, 0xF0, 0xFF};
    // toHex writes two lowercase digits per byte and keeps leading zeros, so 0x0F becomes "0f".
    EXPECT_EQ(toHex(bytes), "000ff0ff");
}

TEST(Checksum, Sha1InPiecesEqualsTheWhole) {
    for (const Vector& v : vectors()) {
        Sha1 digest;
        // The input is fed two bytes at a time. An odd length ends with a one-byte piece, and an
        // empty input feeds nothing before finish.
        for (std::size_t at = 0; at < v.input.size(); at += 2)
            digest.update(std::string_view(v.input).substr(at, 2));
        EXPECT_EQ(toHex(digest.finish()), v.sha1) << v.input;
    }
}

TEST(Checksum, Crc32ContinuesFromAnInitialValue) {
    // Passing an earlier CRC as the start continues it: "12345" then "6789" gives the CRC of
    // "123456789". An empty input returns the start value unchanged.
    EXPECT_EQ(crc32("6789", crc32("12345")), 0xCBF43926u);
    EXPECT_EQ(crc32("", 0xCBF43926u), 0xCBF43926u);
}

}  // namespace
}  // namespace zeno::checksum
