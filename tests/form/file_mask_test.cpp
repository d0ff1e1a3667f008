/*
 * Tests FileMaskModel, which turns a mask string of part digits into two lists. The chosen list
 * follows the mask's order, and the available list holds the remaining parts 1 to 5 in number
 * order. Rows move between the two lists and within the chosen list by row index, and mask()
 * writes the chosen order back as digits.
 */
#include "form/file_mask.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text_codec.h"

namespace zeno::form {
namespace {

using Parts = std::vector<int>;

TEST(FileMask, OpensWithTheMaskOnTheRight) {
    const struct {
        const char* mask;
        Parts chosen;
        Parts available;
    } cases[] = {
        {"13", {1, 3}, {2, 4, 5}},
        {"51", {5, 1}, {2, 3, 4}},
        {"", {}, {1, 2, 3, 4, 5}},
        {"3x39", {3}, {1, 2, 4, 5}},  // unknown and repeated digits are ignored
    };
    for (const auto& c : cases) {
        const FileMaskModel model(c.mask);
        EXPECT_EQ(model.chosen(), c.chosen) << c.mask;
        EXPECT_EQ(model.available(), c.available) << c.mask;
    }
    // partName gives each part's display name, and a number past the last part gives an empty
    // string.
    EXPECT_EQ(FileMaskModel::partName(1), text::W("nyomtatvány azonosító"));
    EXPECT_EQ(FileMaskModel::partName(3), text::W("név (cégnév vagy személynév)"));
    EXPECT_EQ(FileMaskModel::partName(6), "");
}

TEST(FileMask, MovingAcrossKeepsOrder) {
    FileMaskModel model("13");
    // Rows index the available list {2, 4, 5}, so row 2 is part 5 and row 0 is part 2. They are
    // appended in list order, not in the order the rows are given.
    model.choose({2, 0});  // "bevallási időszak vége" and "adószám ...", in list order
    EXPECT_EQ(model.chosen(), (Parts{1, 3, 2, 5}));
    EXPECT_EQ(model.available(), (Parts{4}));
    EXPECT_EQ(model.mask(), "1325");

    // Rows 0 and 2 of {1, 3, 2, 5} are parts 1 and 2, and both return to the available list, which
    // stays sorted.
    model.unchoose({0, 2, 7});  // a row that does not exist is ignored
    EXPECT_EQ(model.chosen(), (Parts{3, 5}));
    EXPECT_EQ(model.available(), (Parts{1, 2, 4}));  // back in number order
    EXPECT_FALSE(model.canChoose({}));
    EXPECT_TRUE(model.canUnchoose({1}));
}

// A move needs exactly one row that exists: two rows, no rows or row 3 of a three-part mask allow
// neither move.
TEST(FileMask, UpAndDownNeedOneMovableRow) {
    FileMaskModel model("135");
    const struct {
        Parts rows;
        bool up;
        bool down;
    } cases[] = {
        {{0}, false, true},     {{1}, true, true},  {{2}, true, false},
        {{0, 1}, false, false}, {{}, false, false}, {{3}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model.canMoveUp(c.rows), c.up);
        EXPECT_EQ(model.canMoveDown(c.rows), c.down);
    }
    // On "135", row 2 swaps with row 1 and the call returns the row's new index, 1. Moving row 0
    // of "153" down likewise returns 1.
    EXPECT_EQ(model.moveUp(2), 1);
    EXPECT_EQ(model.mask(), "153");
    EXPECT_EQ(model.moveDown(0), 1);
    EXPECT_EQ(model.mask(), "513");
    EXPECT_EQ(model.moveUp(0), 0);  // already first: stays
    EXPECT_EQ(model.moveDown(2), 2);
    EXPECT_EQ(model.mask(), "513");
}

}  // namespace
}  // namespace zeno::form
