// TUtf8Stream: the adapter between the XML library and UTF-16 files. In spite of its name it
// handles UTF-16 with a byte-order mark, not UTF-8.
//
// Reading: the first two bytes decide. FF FE (little-endian) or FE FF (big-endian) make the data
// UTF-16, which is delivered as Windows-1250 bytes, one byte per UTF-16 character; a character
// Windows-1250 cannot hold becomes "?" and fires OnUnicodeLoss once per stream. Anything else
// passes through unchanged. Writing with the unicode flag set writes FF FE and then UTF-16
// little-endian; without it the bytes pass through.
//
// Positions and the size count 8-bit characters: in unicode mode one character is two bytes of
// the inner stream after the two-byte mark, so positions and the size always agree.
#pragma once

#include <functional>

#include "xmldoc/xml_stream.h"

ZENO_XMLDOC_BEGIN

class TUtf8Stream final : public TStream {
  public:
    enum class TMode : unsigned char { Unused = 0, Reading = 1, Writing = 2 };

    explicit TUtf8Stream(TStream* inner) : inner_(inner) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;
    // The inner stream's bytes when they are not UTF-16 (reading starts here).
    std::optional<std::string_view> MemoryView() override;
    using TStream::Write;

    TMode Mode() const { return mode_; }
    bool Unicode() const { return unicode_; }
    // Set before the first write to write UTF-16.
    void SetUnicode(bool unicode) { unicode_ = unicode; }
    bool BigEndian() const { return bigEndian_; }
    bool LossReported() const { return lossReported_; }

    std::function<void()> OnUnicodeLoss;

  private:
    void startReading();
    void startWriting();
    std::size_t readUnicode(unsigned char* out, std::size_t count);

    TMode mode_ = TMode::Unused;
    bool unicode_ = false;
    TStream* inner_;
    bool bigEndian_ = false;
    bool lossReported_ = false;
};

ZENO_XMLDOC_END
