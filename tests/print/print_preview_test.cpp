// The print window's model on the demo form: the caption item, and navigation that ends with
// its items disabled at the first and last image.
#include <gtest/gtest.h>

#include <filesystem>

#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "print/print_preview.h"

namespace zeno::print {
namespace {

class PreviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto file = std::filesystem::path(ZENO_PROG_DIR) / "bev" / "Z0101.bev";
        ASSERT_TRUE(form::loadTemplateFile(model, file).isTemplate());
        // Twelve instances of page 04 make the preview count 16 sheets: the four single pages 01,
        // 02, 03 and 05 plus the twelve instances. Twelve is enough for a move of ten to overshoot
        // the last instance.
        ASSERT_TRUE(form::DynamicPages(model).ensureInstances(*model.pageByPid("04"), 12));
    }
    form::TNY model;
};

TEST_F(PreviewTest, CaptionNamesPageInstanceAndCount) {
    PrintPreview preview(model);
    // Pages 01, 02, 03, 05 and twelve instances of 04.
    EXPECT_EQ(preview.caption(), "Z0101: 01 [16]");
    // Three moves from 01 pass through 02 and 03 and land on the first instance of 04, which the
    // caption shows as "/ 1" though instance() counts from 0.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(preview.move(PreviewMove::Next));
    EXPECT_EQ(preview.caption(), "Z0101: 04 / 1 [16]");
    model.pageByPid("02")->Disabled = true;  // psNotDisabled: no longer printable
    // The sheet count follows the model at once: disabling 02 drops it to 15 while the preview
    // stays on 04.
    EXPECT_EQ(preview.caption(), "Z0101: 04 / 1 [15]");
}

TEST_F(PreviewTest, NavigationStopsWithItsItemsDisabled) {
    PrintPreview preview(model);
    // On the first page, with no earlier page and no dynamic instances, only the fourth and sixth
    // items are enabled.
    EXPECT_EQ(preview.items(), (PreviewItems{false, false, false, true, false, true}));
    model.pageByPid("02")->Disabled = true;
    ASSERT_TRUE(preview.move(PreviewMove::Next));
    EXPECT_EQ(preview.page()->props().PID, "03") << "a disabled page is skipped";
    ASSERT_TRUE(preview.move(PreviewMove::Next));
    EXPECT_EQ(preview.instance(), 0);
    EXPECT_EQ(preview.items(), (PreviewItems{true, false, true, true, true, true}))
        << "\"Előző 10.\" is disabled at the first instance";
    // Next10 from instance 0 gives 10; the second Next10 is cut to 11, the last of twelve
    // instances, and Previous10 from 11 gives 1.
    ASSERT_TRUE(preview.move(PreviewMove::Next10));
    EXPECT_EQ(preview.instance(), 10);
    ASSERT_TRUE(preview.move(PreviewMove::Next10));
    EXPECT_EQ(preview.instance(), 11) << "stops at the last instance";
    EXPECT_FALSE(preview.items().next10);
    ASSERT_TRUE(preview.move(PreviewMove::Previous10));
    EXPECT_EQ(preview.instance(), 1);
    ASSERT_TRUE(preview.move(PreviewMove::Last));
    EXPECT_EQ(preview.page()->props().PID, "05");
    EXPECT_EQ(preview.items(), (PreviewItems{true, false, true, false, false, false}));
    // Stepping back from 05 enters 04 at its last instance, 11, not at its first.
    ASSERT_TRUE(preview.move(PreviewMove::Previous));
    EXPECT_EQ(preview.page()->props().PID, "04");
    EXPECT_EQ(preview.instance(), 11);
    ASSERT_TRUE(preview.move(PreviewMove::First));
    EXPECT_EQ(preview.page()->props().PID, "01");
    // A move that cannot go anywhere returns false.
    EXPECT_FALSE(preview.move(PreviewMove::Previous));
}

}  // namespace
}  // namespace zeno::print
