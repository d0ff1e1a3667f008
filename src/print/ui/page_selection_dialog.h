// TFPrintSet ("Nyomtatandó lapok") and TFPrintOneSet ("Egy lap nyomtatása"): the windows over
// PageSelection and OnePageSelection. The range edit takes only what rangeKeyAccepted allows;
// "Rendben" with an unconfirmed range edit normalises it as "Módosít" would.
#pragma once

#include <QDialog>

#include <optional>
#include <vector>

#include "print/page_selection.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace zeno::print {

class TFPrintSet : public QDialog {
    Q_OBJECT
  public:
    TFPrintSet(const form::TNY& form, QWidget* parent = nullptr);
    PageSelection& selection() { return selection_; }
    QLineEdit* rangeEdit() const { return range_; }
    // The sheets after "Rendben" (the range edit taken as "Módosít" takes it).
    std::vector<PrintSheet> chosenSheets();

  private:
    void refreshList();
    void rowChanged();
    void applyRange();

    PageSelection selection_;
    QListWidget* list_ = nullptr;
    QLineEdit* range_ = nullptr;
    int editedRow_ = -1;
};

class TFPrintOneSet : public QDialog {
    Q_OBJECT
  public:
    TFPrintOneSet(const form::TNY& form, QWidget* parent = nullptr);
    std::optional<PrintSheet> chosenSheet() const;
    QSpinBox* numberBox() const { return number_; }
    QComboBox* pageBox() const { return pages_; }

  private:
    void pageChanged();

    OnePageSelection selection_;
    QComboBox* pages_ = nullptr;
    QSpinBox* number_ = nullptr;
};

}  // namespace zeno::print
