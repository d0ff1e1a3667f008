// The tax-adviser register's windows: "Adótanácsadók kezelése" (the list with new, modify and
// delete) and "Adótanácsadó adatai" (one adviser's name, identifier and certificate). The
// checks are the engine's (validateAdviser); the list dialog changes the register in memory and
// says whether it changed, its caller writes atan.dtt under the register lock.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

#include "shell/master_data.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zeno {
class Interaction;
}

namespace zeno::shell {

class TfrmAdoTanacsadoAdatai : public QDialog {
    Q_OBJECT
  public:
    // `advisers` are the others checked against; `edited` the adviser's index among them.
    TfrmAdoTanacsadoAdatai(const TAdoTanacsado& adviser, const std::vector<TAdoTanacsado>& advisers,
                           std::optional<std::size_t> edited, Interaction& ui,
                           QWidget* parent = nullptr);

    // The checked adviser after "OK" (trimmed).
    const TAdoTanacsado& adviser() const { return adviser_; }

  private:
    void tryAccept();

    const std::vector<TAdoTanacsado>& advisers_;
    std::optional<std::size_t> edited_;
    Interaction& ui_;
    TAdoTanacsado adviser_;
    QLineEdit* name_ = nullptr;
    QLineEdit* id_ = nullptr;
    QLineEdit* certificate_ = nullptr;
};

class TfrmAdoTanacsadok : public QDialog {
    Q_OBJECT
  public:
    TfrmAdoTanacsadok(std::vector<TAdoTanacsado>& advisers, Interaction& ui,
                      QWidget* parent = nullptr);

    bool changed() const { return changed_; }

    // "Új &adótanácsadó" and "&Módosítás" open the data window; tests replace how it is run.
    std::function<std::optional<TAdoTanacsado>(TfrmAdoTanacsadoAdatai&)> runDataWindow;

  private:
    void rebuild(int select);
    void edit(std::optional<std::size_t> index);
    void remove();

    std::vector<TAdoTanacsado>& advisers_;
    Interaction& ui_;
    bool changed_ = false;
    QTableWidget* grid_ = nullptr;
    QPushButton* modify_ = nullptr;
    QPushButton* delete_ = nullptr;
};

}  // namespace zeno::shell
