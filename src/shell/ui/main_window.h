// TfrmMain: the main window: menus and toolbar built from the command table, the zoom box, the
// six-panel status bar, the three timers and the shut-down. Which command is enabled or shown
// comes from commandStates(); the decisions of the commands live in the engine classes of
// shell/; this class holds the widgets and carries out the shell's own commands.
#pragma once

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "shell/form_catalogue.h"
#include "shell/form_session.h"
#include "shell/main_window_commands.h"
#include "shell/main_window_logic.h"
#include "shell/master_data_fill.h"
#include "shell/new_form_choice.h"
#include "shell/open_dialog_model.h"
#include "shell/ui/open_dialog.h"

namespace zeno::print {
class PrintCommands;
}

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;

namespace zeno::form::ui {
class FormView;
}

namespace zeno::shell {

class MailboxWindowPart;

class TfrmEllenorzes;

class TfrmMain : public QMainWindow {
    Q_OBJECT
  public:
    TfrmMain(StartupState& startup, ShellServices services, std::vector<std::string> args,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The creation steps; false when the program must end. The form session is made here and
    // joined to the form view and the hooks below.
    bool create();
    MainWindowLogic& logic() { return logic_; }
    // The open form with its calculation and data file; null before create().
    FormSession* session() const { return session_.get(); }
    // The form on the screen (the central widget's content); null before create().
    form::ui::FormView* formView() const { return formView_; }
    // The check window; null before create().
    TfrmEllenorzes* checkWindow() const { return checkWindow_; }

    // Switches the calculated fields on or off: while off, a red label blinks.
    void setCalcOn(bool on);
    // The mailbox poll of the 30-second timer; the mailbox module connects to it.
    void setMailboxAvailable(bool available);
    // Shows or hides the blinking received-message icon.
    void setMessagesWaiting(bool waiting);

    // The program state the enabling rules look at. Change it, then call refreshCommands().
    ProgramState& programState() { return state_; }
    // Applies commandStates() to every menu item and toolbar button.
    void refreshCommands();
    // The action of a command (a menu's own action for a menu).
    QAction* action(Command command) const;
    // Carries a command out, as its menu item or button does.
    void runCommand(Command command);

    // The installed forms; built when the window is first shown.
    const InstalledForms& catalogue() const { return catalogue_; }
    void setCatalogue(InstalledForms catalogue);

    int zoom() const { return state_.zoom; }
    // Clamps to 100..250, shows it in the zoom box and re-zooms the pages.
    void setZoom(int percent);

    // The status panels 0..5; the text is Windows-1250.
    void setStatusText(int panel, const std::string& cp1250);
    QLabel* statusPanel(int panel) const { return panels_[static_cast<std::size_t>(panel)]; }
    QLabel* calcOffLabel() const { return calcOffLabel_; }
    QLineEdit* zoomBox() const { return zoomBox_; }
    // Ends field editing: the hidden button takes the focus, so the field-leave step runs.
    void endFieldEditing();

    // What the window hands on to the form subsystems: connectSession() sets the first five
    // to the form session; tests set them to watch the window.
    struct Hooks {
        // The open form's state for the save question; unset: no form is open.
        std::function<OpenFormState()> openForm;
        // The new-form dialog's choice.
        std::function<void(const NewFormRequest&)> newForm;
        // The open dialog's choice; `viewMode` for "Nyomtatvány megnyitása megtekintésre".
        std::function<void(const OpenRequest&, bool viewMode)> openDataFile;
        // The form is closed: clear the form object, the algorithms and the data-file session.
        std::function<void()> closeForm;
        // The zoom changed (percent).
        std::function<void(int)> zoomChanged;

        // Not joined yet: nothing sets this; the field-code hints of the view join here, and
        // until then the commands do without them. "Mezőkód kijelzés" was switched.
        std::function<void(bool)> fieldCodeHints;
        // Master data for the new-form dialog (Windows-1250 display texts, sorted; a chosen row
        // maps back to its record through the same lists, shell/master_data_fill.h).
        std::function<std::vector<std::string>()> taxpayers;
        std::function<std::vector<std::string>()> advisers;
        std::function<std::vector<std::string>(std::size_t taxpayer)> sitesOf;
    };
    Hooks hooks;

  signals:
    void pollMailbox();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Ctrl+wheel over the form zooms it, as the zoom buttons do.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildCommands();
    void buildStatusBar();
    bool carriedOut(Command command) const;
    OpenFormState openFormState() const;

    void newForm();
    void openForm(bool viewMode);
    void closeForm();
    // Undo (backward) or redo of one field edit or instance command.
    void replayStep(bool backward);
    // Asks once for each recovery image left behind (at start-up, or those of `dataFile` when
    // it is opened); true when one was restored in place of opening the file.
    bool offerRecovery(const std::optional<std::filesystem::path>& dataFile);
    void showHelp();
    void showEncryptionGuide();
    void startCalculator();
    void showAbout();
    // "Megjegyzés": the comment dialog; "Ok" stores the text as the form's comment.
    void enterComment();
    // "A mező definíciós file (CSV) létrehozása".
    void writeFieldDefinitions();
    // "Hibabejelentés": the help-desk page in the browser.
    void openHelpDesk();
    void showInstalledForms();
    // The control-file and year-transfer commands (housekeeping/ui).
    void runHousekeeping(Command command);
    void connectSession();
    void connectMasterData();
    void runRegisterDialog(Command command);
    void runSettings();
    // After a form was opened, cleared or recalculated: the zoom, the program state the
    // enabling rules read, and the commands.
    void formOpened();
    void syncFormState();
    void saveForm();
    void clearData();
    void recalculate();
    void randomFillForm();
    void showCheckWindow();
    // The print commands: the settings the run gives, then the command.
    void runPrintCommand(Command command);
    void printEmptyForm();
    // The batch and test runs of the command line; the window closes itself afterwards.
    void runCommandLineRun();
    // The check window's "go to the item": the field's page (and instance) shown, the field
    // focused.
    void goToField(calc::FieldIndex field, int instance);

    StartupState& startup_;
    ShellServices services_;
    MainWindowLogic logic_;
    ProgramState state_;
    InstalledForms catalogue_;
    std::unique_ptr<OpenDialogModel> openModel_;
    std::unique_ptr<FormSession> session_;
    // The taxpayer, site and adviser registers of the program folder, read when the window is made.
    std::unique_ptr<MasterData> masterData_;
    // The print commands on the session's form (made with the session).
    std::unique_ptr<print::PrintCommands> printCommands_;
    // The mailbox: its timer's polls, the status panel's state, its commands (made with the
    // session, owned by the window).
    MailboxWindowPart* mailbox_ = nullptr;
    form::ui::FormView* formView_ = nullptr;
    QWidget* formArea_ = nullptr;
    TfrmEllenorzes* checkWindow_ = nullptr;
    bool checkWindowShown_ = false;  // "Ellenőrzés" is disabled while the window is up
    std::map<Command, QAction*> actions_;
    bool shownOnce_ = false;
    QToolBar* toolBar_ = nullptr;
    QLineEdit* zoomBox_ = nullptr;
    QLabel* calcOffLabel_ = nullptr;
    QAction* calcOffAction_ = nullptr;
    QPushButton* focusButton_ = nullptr;
    QLabel* messageIcon_ = nullptr;
    std::array<QLabel*, 6> panels_{};
    QTimer* timer1_ = nullptr;         // blinks the label while the calculated fields are off
    QTimer* torvTimer_ = nullptr;      // blinks the received-message icon
    QTimer* kukucs_ = nullptr;         // 30 s; every 11th tick polls the mailbox
    QTimer* recoveryTimer_ = nullptr;  // the open form's recovery image (the session paces it)
    std::set<std::filesystem::path> recoveryAsked_;
    MailboxPollTicker ticker_;
};

}  // namespace zeno::shell
