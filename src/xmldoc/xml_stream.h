// The byte streams the XML library reads and writes: an abstract stream with the familiar
// read/write/seek operations, and a memory stream over a std::string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xmldoc/xml_namespace.h"

ZENO_XMLDOC_BEGIN

enum class TSeekOrigin { Beginning, Current, End };

class TStream {
  public:
    virtual ~TStream() = default;

    // Reads up to `count` bytes; returns how many were read (0 at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes `count` bytes; returns how many were written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Moves the position and returns the new one.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    // The size, in the same unit as the positions; the position is left where it was.
    virtual std::int64_t Size();

    std::size_t Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }

    // The bytes from the position to the end when the stream holds them in memory as they
    // would be read (the position does not move); none otherwise. Lets a reader work in place.
    virtual std::optional<std::string_view> MemoryView() { return std::nullopt; }
};

class TMemoryStream final : public TStream {
  public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string data) : data_(std::move(data)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
    std::optional<std::string_view> MemoryView() override;
    using TStream::Write;

    const std::string& Data() const { return data_; }
    // Hands the contents over and leaves the stream empty.
    std::string TakeData();

  private:
    std::string data_;
    std::size_t position_ = 0;
};

ZENO_XMLDOC_END
