// Blocks, framed rectangles, pictures and static texts on the recording canvas: mapping onto
// the three targets, the black-and-white rules, the rotations and alignment of texts.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "form/paint/element_painter.h"
#include "form/paint/font_mapping.h"
#include "form/paint/page_painter.h"
#include "form/paint/picture_bitmaps.h"
#include "paint_test_support.h"

namespace zeno::form::paint::test {
namespace {

TEST(Mapping, TargetsMapDesignUnits) {
    PageBuilder b;
    set(b.base(), "_W", "800");
    set(b.base(), "_H", "1140");
    b.done();
    const PaintTarget screen = screenTarget(75);
    // At 75 % 40 units map to 40 × 0.75 = 30 pixels.
    EXPECT_EQ(screen.mapX(40), 30);
    EXPECT_EQ(screen.posX(40), 30);  // the screen shows the border round the page
    PaintTarget preview = previewTarget(50);
    // The preview leaves horizontal lengths unscaled by its argument: 40 stays 40.
    EXPECT_EQ(preview.mapX(40), 40);
    EXPECT_EQ(preview.mapY(41), 21);  // vertical lengths scaled by PrintScale, rounded
    EXPECT_EQ(preview.posX(20), 0);   // the 20-unit border is not drawn
    const PaintTarget printer = printerTarget(*b.page, 300);
    EXPECT_EQ(printerPageSize(*b.page, 300), QSize(2480, 3508));
    // The design area is the page less the 20-unit border on each side, 800 − 40 = 760 by 1140 −
    // 40 = 1100 units. It is stretched over 2480 × 3508 pixels, an A4 sheet at 300 dpi.
    EXPECT_DOUBLE_EQ(printer.fx, 2480.0 / 760);
    EXPECT_DOUBLE_EQ(printer.fy, 3508.0 / 1100);
    EXPECT_EQ(printer.mapX(760), 2480);
    EXPECT_EQ(pageSize(*b.page, printer), QSize(2480, 3508));
    // The screen zooms the whole design size, border included: 800 × 0.5 by 1140 × 0.5.
    EXPECT_EQ(pageSize(*b.page, screenTarget(50)), QSize(400, 570));
    // A frame keeps one pixel when the zoom would make it vanish.
    EXPECT_EQ(screen.thickness(1), 1);
    // At 75 % one unit would be 0.75 pixel; zero stays zero.
    EXPECT_EQ(screen.thickness(0), 0);
}

// Grey 200 becomes the fixed light grey 210, grey 240 white, a dark purple black, and pure yellow
// white.
TEST(Mapping, MonoColourPicksLightGreyWhiteOrBlack) {
    EXPECT_EQ(monoColour(QColor(200, 200, 200)), QColor(210, 210, 210));
    EXPECT_EQ(monoColour(QColor(240, 240, 240)), QColor(Qt::white));
    EXPECT_EQ(monoColour(QColor(60, 20, 90)), QColor(Qt::black));
    EXPECT_EQ(monoColour(QColor(255, 255, 0)), QColor(Qt::white));
    EXPECT_EQ(qcolour(0x0000FF), QColor(255, 0, 0));  // 0x00BBGGRR
    EXPECT_EQ(qcolour(colour::window), QColor(Qt::white));
}

TEST(Blocks, FillFrameAndBlackAndWhite) {
    PageBuilder b;
    // _FRT is the frame thickness, _FRC the frame colour and _FIC the fill. Each colour is packed
    // as red + green × 256 + blue × 65536, so 255 is red and the fill is grey 200.
    TBL& block = b.form.addBlock(*b.page);
    set(block, "_L", "100");
    set(block, "_T", "200");
    set(block, "_W", "300");
    set(block, "_H", "100");
    set(block, "_FRT", "2");
    set(block, "_FRC", "255");
    set(block, "_FIC", std::to_string(200 + 200 * 256 + 200 * 65536));
    b.done();

    RecordingCanvas screen;
    PaintState state;
    paintBlock(screen, block, screenTarget(100), state);
    const auto framed = screen.callsOf(Op::FramedRect);
    ASSERT_EQ(framed.size(), 1u);
    // The whole frame lies inside the block: from (x + t div 2, y + t div 2), w − t + 1 wide.
    EXPECT_EQ(framed.front().rect, QRect(101, 201, 299, 99));
    EXPECT_EQ(framed.front().pen, QColor(255, 0, 0));
    EXPECT_EQ(framed.front().colour, QColor(200, 200, 200));

    // Black-and-white output draws the frame black and turns the grey fill into the fixed light
    // grey. The state keeps that colour as the block's mono colour for later elements such as
    // pictures.
    PaintTarget mono = previewTarget();
    mono.blackWhite = true;
    RecordingCanvas printed;
    paintBlock(printed, block, mono, state);
    EXPECT_EQ(printed.callsOf(Op::FramedRect).front().pen, QColor(Qt::black));
    EXPECT_EQ(printed.callsOf(Op::FramedRect).front().colour, QColor(210, 210, 210));
    EXPECT_EQ(state.blockMonoColour, QColor(210, 210, 210));

    set(block, "_FIC", std::to_string(240 + 240 * 256 + 240 * 65536));
    RecordingCanvas light;
    paintBlock(light, block, mono, state);
    EXPECT_EQ(light.callsOf(Op::FramedRect).front().colour, QColor(Qt::white));

    // On the printer with the block background switched off the fill is white.
    PaintTarget printer = printerTarget(*b.page, 300);
    // With the block background switched off on the printer, even a red fill comes out white.
    printer.blockBackgroundOff = true;
    set(block, "_FIC", "255");
    RecordingCanvas off;
    paintBlock(off, block, printer, state);
    EXPECT_EQ(off.callsOf(Op::FramedRect).front().colour, QColor(Qt::white));

    set(block, "_FRS", "10");
    // _FRS gives rounded corners: the rectangle is one pixel narrower and lower than the square
    // frame's, and the radius, 10 at 100 %, travels in extra.
    RecordingCanvas rounded;
    paintBlock(rounded, block, screenTarget(100), state);
    ASSERT_EQ(rounded.callsOf(Op::RoundedRect).size(), 1u);
    EXPECT_EQ(rounded.callsOf(Op::RoundedRect).front().rect, QRect(101, 201, 298, 98));
    EXPECT_EQ(rounded.callsOf(Op::RoundedRect).front().extra, 10);
}

TEST(Blocks, RoundedBlockClipsItsElementsOnTheScreen) {
    PageBuilder b;
    TBL& block = b.form.addBlock(*b.page);
    set(block, "_L", "40");
    set(block, "_T", "60");
    set(block, "_W", "200");
    set(block, "_H", "100");
    set(block, "_FRS", "12");
    set(block, "_FRT", "2");
    b.field("%", {}, &block);
    b.done();
    RecordingCanvas screen;
    paintPage(screen, *b.page, screenTarget(50));
    const auto clips = screen.callsOf(Op::Clip);
    ASSERT_EQ(clips.size(), 2u);
    // At 50 % the block (40, 60, 200, 100) clips to (20, 30, 100, 50); frame 2 and radius 12 halve
    // to 1 and 6.
    EXPECT_EQ(clips[0].rect, QRect(20, 30, 100, 50));
    EXPECT_EQ(clips[0].extra, 1 + 6);  // frame + radius, zoomed
    EXPECT_TRUE(clips[1].rect.isNull());
    // The field is painted between the two.
    const auto& calls = screen.calls();
    const auto clipAt =
        std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.op == Op::Clip; });
    EXPECT_TRUE(
        std::any_of(clipAt, calls.end(), [](const auto& c) { return c.op == Op::FillRect; }));

    // The preview paints the same page with no clip at all.
    RecordingCanvas printed;
    paintPage(printed, *b.page, previewTarget());
    EXPECT_TRUE(printed.callsOf(Op::Clip).empty());
}

TEST(Rectangles, FrameStripsAroundTheFill) {
    PageBuilder b;
    TSU& frame = b.form.addRectangle(b.base());
    set(frame, "_L", "10");
    set(frame, "_T", "20");
    set(frame, "_W", "50");
    set(frame, "_H", "40");
    set(frame, "_FRT", "3");
    set(frame, "_FIC", "65280");  // green
    b.done();
    RecordingCanvas canvas;
    paintRectangle(canvas, frame, screenTarget(100));
    // The fill is inset by the frame thickness on every side: (10 + 3, 20 + 3), 50 − 6 wide and 40
    // − 6 high.
    EXPECT_EQ(filled(canvas, QColor(0, 255, 0)), (std::vector<QRect>{QRect(13, 23, 44, 34)}));
    // Four strips 3 thick, left, top, right and bottom; the right and bottom ones start at 10 + 50
    // − 3 = 57 and 20 + 40 − 3 = 57. With no _FRC set they come out black.
    EXPECT_EQ(filled(canvas, Qt::black),
              (std::vector<QRect>{QRect(10, 20, 3, 40), QRect(10, 20, 50, 3), QRect(57, 20, 3, 40),
                                  QRect(10, 57, 50, 3)}));
}

TEST(Texts, RotationsAnchorTheLinesAtTheirCorners) {
    struct Case {
        int rotation;
        QPoint first;  // anchor of the first line
        QPoint second;
    };
    // Box at (10, 20), 100 × 40; recording lines are 12 pixels high at size 8 (11 pixels).
    const Case cases[] = {
        {0, {10, 20}, {10, 32}},
        {1, {110, 20}, {98, 20}},
        {2, {110, 60}, {110, 48}},
        {3, {10, 60}, {22, 60}},
    };
    // "#" splits "AB#CD" into two lines. Each rotation anchors the first line at the corner the
    // turned text starts from, and steps the next line by 12 pixels: down for 0, left for 1, up
    // for 2, right for 3.
    for (const Case& c : cases) {
        PageBuilder b;
        TTE& text = b.text("AB#CD", {{"_L", "10"},
                                     {"_T", "20"},
                                     {"_W", "100"},
                                     {"_H", "40"},
                                     {"_FSI", "8"},
                                     {"_ROT", std::to_string(c.rotation)}});
        b.done();
        RecordingCanvas canvas;
        paintText(canvas, text, screenTarget(100));
        const auto drawn = texts(canvas);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].at, c.first) << c.rotation;
        EXPECT_EQ(drawn[1].at, c.second) << c.rotation;
        EXPECT_EQ(drawn[0].font.quarterTurns, c.rotation);
    }
}

TEST(Texts, AlignmentGrowthFitAndPrinting) {
    PageBuilder b;
    TTE& centred = b.text("AB", {{"_W", "100"}, {"_H", "20"}, {"_FSI", "8"}, {"_ALI", "ALCENTER"}});
    TTE& right = b.text("AB", {{"_W", "100"}, {"_H", "20"}, {"_FSI", "8"}, {"_ALI", "ALRIGHT"}});
    TTE& grows = b.text("ABCDEFGHIJ", {{"_W", "10"}, {"_H", "5"}, {"_FSI", "8"}});
    TTE& unprinted = b.text("X", {{"_PRN", "FALSE"}});
    b.done();
    RecordingCanvas canvas;
    paintText(canvas, centred, screenTarget(100));
    paintText(canvas, right, screenTarget(100));
    auto drawn = texts(canvas);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].at.x(), 44);  // (100 − 13) / 2 rounded
    // Right alignment puts the 13-pixel text against the right edge: 100 − 13 = 87.
    EXPECT_EQ(drawn[1].at.x(), 87);

    // The box grows to the text in its unzoomed font (10 characters of 6.6, 12 high) and never
    // shrinks.
    EXPECT_EQ(textBox(canvas, grows), QSize(66, 12));
    EXPECT_EQ(grows.props().W, 10);  // the model keeps its size
    // At 50 % the font is halved and the line still fits the halved box.
    canvas.clear();
    paintText(canvas, grows, screenTarget(50));
    drawn = texts(canvas);
    ASSERT_EQ(drawn.size(), 1u);
    // 6.6 pixels per character is 0.6 × 11. The halved font must keep the ten characters within 33
    // pixels, half the grown width of 66.
    EXPECT_LE(drawn[0].text.size() * drawn[0].font.pixelSize() * 6 / 10, 33);

    canvas.clear();
    // _PRN FALSE keeps the text off the preview but not off the screen.
    paintText(canvas, unprinted, screenTarget(100));
    paintText(canvas, unprinted, previewTarget());
    EXPECT_EQ(texts(canvas).size(), 1u);  // on the screen only

    // Under black and white printing texts are black.
    TTE& red = b.text("R", {{"_FC", "255"}});
    PaintTarget mono = previewTarget();
    mono.blackWhite = true;
    canvas.clear();
    paintText(canvas, red, mono);
    EXPECT_EQ(texts(canvas).at(0).colour, QColor(Qt::black));
}

// On the screen a text is its own window: its lines are cut at its box (grown and zoomed);
// elsewhere nothing is cut.
TEST(Texts, ScreenClipsTheLinesToTheBox) {
    PageBuilder b;
    // A quarter-turned text of two lines, the first ten characters long, in a 10 × 5 box that
    // grows to fit it.
    TTE& text = b.text(
        "ABCDEFGHIJ#KL",
        {{"_L", "10"}, {"_T", "20"}, {"_W", "10"}, {"_H", "5"}, {"_FSI", "8"}, {"_ROT", "1"}});
    b.done();
    RecordingCanvas screen;
    // textBox gives the grown box at full size; the 50 % screen clip is half of it, placed at (10,
    // 20) halved.
    const QSize box = textBox(screen, text);
    paintText(screen, text, screenTarget(50));
    ASSERT_EQ(texts(screen).size(), 2u);
    for (const auto& line : texts(screen)) {
        ASSERT_TRUE(line.clip.has_value());
        EXPECT_EQ(*line.clip, QRect(5, 10, box.width() / 2, box.height() / 2));
    }
    RecordingCanvas preview;
    paintText(preview, text, previewTarget());
    ASSERT_EQ(texts(preview).size(), 2u);
    for (const auto& line : texts(preview)) EXPECT_FALSE(line.clip.has_value());
}

TEST(Pictures, ScreenStretchesThePrinterDrawsInkRuns) {
    PageBuilder b;
    TPI& picture = b.form.addPicture(b.base());
    set(picture, "_L", "120");
    set(picture, "_T", "220");
    set(picture, "_W", "60");
    set(picture, "_H", "70");
    set(picture, "_FRC", "255");  // red ink
    b.done();
    RecordingCanvas screen;
    PaintState state;
    paintPicture(screen, picture, screenTarget(50), state);
    ASSERT_EQ(screen.callsOf(Op::Image).size(), 1u);
    // The screen draws one image stretched into the zoomed box, (120, 220, 60, 70) halved.
    EXPECT_EQ(screen.callsOf(Op::Image).front().rect, QRect(60, 110, 30, 35));

    const PaintTarget printer = printerTarget(*b.page, 300);
    RecordingCanvas printed;
    paintPicture(printed, picture, printer, state);
    // Each printed ink run must fall inside the mapped box, which is allowed one extra pixel in
    // width and height.
    const QRect box(printer.posX(120), printer.posY(220), printer.mapX(60) + 1,
                    printer.mapY(70) + 1);
    ASSERT_FALSE(printed.calls().empty());
    for (const auto& call : printed.calls()) {
        EXPECT_EQ(call.op, Op::FillRect);
        EXPECT_EQ(call.colour, QColor(255, 0, 0));
        EXPECT_TRUE(box.contains(call.rect)) << call.rect.x() << "," << call.rect.y();
    }

    // Under black and white the ink is black and the background the last block's mono colour.
    const QImage bitmap =
        twoColour(resourceBitmap(TPicList::plCIMER), Qt::black, QColor(210, 210, 210));
    // twoColour turns the bitmap's white into the given background, here grey 210, and its ink
    // into black; pixel (0, 0) of this bitmap is background.
    EXPECT_EQ(bitmap.pixelColor(0, 0), QColor(210, 210, 210));
    for (TPicList kind : {TPicList::plCIMER, TPicList::plTORV, TPicList::plKSH, TPicList::plEU1,
                          TPicList::plEU2, TPicList::plTORV2, TPicList::plEBF1, TPicList::plEBF2}) {
        const QImage image = resourceBitmap(kind);
        ASSERT_FALSE(image.isNull());
        // Two colours only: black ink on white.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The alpha byte is masked off so only the colour is compared.
                const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
                ASSERT_TRUE(pixel == 0 || pixel == 0xFFFFFF) << static_cast<int>(kind);
            }
        }
    }
}

}  // namespace
}  // namespace zeno::form::paint::test

namespace zeno::form::paint::test {
namespace {

// Each name must map to a Liberation family that Qt really resolves, and that family must carry
// the Hungarian double-acute letters.
TEST(Fonts, WindowsNamesMapToLiberationWithHungarianGlyphs) {
    const std::pair<std::string_view, QString> cases[] = {
        {"Arial", "Liberation Sans"},
        {"ARIAL CE", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
        {"Tahoma", "Liberation Sans"},
    };
    // "ARIAL CE" maps as "Arial" does, and Tahoma also falls back to Liberation Sans.
    for (const auto& [name, family] : cases) {
        EXPECT_EQ(liberationFamily(name), family) << name;
        const QFont font = qfont(PaintFont{std::string(name), 10, 96, font_style::fsBold, 0});
        EXPECT_EQ(QFontInfo(font).family(), family) << name;  // the font is really there
        const QFontMetrics metrics(font);
        for (const char32_t c : {U'ő', U'ű', U'Ő', U'Ű'})
            EXPECT_TRUE(metrics.inFontUcs4(c)) << name;
    }
}

}  // namespace
}  // namespace zeno::form::paint::test
