/*
 * Wraps zlib's crc32_z and OpenSSL's EVP digest interface. The one-shot sha1 and sha256 go through
 * the digest template in a single EVP_Digest call, and the hex forms build on them through toHex.
 * The Sha1 class keeps one EVP_MD_CTX alive from construction, through the update calls, to
 * finish, for streamed input. Every OpenSSL failure becomes a std::runtime_error rather than a
 * return code.
 */
#include "platform/checksum.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <stdexcept>

namespace zeno::checksum {

namespace {

// N is the digest size the caller expects; a reported length other than N also counts as failure,
// so a mismatched N and type can never return a partly filled array.
template <std::size_t N>
std::array<unsigned char, N> digest(std::string_view bytes, const EVP_MD* type) {
    std::array<unsigned char, N> result{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), result.data(), &length, type, nullptr) != 1 ||
        length != N) {
        throw std::runtime_error("digest failed");
    }
    return result;
}

}  // namespace

std::uint32_t crc32(std::string_view bytes, std::uint32_t initial) {
    return static_cast<std::uint32_t>(
        ::crc32_z(initial, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

Sha1Digest sha1(std::string_view bytes) {
    return digest<20>(bytes, EVP_sha1());
}

Sha256Digest sha256(std::string_view bytes) {
    return digest<32>(bytes, EVP_sha256());
}

Sha1::Sha1() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr ||
        EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("digest failed");
}

Sha1::~Sha1() {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
}

void Sha1::update(std::string_view bytes) {
    if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("digest failed");
}

Sha1Digest Sha1::finish() {
    Sha1Digest result{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), result.data(), &length) != 1 ||
        length != result.size())
        throw std::runtime_error("digest failed");
    return result;
}

std::string sha1Hex(std::string_view bytes) {
    return toHex(sha1(bytes));
}

std::string sha256Hex(std::string_view bytes) {
    return toHex(sha256(bytes));
}

std::string toHex(std::span<const unsigned char> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // Each byte gives two digits, high nibble first: 0xA7 gives "a7".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

}  // namespace zeno::checksum
