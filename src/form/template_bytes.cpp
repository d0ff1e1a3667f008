/*
 * ByteReader reads big-endian integers and chunked texts from a buffer it only views. Every read
 * goes through take, which throws TemplateError with the truncation message when too few bytes
 * remain. ByteWriter appends the same encodings to its string, so a text written by chunkedText
 * reads back unchanged.
 */
#include "form/template_bytes.h"

#include "platform/text_codec.h"

namespace zeno::form {
namespace {
constexpr std::size_t kChunk = 254;
constexpr std::uint8_t kMoreFollows = 255;
}  // namespace

std::string truncatedTemplateMessage() {
    return text::W("A nyomtatványsablon sérült: az állomány váratlanul véget ér.");
}

std::string_view ByteReader::take(std::size_t count) {
    // position_ never passes the size, so comparing against the remaining byte count cannot
    // underflow or overflow.
    if (count > data_.size() - position_) throw TemplateError(truncatedTemplateMessage());
    const std::string_view bytes = data_.substr(position_, count);
    position_ += count;
    return bytes;
}

std::uint8_t ByteReader::u8() {
    return static_cast<unsigned char>(take(1)[0]);
}

std::uint16_t ByteReader::u16() {
    const std::string_view b = take(2);
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[0]) << 8 |
                                      static_cast<unsigned char>(b[1]));
}

std::uint32_t ByteReader::u32() {
    std::uint32_t value = 0;
    for (const char c : take(4)) value = value << 8 | static_cast<unsigned char>(c);
    return value;
}

std::uint64_t ByteReader::u40() {
    std::uint64_t value = 0;
    for (const char c : take(5)) value = value << 8 | static_cast<unsigned char>(c);
    return value;
}

// A 300-byte text is stored as 255, then 254 bytes, then 46 and 46 bytes; an empty text is a
// single 0.
std::string ByteReader::chunkedText() {
    std::string text;
    for (;;) {
        const std::uint8_t length = u8();
        if (length != kMoreFollows) {
            text += take(length);
            return text;
        }
        text += take(kChunk);
    }
}

void ByteWriter::u16(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value >> 8));
    u8(static_cast<std::uint8_t>(value));
}

void ByteWriter::u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value >> 16));
    u16(static_cast<std::uint16_t>(value));
}

void ByteWriter::chunkedText(std::string_view text) {
    // Only texts longer than 254 take a 255 chunk, so the final length byte is at most 254. A text
    // of exactly 508 bytes is written as 255 and 254 bytes, then 254 and 254 bytes.
    while (text.size() > kChunk) {
        u8(kMoreFollows);
        raw(text.substr(0, kChunk));
        text.remove_prefix(kChunk);
    }
    u8(static_cast<std::uint8_t>(text.size()));
    raw(text);
}

}  // namespace zeno::form
