/*
 * Builds the footer's status, left and right texts from plain inputs and paints them along the
 * bottom of a page. footerStatus takes the first source flag that is set. footerLeft folds that
 * status into the version string, and footerRight formats the print time. paintFooter passes both
 * strings through text::toUtf8 into Qt strings before measuring and drawing them.
 */
#include "print/footer.h"

#include <QColor>
#include <QString>

#include <cmath>

#include "form/form_types.h"
#include "form/paint/paint_canvas.h"
#include "platform/text_codec.h"

namespace zeno::print {
namespace {

std::string twoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

QString qtext(const std::string& cp1250) {
    return QString::fromStdString(text::toUtf8(cp1250));
}

}  // namespace

std::string footerStatus(const FooterSource& source) {
    // The flags are checked in this order, so XML editing wins over the others, and the silent
    // check's text is used only when no flag is set.
    if (source.xmlEditing) return text::W("Szerkesztésre megnyitott XML");
    if (source.sentOrXmlFile) return text::W("KR-nek átadott nyomtatvány");
    if (source.commandLineRun) return text::W("Megtekintésre megnyitva");
    return source.silentCheck;
}

std::string footerLeft(const FooterNames& names, const std::string& status) {
    std::string prefix = "e-torv";
    if (names.unknownOrganisation) {
        prefix = "Ismeretlen_szervezet";
    } else if (names.generalMode) {
        prefix = "e-" + names.organisation;
    }
    std::string out = prefix + "_P_(" + names.programVersion + ")_" +
                      std::to_string(names.templateMajor) + "." +
                      std::to_string(names.templateMinor);
    if (status != text::W("Ellenőrzött")) out += "_" + status;
    return out;
}

std::string footerRight(const LocalDateTime& time) {
    return "Nyomtatva : " + num::formatDate(time.date) + " " + twoDigits(time.time.hour) + "." +
           twoDigits(time.time.minute) + "." + twoDigits(time.time.second);
}

int paintFooter(form::paint::Canvas& canvas, QSize size, int dpi, const std::string& left,
                const std::string& right) {
    if (left.empty() && right.empty()) return 0;
    const int width = size.width();
    const int step = width / 30;
    const QString leftText = qtext(left);
    const QString rightText = qtext(right);
    const QString whole = leftText + QStringLiteral("     ") + rightText;
    form::paint::PaintFont font{"Arial", 13, dpi, form::font_style::fsBold, 0};
    while (font.size > 1 && canvas.textSize(whole, font).width() > width - step * 4) --font.size;
    const int rowTop =
        size.height() -
        static_cast<int>(std::lround(1.6 * canvas.textSize(QStringLiteral("W"), font).height()));
    const auto write = [&](const QString& line, int x) {
        if (line.isEmpty()) return;
        canvas.fillRect(QRect(QPoint(x, rowTop), canvas.textSize(line, font)), Qt::white);
        canvas.drawText(QPoint(x, rowTop), line, font, Qt::black);
    };
    write(leftText, step * 2);
    write(rightText, width - step * 2 - canvas.textSize(rightText, font).width());
    return font.size;
}

}  // namespace zeno::print
