/*
 * TMemoryStream keeps its bytes in a std::string with a position that may lie past the end;
 * TStream::Size finds the size of any stream by seeking to the end and back.
 */
#include "xmldoc/xml_stream.h"

#include <algorithm>
#include <cstring>

ZENO_XMLDOC_BEGIN

std::int64_t TStream::Size() {
    // Relies on Seek returning the new position, and restores the old position afterwards.
    const std::int64_t position = Seek(0, TSeekOrigin::Current);
    const std::int64_t size = Seek(0, TSeekOrigin::End);
    Seek(position, TSeekOrigin::Beginning);
    return size;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // A position at or past the end reads nothing.
    if (position_ >= data_.size()) return 0;
    const std::size_t n = std::min(count, data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return 0;
    // Writing past the end first fills the gap with zero bytes.
    if (position_ > data_.size()) data_.resize(position_, '\0');
    const std::size_t overwrite = std::min(count, data_.size() - position_);
    // Overwrites up to the old end and appends the rest. Example: "abcd" at position 2, writing
    // "xyz", gives "abxyz".
    data_.replace(position_, overwrite, static_cast<const char*>(buffer), count);
    position_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::Current) base = static_cast<std::int64_t>(position_);
    if (origin == TSeekOrigin::End) base = static_cast<std::int64_t>(data_.size());
    // A negative target is clamped to 0. There is no upper clamp, so the position may pass the
    // size.
    position_ = static_cast<std::size_t>(std::max<std::int64_t>(0, base + offset));
    return static_cast<std::int64_t>(position_);
}

std::optional<std::string_view> TMemoryStream::MemoryView() {
    // The min lets a position past the end give an empty view.
    return std::string_view(data_).substr(std::min(position_, data_.size()));
}

std::string TMemoryStream::TakeData() {
    std::string data = std::move(data_);
    // Cleared because a moved-from string has no specified contents.
    data_.clear();
    position_ = 0;
    return data;
}

ZENO_XMLDOC_END
