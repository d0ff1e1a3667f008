// The field-exit error dialog (TfrmHibauzenet): modal, captioned by the failure's kind, a large
// "Figyelem !" (red for plain errors, navy otherwise), the message in a read-only memo and the
// buttons "&Javít" (the default) and "&Tovább".
#pragma once

#include <QDialog>

#include "calc/check_engine.h"

namespace zeno::shell {

class TfrmHibauzenet : public QDialog {
    Q_OBJECT
  public:
    // "&Javít" ends the dialog with this result; "&Tovább" and closing with 0.
    static constexpr int kFix = 1;

    explicit TfrmHibauzenet(const calc::CheckEngine::ExitFailure& failure,
                            QWidget* parent = nullptr);
};

// Shows the dialog; true when the user chose "&Javít" (the focus goes back to the field).
bool showErrorMessage(const calc::CheckEngine::ExitFailure& failure, QWidget* parent = nullptr);

}  // namespace zeno::shell
