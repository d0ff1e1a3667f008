// The window of the transfer of last year's templates: the offered forms with their versions as
// a check list, "M&indet", "&Egyet sem", "&OK" and "&Mégsem". OK transfers the checked forms
// and shows the closing message; with none checked it closes as if cancelled.
#pragma once

#include <QDialog>

#include "housekeeping/year_transfer.h"

class QTreeWidget;

namespace zeno {
class Interaction;
}

namespace zeno::housekeeping::ui {

class YearTransferDialog : public QDialog {
    Q_OBJECT
  public:
    // `base` holds the folders; its forms are replaced by the checked ones.
    YearTransferDialog(const PreviousEdition& edition, TransferRequest base,
                       std::vector<OfferedForm> offered, Interaction& ui,
                       QWidget* parent = nullptr);

    void checkAll(bool checked);
    // "&OK": answers whether anything was transferred without failure.
    bool transferChecked();

  private:
    TransferRequest base_;
    std::vector<OfferedForm> offered_;
    Interaction& ui_;
    QTreeWidget* forms_;
};

}  // namespace zeno::housekeeping::ui
