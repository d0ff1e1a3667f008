/*
 * Builds the menus and toolbar from the command table and keeps each action's enabled and visible
 * state in step with the shared state record state_. It sends every triggered action through
 * runCommand to the form session, the print commands, the housekeeping windows, the mailbox part
 * or a dialog. The FormSession is created in create() by connectSession, and the form view, check
 * window, print commands and mailbox part all work on it. Most commands call endFieldEditing first
 * so the field exit handler runs, then syncFormState to copy the session's display state into
 * state_, and refreshCommands to re-evaluate the actions. The order of calls is: the constructor
 * builds widgets and timers, create() wires the session, and the first showEvent builds the
 * catalogue and then starts either a diagnostic run or the recovery offer.
 */
#include "shell/ui/main_window.h"

#include "print/ui/print_commands.h"
#include "shell/package_description.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <span>

#include "form/data_file.h"
#include "form/ui/form_view.h"
#include "form/ui/page_view.h"
#include "housekeeping/ui/housekeeping_commands.h"
#include "platform/files.h"
#include "platform/interaction_rules.h"
#include "platform/text_codec.h"
#include "shell/diagnostic_reports.h"
#include "shell/diagnostic_runs.h"
#include "shell/main_window_tools.h"
#include "shell/message_box.h"
#include "shell/recovery_image.h"
#include "shell/save_guard.h"
#include "shell/ui/about_box.h"
#include "shell/ui/adviser_dialogs.h"
#include "shell/ui/check_window.h"
#include "shell/ui/comment_dialog.h"
#include "shell/ui/error_message_window.h"
#include "shell/ui/mailbox_window.h"
#include "shell/ui/message_box_dialog.h"
#include "shell/ui/new_form_dialog.h"
#include "shell/ui/settings_dialog.h"
#include "shell/ui/taxpayer_dialog.h"
#include "submission/pairing_choice.h"
#include "submission/ui/pairing_window.h"
#include "submission/ui/xml_check_command_ui.h"

namespace zeno::shell {
namespace {

using C = Command;

// Converts text held in the cp1250 code page into a QString through dialog::displayText; captions,
// status texts and dialog titles shown by this window pass through it.
QString q(const std::string& cp1250) {
    return QString::fromStdString(dialog::displayText(cp1250));
}

// The toolbar, left to right; nullopt stands for a separator. The zoom box stands before the
// zoom-out button.
constexpr std::optional<Command> kToolbar[] = {
    C::NewButton,    C::OpenButton,     C::SaveButton,       C::CommentButton,
    C::UploadButton, C::HelpDeskButton, std::nullopt,        C::PrintButton,
    C::CheckButton,  C::ClearButton,    std::nullopt,        C::ZoomOutButton,
    C::ZoomInButton, C::SettingsButton, C::CalculatorButton, C::ExitButton,
};

// Counts every command that compares at or above NewButton as a toolbar button, so the button
// commands must stay at the end of the Command enumeration; buildCommands relies on this to leave
// them out of the menu pass.
bool isToolbarButton(Command c) {
    return c >= C::NewButton;
}

// The commands this window carries out itself; the others wait for their subsystems.
constexpr Command kCarriedOut[] = {
    C::Print,
    C::PrintButton,
    C::PrintOnePage,
    C::PrintPreview,
    C::PrintAsText,
    C::PrintEmpty,
    C::PrintCommonIds,
    C::NewForm,
    C::ControlFileCreate,
    C::ControlFileCopy,
    C::Transfer2005,
    C::OpenForm,
    C::OpenForView,
    C::CloseForm,
    C::Undo,
    C::Redo,
    C::FieldCodeHints,
    C::EncryptionHelp,
    C::Help,
    C::About,
    C::Exit,
    C::InstalledFormsList,
    C::PairForms,
    C::NewButton,
    C::OpenButton,
    C::ZoomOutButton,
    C::ZoomInButton,
    C::CalculatorButton,
    C::ExitButton,
    C::SaveForm,
    C::SaveButton,
    C::ClearData,
    C::ClearButton,
    C::Recalculate,
    C::Check,
    C::CheckButton,
    C::Comment,
    C::CommentButton,
    C::FieldDefinitionCsv,
    C::HelpDeskButton,
    C::RandomFill,
    // The mailbox's (MailboxWindowPart).
    C::MarkForSending,
    C::PrepareSignature,
    C::XmlGenerateCheck,
    C::WithdrawMark,
    C::EncryptionStart,
    C::GatewayUpload,
    C::UploadButton,
    C::OfficeGateway,
};

// The command's keys. A menu item with a second key names both after a tab in its text (the
// menu shows only the first key by itself).
void setShortcuts(QAction* action, const CommandInfo& info) {
    QList<QKeySequence> sequences;
    // Both keys come from the command table and an empty string means no key, so an action can end
    // up with zero, one or two shortcuts.
    for (const char* key : {info.shortcut, info.desktopShortcut}) {
        // PortableText reads the key text in Qt's platform-independent form such as "Ctrl+S", not
        // in the user's locale.
        if (*key) sequences << QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText);
    }
    action->setShortcuts(sequences);
    // The tab splits the caption, so the menu draws the text after it in its key column; this is
    // how the second key becomes visible at all.
    if (info.parent && *info.desktopShortcut) {
        action->setText(action->text() + QLatin1Char('\t') +
                        QString::fromLatin1(shortcutText(info)));
    }
}

// Picks a standard style picture for each toolbar command; a command without a case gets
// SP_CustomBase, which names no built-in picture.
QStyle::StandardPixmap buttonIcon(Command c) {
    switch (c) {
        case C::NewButton:
            // A coloured picture: the plain page looks the same enabled and disabled.
            return QStyle::SP_FileDialogNewFolder;
        case C::OpenButton:
            return QStyle::SP_DialogOpenButton;
        case C::SaveButton:
            return QStyle::SP_DialogSaveButton;
        case C::CheckButton:
            return QStyle::SP_DialogApplyButton;
        case C::ClearButton:
            return QStyle::SP_TrashIcon;
        case C::ZoomOutButton:
            return QStyle::SP_ArrowDown;
        case C::ZoomInButton:
            return QStyle::SP_ArrowUp;
        case C::ExitButton:
            return QStyle::SP_DialogCloseButton;
        case C::HelpDeskButton:
            return QStyle::SP_MessageBoxQuestion;
        case C::UploadButton:
            return QStyle::SP_ArrowRight;
        case C::PrintButton:
            return QStyle::SP_DriveFDIcon;
        case C::CommentButton:
            return QStyle::SP_FileDialogDetailedView;
        case C::SettingsButton:
            return QStyle::SP_ComputerIcon;
        case C::CalculatorButton:
            return QStyle::SP_DesktopIcon;
        default:
            break;
    }
    return QStyle::SP_CustomBase;
}

}  // namespace

// The logic object gets the startup state, the services and the command-line arguments; the
// constructor builds only widgets and timers, and the session arrives later in create().
TfrmMain::TfrmMain(StartupState& startup, ShellServices services, std::vector<std::string> args,
                   QWidget* parent)
    : QMainWindow(parent),
      startup_(startup),
      services_(services),
      logic_(startup, services, std::move(args)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle("Zeno 2006");
    resize(1024, 768);

    auto* formArea = new QWidget(this);
    formArea->setObjectName(QStringLiteral("formArea"));
    setCentralWidget(formArea);
    // Kept so connectSession can put the form view into this area with a layout.
    formArea_ = formArea;
    // Takes the focus when a command must end field editing first; it has no size, so it is
    // never seen.
    focusButton_ = new QPushButton(QStringLiteral("Button1"), formArea);
    focusButton_->setObjectName(QStringLiteral("Button1"));
    // The button stays out of the layout connectSession adds later, so its zero size is kept.
    focusButton_->setGeometry(0, 0, 0, 0);
    focusButton_->setFocusPolicy(Qt::StrongFocus);

    // Must run before the timers are connected: their handlers dereference calcOffAction_ and
    // messageIcon_, which buildCommands and buildStatusBar create.
    buildCommands();
    buildStatusBar();
    // Until the catalogue is built when the window is first shown, no form can be chosen.
    state_.catalogueEmpty = true;

    // Blinks the calculation-off label by toggling its action once a second; setCalcOn starts it
    // when calculation is switched off and stops it when it is switched on.
    timer1_ = new QTimer(this);
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this,
            [this] { calcOffAction_->setVisible(!calcOffAction_->isVisible()); });

    // Blinks the status-bar message icon once a second while setMessagesWaiting reports waiting
    // messages.
    torvTimer_ = new QTimer(this);
    torvTimer_->setInterval(1000);
    connect(torvTimer_, &QTimer::timeout, this,
            [this] { messageIcon_->setVisible(!messageIcon_->isVisible()); });

    // Runs for the whole life of the window; before create() session_ is null, so the ticks do
    // nothing until a session exists.
    recoveryTimer_ = new QTimer(this);
    recoveryTimer_->setInterval(1000);
    connect(recoveryTimer_, &QTimer::timeout, this, [this] {
        if (session_) session_->keepRecovery(false);
    });
    recoveryTimer_->start();

    // Every 30 seconds ticker_.tick() is asked; when it answers true the timer is stopped while
    // pollMailbox is emitted and started again afterwards, so the next 30 seconds count from the
    // end of the poll.
    kukucs_ = new QTimer(this);
    kukucs_->setInterval(30000);
    connect(kukucs_, &QTimer::timeout, this, [this] {
        if (ticker_.tick()) {
            kukucs_->stop();
            emit pollMailbox();
            kukucs_->start();
        }
    });
    // At this point there is no session and the catalogue is marked empty, so commands needing an
    // open form or a catalogue start disabled.
    refreshCommands();
}

TfrmMain::~TfrmMain() {
    // The views go before the form they show.
    delete checkWindow_;
    checkWindow_ = nullptr;
    delete formView_;
    formView_ = nullptr;
    // Tears down the logic object last, after the views that showed its form are gone.
    logic_.destroy();
}

void TfrmMain::buildCommands() {
    // Two passes: the menu pass walks the command table, then the toolbar pass walks kToolbar.
    const std::span<const CommandInfo> table = commandTable();
    // A command is a menu when any table entry names it as its parent; the lambda scans the whole
    // table for each entry.
    const auto isMenu = [&table](Command c) {
        return std::any_of(table.begin(), table.end(),
                           [c](const CommandInfo& i) { return i.parent == c; });
    };
    std::map<Command, QMenu*> menus;
    for (const CommandInfo& info : table) {
        if (isToolbarButton(info.id)) continue;
        const QString caption = q(commandCaption(info.id, startup_.mode.GeneralMode));
        if (isMenu(info.id)) {
            // menus.at requires each parent menu to appear in the table before its children;
            // otherwise at throws std::out_of_range.
            QMenu* menu = info.parent ? menus.at(*info.parent)->addMenu(caption)
                                      : menuBar()->addMenu(caption);
            // The object name comes from the table's raw caption, not from the mode-dependent text
            // shown, so it stays the same in every mode.
            menu->setObjectName(QString::fromUtf8(info.caption));
            menus[info.id] = menu;
            // The menu's own action is stored too, so refreshCommands can enable or hide a whole
            // menu like any item.
            actions_[info.id] = menu->menuAction();
            continue;
        }
        QAction* action = info.parent ? menus.at(*info.parent)->addAction(caption)
                                      : menuBar()->addAction(caption);
        setShortcuts(action, info);
        // Only these two are checkable: runCommand reads the checked state of FieldCodeHints and
        // runPrintCommand reads that of PrintCommonIds.
        if (info.id == C::FieldCodeHints || info.id == C::PrintCommonIds)
            action->setCheckable(true);
        actions_[info.id] = action;
        // The command id is captured by value; every trigger passes through runCommand, which
        // checks again that the action is enabled.
        connect(action, &QAction::triggered, this, [this, id = info.id] { runCommand(id); });
    }

    toolBar_ = addToolBar(QStringLiteral("toolbar"));
    toolBar_->setObjectName(QStringLiteral("toolbar"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(24, 24));
    for (const std::optional<Command>& slot : kToolbar) {
        if (!slot) {
            toolBar_->addSeparator();
            continue;
        }
        // The zoom box is inserted just before the zoom-out button; it is read-only because only
        // setZoom writes its number.
        if (*slot == C::ZoomOutButton) {
            zoomBox_ = new QLineEdit(QStringLiteral("100"), toolBar_);
            zoomBox_->setObjectName(QStringLiteral("zoomBox"));
            zoomBox_->setReadOnly(true);
            zoomBox_->setAlignment(Qt::AlignCenter);
            QFont font = zoomBox_->font();
            font.setPointSize(14);
            font.setBold(true);
            zoomBox_->setFont(font);
            zoomBox_->setFixedWidth(56);
            toolBar_->addWidget(zoomBox_);
        }
        const CommandInfo& info = commandInfo(*slot);
        QAction* action =
            toolBar_->addAction(style()->standardIcon(buttonIcon(*slot)), q(text::W(info.caption)));
        action->setToolTip(q(text::W(info.caption)));
        setShortcuts(action, info);
        actions_[*slot] = action;
        connect(action, &QAction::triggered, this, [this, id = *slot] { runCommand(id); });
    }
    // Shown in the toolbar while calculation is switched off.
    calcOffLabel_ = new QLabel(q(text::W("Kikapcsolt a számított mezők kezelése !")), toolBar_);
    calcOffLabel_->setObjectName(QStringLiteral("calcOffLabel"));
    calcOffLabel_->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // A widget placed on a toolbar has to be shown and hidden through the action addWidget
    // returns, so setCalcOn and timer1_ toggle calcOffAction_ rather than the label.
    calcOffAction_ = toolBar_->addWidget(calcOffLabel_);
    calcOffAction_->setVisible(false);
}

void TfrmMain::buildStatusBar() {
    // Six widths, one per panel, so panels_ must hold no more than six labels; panel 0 gets the
    // version text in showEvent, and closeForm clears panels 1, 2, 3 and 5.
    constexpr int kWidths[] = {90, 50, 160, 160, 250, 250};
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("panel%1").arg(i));
        panel->setFixedWidth(kWidths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        // The first four panels centre their text; the two wide ones keep the default alignment.
        if (i < 4) panel->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(panel);
        panels_[i] = panel;
    }
    messageIcon_ = new QLabel(statusBar());
    messageIcon_->setObjectName(QStringLiteral("messageIcon"));
    messageIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    messageIcon_->setScaledContents(true);
    // The icon is a child of the status bar but not added to its layout, so it keeps this absolute
    // place; 90 + 50 + 160 = 300, so x 318 falls near the start of the fourth panel, ignoring
    // spacing and frames.
    messageIcon_->setGeometry(318, 2, 16, 16);
    messageIcon_->hide();
}

bool TfrmMain::create() {
    // On failure nothing is wired and no session exists; the caller gets false.
    if (!logic_.create()) return false;
    setWindowTitle(q(logic_.caption()));
    const CommandLine& commandLine = logic_.commandLine();
    state_.GeneralMode = startup_.mode.GeneralMode;
    state_.TestMode = startup_.TestMode;
    state_.PublicMode = startup_.PublicMode;
    // Any command-line request other than none or a template counts as a command-line run; a
    // template start is recorded separately in startedOnTemplate.
    state_.CommandLineRun =
        commandLine.kind != RequestKind::None && commandLine.kind != RequestKind::Template;
    state_.startedOnTemplate = commandLine.kind == RequestKind::Template;
    state_.controlDescriptions = logic_.controlFileCommandEnabled();
    state_.homebanking = startup_.options.Homebanking;
    state_.digitalSignature = startup_.options.digitalis_alairas;
    state_.calculatorFound = !logic_.calculator().empty();
    // Must come before the mailbox calls below, because connectSession creates mailbox_.
    connectSession();
    refreshCommands();
    // The mailbox switches the timer on when it is available; a command-line run never polls.
    setMailboxAvailable(false);
    // An unattended run never starts the mailbox part, so its timer stays stopped as well.
    if (!logic_.commandLine().isUnattendedRun()) mailbox_->start();
    return true;
}

void TfrmMain::setCatalogue(InstalledForms catalogue) {
    catalogue_ = std::move(catalogue);
    // Dropping the open-dialog model makes the next openForm build a fresh one over the new
    // catalogue.
    openModel_.reset();
    state_.catalogueEmpty = catalogue_.empty();
    refreshCommands();
}

// An action is enabled only if this answers true as well as the command's state rule, so a command
// missing from kCarriedOut stays disabled whatever its state says.
bool TfrmMain::carriedOut(Command command) const {
    if (std::find(std::begin(kCarriedOut), std::end(kCarriedOut), command) != std::end(kCarriedOut))
        return true;
    // A menu opens by itself; its items follow their own rules.
    const std::span<const CommandInfo> table = commandTable();
    // Menus pass by being the parent of some table entry; they appear in no list.
    return std::any_of(table.begin(), table.end(),
                       [command](const CommandInfo& i) { return i.parent == command; });
}

void TfrmMain::refreshCommands() {
    // Recomputed on every refresh because it depends on the form currently open; with no session
    // or no open form it is false.
    state_.printableAsText =
        session_ && session_->isOpen() && session_->viewParts().form.hasMultiLineField();
    const CommandStates states = commandStates(state_);
    for (const auto& [command, action] : actions_) {
        // A toolbar button follows its menu item.
        const Command rule = menuTwin(command).value_or(command);
        // While the check window is shown, the Check rule is off, and so is any button whose twin
        // is Check.
        action->setEnabled(states[rule].enabled && carriedOut(rule) &&
                           !(rule == C::Check && checkWindowShown_));
        action->setVisible(states[command].visible);
    }
}

QAction* TfrmMain::action(Command command) const {
    const auto found = actions_.find(command);
    // Returns null for a command with no action; runCommand then does nothing.
    return found == actions_.end() ? nullptr : found->second;
}

void TfrmMain::runCommand(Command command) {
    QAction* act = action(command);
    // Shortcuts and Ctrl+wheel zoom also come through here, so a disabled or unknown command is
    // ignored at this point rather than by the caller.
    if (act == nullptr || !act->isEnabled()) return;
    switch (command) {
        case C::NewForm:
        case C::NewButton:
            newForm();
            break;
        case C::OpenForm:
        case C::OpenButton:
            openForm(false);
            break;
        case C::OpenForView:
            openForm(true);
            break;
        case C::CloseForm:
            closeForm();
            break;
        case C::Help:
            showHelp();
            break;
        case C::EncryptionHelp:
            showEncryptionGuide();
            break;
        case C::About:
            showAbout();
            break;
        case C::InstalledFormsList:
            showInstalledForms();
            break;
        case C::CalculatorButton:
            startCalculator();
            break;
        case C::ZoomInButton:
            // The next step comes from the current state_.zoom; setZoom clamps it and writes it
            // back.
            setZoom(ZoomRange::zoomIn(state_.zoom));
            break;
        case C::ZoomOutButton:
            setZoom(ZoomRange::zoomOut(state_.zoom));
            break;
        case C::SaveForm:
        case C::SaveButton:
            saveForm();
            break;
        case C::ClearData:
        case C::ClearButton:
            clearData();
            break;
        case C::Recalculate:
            recalculate();
            break;
        case C::Undo:
        case C::Redo:
            // Undo and Redo share one method; the flag picks the direction.
            replayStep(command == C::Undo);
            break;
        case C::RandomFill:
            randomFillForm();
            break;
        case C::Check:
        case C::CheckButton:
            showCheckWindow();
            break;
        case C::Print:
        case C::PrintButton:
        case C::PrintOnePage:
        case C::PrintPreview:
        case C::PrintAsText:
            runPrintCommand(command);
            break;
        case C::PrintEmpty:
            printEmptyForm();
            break;
        case C::Comment:
        case C::CommentButton:
            enterComment();
            break;
        case C::FieldDefinitionCsv:
            writeFieldDefinitions();
            break;
        case C::HelpDeskButton:
            openHelpDesk();
            break;
        case C::FieldCodeHints:
            // The hook gets the checked state after Qt has already toggled it; with no hook set
            // nothing happens.
            if (hooks.fieldCodeHints) hooks.fieldCodeHints(act->isChecked());
            break;
        case C::Exit:
        case C::ExitButton:
            // Closing goes through closeEvent, which can still refuse.
            close();
            break;
        case C::ControlFileCreate:
        case C::ControlFileCopy:
        case C::Transfer2005:
        case C::DataFilesCopyOut:
        case C::CopyData:
        case C::DataFilesCopyIn:
        case C::DataFilesDelete:
        case C::RenameDataFiles:
        case C::Archive:
        case C::RestoreArchive:
        case C::ListSavedForms:
            runHousekeeping(command);
            break;
        case C::PairForms:
            endFieldEditing();
            // When the session offers no pairing choice nothing is shown; after the dialog the
            // view and state are refreshed because the pairing may change the form.
            if (const auto choice = session_->pairingChoice()) {
                submission::ui::Tfrm0608set(*choice, this).exec();
                formView_->refresh();
                syncFormState();
            }
            break;
        case C::MasterData:
        case C::Advisers:
            runRegisterDialog(command);
            break;
        case C::Settings:
        case C::SettingsButton:
            runSettings();
            break;
        case C::XmlFileCheck:
            // Needs a session, so before create() the command does nothing.
            if (session_)
                submission::ui::runXmlFileCheckCommand(
                    this, *session_, services_.ui, startup_.programFolder, logic_.folders().temp,
                    startup_.mode.GeneralMode, formArea_);
            break;
        default:
            // The mailbox commands and any other unhandled command go to the mailbox part, which
            // exists only after create().
            if (mailbox_) mailbox_->run(command);
            break;
    }
}

void TfrmMain::runHousekeeping(Command command) {
    const CommandLine& commandLine = logic_.commandLine();
    // The template slot is filled only when the program was started on a template file.
    const housekeeping::ui::HousekeepingContext context{
        startup_.programFolder,
        logic_.folders().templates,
        logic_.folders().data,
        commandLine.kind == RequestKind::Template ? std::optional(commandLine.file) : std::nullopt,
        services_.ui,
        services_.system,
        services_.registry};
    // The command is a single value, so at most one of the branches below does its work.
    if (command == C::ControlFileCreate) housekeeping::ui::createControlFiles(context, this);
    if (command == C::ControlFileCopy) housekeeping::ui::copyControlFiles(context, this);
    if (command == C::Transfer2005) housekeeping::ui::transferLastYearsTemplates(context, this);

    // The windows over the saved data files; the mailbox hooks stay unset until it is built.
    housekeeping::ui::DataFileWindowContext files{catalogue_,
                                                  startup_.mode.GeneralMode,
                                                  startup_.mode.OrgPrefix,
                                                  logic_.folders().data,
                                                  logic_.folders().archive,
                                                  startup_.options,
                                                  services_.ui,
                                                  {},
                                                  {}};
    // Called by the data-file windows to open a file: the form id comes from the file's summary
    // header, and a file without a readable header gives an empty id, which is looked up like any
    // other.
    files.openCopy = [this](const std::filesystem::path& file) {
        const std::optional<form::BEVREC> header = form::readSummaryFile(file);
        const std::string formId = header ? header->FormId : std::string();
        const std::optional<std::filesystem::path> templatePath = catalogue_.templatePath(formId);
        if (!templatePath) {
            services_.ui.error(text::W("A(z) ") + formId + text::W(" nem található !"));
            return false;
        }
        const OpenFormState form = openFormState();
        const SaveQuestionForm question{form.open, form.editable, state_.ViewMode,
                                        startup_.options.AlwaysQuerySave || form.modified,
                                        form.save};
        // Cancelling the save question keeps the current form, and false tells the window that
        // nothing was opened.
        if (askToSave(SaveQuestionCaller::Replace, question, services_.ui) ==
            SaveQuestionOutcome::Cancelled) {
            return false;
        }
        // Opened editable (view mode off) as a copy.
        session_->openDataFile(file, *templatePath, false, true);
        formOpened();
        return true;
    };
    using housekeeping::TransferMode;
    // Both commands copy out; only DataFilesCopyOut passes true as the third argument.
    if (command == C::DataFilesCopyOut || command == C::CopyData)
        housekeeping::ui::transferDataFiles(files, TransferMode::CopyOut,
                                            command == C::DataFilesCopyOut, this);
    if (command == C::DataFilesCopyIn)
        housekeeping::ui::transferDataFiles(files, TransferMode::CopyIn, true, this);
    if (command == C::DataFilesDelete)
        housekeeping::ui::transferDataFiles(files, TransferMode::Delete, true, this);
    if (command == C::RenameDataFiles)
        housekeeping::ui::transferDataFiles(files, TransferMode::Rename, false, this);
    if (command == C::ListSavedForms)
        housekeeping::ui::listSavedForms(files, services_.system, startup_.programFolder, this);
    if (command == C::Archive || command == C::RestoreArchive) {
        housekeeping::ui::archiveDataFiles(files,
                                           command == C::Archive
                                               ? housekeeping::ArchiveDirection::Archive
                                               : housekeeping::ArchiveDirection::Restore,
                                           this);
    }
    // The housekeeping windows may have opened, moved or deleted data, so the commands are
    // evaluated again.
    refreshCommands();
}

void TfrmMain::setCalcOn(bool on) {
    // The flag is stored even with no session, so a later form picks it up through syncFormState.
    state_.CalcOn = on;
    if (session_) session_->setCalcOn(on);
    if (on) {
        timer1_->stop();
        calcOffAction_->setVisible(false);
    } else {
        // Shown at once, then toggled each second by timer1_, so switching calculation off gives
        // immediate feedback.
        calcOffAction_->setVisible(true);
        timer1_->start();
    }
    refreshCommands();
}

void TfrmMain::setMailboxAvailable(bool available) {
    // Polling runs only when the mailbox is available and a user is present; any other call stops
    // it.
    if (available && !logic_.commandLine().isUnattendedRun()) {
        kukucs_->start();
    } else {
        kukucs_->stop();
    }
}

void TfrmMain::setMessagesWaiting(bool waiting) {
    if (waiting) {
        // Starting only when inactive keeps repeated calls from restarting the blink phase.
        if (!torvTimer_->isActive()) torvTimer_->start();
    } else {
        torvTimer_->stop();
        // Stopping alone could leave the icon in its visible phase, so it is hidden explicitly.
        messageIcon_->hide();
    }
}

void TfrmMain::setZoom(int percent) {
    const int clamped = ZoomRange::clamp(percent);
    // The box is rewritten even when the value did not change, so it always shows the clamped
    // number.
    zoomBox_->setText(QString::number(clamped));
    const bool changed = clamped != state_.zoom;
    state_.zoom = clamped;
    refreshCommands();
    // The hook fires only on a change: with zoom at 100, setZoom(100) leaves the view alone, which
    // is why formOpened also sets the view's zoom directly.
    if (changed && hooks.zoomChanged) hooks.zoomChanged(clamped);
}

void TfrmMain::setStatusText(int panel, const std::string& cp1250) {
    // Panel numbers outside 0 to size − 1 are ignored silently.
    if (panel < 0 || panel >= static_cast<int>(panels_.size())) return;
    panels_[static_cast<std::size_t>(panel)]->setText(q(cp1250));
}

void TfrmMain::endFieldEditing() {
    // Moving focus onto the hidden button takes it out of the page view before the session is
    // asked to leave the field.
    focusButton_->setFocus(Qt::OtherFocusReason);
    // The field being edited is left: its exit handler calculates and checks.
    if (session_ && session_->leaveField()) {
        // The view is refreshed only when leaving the field changed something.
        if (formView_) formView_->refresh();
    }
}

void TfrmMain::connectSession() {
    FormSessionSettings settings;
    settings.programFolder = startup_.programFolder;
    settings.dataDir = logic_.folders().data;
    settings.generalMode = startup_.mode.GeneralMode;
    settings.testMode = startup_.TestMode;
    settings.programVersion = startup_.ProgramVersion;
    settings.caption = logic_.caption();
    if (logic_.commandLine().kind == RequestKind::Template)
        settings.startTemplate = logic_.commandLine().file;
    // Only interactive runs get a recovery folder.
    if (!logic_.commandLine().isUnattendedRun())
        settings.recoveryFolder = recoveryFolder(services_.system);
    // The session must exist before the objects below, because each of them keeps a reference to
    // it.
    session_ = std::make_unique<FormSession>(std::move(settings), startup_.options, services_.ui,
                                             services_.system, &services_.registry);

    printCommands_ = std::make_unique<print::PrintCommands>(*session_, startup_.options,
                                                            services_.ui, services_.system, this);
    mailbox_ = new MailboxWindowPart(*this, *session_, startup_, services_, logic_.folders());
    mailbox_->formReopened = [this] { formOpened(); };
    connect(this, &TfrmMain::pollMailbox, mailbox_, &MailboxWindowPart::poll);

    const FormSession::ViewParts parts = session_->viewParts();
    formView_ =
        new form::ui::FormView(parts.form, parts.pages, parts.entry, services_.ui, formArea_);
    formView_->setObjectName(QStringLiteral("formView"));
    // Ctrl+wheel over the form's scroll areas reaches eventFilter through these viewports.
    for (QScrollArea* area : formView_->findChildren<QScrollArea*>())
        area->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(formArea_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(formView_);

    TfrmEllenorzes::Hooks checkHooks;
    checkHooks.navigate = [this](calc::FieldIndex field, int instance) {
        goToField(field, instance);
    };
    // The check window reports whether its command may be enabled; not enabled means the window is
    // showing.
    checkHooks.setCheckCommandEnabled = [this](bool enabled) {
        checkWindowShown_ = !enabled;
        refreshCommands();
    };
    checkWindow_ = new TfrmEllenorzes(parts.checks, services_.ui, std::move(checkHooks), this);

    session_->onStatus = [this](int panel, const std::string& text) { setStatusText(panel, text); };
    session_->onReload = [this] {
        if (formView_) formView_->reload();
    };
    // A failed field-exit check: "&Javít" takes the focus back to the field once the move that
    // left it has ended.
    session_->onExitFailure = [this](const std::string& caption, const std::string& text,
                                     std::uint16_t did) {
        // When the user does not choose to correct the field, nothing more happens.
        if (!showErrorMessage({caption, text}, this)) return;
        // Deferred with a zero timer so the focus move that left the field finishes before focus
        // is put back; an id the session cannot find causes no refresh.
        QTimer::singleShot(0, this, [this, did] {
            if (!session_->focusFieldById(did)) return;
            formView_->refresh();
        });
    };
    hooks.openForm = [this] { return session_->openFormState(); };
    hooks.newForm = [this](const NewFormRequest& request) {
        // The wait cursor covers only the session call; formOpened runs after it is restored.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        session_->newForm(
            request.templatePath,
            masterDataFill(chosenMasterData(*masterData_, request, startup_.mode.GeneralMode)));
        QApplication::restoreOverrideCursor();
        formOpened();
    };
    hooks.openDataFile = [this](const OpenRequest& request, bool viewMode) {
        // Recovery is offered only for editable, non-copy opens; when an image is restored
        // instead, the requested file is not opened.
        if (!viewMode && !request.copy && offerRecovery(request.dataFile)) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        session_->openDataFile(request.dataFile, request.templatePath, viewMode, request.copy);
        QApplication::restoreOverrideCursor();
        formOpened();
    };
    hooks.closeForm = [this] {
        // The check window is emptied before the form goes, so it shows no results from the closed
        // form.
        checkWindow_->hideAndClear();
        session_->closeForm();
    };
    hooks.zoomChanged = [this](int percent) { formView_->setZoom(percent); };
    // Needs session_, so it runs last.
    connectMasterData();
}

void TfrmMain::connectMasterData() {
    // masterData_ owns the registers; the session gets only a raw pointer, so masterData_ must
    // outlive the session's use of it.
    masterData_ = std::make_unique<MasterData>(startup_.programFolder);
    // Each load message is shown as an error on its own; loading goes on regardless.
    for (const std::string& message : masterData_->load().messages) services_.ui.error(message);
    session_->setMasterData(masterData_.get());
    // The new-form dialog asks for the taxpayers first: registers changed on disk by another
    // instance are read again then.
    hooks.taxpayers = [this] {
        masterData_->refresh();
        return taxpayerRows(*masterData_).rows;
    };
    // The adviser and site hooks do not refresh first; they rely on the taxpayer hook having
    // refreshed just before.
    hooks.advisers = [this] { return adviserRows(*masterData_).rows; };
    hooks.sitesOf = [this](std::size_t taxpayer) { return siteRows(*masterData_, taxpayer).rows; };
}

// "Beállítások": the options change in memory and reach the session, the print settings (read
// from the options at each print) and the calculation.
void TfrmMain::runSettings() {
    endFieldEditing();
    // The dialog edits a model; startup_.options changes only when the dialog is accepted and
    // apply writes it back.
    SettingsModel model(startup_.options, state_.CalcOn, startup_.mode.GeneralMode,
                        startup_.TestMode);
    TfrmBeallitasok dialog(startup_.options, model, services_.ui, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const SettingsModel::Applied applied = model.apply(startup_.options);
    // Taken before applying so the warning below reflects a form that was already open.
    const bool formOpen = session_ && session_->isOpen();
    setCalcOn(applied.calcOn);
    if (session_) session_->applyOptions(applied.calcOn);
    // The warning appears only when calculation was off and is now switched on with a form open.
    if (formOpen && applied.calcSwitchedOn)
        services_.ui.information(text::W("Figyelem"), SettingsModel::calcOnWarning());
}

// A register dialog runs under the register lock, over registers read again when another
// instance changed them; its file is written when it closes after a change.
void TfrmMain::runRegisterDialog(Command command) {
    // The lock names this user, host and process; when it cannot be taken, the lock's message is
    // shown and no dialog opens.
    const RegisterLock lock = lockRegisters(
        startup_.programFolder, LockHolder{services_.system.userName(), services_.system.hostName(),
                                           static_cast<long>(QCoreApplication::applicationPid())});
    if (!lock.ok) {
        services_.ui.error(lock.message);
        return;
    }
    // The registers are read again before the dialog, and each message is reported as an error.
    for (const std::string& message : masterData_->refresh().messages) services_.ui.error(message);
    const bool taxpayers = command == C::MasterData;
    bool changed = false;
    if (taxpayers) {
        TfrmTorzsAdatok dialog(*masterData_, startup_.mode.GeneralMode, services_.ui, this);
        dialog.exec();
        changed = dialog.changed();
    } else {
        TfrmAdoTanacsadok dialog(masterData_->advisers(), services_.ui, this);
        dialog.exec();
        changed = dialog.changed();
    }
    // An unchanged register is not written.
    if (!changed) return;
    const MasterData::WriteResult written =
        taxpayers ? masterData_->saveTaxpayers() : masterData_->saveAdvisers();
    // A notice is shown as a warning even on success, and a failure then adds an error, so both
    // can appear.
    if (!written.notice.empty()) services_.ui.warning(written.notice);
    if (!written.ok) services_.ui.error(written.message);
}

void TfrmMain::formOpened() {
    // Results from the previous form are cleared first.
    checkWindow_->hideAndClear();
    // Every opened form starts at 100 %.
    setZoom(100);
    if (formView_) formView_->setZoom(100);
    syncFormState();
    // The mailbox part exists only after create().
    if (mailbox_) mailbox_->showState();
}

void TfrmMain::syncFormState() {
    const FormDisplayState shown = session_->displayedState();
    state_.FormOpen = shown.open;
    state_.Editable = shown.editable;
    state_.ViewMode = shown.viewMode;
    // Once a form shows outside view mode, the command-line run restrictions end.
    if (!state_.ViewMode) state_.CommandLineRun = false;
    state_.formHasChecks = shown.hasChecks;
    state_.attachmentsAllowed = shown.attachmentsAllowed;
    state_.guideExists = shown.guideExists;
    state_.pairingMainForm = shown.pairingMainForm;
    // Goes last because setCalcOn also runs refreshCommands, which then sees all the fields set
    // above.
    setCalcOn(shown.calcOn);
}

void TfrmMain::saveForm() {
    // Ends editing first so the value being typed is part of what is saved.
    endFieldEditing();
    session_->save();
    syncFormState();
}

void TfrmMain::clearData() {
    endFieldEditing();
    // A false answer means nothing was cleared, and the state stays as it was.
    if (!session_->clearData()) return;
    // The current zoom is sent to the view again after clearing.
    formView_->setZoom(state_.zoom);
    syncFormState();
}

void TfrmMain::showCheckWindow() {
    endFieldEditing();
    // The check window's own hook then disables the Check command while it is shown.
    checkWindow_->show();
    checkWindow_->raise();
}

void TfrmMain::goToField(calc::FieldIndex field, int instance) {
    // The session leaves the field being edited before it moves.
    if (!session_->goToField(field, instance)) return;
    formView_->refresh();
    // Focus goes to the page view so typing continues in the reached field.
    formView_->pageView()->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::replayStep(bool backward) {
    // When there is no step to undo or redo, nothing is refreshed.
    if (!(backward ? session_->undo() : session_->redo())) return;
    formView_->refresh();
    formView_->pageView()->setFocus(Qt::OtherFocusReason);
    syncFormState();
}

bool TfrmMain::offerRecovery(const std::optional<std::filesystem::path>& dataFile) {
    // Nothing is asked without a user: the images stay.
    if (!session_ || logic_.commandLine().isUnattendedRun() ||
        ScriptedInteraction::requestedByEnvironment())
        return false;
    // Each image is asked about at most once per run: recoveryAsked_ remembers every file already
    // offered.
    for (const RecoveryEntry& entry : recoveryOffers(recoveryFolder(services_.system), dataFile)) {
        if (!recoveryAsked_.insert(entry.file).second) continue;
        switch (recoveryChoice(showMessageBox(recoveryQuestion(entry.read.value), this))) {
            case RecoveryChoice::Restore:
                // When closing the current form is cancelled, the whole offer stops and the
                // requested open goes ahead.
                if (!session_->close(SaveQuestionCaller::Replace)) return false;
                // A failed restore goes on to the next image.
                if (!session_->restoreRecovery(entry.file)) break;
                formOpened();
                return true;
            case RecoveryChoice::Discard:
                // Later keeps the image on disk; only Discard removes it.
                removeRecoveryImage(entry.file);
                break;
            case RecoveryChoice::Later:
                break;
        }
    }
    // True only when an image replaced the form, which tells the open-data-file hook to skip its
    // own file.
    return false;
}

void TfrmMain::recalculate() {
    endFieldEditing();
    // Anything but Yes cancels.
    if (services_.ui.question(text::W("Indulhat a számított mezők újraszámítása ?"),
                              Buttons::YesNoSafe) != Answer::Yes)
        return;
    {
        // The braces end the wait box before syncFormState refreshes the window.
        const WaitBoxScope wait(recalculationWaitBox(), this);
        session_->recalculate(false);
    }
    syncFormState();
}

// "Véletlen feltöltés" (test mode): every field a user could type into gets a random value the
// field accepts, and everything is calculated again.
void TfrmMain::randomFillForm() {
    endFieldEditing();
    if (!session_->editable()) return;
    // The seed is the clock's tick count cut to 32 bits, so each run fills different values.
    const auto seed = static_cast<std::uint32_t>(services_.system.now().time_since_epoch().count());
    session_->fillRandomly(seed);
    {
        const WaitBoxScope wait(recalculationWaitBox(), this);
        session_->recalculate(false);
    }
    syncFormState();
}

OpenFormState TfrmMain::openFormState() const {
    // Before create() the hook is unset and a default state stands for no form.
    return hooks.openForm ? hooks.openForm() : OpenFormState{};
}

void TfrmMain::newForm() {
    endFieldEditing();
    const OpenFormState form = openFormState();
    const SaveQuestionForm question{form.open, form.editable, state_.ViewMode,
                                    startup_.options.AlwaysQuerySave || form.modified, form.save};
    if (askToSave(SaveQuestionCaller::Replace, question, services_.ui) ==
        SaveQuestionOutcome::Cancelled) {
        // A cancelled save question also ends view mode.
        state_.ViewMode = false;
        refreshCommands();
        return;
    }
    const NewFormChoice choice(catalogue_, startup_.mode.GeneralMode);
    TfrmNewForm dialog(choice, services_.ui, this);
    // Each hook is optional; a dialog without one simply lacks that list.
    if (hooks.taxpayers) dialog.setTaxpayers(hooks.taxpayers());
    if (hooks.advisers) dialog.setAdvisers(hooks.advisers());
    if (hooks.sitesOf) dialog.setSiteSource(hooks.sitesOf);
    dialog.exec();
    if (dialog.request()) {
        state_.ViewMode = false;
        // A new form always starts with calculation switched on, before the session creates it.
        setCalcOn(true);
        if (hooks.newForm) hooks.newForm(*dialog.request());
    }
    // Runs whether a form was chosen or not.
    refreshCommands();
}

void TfrmMain::runPrintCommand(Command command) {
    if (!printCommands_ || !session_ || !session_->isOpen()) return;
    endFieldEditing();
    // The run state is filled again before each print, so PrintCommands always reads the current
    // mode and options.
    print::PrintRunState& run = printCommands_->state;
    run.commandLineRun = state_.CommandLineRun;
    run.xmlEditing = state_.xmlEditing;
    run.programVersion = startup_.ProgramVersion;
    run.generalMode = startup_.mode.GeneralMode;
    run.organisation = session_->packageDescription().RNev;
    run.barcodeOption = startup_.ini.Vonalkod;
    run.vkPrint = session_->packageDescription().VKPrint;
    // Assumes the PrintCommonIds action exists, which buildCommands creates from the table.
    run.fieldCodes = action(C::PrintCommonIds)->isChecked();
    switch (command) {
        case C::PrintOnePage:
            printCommands_->printOnePage();
            break;
        case C::PrintPreview:
            printCommands_->preview();
            break;
        case C::PrintAsText:
            printCommands_->printAsText();
            break;
        // Print and PrintButton both land here.
        default:
            printCommands_->print();
            break;
    }
    refreshCommands();
}

void TfrmMain::printEmptyForm() {
    if (!printCommands_) return;
    const NewFormChoice choice(catalogue_, startup_.mode.GeneralMode);
    TfrmNewForm dialog(choice, services_.ui, this);
    // Only the form list is shown: an empty form needs no taxpayer data, no open form and no save
    // question.
    dialog.showFormListOnly();
    dialog.exec();
    if (dialog.request()) printCommands_->printEmpty(dialog.request()->templatePath);
    refreshCommands();
}

void TfrmMain::openForm(bool viewMode) {
    endFieldEditing();
    if (viewMode) {
        // View mode is set before the save question so the question sees it; abandon undoes both
        // flags.
        state_.ViewMode = true;
        state_.CommandLineRun = true;
    }
    const OpenFormState form = openFormState();
    const SaveQuestionForm question{form.open, form.editable, state_.ViewMode,
                                    startup_.options.AlwaysQuerySave || form.modified, form.save};
    const auto abandon = [this] {
        state_.ViewMode = false;
        state_.CommandLineRun = false;
        refreshCommands();
    };
    if (askToSave(SaveQuestionCaller::Replace, question, services_.ui) ==
        SaveQuestionOutcome::Cancelled) {
        abandon();
        return;
    }
    // Built lazily and kept until setCatalogue drops it; its file list is refreshed on every open.
    if (!openModel_) {
        openModel_ = std::make_unique<OpenDialogModel>(catalogue_, startup_.mode.GeneralMode,
                                                       startup_.mode.OrgPrefix);
    }
    std::optional<std::string> owner;
    // When the ini asks for it, the list is limited to the current user's files.
    if (startup_.ini.owner) owner = services_.system.userName();
    openModel_->refresh(logic_.folders().data, owner);
    TfrmOpenDlg dialog(*openModel_, startup_.options, services_.ui, viewMode, this);
    dialog.exec();
    if (!dialog.request()) {
        abandon();
        return;
    }
    if (hooks.openDataFile) hooks.openDataFile(*dialog.request(), viewMode);
    refreshCommands();
}

void TfrmMain::closeForm() {
    const OpenFormState form = openFormState();
    const SaveQuestionForm question{form.open, form.editable, state_.ViewMode,
                                    startup_.options.AlwaysQuerySave || form.modified, form.save};
    // The question comes before endFieldEditing here, unlike in newForm and openForm.
    if (askToSave(SaveQuestionCaller::MenuClose, question, services_.ui) ==
        SaveQuestionOutcome::Cancelled)
        return;
    endFieldEditing();
    if (hooks.closeForm) hooks.closeForm();
    state_.FormOpen = false;
    state_.Editable = true;
    state_.submissionState = 0;
    state_.ViewMode = false;
    state_.CommandLineRun = false;
    setCalcOn(true);
    // Panel 0 (the version) and panel 4 keep their text.
    for (int panel : {1, 2, 3, 5}) setStatusText(panel, "");
    refreshCommands();
}

void TfrmMain::showHelp() {
    const std::optional<std::filesystem::path> index = helpIndex(startup_.programFolder);
    if (!index) {
        services_.ui.error(helpMissingMessage());
        return;
    }
    // The system's handler is tried first; success ends here.
    if (services_.ui.shellOpen(index->string())) return;
    // Without a browser the bundled pages show in a window of the program.
    auto* browser = findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    if (browser == nullptr) {
        browser = new QTextBrowser(this);
        browser->setObjectName(QStringLiteral("helpBrowser"));
        browser->setWindowFlag(Qt::Window);
        browser->setWindowTitle(q(text::W("Súgó")));
        browser->resize(760, 600);
    }
    browser->setSource(QUrl::fromLocalFile(QString::fromStdString(index->string())));
    browser->show();
    browser->raise();
}

void TfrmMain::showEncryptionGuide() {
    // The guide is expected in a fixed place under the program folder.
    const std::filesystem::path guide = startup_.programFolder / "zarvex" / "zarvex.pdf";
    if (!services_.ui.shellOpen(guide.string()))
        services_.ui.error(guideReaderMissingMessage(true));
}

void TfrmMain::startCalculator() {
    const std::string& program = logic_.calculator();
    // Started on its own, never through a shell; the window does not wait for it.
    if (program.empty() || !QProcess::startDetached(QString::fromStdString(program), {})) {
        services_.ui.warning(calculatorMissingMessage());
    }
}

void TfrmMain::showAbout() {
    showAboutBox({startup_, logic_.commandLine(), session_.get()}, services_.ui, this);
}

void TfrmMain::enterComment() {
    endFieldEditing();
    // The comment is part of the data: the next save writes it.
    if (const std::optional<std::string> typed = editComment(session_->comment(), this))
        session_->setComment(*typed);
}

void TfrmMain::writeFieldDefinitions() {
    endFieldEditing();
    // The definitions are written into the data folder.
    session_->saveFieldDefinitions(logic_.folders().data);
}

void TfrmMain::openHelpDesk() {
    const std::string address = helpDeskAddressOf({startup_, logic_.commandLine(), session_.get()});
    // An empty address does nothing; the address goes to shellOpen as UTF-8.
    if (!address.empty() && !services_.ui.shellOpen(text::toUtf8(address)))
        services_.ui.warning(addressNotOpenedMessage(address));
}

void TfrmMain::showInstalledForms() {
    // A modal box on the stack; its child widgets go with it when the method returns.
    QDialog box(this);
    box.setObjectName(QStringLiteral("InstalledFormsBox"));
    box.setWindowTitle(q(commandCaption(C::InstalledFormsList, false)));
    auto* layout = new QVBoxLayout(&box);
    auto* grid = new QTreeWidget(&box);
    grid->setObjectName(QStringLiteral("installedForms"));
    grid->setRootIsDecorated(false);
    QStringList titles;
    for (const std::string& title : installedFormColumns()) titles << q(title);
    grid->setHeaderLabels(titles);
    const std::vector<int> widths = installedFormColumnWidths();
    // As many columns get a width as installedFormColumnWidths returns.
    for (std::size_t i = 0; i < widths.size(); ++i)
        grid->setColumnWidth(static_cast<int>(i), widths[i]);
    for (const InstalledFormRow& row : installedFormRows(logic_.folders().templates)) {
        auto* item = new QTreeWidgetItem(grid);
        item->setText(0, q(row.formId));
        item->setText(1, q(row.version));
        item->setText(2, q(row.file));
        item->setText(3, q(row.name));
    }
    layout->addWidget(grid);
    auto* ok = new QPushButton(QStringLiteral("&Ok"), &box);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    box.resize(660, 360);
    box.exec();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // Without a screen 96 dpi is assumed.
    const int dpi = screen() ? static_cast<int>(screen()->logicalDotsPerInchX()) : 96;
    logic_.firstShown(dpi);
    panels_[0]->setText(q(logic_.versionStatusText()));
    CatalogueRequest request;
    request.templateDir = logic_.folders().templates;
    request.generalMode = startup_.mode.GeneralMode;
    request.orgPrefix = startup_.mode.OrgPrefix;
    if (logic_.commandLine().kind == RequestKind::Template)
        request.startTemplate = logic_.commandLine().file;
    // The catalogue is built only on the first show, and setCatalogue refreshes the commands.
    setCatalogue(buildCatalogue(request));
    if (!logic_.commandLine().isUnattendedRun()) warnWhenEmpty(catalogue_, services_.ui);
    // Both follow-ups go through a zero timer, so the window is painted before a diagnostic run or
    // a recovery question starts.
    if (isDiagnosticRun(logic_.commandLine().kind))
        QTimer::singleShot(0, this, [this] { runCommandLineRun(); });
    else
        QTimer::singleShot(0, this, [this] { offerRecovery(std::nullopt); });
}

void TfrmMain::runCommandLineRun() {
    DiagnosticRunContext run{
        *session_,
        logic_.folders().templates,
        logic_.folders().data,
        BatchLog(kBatchLogName),
        services_.system,
        services_.ui,
        [this](const std::string& caption) { setWindowTitle(q(caption)); },
        [this](int panel, const std::string& text) { setStatusText(panel, text); }};
    runDiagnostic(run, logic_.commandLine());
    // The window closes through closeEvent once the run is done.
    close();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Ctrl+wheel is consumed even with a zero vertical delta, so the scroll area never scrolls
        // while Ctrl is held.
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int steps = wheel->angleDelta().y();
            // One zoom step per event whatever the delta's size, and through runCommand, so a
            // disabled zoom button blocks it.
            if (steps != 0) runCommand(steps > 0 ? C::ZoomInButton : C::ZoomOutButton);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    endFieldEditing();
    // When the logic refuses, for example after a cancelled save question, the event is ignored
    // and the window stays open.
    if (!logic_.close(openFormState())) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace zeno::shell
