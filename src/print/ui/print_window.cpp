/*
 * Shows a maximised preview dialog. A menu bar carries a disabled caption action, six move
 * actions, a print action and a back action, above a scroll area with one rendered page image.
 * Each move is passed to PrintPreview; only when it succeeds does `showCurrent` refresh the
 * caption and the enabled states, then render the current page instance into an ImageDevice. The
 * order of `kMoveCaptions`, the PreviewMove values and the enabled list in `setMenu` must match.
 */
#include "print/ui/print_window.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QScrollArea>
#include <QVBoxLayout>

#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "platform/text_codec.h"
#include "print/page_render.h"
#include "print/print_device.h"
#include "print/print_job.h"

namespace zeno::print {
namespace {

// The index of each caption is cast to PreviewMove in the constructor and paired with the same
// slot of `setMenu`'s enabled array.
constexpr std::array<const char*, 6> kMoveCaptions = {"Első",      "Előző 10.",     "Előző",
                                                      "Következő", "Következő 10.", "Utolsó"};

// The item's picture: one or two arrows (left or right, with a bar for first and last), in
// colour, and its disabled variant in grey.
QIcon moveIcon(int index) {
    // Indices 0–2 point left and 3–5 right; 1 and 4 get two arrows, 0 and 5 a bar. For example,
    // index 4 is right-pointing with twin arrows at x 2 and 10 and no bar.
    const bool left = index < 3;
    const bool twin = index == 1 || index == 4;
    const bool bar = index == 0 || index == 5;
    QIcon icon;
    for (const auto& [mode, colour] : {std::pair{QIcon::Normal, QColor(0, 90, 170)},
                                       std::pair{QIcon::Disabled, QColor(170, 170, 170)}}) {
        QPixmap pixmap(20, 20);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        const auto arrow = [&](int x) {
            QPolygon shape;
            if (left) {
                // Each arrow is a triangle 7 px wide spanning y 3 to 17; a single arrow at x 6
                // covers 6–13 of the 20 px width.
                shape << QPoint(x, 10) << QPoint(x + 7, 3) << QPoint(x + 7, 17);
            } else {
                shape << QPoint(x + 7, 10) << QPoint(x, 3) << QPoint(x, 17);
            }
            painter.drawPolygon(shape);
        };
        arrow(twin ? 2 : 6);
        if (twin) arrow(10);
        // The bar sits before the arrow on the left (x 3) or after it on the right (x 15, past the
        // arrow's end at 13).
        if (bar) painter.drawRect(left ? 3 : 15, 3, 2, 14);
        // Painting is ended before the pixmap is added to the icon, so it is not still held by the
        // painter.
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

}  // namespace

TFPrint::TFPrint(form::TNY& form, PrintSettings settings, QWidget* parent)
    : QDialog(parent), form_(form), settings_(std::move(settings)), preview_(form) {
    setObjectName(QStringLiteral("FPrint"));
    setWindowTitle(QString::fromUtf8("Nyomtatás"));
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    menu_ = new QMenuBar(this);
    layout->setMenuBar(menu_);
    caption_ = menu_->addAction(QString());
    caption_->setEnabled(false);
    for (std::size_t i = 0; i < kMoveCaptions.size(); ++i) {
        QAction* move =
            menu_->addAction(moveIcon(static_cast<int>(i)), QString::fromUtf8(kMoveCaptions[i]));
        // `i` is captured by value, so each action keeps its own move.
        connect(move, &QAction::triggered, this, [this, i] { go(static_cast<PreviewMove>(i)); });
        moves_[i] = move;
    }
    print_ = menu_->addAction(QString::fromUtf8("Nyomtatás"));
    connect(print_, &QAction::triggered, this, [this] {
        if (onPrint) onPrint();
    });
    QAction* back = menu_->addAction(QStringLiteral("&Vissza"));
    connect(back, &QAction::triggered, this, &QDialog::accept);

    auto* scroll = new QScrollArea(this);
    view_ = new QLabel(scroll);
    view_->setObjectName(QStringLiteral("pageImage"));
    scroll->setWidget(view_);
    scroll->setAlignment(Qt::AlignCenter);
    layout->addWidget(scroll);
    // The first image and menu state are produced during construction.
    showCurrent();
}

QString TFPrint::captionText() const {
    return caption_->text();
}

// Matches the exact action text, including any '&', as in "&Vissza"; returns the first match, or
// null when none matches.
QAction* TFPrint::item(const QString& caption) const {
    for (QAction* action : menu_->actions()) {
        if (action->text() == caption) return action;
    }
    return nullptr;
}

void TFPrint::go(PreviewMove move) {
    // A refused move leaves the image and the menu unchanged.
    if (preview_.move(move)) showCurrent();
}

void TFPrint::setMenu() {
    caption_->setText(QString::fromStdString(text::toUtf8(preview_.caption())));
    const PreviewItems items = preview_.items();
    const std::array<bool, 6> enabled = {items.first, items.previous10, items.previous,
                                         items.next,  items.next10,     items.last};
    for (std::size_t i = 0; i < moves_.size(); ++i) moves_[i]->setEnabled(enabled[i]);
}

void TFPrint::showCurrent() {
    setMenu();
    form::TPG* page = preview_.page();
    // With no page, the menu is refreshed but the previous image stays.
    if (page == nullptr) return;
    // The shown instance of the form is put back once the image is made.
    const PrintStateGuard guard(form_);
    if (page->Dynamic()) form::DynamicPages(form_).showInstance(*page, preview_.instance());
    ImageDevice device;
    const auto& base = page->BaseBlock().props();
    // The page size is the base block's width and height, each less 40. If the job or the page
    // fails to start, the previous image stays shown.
    if (!device.beginJob(form_.FormId).ok ||
        !device.startPage({form::paint::pagePaper(*page), {base.W - 40, base.H - 40}}).ok) {
        return;
    }
    showPage(*page, preview_.instance(), device, settings_, barcodes);
    (void)device.endJob();
    image_ = device.image();
    view_->setPixmap(QPixmap::fromImage(image_));
    view_->resize(image_.size());
}

}  // namespace zeno::print
