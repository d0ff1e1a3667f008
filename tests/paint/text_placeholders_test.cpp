// The placeholders of static texts and the texts a change repaints.
#include <gtest/gtest.h>

#include "form/paint/text_placeholders.h"
#include "paint_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form::paint::test {
namespace {

// Each case below expands a fresh text on the base page, with its own _TEX, _ROW and _COL. So the
// row-driven placeholders such as {:ss3} read that text's row, and {:oa2} reads its column. Named
// placeholders look up the page, block and text registered here: {FOLAP} gives the page's "01",
// {tabla} gives the block's _BID "E", and {sor} gives an empty string in the third case.
TEST(TextPlaceholders, ExpansionTable) {
    PageBuilder b;
    // This FormId is what {:n} expands to, as the second case shows.
    b.form.FormId = "Z0101";
    set(*b.page, "_NAM", "Folap");
    TBL& block = b.form.addBlock(*b.page);
    set(block, "_BID", "E");
    set(block, "_NAM", "Tabla");
    // Only registered elements can be found by name. The case with {nincs} shows that an
    // unregistered name expands to nothing.
    b.form.addName(*b.page);
    b.form.addName(block);
    TTE& named = b.text("x", {{"_NAM", "Sor"}, {"_ROW", "3"}, {"_COL", "2"}});
    b.form.addName(named);
    b.done();

    struct Case {
        std::string_view tex;
        std::string_view row;
        std::string_view column;
        std::string expanded;
    };
    // In the {:sa1+1} case row 1 plus the offset 1 gives 2, shown as the letter "b". In the {:oa2}
    // case column 28 in two letters gives "ab".
    const Case cases[] = {
        {"Lap {:l}", "0", "0", "Lap 01"},
        {"{:n} {:b}", "0", "0", "Z0101 "},  // the base block has no _BID
        {"{FOLAP}/{tabla}/{sor}/{nincs}", "0", "0", "01/E//"},
        {"{:ss3}", "0", "0", ""},
        {"{:ss3}", "7", "0", "007"},
        {"{:ss2}", "3", "0", "03"},
        {"{:sa1+1}", "1", "0", "b"},
        {"{:oa2}", "0", "28", "ab"},
        {"{:ss1-3}", "3", "0", ""},   // not positive
        {"{:ss2x}", "4", "0", "04"},  // an offset that is no number counts 0
        {"{:ss0}", "4", "0", ""},     // width 1..9 only
        {"{sor:ss2}|{SOR:os1}", "0", "0", "03|2"},
        {"{nincs:n}", "0", "0", ""},  // the named element must exist
        {"A##B#C", "0", "0", "A\n \nB\nC"},
        {"open {:l", "0", "0", "open 01"},
    };
    // A new text per case keeps one case's _ROW and _COL from leaking into the next.
    for (const Case& c : cases) {
        TTE& text = b.form.addText(b.base());
        set(text, "_TEX", c.tex);
        set(text, "_ROW", c.row);
        set(text, "_COL", c.column);
        EXPECT_EQ(expandText(text), c.expanded) << c.tex;
    }
    // numbered counts in letters from 1: 26 is "z", 27 rolls over to "aa", and 52 is "az".
    EXPECT_EQ(numbered(26, 'a', 1, 0), "z");
    EXPECT_EQ(numbered(27, 'a', 1, 0), "aa");
    EXPECT_EQ(numbered(52, 'a', 1, 0), "az");
}

TEST(TextPlaceholders, ChangingThePidRepaintsThePageText) {
    PageBuilder b;
    // The uppercase :L in the text is found by textsToRepaint with ":l" below, so placeholder
    // kinds match without regard to case.
    TTE& pageText = b.text("Lap {:L}");
    TTE& other = b.text("{:n}");
    TNY& form = b.done();
    EXPECT_EQ(expandText(pageText), "Lap 01");
    // setPID changes the page number the :l placeholder expands to, so only the texts using it
    // need a repaint.
    b.page->setPID("02");
    EXPECT_EQ(expandText(pageText), "Lap 02");
    EXPECT_EQ(textsToRepaint(*b.page, ":l"), (std::vector<const TTE*>{&pageText}));
    EXPECT_EQ(textsToRepaint(*b.page, ":n"), (std::vector<const TTE*>{&other}));
    (void)form;
}

TEST(TextPlaceholders, AnExpansionThatBringsBracesEndsTheExpansion) {
    PageBuilder b;
    set(*b.page, "_PID", "{:l}");
    // The first {:l} yields "{:l}" from the page id. Because that result holds braces, expansion
    // ends there: neither it nor the second placeholder is expanded again.
    TTE& text = b.text("{:l}{:l}");
    b.done();
    EXPECT_EQ(expandText(text), "{:l}{:l}");
}

TEST(TextPlaceholders, AccentedNamesMatchIgnoringCase) {
    PageBuilder b;
    TTE& named = b.text("x", {{"_NAM", text::W("Összeg")}, {"_ROW", "5"}});
    b.form.addName(named);
    // The lowercase accented name finds the element named "Összeg", and its _ROW 5 in two digits
    // gives "05".
    TTE& text = b.text(text::W("{összeg:ss2}"));
    b.done();
    EXPECT_EQ(expandText(text), "05");
}

}  // namespace
}  // namespace zeno::form::paint::test
