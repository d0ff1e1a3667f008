/*
 * Keeps one bit per identifier in 1,024 64-bit words and counts the set bits in count_, so empty
 * needs no scan. add and remove change the count only when a bit flips, so adding a present
 * identifier or removing an absent one changes nothing.
 */
#include "form/identifier_set.h"

#include <bit>

#include "platform/num_text.h"

namespace zeno::form {

void IdSet::add(std::uint16_t id) {
    // Identifier 130 is bit 2 of word 2.
    std::uint64_t& word = bits_[id / 64];
    const std::uint64_t bit = std::uint64_t{1} << (id % 64);
    if ((word & bit) == 0) ++count_;
    word |= bit;
}

void IdSet::remove(std::uint16_t id) {
    std::uint64_t& word = bits_[id / 64];
    const std::uint64_t bit = std::uint64_t{1} << (id % 64);
    if ((word & bit) != 0) --count_;
    word &= ~bit;
}

bool IdSet::contains(std::uint16_t id) const {
    return (bits_[id / 64] >> (id % 64) & 1) != 0;
}

void IdSet::clear() {
    bits_.fill(0);
    count_ = 0;
}

bool IdSet::empty() const {
    return count_ == 0;
}

std::optional<std::uint16_t> IdSet::next() const {
    for (std::size_t i = 0; i < kWords; ++i) {
        if (bits_[i] != ~std::uint64_t{0}) {
            // countr_one counts the low one bits, which gives the index of the lowest free bit: a
            // full word 0 followed by word 1 holding binary 0111 gives 67.
            return static_cast<std::uint16_t>(i * 64 + std::countr_one(bits_[i]));
        }
    }
    return std::nullopt;
}

std::vector<std::string> IdSet::rangeTexts() const {
    std::vector<std::string> ranges;
    long first = -1;
    // The loop runs one step past 65,535 and counts that step as unused, so a range reaching the
    // top is still closed and emitted.
    for (long id = 0; id <= 65536; ++id) {
        const bool used = id < 65536 && contains(static_cast<std::uint16_t>(id));
        if (used && first < 0) first = id;
        if (!used && first >= 0) {
            const long last = id - 1;
            ranges.push_back(first == last ? num::formatInt(first)
                                           : num::formatInt(first) + "." + num::formatInt(last));
            first = -1;
        }
    }
    return ranges;
}

}  // namespace zeno::form
