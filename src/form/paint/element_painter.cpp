/*
 * Turns the form model into drawing calls on a Canvas for one PaintTarget, with one painter per
 * element kind. elementOrigin places every element. paintBlock, paintRectangle and paintPicture
 * draw shapes and bitmaps, and paintText fits each text's font into its box, reusing that fit
 * through a TextFitCache when one is given. paintField gathers a field's mapped sizes and colours
 * into a FieldPaint and hands it to the free or the position painter according to its picture.
 * Under black and white, paintBlock stores the block's colour in PaintState and paintPicture and
 * paintField read it, so a block must be painted before what lies on it.
 */
#include "form/paint/element_painter.h"

#include <QPolygon>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "form/data_types.h"
#include "form/form_model.h"
#include "form/paint/picture_bitmaps.h"
#include "form/paint/text_placeholders.h"
#include "platform/text_codec.h"

namespace zeno::form::paint {
namespace {

// The locked pair is used for the background and text of a field that cannot be reached and is not
// OFF, on targets that are not printing. The focus pair replaces the content background and text
// colour of the focused field on the screen.
const QColor kLockedBackground(255, 240, 255);
const QColor kLockedText(0, 15, 0);
const QColor kFocusBackground(255, 255, 0);
const QColor kFocusText(0, 0, 255);

QString qtext(std::string_view cp1250) {
    return QString::fromStdString(text::toUtf8(cp1250));
}

// Half-way values round away from zero, as std::lround does: 2.5 gives 3 and -2.5 gives -3.
int rounded(double value) {
    return static_cast<int>(std::lround(value));
}

QColor maybeMono(const QColor& colour, const PaintTarget& target) {
    return target.mono() ? monoColour(colour) : colour;
}

// The Hungarian accented letters in Windows-1250: ÁÉÍÓŐÖÚŰÜ áéíóőöúűü.
constexpr std::string_view kAccented =
    "\xC1\xC9\xCD\xD3\xD5\xD6\xDA\xDB\xDC\xE1\xE9\xED\xF3\xF5\xF6\xFA\xFB\xFC";

// A character that takes a cell of a position picture.
bool isPosition(char c) {
    // "." is not a position because it is the separator strip. A character that fails this test
    // takes no cell and no space. cellWidths counts with the same test, so the widths it returns
    // line up one to one with the cells painted here.
    const bool ascii = c == ' ' || c == '#' || c == ',' || c == '-' || c == '/' ||
                       (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return ascii || kAccented.find(c) != std::string_view::npos;
}

// A position that is preceded by the gap: not the layout's first character, not after a ".".
bool gapBefore(std::string_view layout, std::size_t i) {
    // For the layout "##.##" the positions at 1 and 4 have a gap before them and those at 0 and 3
    // do not, which gives two gaps.
    return i > 0 && layout[i - 1] != '.';
}

// --- Fields: the values every part of a field's painting shares ---

struct FieldPaint {
    const TDE& field;
    const FieldProps& p;
    const PaintTarget& target;
    Canvas& canvas;
    QPoint origin;
    // w and v are the mapped W and H, o the frame thickness from FRT, and t the mapped UW. gw, sw
    // and sh are the mapped GW, SW and SH. fontSize is FSI, zoomed on the screen.
    int w, v, o, t, gw, sw, sh, fontSize;
    QColor frame;       // frame colour (mono under black and white)
    QColor content;     // background of content cells
    QColor textColour;  // the field's text colour
    QColor blockBackground;
    bool focused;
    bool reachable;
    // Both strings are references, either to the field's own text or to the static empty kNoText,
    // so a FieldPaint is built per paintField call and must not outlive the field.
    const std::string& value;  // Value, or empty for a blank field
    const std::string& raw;    // RawText, or empty for a blank field

    // Every text uses the field's FN at the target's font resolution with no rotation; only the
    // size and style vary.
    PaintFont font(int size, std::uint8_t style) const {
        return PaintFont{p.FN, size, target.fontDpi(), style, 0};
    }
    QRect rect(int left, int top, int width, int height) const {
        return {origin.x() + left, origin.y() + top, width, height};
    }
    QPoint at(int left, int top) const { return {origin.x() + left, origin.y() + top}; }

    // Text of the field. On the screen the field is its own window, so whatever does not fit
    // is cut off at its box (and at `clip` within it).
    void text(const QPoint& from, const QString& line, const PaintFont& textFont,
              const QColor& colour, std::optional<QRect> clip = std::nullopt) const {
        // Off the screen the clip is passed on as given, which may be none.
        if (target.screen()) clip = clip ? clip->intersected(rect(0, 0, w, v)) : rect(0, 0, w, v);
        canvas.drawText(from, line, textFont, colour, clip);
    }

    // One character cell (or a free picture's whole box) at `left`, `width` wide.
    void cell(int left, int width, const QColor& background) const {
        // The inner rectangle is inset by o only on the sides that the frame set FR names.
        // Printing fills the whole cell with the frame colour and lets the inner rectangle cover
        // it; other targets fill only the framed sides. With o 2, FR dfTop|dfLeft, width 20 and v
        // 30, the inner rectangle starts 2 right and 2 down and is 18 by 28.
        const QColor back = maybeMono(background, target);
        const int top = (p.FR & frame::dfTop) ? o : 0;
        const int right = (p.FR & frame::dfRight) ? o : 0;
        const int bottom = (p.FR & frame::dfBottom) ? o : 0;
        const int leftSide = (p.FR & frame::dfLeft) ? o : 0;
        if (target.printing) {
            canvas.fillRect(rect(left, 0, width, v), frame);
        } else {
            if (top > 0) canvas.fillRect(rect(left, 0, width, top), frame);
            if (right > 0) canvas.fillRect(rect(left + width - right, 0, right, v), frame);
            if (bottom > 0) canvas.fillRect(rect(left, v - bottom, width, bottom), frame);
            if (leftSide > 0) canvas.fillRect(rect(left, 0, leftSide, v), frame);
        }
        canvas.fillRect(rect(left + leftSide, top, width - leftSide - right, v - top - bottom),
                        back);
    }

    // The value-list mark in the top right corner of the cell that ends at `right`.
    void valueListMark(int right) const {
        // A red triangle 9 pixels on each side fills the corner, with a frame-coloured line along
        // its diagonal.
        canvas.drawLine(at(right - 9, 0), at(right, 9), frame, 1);
        canvas.fillPolygon(QPolygon({at(right - 9, 0), at(right, 0), at(right, 9)}), Qt::red);
    }

    // The remark, its lower right corner o inside the lower right corner of the cell.
    void label(std::string_view remark, int cellLeft, int cellWidth) const {
        const QString textQ = qtext(remark);
        // The size starts at LTH, zoomed on the screen, and drops by 1 until the text fits the
        // mapped UW and H, each less two FRT and 1. At size 1 the text is drawn even if it still
        // does not fit.
        int size = std::max(1, target.screen() ? p.LTH * target.zoom / 100 : p.LTH);
        const int boxW = target.mapX(p.UW - 2 * p.FRT - 1);
        const int boxH = target.mapY(p.H - 2 * p.FRT - 1);
        QSize extent = canvas.textSize(textQ, font(size, 0));
        while (size > 1 && (extent.width() > boxW || extent.height() > boxH)) {
            --size;
            extent = canvas.textSize(textQ, font(size, 0));
        }
        text(at(cellLeft + cellWidth - o - extent.width(), v - o - extent.height()), textQ,
             font(size, 0), frame);
    }

    void caretLine(int left, int top, int bottom) const {
        // The caret is 2 pixels wide at 100% zoom and scales with the zoom, never below 1: zoom 50
        // gives 1 and zoom 250 gives 5.
        const int width = std::max(1, 2 * target.zoom / 100);
        canvas.drawLine(at(left, top), at(left, bottom), Qt::black, width);
    }
};

// A line of a free picture as drawn: the text with group spaces and decimal commas, and for
// every character of the source text its index in the drawn text.
struct DrawnLine {
    QString text;
    // The last entry is the drawn length, so a caret after the final source character also has a
    // place.
    std::vector<int> indexOf;  // size of the source + 1
};

// Money types with n ≥ 1: the first run of digits in groups of three from the right, the "."
// after it shown as ",". Number types with _FLOAT: "." shown as ",".
DrawnLine drawnLine(const FieldProps& p, std::string_view source, int groups) {
    // Only the first digit run is grouped, counting from its end, and groups acts only as a switch
    // for the money types. For a money source "1234567.5" with groups 2, spaces go before indexes
    // 1 and 4, giving "1 234 567,5", and indexOf[1] is 2.
    DrawnLine out;
    const bool money = p.DT == TDataType::dtMoney || p.DT == TDataType::dtSMoney;
    std::size_t digitsFrom = source.size(), digitsTo = source.size();
    if (money && groups >= 1) {
        digitsFrom = source.find_first_of("0123456789");
        if (digitsFrom == std::string_view::npos) digitsFrom = source.size();
        digitsTo = digitsFrom;
        while (digitsTo < source.size() && source[digitsTo] >= '0' && source[digitsTo] <= '9')
            ++digitsTo;
    }
    const bool decimalComma = (money && groups >= 1) || (isNumberType(p.DT) && p.FLOAT);
    std::string drawn;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (i > digitsFrom && i < digitsTo && (digitsTo - i) % 3 == 0) drawn += ' ';
        out.indexOf.push_back(static_cast<int>(drawn.size()));
        drawn += source[i] == '.' && decimalComma ? ',' : source[i];
    }
    out.indexOf.push_back(static_cast<int>(drawn.size()));
    out.text = qtext(drawn);
    return out;
}

// A line of a free picture: where it starts in Value and its text.
struct SourceLine {
    std::size_t start = 0;
    std::string text;
};

// Words of Value: the money types keep the value whole; otherwise a word ends after each
// space, "," and "-".
std::vector<SourceLine> wordsOf(const FieldProps& p, const std::string& value) {
    // Each word keeps its start offset in Value so the caret can find its line. For a non-money
    // "ab cd-ef" the words are "ab ", "cd-" and "ef"; an empty value gives no words.
    std::vector<SourceLine> words;
    if (p.DT == TDataType::dtMoney || p.DT == TDataType::dtSMoney) {
        words.push_back({0, value});
        return words;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == ' ' || value[i] == ',' || value[i] == '-') {
            words.push_back({start, value.substr(start, i + 1 - start)});
            start = i + 1;
        }
    }
    if (start < value.size()) words.push_back({start, value.substr(start)});
    return words;
}

// Places the words greedily on lines no wider than `maxWidth`; nullopt when one word is wider.
std::optional<std::vector<SourceLine>> placeWords(const FieldPaint& f,
                                                  const std::vector<SourceLine>& words,
                                                  const PaintFont& font, int maxWidth, int groups,
                                                  bool wideWordAlone) {
    // Widths are measured on the drawn form, with group spaces and commas. A word wider than
    // maxWidth fails the whole placement unless wideWordAlone is set, in which case it takes a
    // line of its own. No words still yield one empty line at offset 0, so callers can always
    // index a first line.
    std::vector<SourceLine> lines;
    SourceLine current;
    bool open = false;
    const auto width = [&](const std::string& s) {
        return f.canvas.textSize(drawnLine(f.p, s, groups).text, font).width();
    };
    for (const SourceLine& word : words) {
        if (width(word.text) > maxWidth && !wideWordAlone) return std::nullopt;
        if (open && width(current.text + word.text) <= maxWidth) {
            current.text += word.text;
            continue;
        }
        if (open) lines.push_back(current);
        current = word;
        open = true;
    }
    if (open) lines.push_back(current);
    if (lines.empty()) lines.push_back({0, std::string()});
    return lines;
}

// Lines of a multi-line value: every line of Value (an empty one holding a space) cut after
// each space and wrapped to the width.
std::vector<SourceLine> multiLines(const FieldPaint& f, const std::string& value,
                                   const PaintFont& font, int maxWidth) {
    // Each source line is split on "\n" with any trailing "\r" dropped. An empty line becomes " "
    // so it still takes a line, which means a value ending in "\n" ends with such a blank line.
    // Word offsets are made absolute by adding the line's start.
    std::vector<SourceLine> out;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find('\n', start);
        if (end == std::string::npos) end = value.size();
        std::size_t textEnd = end;
        if (textEnd > start && value[textEnd - 1] == '\r') --textEnd;
        std::string line = value.substr(start, textEnd - start);
        if (line.empty()) line.push_back(' ');
        std::vector<SourceLine> words;
        std::size_t wordStart = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == ' ') {
                words.push_back({start + wordStart, line.substr(wordStart, i + 1 - wordStart)});
                wordStart = i + 1;
            }
        }
        if (wordStart < line.size()) words.push_back({start + wordStart, line.substr(wordStart)});
        const auto placed = placeWords(f, words, font, maxWidth, 0, true);
        // placeWords is called with wideWordAlone set, so it never returns nullopt here.
        out.insert(out.end(), placed->begin(), placed->end());
        if (end == value.size()) break;
        start = end + 1;
    }
    return out;
}

int thousandGroups(const FieldProps& p, const std::string& raw) {
    // Returns the number of group spaces the integer part of RawText needs, for the money types
    // only. That part ends at the first "," and drops a leading "-". For "-1234567,50" the part is
    // "1234567", seven digits, giving (7 - 1) / 3 = 2; "999" gives 0.
    if ((p.DT != TDataType::dtMoney && p.DT != TDataType::dtSMoney) || raw.empty()) return 0;
    std::string_view integer(raw);
    integer = integer.substr(0, integer.find(','));
    if (!integer.empty() && integer.front() == '-') integer.remove_prefix(1);
    return integer.empty() ? 0 : (static_cast<int>(integer.size()) - 1) / 3;
}

void paintFreeField(const FieldPaint& f, const PictureParts& parts) {
    const FieldProps& p = f.p;
    // A multi-line field on the screen gets only its cell, in the focus colour or FIC, and the
    // function returns before any text, remark, mark or caret is drawn.
    if (p.MUL && f.target.screen()) {
        f.cell(0, f.t, f.focused ? kFocusBackground : qcolour(p.FIC));
        return;
    }
    f.cell(0, f.t, f.content);
    if (!parts.remark.empty()) f.label(parts.remark, 0, f.t);
    if (f.target.screen() && !p.VL.empty()) f.valueListMark(f.t);

    const std::string& value = f.value;
    const int groups = thousandGroups(p, f.raw);
    int size = std::max(1, f.fontSize);
    std::vector<SourceLine> lines;
    int lineHeight = 0;
    if (p.MUL) {
        const PaintFont font = f.font(size, p.FST);
        lineHeight = f.canvas.textSize(QStringLiteral("W"), font).height();
        // Multi-line text wraps to the mapped W less the frames and 2, not to UW.
        lines = multiLines(f, value, font, f.w - 2 * f.o - 2);
        // Counts the lines that fit in v less the frames: v 50, o 2 and line height 15 give (46 -
        // 15) / 15 + 1 = 3. Lines beyond that are dropped.
        const int shown =
            std::max(0, lineHeight > 0 ? (f.v - 2 * f.o - lineHeight) / lineHeight + 1 : 1);
        if (static_cast<int>(lines.size()) > shown) lines.resize(static_cast<std::size_t>(shown));
    } else {
        const std::vector<SourceLine> words = wordsOf(p, value);
        // A single-line value tries sizes down from fontSize until the words can be placed and all
        // their lines fit the height less the frames. At size 1 it takes what it has and puts any
        // too-wide word on a line of its own.
        for (;; --size) {
            const PaintFont font = f.font(size, p.FST);
            lineHeight = f.canvas.textSize(QStringLiteral("W"), font).height();
            const auto placed = placeWords(f, words, font, f.t - 2 * f.o, groups, false);
            const bool fits =
                placed && static_cast<int>(placed->size()) * lineHeight <= f.v - 2 * f.o;
            if (fits || size <= 1) {
                lines = placed ? *placed
                               : placeWords(f, words, font, f.t - 2 * f.o, groups, true).value();
                break;
            }
        }
    }
    const PaintFont font = f.font(size, p.FST);
    // Multi-line text starts just below the top frame. Otherwise the block of lines is centred: v
    // 40 with two lines of 12 starts at 8, and a block taller than v starts above the cell.
    const int top = p.MUL ? f.o + 1 : (f.v - static_cast<int>(lines.size()) * lineHeight) / 2;
    const auto leftOf = [&](int lineWidth) {
        // Multi-line text is always left-aligned one pixel inside the frame. Centring uses t
        // without the frame, and right alignment keeps one pixel inside it.
        if (p.MUL || p.ALI == TAlign::alLeft) return f.o + 1;
        if (p.ALI == TAlign::alCenter) return (f.t - lineWidth) / 2;
        return f.t - f.o - lineWidth - 1;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const DrawnLine drawn = drawnLine(p, lines[i].text, groups);
        const int left = leftOf(f.canvas.textSize(drawn.text, font).width());
        const int lineTop = top + static_cast<int>(i) * lineHeight;
        std::optional<QRect> clip;
        // Each multi-line line is cut at w less the frame and 1, so it does not run onto the right
        // frame.
        if (p.MUL) clip = f.rect(left, lineTop, f.w - f.o - 1 - left, lineHeight);
        f.text(f.at(left, lineTop), drawn.text, font, f.textColour, clip);
    }

    if (!(f.focused && f.target.screen())) return;
    if (value.empty()) {
        f.caretLine(2, 2, f.v - 2);
        return;
    }
    // Caret counts from 1. Shifting it by the length of the picture's prefix turns it into an
    // offset in Value, clamped to 0..size: Caret 3 with a two-character prefix gives 4.
    const long caretIndex =
        std::clamp<long>(f.field.Caret - 1 + static_cast<long>(parts.prefix().size()), 0,
                         static_cast<long>(value.size()));
    std::size_t holder = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines are in ascending start order, so the caret belongs to the last line that starts at
        // or before it. When lines were dropped for height, it stays on the last shown line.
        if (static_cast<long>(lines[i].start) <= caretIndex) holder = i;
    }
    const SourceLine& line = lines[holder];
    const DrawnLine drawn = drawnLine(p, line.text, groups);
    const auto inLine = static_cast<std::size_t>(std::clamp<long>(
        caretIndex - static_cast<long>(line.start), 0, static_cast<long>(line.text.size())));
    const int lineWidth = f.canvas.textSize(drawn.text, font).width();
    // indexOf turns the caret's source offset into a drawn offset, so any group spaces and decimal
    // comma before the caret move it to the right.
    const int caretX =
        leftOf(lineWidth) + f.canvas.textSize(drawn.text.left(drawn.indexOf[inLine]), font).width();
    const int lineTop = top + static_cast<int>(holder) * lineHeight;
    f.caretLine(caretX, lineTop, lineTop + lineHeight);
}

// The "#" cell (from 1) and edge where the caret stands in a position picture.
struct CaretCell {
    int hash = 0;
    bool rightEdge = false;
};

void paintPositionField(const FieldPaint& f, const PictureParts& parts) {
    const FieldProps& p = f.p;
    const std::string_view layout = parts.layout;
    const std::string& raw = f.raw;
    // One width per position character, in layout order.
    const std::vector<int> widths = cellWidths(f.field, f.target);
    const int hashes = static_cast<int>(std::count(layout.begin(), layout.end(), '#'));
    const bool decimal = isDecimalPicture(p);
    // integerCells is 0 unless the picture is decimal; when it is, it splits the "#" cells between
    // integer digits and decimals.
    const int integerCells = decimal ? integerPositions(layout) : 0;
    const std::size_t dot = raw.find('.');
    const std::string_view integerPart = std::string_view(raw).substr(0, dot);
    const std::string_view decimals =
        dot == std::string::npos ? std::string_view() : std::string_view(raw).substr(dot + 1);
    const bool testEight = isNumberType(p.DT) || p.DT == TDataType::dtCode;
    const bool bboWhite = f.target.printer() && f.target.blockBackgroundOff;
    const QColor plainBlock = bboWhite ? QColor(Qt::white) : f.blockBackground;
    QColor hashColour = f.textColour;
    // As with the content background, the digits take the locked colour only off printing, for
    // unreachable fields that are not OFF.
    if (!f.target.printing && !f.reachable && !p.OFF) hashColour = kLockedText;

    // The character shown in "#" cell k (from 1).
    const auto hashChar = [&](int k) -> std::optional<char> {
        // Decimal pictures right-align the integer part and left-align the decimals. With
        // integerCells 5 and integer part "123", cell 3 gets index 0, the "1", cells 1 and 2 stay
        // empty, and cell 6 shows the first decimal.
        if (decimal) {
            if (k <= integerCells) {
                const int index = static_cast<int>(integerPart.size()) - (integerCells - k) - 1;
                if (index < 0) return std::nullopt;
                return integerPart[static_cast<std::size_t>(index)];
            }
            const auto index = static_cast<std::size_t>(k - integerCells - 1);
            if (index >= decimals.size()) return std::nullopt;
            return decimals[index];
        }
        const int length = static_cast<int>(raw.size());
        // Otherwise alRight right-aligns RawText in the "#" cells: with 5 cells and "abc", cell 3
        // shows "a" and cell 5 shows "c". Other alignments fill from cell 1 and leave the cells
        // past the text empty.
        const int index = p.ALI == TAlign::alRight ? k + length - hashes : k;
        if (index < 1 || index > length) return std::nullopt;
        return raw[static_cast<std::size_t>(index - 1)];
    };

    // Where the caret stands: a "#" cell and its inner left or right edge.
    std::optional<CaretCell> caret;
    // The caret stands before RawText position Caret, counted from 1; past the end it sits at the
    // right edge of the last cell. In a decimal picture with 5 integer cells and integer part
    // "123", Caret 1 gives the right edge of cell 2, Caret 4 (on the dot) the right edge of cell
    // 5, and Caret 5 the left edge of cell 6, the first decimal.
    if (f.focused && f.target.screen() && hashes > 0) {
        const int length = static_cast<int>(raw.size());
        const int position = f.field.Caret;
        if (position > length) {
            caret = CaretCell{hashes, true};
        } else if (decimal) {
            const int integerLength = static_cast<int>(integerPart.size());
            if (position <= integerLength) {
                const int before = integerCells - integerLength + position - 1;
                caret = before >= 1 ? CaretCell{before, true} : CaretCell{1, false};
            } else if (position == integerLength + 1) {
                caret = CaretCell{std::max(1, integerCells), integerCells >= 1};
            } else {
                caret =
                    CaretCell{std::min(hashes, integerCells + position - integerLength - 1), false};
            }
        } else {
            // Without decimals the cell follows the same alignment as hashChar: 5 cells, "abc",
            // alRight and Caret 1 give the left edge of cell 3.
            const int k = p.ALI == TAlign::alRight ? position + hashes - length : position;
            caret = k > hashes ? CaretCell{hashes, true} : CaretCell{std::max(1, k), false};
        }
    }

    // Cells of equal width share one fitted size. The size drops from fontSize until a test glyph
    // fits the cell's width and height less the frames; number types and dtCode test with "8", all
    // others with "W".
    std::map<int, int> fittedSize;  // cell width → font size
    const auto sizeFor = [&](int width) {
        const auto found = fittedSize.find(width);
        if (found != fittedSize.end()) return found->second;
        const QString test = testEight ? QStringLiteral("8") : QStringLiteral("W");
        int size = std::max(1, f.fontSize);
        while (size > 1) {
            const QSize extent = f.canvas.textSize(test, f.font(size, p.FST));
            if (extent.width() <= width - 2 * f.o && extent.height() <= f.v - 2 * f.o) break;
            --size;
        }
        fittedSize.emplace(width, size);
        return size;
    };

    int left = 0;
    int hash = 0;
    std::size_t cellIndex = 0;
    // A negative gap moves the next cell back over the previous one. inset then keeps the fill of
    // a "/" or "-" cell off that overlap, and gapOffset pulls the stroke ends in. gw -3 gives
    // inset 3 and gapOffset 5; gw 4 gives 0 and 2.
    const int gapOffset = std::abs(f.gw - 2);
    const int inset = f.gw < 0 ? -f.gw : 0;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const char c = layout[i];
        if (c == '.') {
            // A "." takes no entry from the widths list. It is a strip sw wide in the block
            // colour, with a frame-coloured bar sh high along its bottom.
            f.canvas.fillRect(f.rect(left, 0, f.sw, f.v - f.sh), plainBlock);
            f.canvas.fillRect(f.rect(left, f.v - f.sh, f.sw, f.sh), f.frame);
            left += f.sw;
            continue;
        }
        // Other characters take neither a cell nor any space.
        if (!isPosition(c)) continue;
        if (gapBefore(layout, i)) {
            if (f.gw > 0) f.canvas.fillRect(f.rect(left, 0, f.gw, f.v), plainBlock);
            left += f.gw;
        }
        const int width = cellIndex < widths.size() ? widths[cellIndex] : 0;
        ++cellIndex;
        const int right = left + width;
        if (c == '/') {
            f.canvas.fillRect(f.rect(left + inset, 0, width - inset, f.v), plainBlock);
            // A "/" is a diagonal of thickness o running from lower left to upper right, kept
            // inside the frames and pulled in by gapOffset.
            f.canvas.drawLine(f.at(left + gapOffset + f.o, f.v - f.o),
                              f.at(right - f.o - gapOffset, f.o), f.frame, f.o);
        } else if (c == '-') {
            f.canvas.fillRect(f.rect(left + inset, 0, width - inset, f.v), plainBlock);
            const int barLeft = left + f.o + gapOffset;
            f.canvas.fillRect(
                f.rect(barLeft, (f.v - f.o) / 2, right - f.o - gapOffset - barLeft, f.o), f.frame);
        } else {
            const bool isHash = c == '#';
            // "#" and "," cells take the content background; other literal characters take DC.
            f.cell(left, width, isHash || c == ',' ? f.content : qcolour(p.DC));
            std::optional<char> shown;
            QColor colour = f.frame;
            if (isHash) {
                ++hash;
                shown = hashChar(hash);
                colour = hashColour;
            } else {
                shown = c;
                // A literal "," is drawn in the text colour, other literal characters in the frame
                // colour.
                colour = c == ',' ? f.textColour : f.frame;
            }
            // Spaces and empty cells draw no character; any other glyph is centred in its cell.
            if (shown && *shown != ' ') {
                const PaintFont font = f.font(sizeFor(width), p.FST);
                const QString character = qtext(std::string_view(&*shown, 1));
                const QSize extent = f.canvas.textSize(character, font);
                f.text(f.at(left + (width - extent.width()) / 2, (f.v - extent.height()) / 2),
                       character, font, colour);
            }
            // The remark and the value-list mark belong only to the last "#" cell.
            if (isHash && hash == hashes) {
                if (!parts.remark.empty()) f.label(parts.remark, left, width);
                if (f.target.screen() && !p.VL.empty()) f.valueListMark(right);
            }
            if (isHash && caret && caret->hash == hash) {
                // The caret is drawn one pixel inside the frame at the chosen edge.
                const int x = caret->rightEdge ? right - f.o - 1 : left + f.o + 1;
                f.caretLine(x, f.o + 1, f.v - f.o - 2);
            }
        }
        left = right;
    }
}

// Resource bitmaps are made once; pictures recolour a copy.
const QImage& cachedResource(TPicList picture) {
    // Each bitmap is made once under the lock and kept for the rest of the program. The returned
    // reference stays valid because std::map entries do not move and none is removed. Callers only
    // read the cached image and recolour a copy of it.
    static std::mutex guard;
    static std::map<TPicList, QImage> cache;
    const std::lock_guard lock(guard);
    auto found = cache.find(picture);
    if (found == cache.end()) found = cache.emplace(picture, resourceBitmap(picture)).first;
    return found->second;
}

}  // namespace

QPoint elementOrigin(const TElement& element, const PaintTarget& target) {
    // Kinds outside the switch start at 0,0 before any block position is added.
    int left = 0, top = 0;
    switch (element.kind()) {
        case ElementKind::Field:
            left = static_cast<const TDE&>(element).props().L;
            top = static_cast<const TDE&>(element).props().T;
            break;
        case ElementKind::Text:
            left = static_cast<const TTE&>(element).props().L;
            top = static_cast<const TTE&>(element).props().T;
            break;
        case ElementKind::Picture:
            left = static_cast<const TPI&>(element).props().L;
            top = static_cast<const TPI&>(element).props().T;
            break;
        case ElementKind::Rectangle:
            left = static_cast<const TSU&>(element).props().L;
            top = static_cast<const TSU&>(element).props().T;
            break;
        case ElementKind::Block:
            left = static_cast<const TBL&>(element).props().L;
            top = static_cast<const TBL&>(element).props().T;
            break;
        default:
            break;
    }
    // A block's own position is not added to itself; other elements add their block's position
    // when they have a block.
    const TBL* block = element.kind() == ElementKind::Block ? nullptr : element.block();
    const int blockLeft = block != nullptr ? block->props().L : 0;
    const int blockTop = block != nullptr ? block->props().T : 0;
    // On the screen an element sits inside its block's surface; elsewhere both positions add up
    // in design units.
    if (target.screen())
        return {target.mapX(blockLeft) + target.mapX(left),
                target.mapY(blockTop) + target.mapY(top)};
    return {target.posX(blockLeft + left), target.posY(blockTop + top)};
}

void paintBlock(Canvas& canvas, const TBL& block, const PaintTarget& target, PaintState& state,
                const BlockLook& look) {
    const BlockProps& p = block.props();
    const QPoint origin = elementOrigin(block, target);
    const int x = origin.x(), y = origin.y();
    const int w = target.mapX(p.W), h = target.mapY(p.H);
    // A code frame forces a black pen and an FRT of at least 1; whiteBackground forces a white
    // fill.
    const int t = target.thickness(look.codeFrame ? std::max<int>(1, p.FRT) : p.FRT);
    const int r = target.thickness(p.FRS);
    QColor pen = look.codeFrame ? QColor(Qt::black) : qcolour(p.FRC);
    QColor fill = look.whiteBackground ? QColor(Qt::white) : qcolour(p.FIC);
    if (target.mono()) {
        // Black and white keeps a white pen only for a white FRC, and stores the block's mono fill
        // for the pictures and fields painted on it afterwards.
        pen = p.FRC == colour::white ? QColor(Qt::white) : QColor(Qt::black);
        fill = monoColour(fill);
        state.blockMonoColour = fill;
    }
    // The printer's background switch comes after the mono fill is stored, so pictures and fields
    // still get the stored block colour.
    if (target.printer() && target.blockBackgroundOff) fill = Qt::white;
    if (r < 1) {
        if (t < 1) {
            canvas.fillRect(QRect(x, y, w, h), fill);
        } else {
            // The pen is centred on the edge, so the rectangle is inset by half the thickness: t 3
            // draws from x+1, y+1 with width w-2.
            canvas.drawFramedRect(QRect(x + t / 2, y + t / 2, w - t + 1, h - t + 1), pen, t, fill);
        }
        return;
    }
    const QPoint from(x + t / 2, y + t / 2);
    // The far corner is pulled in by t/2 plus the odd bit of t: t 3 spans x+1 to x+w-2, a width of
    // w-3.
    const QPoint to(x + w - t / 2 - t % 2, y + h - t / 2 - t % 2);
    canvas.drawRoundedRect(QRect(from.x(), from.y(), to.x() - from.x(), to.y() - from.y()), r, pen,
                           t, fill);
}

void paintRectangle(Canvas& canvas, const TSU& rectangle, const PaintTarget& target) {
    const RectangleProps& p = rectangle.props();
    const QPoint origin = elementOrigin(rectangle, target);
    const int x = origin.x(), y = origin.y();
    const int w = target.mapX(p.W), h = target.mapY(p.H);
    const int t = target.rectangleThickness(p.FRT), r = target.thickness(p.FRS);
    const QColor pen = maybeMono(qcolour(p.FRC), target);
    const QColor fill = maybeMono(qcolour(p.FIC), target);
    if (r <= 0) {
        if (t <= 0) {
            canvas.fillRect(QRect(x, y, w, h), fill);
            return;
        }
        // The frame is four pen strips inside w by h, and the fill is the area within them: t 2
        // and w 20 fill 16 across from x+2.
        canvas.fillRect(QRect(x + t, y + t, w - 2 * t, h - 2 * t), fill);
        canvas.fillRect(QRect(x, y, t, h), pen);
        canvas.fillRect(QRect(x, y, w, t), pen);
        canvas.fillRect(QRect(x + w - t, y, t, h), pen);
        canvas.fillRect(QRect(x, y + h - t, w, t), pen);
        return;
    }
    // Rounded rectangles are inset by half the thickness on each side, and their size shrinks by
    // two halves.
    canvas.drawRoundedRect(QRect(x + t / 2, y + t / 2, w - 2 * (t / 2), h - 2 * (t / 2)), r, pen, t,
                           fill);
}

void paintPicture(Canvas& canvas, const TPI& picture, const PaintTarget& target,
                  const PaintState& state) {
    const PictureProps& p = picture.props();
    // Invisible pictures and pl2DVonalkod draw nothing here.
    if (!picture.Visible || p.PIC == TPicList::pl2DVonalkod) return;
    const bool barcode = p.PIC == TPicList::plVonalKod;
    // Barcodes take kBarcodeWidth and kBarcodeHeight instead of the picture's size, and
    // barcodeBitmap is told whether that height exceeds that width.
    const int designW = barcode ? kBarcodeWidth : p.W;
    const int designH = barcode ? kBarcodeHeight : p.H;
    QColor ink = qcolour(p.FRC);
    QColor background = qcolour(p.FIC);
    // Black and white draws black ink on the colour paintBlock stored for the block.
    if (target.mono()) {
        ink = Qt::black;
        background = state.blockMonoColour;
    }
    QImage bitmap;
    if (barcode) {
        // A picture without a barcode value is drawn from empty digits.
        const std::string digits = barcodeValue(picture).value_or(std::string());
        bitmap = barcodeBitmap(digits, designH > designW, ink, background, designW, designH);
    } else {
        bitmap = twoColour(cachedResource(p.PIC), ink, background);
    }
    // A null bitmap, from either source, draws nothing.
    if (bitmap.isNull()) return;
    const QPoint origin = elementOrigin(picture, target);
    if (!target.printer()) {
        canvas.drawImage(QRect(origin.x(), origin.y(), target.mapX(designW), target.mapY(designH)),
                         bitmap);
        return;
    }
    // The printer takes the ink as one rectangle per vertical run of ink pixels.
    const double stepX = target.fx * designW / bitmap.width();
    const double stepY = target.fy * designH / bitmap.height() * target.printScale / 100.0;
    const QRgb inkRgb = ink.rgb();
    for (int c = 0; c < bitmap.width(); ++c) {
        int r = 0;
        while (r < bitmap.height()) {
            if (bitmap.pixel(c, r) != inkRgb) {
                ++r;
                continue;
            }
            const int r0 = r;
            while (r < bitmap.height() && bitmap.pixel(c, r) == inkRgb) ++r;
            const int left = origin.x() + rounded(c * stepX);
            const int top = origin.y() + rounded(r0 * stepY);
            const int right = origin.x() + rounded((c + 1) * stepX);
            const int bottom = origin.y() + rounded(r * stepY);
            canvas.fillRect(QRect(left, top, right - left, bottom - top), ink);
        }
    }
}

namespace {

// The widest line and the sum of the line heights in the text's unzoomed font, as a box grown
// from the text's _W and _H.
QSize grownBox(Canvas& canvas, const TextProps& p, const QStringList& lines) {
    // Sizes here are measured at 96 dpi with the unzoomed FSI, so the box is in design units
    // whatever the target. An odd ROT turns the text across, so the line heights add up along the
    // width.
    const PaintFont font{p.FN, std::max<int>(1, p.FSI), 96, p.FST, 0};
    int widest = 0, heights = 0;
    for (const QString& line : lines) {
        const QSize extent = canvas.textSize(line, font);
        widest = std::max(widest, extent.width());
        heights += extent.height();
    }
    const bool across = p.ROT % 2 == 1;
    return {std::max<int>(p.W, across ? heights : widest),
            std::max<int>(p.H, across ? widest : heights)};
}

// The text's font size on the target before fitting.
int targetFontSize(const TextProps& p, const PaintTarget& target) {
    int size = p.FSI;
    if (target.screen()) size = p.FSI * target.zoom / 100;
    // The printer size scales FSI by fy and printScale, then divides by printerDpi over 96: fy
    // 6.25, FSI 10, printScale 100 and printerDpi 600 give 62.5 / 6.25 = 10.
    if (target.printer())
        size = rounded(target.fy * p.FSI * target.printScale / 100.0 / (target.printerDpi / 96.0));
    return std::max(1, size);
}

PaintFont textFont(const TextProps& p, int size, const PaintTarget& target) {
    // ROT is reduced to quarter turns, 0 to 3.
    return PaintFont{p.FN, size, target.fontDpi(), p.FST, p.ROT % 4};
}

// The grown box and the size every line fits the mapped box at: each line in turn lowers the
// size by 1 (down to 1) while it is longer than the box along the writing direction or higher
// than it across; and the lines' extents at that size.
TextFitCache::Fit fitText(Canvas& canvas, const TextProps& p, const QStringList& lines,
                          const PaintTarget& target) {
    // The size only falls from line to line, so each line starts from the size the earlier lines
    // left. The extents are then measured once more at the final size, one per line, for alignment
    // and line stepping.
    TextFitCache::Fit fit{grownBox(canvas, p, lines), targetFontSize(p, target), {}};
    const bool across = p.ROT % 2 == 1;
    const int W = target.mapX(fit.box.width()), H = target.mapY(fit.box.height());
    const int along = across ? H : W;
    const int crosswise = across ? W : H;
    for (const QString& line : lines) {
        QSize extent = canvas.textSize(line, textFont(p, fit.size, target));
        while (fit.size > 1 && (extent.width() > along || extent.height() > crosswise)) {
            --fit.size;
            extent = canvas.textSize(line, textFont(p, fit.size, target));
        }
    }
    const PaintFont font = textFont(p, fit.size, target);
    for (const QString& line : lines) fit.lineExtents.push_back(canvas.textSize(line, font));
    return fit;
}

}  // namespace

const TextFitCache::Fit* TextFitCache::find(const TTE& text, TargetKind kind,
                                            const Inputs& inputs) const {
    // An entry is keyed by the text element's address and the target kind, and is used only when
    // every recorded input matches. Otherwise the caller fits again and store replaces the entry.
    const auto found = entries_.find({&text, kind});
    return found != entries_.end() && found->second.inputs == inputs ? &found->second.fit : nullptr;
}

void TextFitCache::store(const TTE& text, TargetKind kind, Inputs inputs, const Fit& fit) {
    entries_.insert_or_assign({&text, kind}, Entry{std::move(inputs), fit});
}

QSize textBox(Canvas& canvas, const TTE& text) {
    return grownBox(canvas, text.props(), qtext(expandText(text)).split(QLatin1Char('\n')));
}

void paintText(Canvas& canvas, const TTE& text, const PaintTarget& target, TextFitCache* cache) {
    const TextProps& p = text.props();
    // Off the screen, a text with PRN unset is not painted.
    if (!target.screen() && !p.PRN) return;
    const QString expanded = qtext(expandText(text));
    const QStringList lines = expanded.split(QLatin1Char('\n'));
    TextFitCache::Fit fit;
    if (cache == nullptr) {
        fit = fitText(canvas, p, lines, target);
    } else {
        // Zoom is recorded as 0 off the screen, so a zoom change there does not invalidate an
        // entry.
        TextFitCache::Inputs inputs{.expanded = expanded,
                                    .fontName = p.FN,
                                    .fontSize = p.FSI,
                                    .style = p.FST,
                                    .rotation = p.ROT,
                                    .w = p.W,
                                    .h = p.H,
                                    .zoom = target.screen() ? target.zoom : 0,
                                    .printScale = target.printScale,
                                    .printerDpi = target.printerDpi,
                                    .fx = target.fx,
                                    .fy = target.fy};
        if (const TextFitCache::Fit* kept = cache->find(text, target.kind, inputs)) {
            fit = *kept;
        } else {
            fit = fitText(canvas, p, lines, target);
            cache->store(text, target.kind, std::move(inputs), fit);
        }
    }
    const QPoint origin = elementOrigin(text, target);
    const int W = target.mapX(fit.box.width()), H = target.mapY(fit.box.height());
    const int rotation = p.ROT % 4;
    const int along = rotation % 2 == 1 ? H : W;
    const PaintFont font = textFont(p, fit.size, target);
    const QColor colour = target.mono() ? QColor(Qt::black) : qcolour(p.FC);
    // On the screen the text is its own window: what does not fit even at size 1 is cut off.
    std::optional<QRect> clip;
    if (target.screen()) clip = QRect(origin, QSize(W, H));
    int b = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QSize extent = fit.lineExtents[static_cast<std::size_t>(i)];
        int a = 0;
        if (p.ALI == TAlign::alCenter) a = rounded((along - extent.width()) / 2.0);
        if (p.ALI == TAlign::alRight) a = along - extent.width();
        const int x = origin.x(), y = origin.y();
        QPoint at;
        // a is the offset along the writing direction and b the offset across it. Quarter turn 1
        // starts at the right edge and runs down, 2 starts at the lower right, and 3 starts at the
        // lower left and runs up; each line steps b by its own height.
        switch (rotation) {
            case 0:
                at = {x + a, y + b};
                break;
            case 1:
                at = {x + W - b, y + a};
                break;
            case 2:
                at = {x + W - a, y + H - b};
                break;
            default:
                at = {x + b, y + H - a};
                break;
        }
        canvas.drawText(at, line, font, colour, clip);
        b += extent.height();
    }
}

namespace {
// kNoText has static storage, so FieldPaint's references to it stay valid for a blank field.
const std::string kNoText;
}  // namespace

bool fieldPainted(const TDE& field, const PaintTarget& target) {
    const FieldProps& p = field.props();
    // Outside fill mode every field is painted. In fill mode, VIS decides on targets that are not
    // printing, and PRN or FLP decides when printing.
    if (!field.form().FillMode) return true;
    if (!target.printing) return p.VIS;
    return p.PRN || p.FLP;
}

std::vector<int> cellWidths(const TDE& field, const PaintTarget& target) {
    const FieldProps& p = field.props();
    const PictureParts parts = splitPicture(p.F);
    // A free picture is a single cell of the mapped UW.
    if (parts.free()) return {target.mapX(p.UW)};
    int positions = 0, gaps = 0, separators = 0;
    for (std::size_t i = 0; i < parts.layout.size(); ++i) {
        const char c = parts.layout[i];
        if (c == '.') {
            ++separators;
        } else if (isPosition(c)) {
            ++positions;
            if (gapBefore(parts.layout, i)) ++gaps;
        }
    }
    // A layout without positions has no cells.
    if (positions == 0) return {};
    // Gaps and separators are mapped one by one and taken from the mapped W, and the rest is
    // shared evenly, with the first cells taking the remainder. With 100, two gaps of 3 and one
    // separator of 5, four positions share 89 as 23, 22, 22, 22.
    const int rest = target.mapX(p.W) - gaps * target.mapX(p.GW) - separators * target.mapX(p.SW);
    std::vector<int> widths(static_cast<std::size_t>(positions), rest / positions);
    for (int i = 0; i < rest % positions; ++i) ++widths[static_cast<std::size_t>(i)];
    return widths;
}

void paintField(Canvas& canvas, const TDE& field, const PaintTarget& target,
                const PaintState& state, const FieldState& fieldState) {
    if (!fieldPainted(field, target)) return;
    const FieldProps& p = field.props();
    const bool focusedOnScreen = fieldState.focused && target.screen();
    QColor content = qcolour(p.FIC);
    // The locked background is set first so that focus on the screen overrides it.
    if (!target.printing && !fieldState.reachable && !p.OFF) content = kLockedBackground;
    if (focusedOnScreen) content = kFocusBackground;
    QColor textColour = focusedOnScreen ? kFocusText : qcolour(p.FC);
    QColor blockBackground =
        field.block() != nullptr ? qcolour(field.block()->props().FIC) : QColor(Qt::white);
    if (target.mono()) {
        textColour = monoColour(textColour);
        // Under black and white the block background is the colour paintBlock stored, not the
        // block's FIC.
        blockBackground = state.blockMonoColour;
    }
    // fontSize is zoomed by integer division: FSI 9 at zoom 150 gives 13.
    const FieldPaint paint{
        .field = field,
        .p = p,
        .target = target,
        .canvas = canvas,
        .origin = elementOrigin(field, target),
        .w = target.mapX(p.W),
        .v = target.mapY(p.H),
        .o = target.thickness(p.FRT),
        .t = target.mapX(p.UW),
        .gw = target.mapX(p.GW),
        .sw = target.mapX(p.SW),
        .sh = target.mapY(p.SH),
        .fontSize = target.screen() ? p.FSI * target.zoom / 100 : p.FSI,
        .frame = maybeMono(qcolour(p.FRC), target),
        .content = content,
        .textColour = textColour,
        .blockBackground = blockBackground,
        .focused = fieldState.focused,
        .reachable = fieldState.reachable,
        .value = fieldState.blank ? kNoText : field.Value,
        .raw = fieldState.blank ? kNoText : field.RawText,
    };
    const PictureParts parts = splitPicture(p.F);
    // The free painter draws one box of placed text; the position painter draws one cell per
    // layout position.
    if (parts.free()) {
        paintFreeField(paint, parts);
    } else {
        paintPositionField(paint, parts);
    }
}

}  // namespace zeno::form::paint
