// Tfrm0608set, the pairing window "Nyomtatványok összerendelése (08, 081K, 082, 083, 084)": the
// main form's key values, the error label or the list of candidate sub-forms with their check
// boxes under a four-section header, the count of checked rows and the buttons "M&indet",
// "&Egyet sem", "&OK" and "&Mégsem". It shows a PairingChoice and wires its controls to it; the
// choice decides what is enabled, saved and allowed to close.
#pragma once

#include <QDialog>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace zeno::submission {
class PairingChoice;
}

namespace zeno::submission::ui {

class Tfrm0608set : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrm0608set(PairingChoice& choice, QWidget* parent = nullptr);

    // The box about pairings that changed, once the window is on screen.
    void showEvent(QShowEvent* event) override;
    // Esc and the close box: only as the choice allows.
    void reject() override;

  private:
    void fillRows();
    void showCount();

    PairingChoice& choice_;
    QTreeWidget* list_;
    QLabel* count_;
    bool closing_ = false;
};

}  // namespace zeno::submission::ui
