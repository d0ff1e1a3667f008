// TFPrint, the print window ("Nyomtatás", maximised): one page image of the form as it will be
// printed, a caption item naming the page and the number of page images, and the items from
// "Első" to "&Vissza" with icons the program draws (disabled items show their grey variant).
// The decisions are PrintPreview's; "Nyomtatás" hands over to the print command.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "print/print_preview.h"
#include "print/print_settings.h"

class QAction;
class QLabel;
class QMenuBar;

namespace zeno::form {
class TNY;
}

namespace zeno::print {

class TFPrint : public QDialog {
    Q_OBJECT
  public:
    TFPrint(form::TNY& form, PrintSettings settings, QWidget* parent = nullptr);

    // "Nyomtatás": the print with the page-selection dialog.
    std::function<void()> onPrint;
    // The page barcodes of the images; none: no symbols.
    PageBarcodeSource* barcodes = nullptr;

    // The caption item's text, and the items by their captions.
    QString captionText() const;
    QAction* item(const QString& caption) const;
    // Moves as the item does and shows the new image (the items refreshed).
    void go(PreviewMove move);
    // The page image shown.
    const QImage& image() const { return image_; }

  private:
    void showCurrent();
    void setMenu();

    form::TNY& form_;
    PrintSettings settings_;
    PrintPreview preview_;
    QMenuBar* menu_ = nullptr;
    QAction* caption_ = nullptr;
    std::array<QAction*, 6> moves_{};
    QAction* print_ = nullptr;
    QLabel* view_ = nullptr;
    QImage image_;
};

}  // namespace zeno::print
