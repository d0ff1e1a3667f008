// The open dialog for saved data files ("Kitöltött nyomtatvány megnyitása"; "Nyomtatvány
// megnyitása megtekintésre" for viewing). OpenDialogModel decides what is listed, filtered,
// sorted and whether a row opens; this class holds the widgets.
#pragma once

#include <QDialog>

#include <array>
#include <filesystem>
#include <optional>

#include "platform/interaction.h"
#include "shell/open_dialog_model.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;

namespace zeno::shell {

// The row chosen to open.
struct OpenRequest {
    std::filesystem::path dataFile;
    std::string formId;  // Windows-1250
    std::filesystem::path templatePath;
    bool copy = false;  // "Má&solat": detached from its file after loading
};

class TfrmOpenDlg : public QDialog {
    Q_OBJECT
  public:
    // The model outlives the dialog: it keeps the header cache and the filter settings for the
    // next opening within the run. The column widths are kept in `options`.
    TfrmOpenDlg(OpenDialogModel& model, UserOptions& options, Interaction& ui, bool viewMode,
                QWidget* parent = nullptr);

    const std::optional<OpenRequest>& request() const { return request_; }
    QTreeWidget* list() const { return list_; }
    QComboBox* filterList(OpenFilter f) const { return filters_[static_cast<std::size_t>(f)]; }
    QCheckBox* filterBox() const { return filterBox_; }

    // Opens the selected row ("&Ok" or a double click).
    void openSelected(bool copy = false);

  protected:
    void done(int result) override;

  private:
    void fillRows();
    void fillFilterLists();
    std::optional<OpenRow> selectedRow() const;

    OpenDialogModel& model_;
    UserOptions& options_;
    Interaction& ui_;
    QTreeWidget* list_ = nullptr;
    QCheckBox* filterBox_ = nullptr;
    std::array<QComboBox*, 5> filters_{};
    QPushButton* ok_ = nullptr;
    QPushButton* copy_ = nullptr;
    bool viewMode_ = false;
    std::optional<OpenRequest> request_;
};

}  // namespace zeno::shell
