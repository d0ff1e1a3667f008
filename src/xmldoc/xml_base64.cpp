/*
 * Encodes and decodes base64 for binary element values. Encoding packs each three bytes into a
 * 24-bit group and emits four alphabet characters, padding a final one or two bytes with "=".
 * Decoding reverses this through a 256-entry table of digit values. Base64Length and DecodeBase64
 * expect text without whitespace, as StripXmlWhitespace produces it.
 */
#include "xmldoc/xml_base64.h"

#include <array>

#include "xmldoc/xml_error.h"
#include "xmldoc/xml_text.h"

ZENO_XMLDOC_BEGIN

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time; -1 marks every byte outside the alphabet, "=" included.
constexpr std::array<int, 256> kDigitValues = [] {
    std::array<int, 256> values{};
    values.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return values;
}();

}  // namespace

std::string EncodeBase64(const void* data, std::size_t count) {
    const auto* in = static_cast<const unsigned char*>(data);
    std::string out;
    // Four characters per started group; for example, 5 bytes reserve 8.
    out.reserve((count + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    // One leftover byte 0x4D gives group 0x4D0000 and "TQ=="; two bytes "Ma" give "TWE=".
    if (i < count) {
        const unsigned second = i + 1 < count ? in[i + 1] : 0;
        const unsigned group = (in[i] << 16) | (second << 8);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += i + 1 < count ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string StripXmlWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (!IsXmlWhitespace(c)) out += c;
    }
    return out;
}

std::size_t Base64Length(std::string_view encoded) {
    // Empty text passes and stands for 0 bytes.
    if (encoded.size() % 4 != 0) {
        throw XmlFormatError(XmlMessageText(XmlMessage::StreamLengthError));
    }
    std::size_t length = encoded.size() / 4 * 3;
    // Each trailing "=" takes one byte off the last group, so "TQ==" gives 3 - 2 = 1.
    if (!encoded.empty() && encoded.back() == '=') --length;
    if (encoded.size() >= 2 && encoded[encoded.size() - 2] == '=') --length;
    return length;
}

void DecodeBase64(std::string_view encoded, void* buffer, std::size_t count) {
    // Each group of four holds three bytes, so asking 4 bytes of "TWFu" throws.
    if (encoded.size() / 4 * 3 < count) {
        throw XmlFormatError(XmlMessageText(XmlMessage::MissingBinaryData));
    }
    // A final one or two "=" are zero digits.
    std::size_t padding = 0;
    // At most two "=" are padding; positions from there on read as digit 0.
    while (padding < 2 && padding < encoded.size() &&
           encoded[encoded.size() - 1 - padding] == '=') {
        ++padding;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t written = 0;
    for (std::size_t i = 0; written < count; i += 4) {
        unsigned group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const std::size_t at = i + j;
            const int digit = at >= encoded.size() - padding
                                  ? 0
                                  : kDigitValues[static_cast<unsigned char>(encoded[at])];
            // An "=" anywhere but the last two places falls outside the table and lands here.
            if (digit < 0) throw XmlFormatError(XmlMessageText(XmlMessage::InvalidBinaryCharacter));
            group = (group << 6) | static_cast<unsigned>(digit);
        }
        // Stops at count, so the buffer gets exactly count bytes even when the last group holds
        // more.
        for (int shift = 16; shift >= 0 && written < count; shift -= 8) {
            out[written++] = static_cast<unsigned char>((group >> shift) & 0xFF);
        }
    }
}

ZENO_XMLDOC_END
