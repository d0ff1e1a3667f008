// The primitive encodings of template files: big-endian integers and length-chunked texts.
// Every read is bounds-checked; reading past the end throws TemplateError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zeno::form {

// A damaged template; what() is the message for the user (Windows-1250).
class TemplateError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The message for a template that ends inside a header or record.
std::string truncatedTemplateMessage();

class ByteReader {
  public:
    // The reader keeps a view: the bytes must outlive it.
    explicit ByteReader(std::string_view data) : data_(data) {}
    explicit ByteReader(std::string&&) = delete;

    bool atEnd() const { return position_ >= data_.size(); }
    std::size_t position() const { return position_; }
    // The next byte without taking it; -1 at the end.
    int peek() const { return atEnd() ? -1 : static_cast<unsigned char>(data_[position_]); }

    std::uint8_t u8();
    std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16();
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32();
    std::uint64_t u40();
    std::int32_t colour() { return static_cast<std::int32_t>(u32()); }
    // Chunks of up to 254 bytes; a length byte of 255 means 254 bytes and another chunk.
    std::string chunkedText();

  private:
    std::string_view take(std::size_t count);

    std::string_view data_;
    std::size_t position_ = 0;
};

class ByteWriter {
  public:
    void u8(std::uint8_t value) { bytes_ += static_cast<char>(value); }
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void chunkedText(std::string_view text);
    void raw(std::string_view bytes) { bytes_ += bytes; }

    std::string& bytes() { return bytes_; }

  private:
    std::string bytes_;
};

}  // namespace zeno::form
