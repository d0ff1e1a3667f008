/*
 * Implements the attribute list's single block: a header with the total byte size and the count,
 * then length-prefixed texts. Every change builds a new block and then swaps it in, so a throwing
 * size check leaves the old list untouched. An index is located by walking the entries from the
 * header.
 */
#include "xmldoc/xml_attributes.h"

#include <limits>
#include <stdexcept>

ZENO_XMLDOC_BEGIN

namespace {

// Stores a 32-bit number without alignment; larger sizes throw, as the header and the lengths are
// 32-bit.
void put(char* at, std::size_t value) {
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("attribute list too long");
    }
    const auto number = static_cast<std::uint32_t>(value);
    std::memcpy(at, &number, sizeof number);
}

}  // namespace

std::size_t XmlAttributeList::offsetOf(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("attribute index out of range");
    std::size_t offset = kHeaderSize;
    // Each earlier entry is skipped by its length prefix plus its text, so the cost grows with the
    // index.
    for (int i = 0; i < index; ++i) offset += kLengthSize + entryAt(offset).size();
    return offset;
}

std::string_view XmlAttributeList::At(int index) const {
    return entryAt(offsetOf(index));
}

void XmlAttributeList::Append(std::span<const std::string_view> texts) {
    if (texts.empty()) return;
    // An empty list starts from the bare header. Appending "a=1" and "b=22" to it gives 8 + 7 + 8
    // = 23 bytes and count 2.
    const std::size_t oldBytes = block_ ? header(kBytesAt) : kHeaderSize;
    std::size_t bytes = oldBytes;
    for (const std::string_view text : texts) bytes += kLengthSize + text.size();
    auto block = std::make_unique_for_overwrite<char[]>(bytes);
    if (block_) std::memcpy(block.get(), block_.get(), oldBytes);
    std::size_t offset = oldBytes;
    for (const std::string_view text : texts) {
        put(block.get() + offset, text.size());
        std::memcpy(block.get() + offset + kLengthSize, text.data(), text.size());
        offset += kLengthSize + text.size();
    }
    put(block.get() + kBytesAt, bytes);
    // Count() still reads the old block here, because block_ is replaced only on the next line.
    put(block.get() + kCountAt, static_cast<std::size_t>(Count()) + texts.size());
    block_ = std::move(block);
}

void XmlAttributeList::Set(int index, std::string_view text) {
    const std::size_t at = offsetOf(index);
    const std::size_t oldEnd = at + kLengthSize + entryAt(at).size();
    const std::size_t oldBytes = header(kBytesAt);
    // Removes the old entry's size and adds the new one. The header, including the count, is
    // copied unchanged with the prefix and then gets the new total.
    const std::size_t bytes = oldBytes - (oldEnd - at) + kLengthSize + text.size();
    auto block = std::make_unique_for_overwrite<char[]>(bytes);
    std::memcpy(block.get(), block_.get(), at);
    put(block.get() + at, text.size());
    std::memcpy(block.get() + at + kLengthSize, text.data(), text.size());
    std::memcpy(block.get() + at + kLengthSize + text.size(), block_.get() + oldEnd,
                oldBytes - oldEnd);
    put(block.get() + kBytesAt, bytes);
    block_ = std::move(block);
}

ZENO_XMLDOC_END
