// The plain-text print: the wrap table, the picture formatting, the page lines, and the line
// step on the device (never less than the font's line spacing).
#include <gtest/gtest.h>

#include "paint/paint_test_support.h"
#include "print/print_device.h"
#include "print/text_print.h"

namespace zeno::print {
namespace {

using form::paint::test::PageBuilder;
using form::paint::test::set;

// One row of the wrap table: the test name, the input line, the width in characters, and the lines
// wrapLine must return, with continuation lines carrying their two-space indent.
struct WrapCase {
    const char* name;
    const char* line;
    int width;
    std::vector<std::string> lines;
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, BreaksAfterSpacesCommasAndHyphens) {
    EXPECT_EQ(wrapLine(GetParam().line, GetParam().width), GetParam().lines);
}

// In OverlongWordAlone the long word has no break point, so it is cut at the width, and "
// abcdefgh" is exactly 10 characters with its indent. In ContinuationIndented the indent counts
// toward the width: "  cccc dddd" would be 11, so dddd goes on a line of its own. The name field
// becomes each case's test name.
INSTANTIATE_TEST_SUITE_P(
    Print, Wrap,
    ::testing::Values(WrapCase{"Fits", "abc def", 10, {"abc def"}},
                      WrapCase{"AfterSpace", "alma korte szilva", 11, {"alma korte ", "  szilva"}},
                      WrapCase{"AfterComma", "alma,korte,szilva", 11, {"alma,korte,", "  szilva"}},
                      WrapCase{"AfterHyphen", "alma-korte-szilva", 11, {"alma-korte-", "  szilva"}},
                      WrapCase{"OverlongWordAlone",
                               "ab abcdefghijklmnop cd",
                               10,
                               {"ab ", "  abcdefgh", "  ijklmnop", "  cd"}},
                      WrapCase{"ContinuationIndented",
                               "aaaa bbbb cccc dddd",
                               10,
                               {"aaaa bbbb ", "  cccc ", "  dddd"}},
                      WrapCase{"Empty", "", 10, {""}}),
    [](const auto& row) { return std::string(row.param.name); });

// textPrintValue fills the picture's '#' places from RawText in order and copies the other
// characters between them. Output stops where the raw text runs out, so "12345" against
// "####-##-##-####" gives "1234-5". A "%" picture prints Value and ignores RawText.
TEST(TextPrint, PictureTakesRawCharactersAndCopiesSeparators) {
    PageBuilder builder;
    form::TDE& date = builder.field("####.##.##");
    form::TDE& shortRaw = builder.field("####-##-##-####");
    form::TDE& free = builder.field("%");
    builder.done();
    date.RawText = "20261214";
    shortRaw.RawText = "12345";
    free.Value = "szabad";
    free.RawText = "x";
    EXPECT_EQ(textPrintValue(date), "2026.12.14");
    EXPECT_EQ(textPrintValue(shortRaw), "1234-5") << "the picture is longer than the raw text";
    EXPECT_EQ(textPrintValue(free), "szabad");
}

// Two entries for the same page give that page's lines twice, with one empty line between them. A
// _MUL field prints "f2=" alone, then each CR LF-separated line of its value indented by two
// spaces.
TEST(TextPrint, LinesOfAPage) {
    PageBuilder builder;
    form::TDE& one = builder.field("%");
    form::TDE& memo = builder.field("%");
    set(memo, "_MUL", "TRUE");
    builder.done();
    one.Value = "egy";
    memo.Value = "elso\r\nmasodik";
    const std::vector<std::string> lines =
        textPrintLines(builder.form, {{builder.page, 0}, {builder.page, 0}});
    const std::vector<std::string> page = {"Lap: 01 / 1", "",       "f1= egy",
                                           "f2=",         "  elso", "  masodik"};
    std::vector<std::string> expected = page;
    expected.emplace_back();
    expected.insert(expected.end(), page.begin(), page.end());
    EXPECT_EQ(lines, expected);
}

// At each resolution, 200 lines must span at least two pages. Each text call must start at least
// one line height below the previous one, as the recording canvas measures its font, and must end
// within the printable height.
TEST(TextPrint, LinesNeverOverlapAtAnyResolution) {
    for (const int dpi : {300, 600, 1200}) {
        RecordingDevice device(dpi);
        std::vector<std::string> lines(200, "sor");
        ASSERT_TRUE(printTextLines(lines, device, "t").ok);
        ASSERT_GE(device.pages().size(), 2u) << dpi;
        for (const auto& page : device.pages()) {
            // This is far above any real position, so the first line of a page always passes the
            // spacing check.
            int previous = -1000000;
            for (const auto& call : page.calls) {
                if (call.op != form::paint::RecordingCanvas::Op::Text) continue;
                form::paint::RecordingCanvas measure;
                const int height = measure.textSize(call.text, call.font).height();
                EXPECT_GE(call.at.y() - previous, height) << dpi;
                EXPECT_LE(call.at.y() + height, device.printableSize().height()) << dpi;
                previous = call.at.y();
            }
        }
    }
}

}  // namespace
}  // namespace zeno::print
