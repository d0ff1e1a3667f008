// The window "Kontroll állomány létrehozása ": the form-type and tax-number combos, the
// taxpayer's name and the output names, the data files of the chosen tax number, and OK, which
// runs the export. What is shown and enabled comes from ControlExportModel.
#pragma once

#include <QDialog>

#include "housekeeping/control_export_model.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace zeno {
class Interaction;
class SystemContext;
}  // namespace zeno

namespace zeno::housekeeping::ui {

class ControlExportDialog : public QDialog {
    Q_OBJECT
  public:
    ControlExportDialog(ControlExportModel& model, Interaction& ui, const SystemContext& system,
                        QWidget* parent = nullptr);

    // OK: asks before an existing output is replaced, exports the chosen rows and shows the
    // final text; true when the files were written.
    bool createFiles();

  private:
    void formTypeChosen(int index);
    void taxNumberChosen(int index);

    ControlExportModel& model_;
    Interaction& ui_;
    const SystemContext& system_;
    QComboBox* formType_;
    QComboBox* taxNumber_;
    QLabel* taxpayer_;
    QLabel* outputs_;
    QTreeWidget* dataFiles_;
    QPushButton* ok_;
};

}  // namespace zeno::housekeeping::ui
