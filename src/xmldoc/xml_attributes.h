// The attributes of a node: an ordered list of "name=value" texts, kept in a single block so
// that a node's attributes cost one allocation (form data has hundreds of thousands of
// elements with one attribute each). Lookups walk the list; nodes have few attributes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "xmldoc/xml_namespace.h"

ZENO_XMLDOC_BEGIN

class XmlAttributeList {
  public:
    int Count() const { return block_ ? static_cast<int>(header(kCountAt)) : 0; }
    bool Empty() const { return !block_; }
    // std::out_of_range when there is no such attribute.
    std::string_view At(int index) const;

    // Calls visit(index, text) for each attribute in order while it returns true; the index
    // where it stopped, or -1.
    template <typename Visit>
    int FindIf(Visit visit) const {
        std::size_t offset = kHeaderSize;
        for (int index = 0; index < Count(); ++index) {
            const std::string_view text = entryAt(offset);
            if (visit(text)) return index;
            offset += kLengthSize + text.size();
        }
        return -1;
    }

    template <typename Visit>
    void ForEach(Visit visit) const {
        FindIf([&visit](std::string_view text) {
            visit(text);
            return false;
        });
    }

    void Append(std::span<const std::string_view> texts);
    void Add(std::string_view text) { Append({&text, 1}); }
    // std::out_of_range when there is no such attribute.
    void Set(int index, std::string_view text);
    void Clear() { block_.reset(); }

  private:
    // [total bytes][count] then, for each text, [length][bytes]; numbers are 32-bit.
    static constexpr std::size_t kBytesAt = 0;
    static constexpr std::size_t kCountAt = 4;
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kLengthSize = 4;

    std::uint32_t header(std::size_t at) const {
        std::uint32_t value;
        std::memcpy(&value, block_.get() + at, sizeof value);
        return value;
    }
    std::string_view entryAt(std::size_t offset) const {
        std::uint32_t length;
        std::memcpy(&length, block_.get() + offset, sizeof length);
        return {block_.get() + offset + kLengthSize, length};
    }
    std::size_t offsetOf(int index) const;

    std::unique_ptr<char[]> block_;
};

ZENO_XMLDOC_END
