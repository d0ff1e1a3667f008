/*
 * Builds the plain-text print. textPrintLines shows each chosen instance and lists its fields in
 * tab order. wrapLine breaks each line to the character width of the sheet. printTextLines draws
 * the wrapped pieces top to bottom in Courier, starting new pages as needed. Lengths are given in
 * 1/600 inch and converted to device dots with dots.
 */
#include "print/text_print.h"

#include <QString>

#include <algorithm>

#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "platform/text_codec.h"
#include "print/print_device.h"
#include "print/print_job.h"

namespace zeno::print {
namespace {

// Lengths of the text print in 1/600 inch.
constexpr int kLeft = 30;
// Top margin; each page's first line starts here.
constexpr int kTop = 20;
// Minimum line step; the same length is also kept free at the bottom of each page.
constexpr int kStep = 100;

// Integer conversion that truncates, e.g. dots(100, 300) is 50.
int dots(int units, int dpi) {
    return units * dpi / 600;
}

// The lines of a multi-line value, without their line-break characters.
std::vector<std::string> valueLines(const std::string& value) {
    // Splits on '\n' and drops a '\r' just before it, so "a\r\nb" gives "a" and "b". Because the
    // loop runs while start <= size, an empty value gives one empty line and a trailing newline
    // gives a trailing empty line.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find('\n', start);
        if (end == std::string::npos) end = value.size();
        std::size_t stop = end;
        if (stop > start && value[stop - 1] == '\r') --stop;
        out.push_back(value.substr(start, stop - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string textPrintValue(const form::TDE& field) {
    const std::string& picture = field.props().F;
    // Pictures are only used to rebuild the text from RawText; a "%" picture or no picture prints
    // Value as it is.
    if (picture.empty() || picture.front() == '%') return field.Value;
    const std::string& raw = field.RawText;
    std::string out;
    std::size_t next = 0;
    for (const char c : picture) {
        // The check comes before the separator is copied, so with picture "##-##" the raw text
        // "12" gives "12", not "12-". Picture characters other than "#", "-", "." and "/" are
        // dropped.
        if (next >= raw.size()) break;
        if (c == '#') {
            out += raw[next++];
        } else if (c == '-' || c == '.' || c == '/') {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> textPrintLines(form::TNY& form, const std::vector<PrintSheet>& sheets) {
    // The guard puts the shown instances back after the loop moves them.
    const PrintStateGuard guard(form);
    form::DynamicPages pages(form);
    std::vector<std::string> lines;
    for (const PrintSheet& sheet : sheets) {
        form::TPG& page = *sheet.page;
        if (page.Dynamic()) pages.showInstance(page, sheet.instance);
        // A blank line separates the sheets.
        if (!lines.empty()) lines.emplace_back();
        // instance + 1 is printed for every page, dynamic or not.
        lines.push_back("Lap: " + page.props().PID + " / " + std::to_string(sheet.instance + 1));
        lines.emplace_back();
        for (const form::TDE* field : page.TabFields) {
            // A multi-line field prints its name alone, then each value line indented by two
            // spaces.
            if (field->props().MUL) {
                lines.push_back(field->VID() + "=");
                for (const std::string& line : valueLines(field->Value))
                    lines.push_back("  " + line);
            } else {
                lines.push_back(field->VID() + "= " + textPrintValue(*field));
            }
        }
    }
    return lines;
}

// Example with width 10 and "aaa bbb ccc dddd": "aaa bbb " fits, "ccc " would not, so the output
// is "aaa bbb " then "  ccc dddd". Trailing separators stay on their line.
std::vector<std::string> wrapLine(const std::string& line, int width) {
    // The floor of 3 keeps the continuation room (width - 2) at least 1; a room of 0 would never
    // shorten a word in the cutting loop.
    width = std::max(width, 3);
    // Words end after a space, a comma or a hyphen.
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ' || line[i] == ',' || line[i] == '-') {
            words.push_back(line.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    // An empty line yields one empty word and therefore one empty output line.
    if (start < line.size() || words.empty()) words.push_back(line.substr(start));

    std::vector<std::string> out;
    std::string current;
    // The first line has the full width; continuation lines lose two characters to the indent.
    const auto room = [&]() { return out.empty() ? width : width - 2; };
    const auto flush = [&]() {
        out.push_back(out.empty() ? current : "  " + current);
        current.clear();
    };
    for (std::string word : words) {
        if (!current.empty() && current.size() + word.size() > static_cast<std::size_t>(room()))
            flush();
        if (word.size() <= static_cast<std::size_t>(room())) {
            current += word;
            continue;
        }
        // A word longer than a line stands on lines of its own, cut into line-long pieces.
        if (!current.empty()) flush();
        while (word.size() > static_cast<std::size_t>(room())) {
            current = word.substr(0, static_cast<std::size_t>(room()));
            word.erase(0, current.size());
            flush();
        }
        // A leftover piece made only of spaces is dropped rather than printed as a line.
        if (word.find_first_not_of(' ') != std::string::npos) {
            current = word;
            flush();
        }
    }
    // The final flush also runs when nothing was output, so the result always has at least one
    // line.
    if (!current.empty() || out.empty()) flush();
    return out;
}

ReadResult printTextLines(const std::vector<std::string>& lines, PrintDevice& device,
                          const std::string& title) {
    if (ReadResult begun = device.beginJob(title); !begun.ok) return begun;
    const Sheet a4{{false, false}, {760, 1100}};
    // A failure after beginJob aborts the job before returning; a failed beginJob returns as it
    // is.
    if (ReadResult started = device.startPage(a4); !started.ok) {
        device.abort();
        return started;
    }
    const int dpi = device.resolution();
    const form::paint::PaintFont font{"Courier", 10, dpi, 0, 0};
    const QSize w = device.canvas().textSize(QStringLiteral("W"), font);
    const QSize printable = device.printableSize();
    // Characters per line, measured by the width of "W"; both max calls keep a zero size from
    // dividing by zero or giving width 0.
    const int width = std::max(1, printable.width() / std::max(1, w.width()));
    const int step = std::max(dots(kStep, dpi), w.height());
    int y = dots(kTop, dpi);
    for (const std::string& line : lines) {
        for (const std::string& piece : wrapLine(line, width)) {
            // A new page starts when the next line would enter the bottom reserve, unless y is
            // still at the top, so at least one line is drawn on each page even when the page is
            // shorter than that.
            if (y + step > printable.height() - dots(kStep, dpi) && y > dots(kTop, dpi)) {
                if (ReadResult started = device.startPage(a4); !started.ok) {
                    device.abort();
                    return started;
                }
                y = dots(kTop, dpi);
            }
            // Empty pieces draw nothing but still advance y, keeping blank lines.
            if (!piece.empty()) {
                device.canvas().drawText(QPoint(dots(kLeft, dpi), y),
                                         QString::fromStdString(text::toUtf8(piece)), font,
                                         Qt::black);
            }
            y += step;
        }
    }
    return device.endJob();
}

}  // namespace zeno::print
