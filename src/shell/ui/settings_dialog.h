// TfrmBeallitasok, "Beállítások": the settings dialog. SettingsModel decides the rows, their
// places and states and what "&Ok" takes; this window shows the check boxes, opens the
// file-name mask dialog and the folder chooser, and on "&Ok" leaves the ticks in the model for
// the caller to apply.
#pragma once

#include <QDialog>

#include <functional>
#include <map>

#include "shell/settings_model.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zeno {
class Interaction;
}

namespace zeno::shell {

class TfrmBeallitasok : public QDialog {
    Q_OBJECT
  public:
    TfrmBeallitasok(UserOptions& options, SettingsModel& model, Interaction& ui,
                    QWidget* parent = nullptr);

    QCheckBox* box(SettingsRow row) const;  // null for a row not shown

    // "Beállítás" runs the file-name mask dialog; tests replace how it is run.
    std::function<void(UserOptions&)> runMaskDialog;

  private:
    void takeTicks();

    UserOptions& options_;
    SettingsModel& model_;
    Interaction& ui_;
    std::map<SettingsRow, QCheckBox*> boxes_;
    QPushButton* maskButton_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* chooseFolder_ = nullptr;
};

}  // namespace zeno::shell
