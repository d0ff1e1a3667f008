// TfrmTipp, the print tip ("Tipp"): shown before printing when the option is on and the form
// has checks; its box "A tipp ne jelenjen meg legközelebb !" is ticked at first.
#pragma once

#include <QDialog>

class QCheckBox;

namespace zeno::print {

class TfrmTipp : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmTipp(QWidget* parent = nullptr);
    bool dontShowAgain() const;
    // Shows the tip modally; answers the box's state when it was closed.
    static bool showTip(QWidget* parent);

  private:
    QCheckBox* box_ = nullptr;
};

}  // namespace zeno::print
