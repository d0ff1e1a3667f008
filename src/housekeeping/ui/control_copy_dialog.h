// The window "Kontroll állományok másolása": the summaries of the control folder with two filter
// combos, a target folder chooser, "Másolás" and "Kilép". The copy itself and its messages come
// from ControlCopyModel.
#pragma once

#include <QDialog>
#include <filesystem>

#include "housekeeping/control_copy.h"

class QComboBox;
class QLabel;
class QTreeWidget;

namespace zeno {
class Interaction;
}

namespace zeno::housekeeping::ui {

class ControlCopyDialog : public QDialog {
    Q_OBJECT
  public:
    ControlCopyDialog(const ControlCopyModel& model, Interaction& ui,
                      std::filesystem::path startFolder, QWidget* parent = nullptr);

    // "Másolás": copies the checked rows' files; true when every copy succeeded.
    bool copyChecked();
    void setTarget(std::filesystem::path folder);

  private:
    void refill();

    const ControlCopyModel& model_;
    Interaction& ui_;
    std::filesystem::path target_;
    std::vector<const ControlSummary*> shown_;
    QComboBox* taxFilter_;
    QComboBox* formFilter_;
    QTreeWidget* summaries_;
    QLabel* targetLabel_;
};

}  // namespace zeno::housekeeping::ui
