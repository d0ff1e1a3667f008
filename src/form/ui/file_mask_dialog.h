// TfrmMaszk, "File maszk beállítása": the file-name mask dialog. The parts and the buttons'
// states come from FileMaskModel; this window only shows them.
#pragma once

#include <QDialog>

#include <string>
#include <string_view>

#include "form/file_mask.h"

class QListWidget;
class QPushButton;

namespace zeno::form {

class TfrmMaszk : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmMaszk(std::string_view mask, QWidget* parent = nullptr);

    // The mask of the right-hand list, e.g. "13" (what OK stores as FileMaszk).
    std::string mask() const { return model_.mask(); }

    QListWidget* availableList() const { return available_; }
    QListWidget* chosenList() const { return chosen_; }
    QPushButton* chooseButton() const { return chooseButton_; }
    QPushButton* unchooseButton() const { return unchooseButton_; }
    QPushButton* upButton() const { return upButton_; }
    QPushButton* downButton() const { return downButton_; }

  private:
    void choose();
    void unchoose();
    void moveUp();
    void moveDown();
    // Fills both lists from the model; `selectChosen` is the chosen row to select afterwards.
    void refill(int selectChosen = -1);
    void updateButtons();

    FileMaskModel model_;
    QListWidget* available_;
    QListWidget* chosen_;
    QPushButton* chooseButton_;
    QPushButton* unchooseButton_;
    QPushButton* upButton_;
    QPushButton* downButton_;
};

}  // namespace zeno::form
