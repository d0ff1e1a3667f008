// Identifier sets: the identifier a new element gets and the range texts after adds and removes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "form/identifier_set.h"

namespace zeno::form {
namespace {

// Builds a set by adding every identifier of each inclusive range, so {{0, 4}, {6, 6}} holds 0 to
// 4 and 6.
IdSet setOf(std::initializer_list<std::pair<int, int>> ranges) {
    IdSet ids;
    for (const auto& [first, last] : ranges) {
        for (int id = first; id <= last; ++id) ids.add(static_cast<std::uint16_t>(id));
    }
    return ids;
}

TEST(IdSet, RangeTextsAfterAddingAndRemoving) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> start;
        std::vector<int> add;
        std::vector<int> remove;
        std::vector<std::string> ranges;
    };
    // rangeTexts lists maximal runs of consecutive identifiers in ascending order, a run as
    // "first.last" and a lone identifier as its number. Adding 9, 10, 11, 12 and 7 to 0..4 gives
    // "0.4", "7", "9.12" whatever the add order.
    const Case cases[] = {
        {"empty", {}, {}, {}, {}},
        {"one number", {}, {7}, {}, {"7"}},
        {"adding to 0.4 extends it", {{0, 4}}, {5}, {}, {"0.5"}},
        {"adding a gap filler merges two ranges", {{0, 4}, {6, 6}}, {5}, {}, {"0.6"}},
        {"adding below joins at the front", {{1, 3}}, {0}, {}, {"0.3"}},
        {"adding apart gives a new range", {{0, 4}}, {9, 10, 11, 12, 7}, {}, {"0.4", "7", "9.12"}},
        {"adding twice changes nothing", {{0, 4}}, {2}, {}, {"0.4"}},
        {"removing 2 from 0.4 splits it", {{0, 4}}, {}, {2}, {"0.1", "3.4"}},
        {"removing an end shortens", {{0, 4}}, {}, {4}, {"0.3"}},
        {"removing a single number drops it", {{0, 4}, {7, 7}}, {}, {7}, {"0.4"}},
        {"removing what is not there", {{0, 4}}, {}, {9}, {"0.4"}},
        {"the top identifier", {{65534, 65535}}, {}, {}, {"65534.65535"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdSet ids = setOf(c.start);
        // Adds run before removes, so each case tests one or the other against its starting
        // ranges.
        for (int id : c.add) ids.add(static_cast<std::uint16_t>(id));
        for (int id : c.remove) ids.remove(static_cast<std::uint16_t>(id));
        EXPECT_EQ(ids.rangeTexts(), c.ranges);
    }
}

TEST(IdSet, NextIdentifierIsTheSmallestFree) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> used;
        std::optional<int> next;
    };
    // next() returns the smallest identifier not in use: 0 whenever 0 is free, and nullopt only
    // when all 65536 values 0 to 65535 are taken. The 0..63 case checks that the search goes on to
    // 64.
    const Case cases[] = {
        {"empty set", {}, 0},
        {"0..4 and 6 in use", {{0, 4}, {6, 6}}, 5},
        {"1..3 in use", {{1, 3}}, 0},
        {"0..63 fill a whole word", {{0, 63}}, 64},
        {"everything in use", {{0, 65535}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IdSet ids = setOf(c.used);
        const auto next = ids.next();
        // The result is converted to optional<int> so it compares directly with the table.
        EXPECT_EQ(next ? std::optional<int>(*next) : std::nullopt, c.next);
    }
}

}  // namespace
}  // namespace zeno::form
