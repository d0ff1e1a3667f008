// The identifiers in use for one kind of form element (IdSet): 16-bit numbers, shown as an
// ordered list of ranges ("0.4", "7", "9.12").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeno::form {

class IdSet {
  public:
    void add(std::uint16_t id);
    void remove(std::uint16_t id);
    bool contains(std::uint16_t id) const;
    void clear();
    bool empty() const;

    // The identifier a new element gets: the smallest one not in use (0 when 0 is free,
    // otherwise one more than the end of the range that starts at 0); none when all 65,536 are
    // in use.
    std::optional<std::uint16_t> next() const;

    // The ranges in ascending order, each as its number or as first "." last.
    std::vector<std::string> rangeTexts() const;

  private:
    static constexpr std::size_t kWords = 65536 / 64;
    std::array<std::uint64_t, kWords> bits_{};
    std::size_t count_ = 0;
};

}  // namespace zeno::form
