// Page selection: the range edit's normalisation, the sheets it counts, the listing rule and
// the preset ticks, and the one-page number's limits.
#include <gtest/gtest.h>

#include "form/dynamic_pages.h"
#include "paint/paint_test_support.h"
#include "platform/text_codec.h"
#include "print/page_selection.h"

namespace zeno::print {
namespace {

using form::paint::test::set;

// normalised is the text modify returns, and sheets the count when only this dynamic page is
// ticked.
struct RangeCase {
    const char* name;
    const char* typed;
    int instances;
    const char* normalised;
    int sheets;
};

class RangeEdit : public ::testing::TestWithParam<RangeCase> {};

// A form of one static page and one dynamic page with `instances` instances.
struct TwoPages {
    // Page one is the builder's static page with a single field. The added page "04" allows 50
    // instances and gets `instances` of them.
    explicit TwoPages(int instances) {
        builder.field("%");
        dynamicPage = &builder.form.addPage();
        set(*dynamicPage, "_PID", "04");
        set(*dynamicPage, "_MPC", "50");
        builder.done();
        form::DynamicPages(builder.form).ensureInstances(*dynamicPage, instances);
    }
    form::paint::test::PageBuilder builder;
    form::TPG* dynamicPage = nullptr;
};

// The static page is unticked first so sheetCount counts only the range.
TEST_P(RangeEdit, NormalisesAndCountsAsModifyDoes) {
    const RangeCase& c = GetParam();
    TwoPages pages(c.instances);
    PageSelection selection(pages.builder.form);
    ASSERT_EQ(selection.entries().size(), 2u);
    selection.setTicked(0, false);
    EXPECT_EQ(selection.modify(1, c.typed), c.normalised);
    // The entry is ticked exactly when the normalised range is non-empty.
    EXPECT_EQ(selection.entries()[1].ticked, std::string(c.normalised) != "");
    EXPECT_EQ(selection.sheetCount(), c.sheets);
}

// Ranges are sorted, merged, and cut to the instance count. Empty parts, 0, numbers past the count
// and the open range "3-" are dropped. A number beyond int must not overflow. "1;3-5" counts 1 + 3
// = 4 sheets.
INSTANTIATE_TEST_SUITE_P(Print, RangeEdit,
                         ::testing::Values(RangeCase{"Descending", "5-3;1", 5, "1;3-5", 4},
                                           RangeCase{"Overlapping", "1-3;2-4", 5, "1-4", 4},
                                           RangeCase{"DoubledSeparators", "2;;4--5", 5, "2;4-5", 3},
                                           RangeCase{"BeyondTheCount", "1-99", 3, "1-3", 3},
                                           RangeCase{"OnlyBeyond", "7", 5, "", 0},
                                           RangeCase{"HugeRange", "1-99999999999", 2, "1-2", 2},
                                           RangeCase{"OpenEnd", "3-;1", 5, "1", 1},
                                           RangeCase{"ZeroIgnored", "0;2", 5, "2", 1}),
                         [](const auto& row) { return std::string(row.param.name); });

// The static page is still ticked, so it comes first. Its four dynamic sheets follow in ascending
// order with zero-based instances: "1;3-5" gives 0, 2, 3, 4.
TEST(PageSelection, SheetsFollowTheRangeInAscendingOrder) {
    TwoPages pages(5);
    PageSelection selection(pages.builder.form);
    selection.modify(1, "5-3;1");
    const std::vector<PrintSheet> sheets = selection.sheets();
    ASSERT_EQ(sheets.size(), 5u);
    EXPECT_EQ(sheets[0].page, pages.builder.page);
    std::vector<int> instances;
    for (std::size_t i = 1; i < sheets.size(); ++i) instances.push_back(sheets[i].instance);
    EXPECT_EQ(instances, (std::vector<int>{0, 2, 3, 4}));
    // The list text is the page ID, three spaces and the normalised range in brackets.
    EXPECT_EQ(selection.listText(1), "04   [1;3-5]");
}

// The stored range starts as all four instances.
TEST(PageSelection, AllAndNoneResetTheRanges) {
    TwoPages pages(4);
    PageSelection selection(pages.builder.form);
    EXPECT_EQ(selection.storedRange(1), "1-4");
    selection.modify(1, "2");
    // Unticking all also restores the full range, discarding the typed "2".
    selection.untickAll();
    EXPECT_EQ(selection.storedRange(1), "1-4");
    EXPECT_EQ(selection.sheetCount(), 0);
    selection.modify(1, "3");
    selection.tickAll();
    EXPECT_EQ(selection.storedRange(1), "1-4");
    // After tickAll: 1 static sheet plus 4 instances.
    EXPECT_EQ(selection.sheetCount(), 5);
    EXPECT_EQ(selection.allInstances(1), "1-4");
}

TEST(PageSelection, NothingChosenGivesTheMessage) {
    EXPECT_EQ(text::toUtf8(nothingChosenCaption()), "Nyomtatás");
    EXPECT_EQ(text::toUtf8(nothingChosenMessage()), "Nem adott meg nyomtatandó lapot!");
}

TEST(PageSelection, RangeEditTakesOnlyDigitsDashSemicolonAndBackspace) {
    // Backspace '\b' is accepted along with digits, '-' and ';'.
    for (const char c : std::string("0123456789-;\b")) EXPECT_TRUE(rangeKeyAccepted(c)) << int(c);
    for (const char c : std::string("aZ ,.:+/")) EXPECT_FALSE(rangeKeyAccepted(c)) << c;
}

// The disabled dynamic page keeps its default print state, so it disappears from both the list and
// the count. Disabled page "05" with PSNONE is still listed.
TEST(PageSelection, DisabledPagesWithPsNotDisabledAreNeitherOfferedNorCounted) {
    TwoPages pages(2);
    form::TNY& form = pages.builder.form;
    form::TPG& third = form.addPage();
    set(third, "_PID", "05");
    set(third, "_PRS", "PSNONE");
    set(third, "_PRN", "FALSE");
    third.Disabled = true;
    pages.dynamicPage->Disabled = true;  // psNotDisabled by default

    PageSelection selection(form);
    ASSERT_EQ(selection.entries().size(), 2u);
    EXPECT_EQ(selection.entries()[0].page->props().PID, "01");
    EXPECT_EQ(selection.entries()[1].page->props().PID, "05");
    EXPECT_FALSE(selection.entries()[1].ticked) << "no _PRN: not ticked at first";
    // tickAll reaches the unticked "05" too: 01 and 05 make 2 sheets.
    selection.tickAll();
    EXPECT_EQ(selection.sheetCount(), 2);

    // The empty-form print lists every page, every one ticked.
    form.FillMode = false;
    PageSelection empty(form);
    EXPECT_EQ(empty.entries().size(), 3u);
    EXPECT_EQ(empty.sheetCount(), 1 + 2 + 1);
}

TEST(PageSelection, DisabledPagesUpToTheBarcodePageAreNotListed) {
    form::paint::test::PageBuilder builder;
    form::TPG& second = builder.form.addPage();
    set(second, "_PID", "02");
    set(second, "_PRS", "PSNONE");
    // Field 120 on page "02" is tied by _DATAEDIT to the common item named "Vonalkód".
    form::TDE& barcode = builder.form.addField(second.BaseBlock());
    set(barcode, "_DID", "120");
    set(barcode, "_VID", "vonalkod");
    form::TPG& third = builder.form.addPage();
    set(third, "_PID", "03");
    set(third, "_PRS", "PSNONE");
    form::TAD& item = builder.form.addCommonItem();
    set(item, "_NAME", text::W("Vonalkód"));
    set(item, "_DATAEDIT", "120");
    builder.done();
    second.Disabled = true;
    third.Disabled = true;

    std::vector<std::string> listed;
    for (const form::TPG* page : listedPages(builder.form)) listed.push_back(page->props().PID);
    // Both later pages are disabled with PSNONE: "02", which holds that field, is left out and
    // "03" stays listed.
    EXPECT_EQ(listed, (std::vector<std::string>{"01", "03"}));
}

TEST(OnePageSelection, NumberIsClampedToTheInstances) {
    TwoPages pages(5);
    const OnePageSelection selection(pages.builder.form);
    ASSERT_EQ(selection.pages().size(), 2u);
    // Numbers are clamped to 1 through the instance count. A static page always clamps to 1.
    EXPECT_EQ(OnePageSelection::clampNumber(*pages.dynamicPage, 0), 1);
    EXPECT_EQ(OnePageSelection::clampNumber(*pages.dynamicPage, 99), 5);
    EXPECT_EQ(OnePageSelection::clampNumber(*pages.dynamicPage, 3), 3);
    EXPECT_EQ(OnePageSelection::clampNumber(*pages.builder.page, 7), 1);
    // Entry 1 with number 99 clamps to 5, the zero-based instance 4. Without an entry there is no
    // sheet.
    EXPECT_EQ(selection.sheet(1, 99)->instance, 4);
    EXPECT_FALSE(selection.sheet(std::nullopt, 1).has_value());
}

}  // namespace
}  // namespace zeno::print
