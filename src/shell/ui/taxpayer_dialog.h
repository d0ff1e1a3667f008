// "Törzsadatok kezelése": the taxpayer register's dialog. A list page (the grid sorted by
// TaxpayerListModel, new, modify, delete, close) and an edit page laid out by the taxpayer's
// kind; in general mode the edit page has the tabs "Törzsadatok", "Telephelyek" (one panel per
// site, edited as the page's own copy) and "További törzsadatok". The checks and the writes are
// the engine's (validateTaxpayer, validateSites, MasterData::storeTaxpayer and deleteTaxpayer);
// the caller holds the register lock and writes torzs.dtt when the dialog closes changed.
#pragma once

#include <QDialog>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/master_data.h"
#include "shell/taxpayer_list.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace zeno {
class Interaction;
}

namespace zeno::shell {

class TfrmTorzsAdatok : public QDialog {
    Q_OBJECT
  public:
    TfrmTorzsAdatok(MasterData& registers, bool generalMode, Interaction& ui,
                    QWidget* parent = nullptr);

    bool changed() const { return changed_; }
    bool editing() const;
    const TaxpayerListModel& list() const { return list_; }

    // The edit box of a record field by its file key ("nev", "adoszam", "irszam1", …); null for
    // the street types and `homebank`, which have none.
    QLineEdit* edit(const std::string& key) const;
    QComboBox* streetType(const std::string& key) const;  // "kozt", "kozt1"
    // The site panels of the edit page: the identifier edit of each.
    std::vector<QLineEdit*> sitePanelIds() const;

  private:
    struct SitePanel {
        QFrame* frame = nullptr;
        std::string number;
        std::map<std::string, QLineEdit*> edits;  // "telephely azonosito", irszam, …
        QComboBox* kozt = nullptr;
    };

    QWidget* buildListPage();
    QWidget* buildEditPage();
    QWidget* buildBasicTab();
    QWidget* buildSitesTab();
    QWidget* buildFurtherTab();
    void rebuildGrid();
    void startEdit(std::optional<std::size_t> record);
    void showKind();
    void store();
    void showList(std::optional<std::size_t> selectRecord);
    void deleteSelected();
    void addSitePanel(const TTelephelyTorzsAdat& site);
    void newSite();
    void deleteSite(const QFrame* frame);
    TTorzsAdat typed() const;
    std::vector<TTelephelyTorzsAdat> panelSites() const;
    void focusField(const ValidationIssue& issue);

    MasterData& registers_;
    const bool generalMode_;
    Interaction& ui_;
    TaxpayerListModel list_;
    std::optional<std::size_t> edited_;
    TTorzsAdat record_;  // the record being edited, for what no control shows
    bool changed_ = false;

    QStackedWidget* pages_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* modify_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* envelope_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLabel* fullName_ = nullptr;
    QLabel* addressHeading_ = nullptr;
    std::map<std::string, QLineEdit*> edits_;
    std::map<std::string, QComboBox*> streetTypes_;
    std::map<std::string, QWidget*> labels_;  // the labels of the edits that the kind hides
    QVBoxLayout* siteLayout_ = nullptr;
    std::vector<SitePanel> sitePanels_;
};

}  // namespace zeno::shell
