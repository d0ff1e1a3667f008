// The check window (TfrmEllenorzes, "A nyomtatvány ellenőrzése"): stays on top of the main
// window without being modal, runs the full check and lists its items with their icons. What it
// lists, shows and saves is decided in shell/check_list.h; the checking itself is the
// CheckEngine's.
//
// The window is created once and lives for the program: closing only hides it. Its placement
// (and the height of the list above the splitter) is remembered from one closing to the next
// opening until the program ends.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "calc/check_engine.h"
#include "platform/interaction.h"
#include "shell/check_list.h"

class QAction;
class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QSplitter;

namespace zeno::shell {

class TfrmEllenorzes : public QWidget {
    Q_OBJECT
  public:
    // What the window asks of the main window; unset members do nothing.
    struct Hooks {
        // Goes to the field: on that dynamic-page instance (from 0), or for -1 by showing the
        // field's page and focusing the field.
        std::function<void(calc::FieldIndex field, int instance)> navigate;
        // Enables or disables the main window's "Ellenőrzés" menu item and toolbar button.
        std::function<void(bool enabled)> setCheckCommandEnabled;
        // Releases (false) before every run and re-applies (true) after it the protection of the
        // fields that link a paired main form with its sub-forms.
        std::function<void(bool locked)> pairingLock;
    };

    TfrmEllenorzes(calc::CheckEngine& engine, Interaction& ui, Hooks hooks,
                   QWidget* parent = nullptr);

    // Runs the full check and lists its items ("&Ellenőrzés").
    void runCheck();
    // Hides the window and empties the list (a form was opened or closed).
    void hideAndClear();
    // Saves the listed items through the save dialog ("A hibalista elmentése").
    void saveList();

    // The placement remembered at the last closing, for the program's lifetime.
    static std::optional<CheckWindowPlacement>& rememberedPlacement();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void fillList();
    void showPane();
    void openItem(int row);

    calc::CheckEngine& engine_;
    Interaction& ui_;
    Hooks hooks_;
    std::vector<std::size_t> listed_;  // the engine's items the list rows show
    QCheckBox* warnings_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* pane_ = nullptr;
    QAction* save_ = nullptr;
};

}  // namespace zeno::shell
