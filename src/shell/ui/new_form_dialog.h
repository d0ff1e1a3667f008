// The new-form dialog ("Kérem válasszon nyomtatványt !"): the installed forms, the taxpayers
// and the advisers (in general mode the taxpayer's sites). NewFormChoice decides; this class
// holds the widgets.
#pragma once

#include <QComboBox>
#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/interaction.h"
#include "shell/new_form_choice.h"

class QLabel;
class QPushButton;

namespace zeno::shell {

// A combo box that tells when its list drops down and closes.
class DropDownComboBox : public QComboBox {
    Q_OBJECT
  public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;
  signals:
    void dropDownChanged();
};

class TfrmNewForm : public QDialog {
    Q_OBJECT
  public:
    TfrmNewForm(const NewFormChoice& choice, Interaction& ui, QWidget* parent = nullptr);

    // The master-data lists (Windows-1250), shown as they come.
    void setTaxpayers(const std::vector<std::string>& names);
    void setAdvisers(const std::vector<std::string>& names);
    // General mode: the sites of a chosen taxpayer.
    void setSiteSource(std::function<std::vector<std::string>(std::size_t taxpayer)> sitesOf);

    // The empty-form print's variant: the form list alone, without the master-data lists.
    void showFormListOnly();

    // The choice after OK; nullopt after "&Mégsem" or when the form was not found.
    const std::optional<NewFormRequest>& request() const { return request_; }

    QComboBox* formList() const { return forms_; }
    QPushButton* okButton() const { return ok_; }

  private:
    void ok();
    void cancel();
    void fillSites();

    const NewFormChoice& choice_;
    Interaction& ui_;
    DropDownComboBox* forms_ = nullptr;
    QComboBox* taxpayers_ = nullptr;
    QComboBox* second_ = nullptr;  // advisers, or the sites in general mode
    QPushButton* ok_ = nullptr;
    std::function<std::vector<std::string>(std::size_t)> sitesOf_;
    std::optional<NewFormRequest> request_;
};

}  // namespace zeno::shell
