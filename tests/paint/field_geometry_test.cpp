// Data fields on the recording canvas: cell widths and positions, alignment of the typed
// characters, colours of locked and focused fields, the caret, grouping and the value-list mark;
// and the normalisation at load that painting relies on.
#include <gtest/gtest.h>

#include "form/data_types.h"
#include "form/paint/element_painter.h"
#include "paint_test_support.h"

namespace zeno::form::paint::test {
namespace {

// FIC of the fields below: RGB 255, 238, 204, told apart from every colour painting picks.
constexpr std::string_view kFill = "13430527";
const QColor kFillColour(255, 238, 204);

RecordingCanvas paintOne(const TDE& field, const PaintTarget& target, FieldState state = {}) {
    RecordingCanvas canvas;
    PaintState paintState;
    paintField(canvas, field, target, paintState, state);
    return canvas;
}

TEST(FieldGeometry, LoadNormalisesWidthAlignmentAndLengthOfPositionPictures) {
    PageBuilder b;
    TDE& position = b.field("##.##", {{"_UW", "10"},
                                      {"_GW", "2"},
                                      {"_SW", "4"},
                                      {"_W", "7"},
                                      {"_ALI", "ALCENTER"},
                                      {"_ML", "30"}});
    TDE& free = b.field("%", {{"_UW", "120"}, {"_W", "30"}, {"_ALI", "ALCENTER"}, {"_ML", "30"}});
    b.done();
    EXPECT_EQ(position.props().W, 48);
    EXPECT_EQ(position.props().ALI, TAlign::alLeft);
    EXPECT_EQ(position.props().ML, 4);
    // A free picture keeps its alignment and length limit; its width is _UW.
    EXPECT_EQ(free.props().W, 120);
    EXPECT_EQ(free.props().ALI, TAlign::alCenter);
    EXPECT_EQ(free.props().ML, 30);
}

TEST(FieldGeometry, CellsGapsAndSeparatorOfAPositionPicture) {
    PageBuilder b;
    TDE& field = b.field("##.##", {{"_UW", "10"},
                                   {"_GW", "2"},
                                   {"_SW", "4"},
                                   {"_SH", "3"},
                                   {"_H", "20"},
                                   {"_L", "100"},
                                   {"_T", "50"},
                                   {"_FIC", kFill}});
    b.done();
    EXPECT_EQ(cellWidths(field, screenTarget(100)), (std::vector<int>{10, 10, 10, 10}));

    const RecordingCanvas canvas = paintOne(field, screenTarget(100));
    // Inner rectangles of the four cells (frame 1 on every side): lefts 0, 12, 26, 38.
    EXPECT_EQ(filled(canvas, kFillColour),
              (std::vector<QRect>{QRect(101, 51, 8, 18), QRect(113, 51, 8, 18),
                                  QRect(127, 51, 8, 18), QRect(139, 51, 8, 18)}));
    // The gaps (block background), the separator's upper part and its mark.
    const std::vector<QRect> white = filled(canvas, Qt::white);
    EXPECT_NE(std::find(white.begin(), white.end(), QRect(110, 50, 2, 20)), white.end());
    EXPECT_NE(std::find(white.begin(), white.end(), QRect(122, 50, 4, 17)), white.end());
    EXPECT_NE(std::find(white.begin(), white.end(), QRect(136, 50, 2, 20)), white.end());
    const std::vector<QRect> black = filled(canvas, Qt::black);
    EXPECT_NE(std::find(black.begin(), black.end(), QRect(122, 67, 4, 3)), black.end());
}

TEST(FieldGeometry, CellWidthsAtZoomSplitTheRemainderFromTheLeft) {
    PageBuilder b;
    TDE& field = b.field("####", {{"_UW", "10"}, {"_GW", "0"}, {"_FIC", kFill}});
    b.done();
    EXPECT_EQ(field.props().W, 40);
    EXPECT_EQ(cellWidths(field, screenTarget(75)), (std::vector<int>{8, 8, 7, 7}));
    const RecordingCanvas canvas = paintOne(field, screenTarget(75));
    std::vector<int> lefts;
    for (const QRect& r : filled(canvas, kFillColour)) lefts.push_back(r.left() - 1);
    EXPECT_EQ(lefts, (std::vector<int>{0, 8, 16, 23}));
}

// The cell (from 0) whose box holds the drawn character's left edge.
int cellOfText(const RecordingCanvas::Call& text, const std::vector<int>& widths, int origin) {
    int left = origin;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (text.at.x() >= left && text.at.x() < left + widths[i]) return static_cast<int>(i);
        left += widths[i];
    }
    return -1;
}

TEST(FieldGeometry, TypedCharactersStandInTheirCells) {
    struct Case {
        std::string_view picture;
        std::string_view align;
        std::string_view type;
        std::string raw;
        std::vector<std::pair<QString, int>> shown;  // character, cell
    };
    const Case cases[] = {
        {"#####", "ALRIGHT", "DTALL", "123", {{"1", 2}, {"2", 3}, {"3", 4}}},
        {"#####", "ALLEFT", "DTALL", "123", {{"1", 0}, {"2", 1}, {"3", 2}}},
        // Decimal picture: the integer part ends just before ",", the decimals follow it.
        {"###,##", "ALLEFT", "DTNUMS", "12.5", {{"1", 1}, {"2", 2}, {",", 3}, {"5", 4}}},
        // Literals show the picture's own character; a space shows nothing.
        {"## A#", "ALLEFT", "DTALL", "123", {{"1", 0}, {"2", 1}, {"A", 3}, {"3", 4}}},
    };
    for (const Case& c : cases) {
        PageBuilder b;
        TDE& field = b.field(
            c.picture, {{"_UW", "10"}, {"_ALI", c.align}, {"_DT", c.type}, {"_FLOAT", "TRUE"}});
        b.done();
        field.RawText = c.raw;
        const RecordingCanvas canvas = paintOne(field, screenTarget(100));
        const std::vector<int> widths = cellWidths(field, screenTarget(100));
        std::vector<std::pair<QString, int>> shown;
        for (const auto& text : texts(canvas))
            shown.emplace_back(text.text, cellOfText(text, widths, 0));
        EXPECT_EQ(shown, c.shown) << c.picture << " " << c.raw;
    }
}

TEST(FieldGeometry, LockedAndFocusedColours) {
    PageBuilder b;
    TDE& position = b.field("###", {{"_UW", "10"}, {"_FIC", kFill}});
    TDE& free = b.field("%", {{"_UW", "80"}, {"_FIC", kFill}});
    b.done();
    position.RawText = "7";
    const QColor locked(255, 240, 255);
    const QColor focus(255, 255, 0);
    for (const TDE* field : {&position, &free}) {
        // Locked (not reachable by Tab, no _OFF) on the screen; its own fill when printed.
        EXPECT_EQ(
            filled(paintOne(*field, screenTarget(100), {.focused = false, .reachable = false}),
                   locked)
                .size(),
            field == &position ? 3u : 1u);
        EXPECT_TRUE(
            filled(paintOne(*field, previewTarget(), {.focused = false, .reachable = false}),
                   locked)
                .empty());
        EXPECT_FALSE(
            filled(paintOne(*field, previewTarget(), {.focused = false, .reachable = false}),
                   kFillColour)
                .empty());
        // Focused on the screen: yellow cells.
        EXPECT_FALSE(
            filled(paintOne(*field, screenTarget(100), {.focused = true, .reachable = true}), focus)
                .empty());
    }
    // The focused field's characters are blue; a locked position field's are RGB 0, 15, 0.
    EXPECT_EQ(texts(paintOne(position, screenTarget(100), {.focused = true, .reachable = true}))
                  .at(0)
                  .colour,
              QColor(0, 0, 255));
    EXPECT_EQ(texts(paintOne(position, screenTarget(100), {.focused = false, .reachable = false}))
                  .at(0)
                  .colour,
              QColor(0, 15, 0));
}

TEST(FieldGeometry, CaretInAPositionPicture) {
    PageBuilder b;
    TDE& field = b.field("#####", {{"_UW", "10"}, {"_H", "20"}});
    b.done();
    field.RawText = "123";
    const auto caretX = [&](int caret) {
        field.Caret = caret;
        const auto lines = paintOne(field, screenTarget(100), {.focused = true, .reachable = true})
                               .callsOf(Op::Line);
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? -1 : lines.front().rect.left();
    };
    EXPECT_EQ(caretX(1), 0 + 1 + 1);    // inner left edge of the first cell
    EXPECT_EQ(caretX(3), 20 + 1 + 1);   // before the third character: the third cell
    EXPECT_EQ(caretX(4), 40 + 10 - 2);  // after the end: inner right edge of the last cell
}

TEST(FieldGeometry, MoneyIsGroupedAndNumbersShowADecimalComma) {
    struct Case {
        std::string_view type;
        bool floating;
        std::string value;
        QString drawn;
    };
    const Case cases[] = {
        {"DTMONEY", false, "1234567", "1 234 567"},
        {"DTSMONEY", false, "-1234", "-1 234"},
        {"DTMONEY", false, "123", "123"},
        {"DTNUMS", true, "12.5", "12,5"},
        {"DTALL", false, "a.b", "a.b"},
    };
    for (const Case& c : cases) {
        PageBuilder b;
        TDE& field = b.field(
            "%", {{"_UW", "300"}, {"_DT", c.type}, {"_FLOAT", c.floating ? "TRUE" : "FALSE"}});
        b.done();
        field.Value = field.RawText = c.value;
        const auto drawn = texts(paintOne(field, previewTarget()));
        ASSERT_EQ(drawn.size(), 1u) << c.value;
        EXPECT_EQ(drawn.front().text, c.drawn);
    }
}

TEST(FieldGeometry, FreePictureWrapsWordsAndShrinksTheFontToFit) {
    PageBuilder b;
    TDE& field = b.field("%", {{"_UW", "60"}, {"_H", "60"}, {"_FSI", "10"}});
    b.done();
    field.Value = "alpha beta gamma";
    const auto drawn = texts(paintOne(field, previewTarget()));
    ASSERT_GE(drawn.size(), 2u);
    for (const auto& line : drawn) {
        // Recording metrics: a character is 6/10 of the pixel size wide.
        EXPECT_LE(line.text.size() * line.font.pixelSize() * 6 / 10, 60 - 2);
        EXPECT_EQ(line.at.x(), field.props().L - 20 + 2);  // alLeft: o + 1
    }
    // Lines are stacked one line height apart.
    EXPECT_EQ(drawn[1].at.y() - drawn[0].at.y(), drawn[0].font.pixelSize() * 115 / 100);
}

TEST(FieldGeometry, ValueListMarkOnTheScreenOnly) {
    PageBuilder b;
    TDE& free = b.field("%", {{"_UW", "80"}, {"_VL", "1=egy;2=ketto"}});
    TDE& position = b.field("##", {{"_UW", "10"}, {"_VL", "1=egy;2=ketto"}});
    b.done();
    const auto polygons = paintOne(free, screenTarget(100)).callsOf(Op::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons.front().colour, QColor(Qt::red));
    EXPECT_EQ(polygons.front().polygon, QPolygon({QPoint(71, 0), QPoint(80, 0), QPoint(80, 9)}));
    EXPECT_TRUE(paintOne(free, previewTarget()).callsOf(Op::Polygon).empty());
    // A position picture marks its last "#" cell.
    const auto marks = paintOne(position, screenTarget(100)).callsOf(Op::Polygon);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front().polygon.point(1), QPoint(20, 0));
}

// On the screen a field is its own window: every text it draws (characters, lines, label) is
// cut at its box; off the screen it is not.
TEST(FieldGeometry, ScreenClipsTheTextsToTheFieldBox) {
    PageBuilder b;
    TDE& position = b.field(
        "###!ezer", {{"_L", "10"}, {"_T", "20"}, {"_UW", "10"}, {"_H", "20"}, {"_FSI", "40"}});
    TDE& free = b.field("%!Ft", {{"_L", "100"}, {"_T", "20"}, {"_UW", "30"}, {"_H", "20"}});
    b.done();
    assignValue(b.form, position, "123");
    assignValue(b.form, free, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    struct Case {
        const TDE* field;
        QRect box;  // at 100 %
    };
    const Case cases[] = {{&position, QRect(10, 20, 30, 20)}, {&free, QRect(100, 20, 30, 20)}};
    for (const Case& c : cases) {
        const RecordingCanvas screen = paintOne(*c.field, screenTarget(100));
        ASSERT_FALSE(texts(screen).empty());
        for (const auto& drawn : texts(screen)) {
            ASSERT_TRUE(drawn.clip.has_value()) << drawn.text.toStdString();
            EXPECT_EQ(*drawn.clip, c.box) << drawn.text.toStdString();
        }
        const auto printed = texts(paintOne(*c.field, printerTarget(*b.page, 300)));
        ASSERT_FALSE(printed.empty());
        for (const auto& drawn : printed)
            EXPECT_FALSE(drawn.clip.has_value()) << drawn.text.toStdString();
    }
}

TEST(FieldGeometry, WhichFieldsArePainted) {
    PageBuilder b;
    TDE& hidden = b.field("%", {{"_VIS", "FALSE"}});
    TDE& unprinted = b.field("%", {{"_PRN", "FALSE"}});
    TDE& printedLocked = b.field("%", {{"_PRN", "FALSE"}, {"_FLP", "TRUE"}});
    TNY& form = b.done();
    EXPECT_FALSE(fieldPainted(hidden, screenTarget(100)));
    EXPECT_TRUE(fieldPainted(unprinted, screenTarget(100)));
    EXPECT_FALSE(fieldPainted(unprinted, previewTarget()));
    EXPECT_TRUE(fieldPainted(printedLocked, previewTarget()));
    form.FillMode = false;  // the empty-form print paints everything
    EXPECT_TRUE(fieldPainted(hidden, screenTarget(100)));
    EXPECT_TRUE(fieldPainted(unprinted, previewTarget()));
}

TEST(FieldGeometry, PaintingLeavesTheModelAsItWas) {
    PageBuilder b;
    TDE& field = b.field("###", {{"_UW", "10"}});
    b.done();
    // A property changed after load (as a layout tool might) is not put back by painting.
    ASSERT_TRUE(setProperty(field, "_ML", "9"));
    ASSERT_TRUE(setProperty(field, "_ALI", "ALCENTER"));
    const FieldProps before = field.props();
    paintOne(field, screenTarget(100));
    paintOne(field, printerTarget(*b.page, 300));
    EXPECT_EQ(field.props().ML, before.ML);
    EXPECT_EQ(field.props().ALI, before.ALI);
    EXPECT_EQ(field.props().W, before.W);
}

}  // namespace
}  // namespace zeno::form::paint::test
