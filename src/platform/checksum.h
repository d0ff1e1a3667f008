// Checksums and digests: CRC-32 (zlib), SHA-1 and SHA-256 (OpenSSL).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zeno::checksum {

// The common reflected CRC-32 of zlib and PNG. `initial` is the CRC of the bytes before these,
// so crc32(b, crc32(a)) == crc32(a + b); 0 starts a new one.
std::uint32_t crc32(std::string_view bytes, std::uint32_t initial = 0);

using Sha1Digest = std::array<unsigned char, 20>;
using Sha256Digest = std::array<unsigned char, 32>;

Sha1Digest sha1(std::string_view bytes);

// SHA-1 over bytes handed in piece by piece: the digest of a file streamed through it equals
// sha1() of the whole.
class Sha1 {
  public:
    Sha1();
    ~Sha1();
    Sha1(const Sha1&) = delete;
    Sha1& operator=(const Sha1&) = delete;
    void update(std::string_view bytes);
    // The digest of everything handed in; the object is spent afterwards.
    Sha1Digest finish();

  private:
    void* context_;  // EVP_MD_CTX
};

Sha256Digest sha256(std::string_view bytes);
// Lower-case hexadecimal forms.
std::string sha1Hex(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);
std::string toHex(std::span<const unsigned char> bytes);

}  // namespace zeno::checksum
