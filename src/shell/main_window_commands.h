// The commands of the main window (menus, menu items and toolbar buttons) and the one function
// that decides, from the program's state, which of them are enabled and visible. The window only
// applies the answer to its widgets.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>

namespace zeno::shell {

enum class Command {
    // Menu "Adatok"
    DataMenu,
    NewForm,
    OpenForm,
    SaveForm,
    CloseForm,
    Undo,
    Redo,
    Recalculate,
    PairForms,
    Comment,
    ClearData,
    ImportMenu,
    ImportSingle,
    ImportGroup,
    Attachments,
    ControlFileCreate,
    ControlFileCopy,
    OpenForView,
    ListSavedForms,
    CopyMenu,
    CopySingle,
    CopyContributionGroup,
    XmlMenu,
    XmlOpenForView,
    XmlOpenForEdit,
    XmlMerge,
    DataFileMenu,
    DataFilesCopyOut,
    DataFilesCopyIn,
    DataFilesDelete,
    Print,
    PrintAsText,
    PrintPreview,
    PrintOnePage,
    PrintEmpty,
    PrintEnvelope,
    RandomFill,
    // Top-level "Ellenőrzés"
    Check,
    // Menu "Kapcsolat az Ügyfélkapuval"
    GatewayMenu,
    MarkForSending,
    TestPosting,
    WithdrawMark,
    XmlCheckAndMark,
    PrepareSignature,
    XmlPrepareSignature,
    GatewayUpload,
    OfficeGateway,
    // Menu "Átutalás"
    TransferMenu,
    TransferStart,
    HomebankSet,
    HomebankPrograms,
    // Menu "Szerviz"
    ServiceMenu,
    Settings,
    MasterData,
    Advisers,
    Transfer2005,
    EncryptionMenu,
    EncryptionStart,
    EncryptionHelp,
    DevelopersMenu,
    TestImportFile,
    FieldCodeHints,
    FieldDefinitionCsv,
    SaveCommonIds,
    PrintCommonIds,
    XmlFileCheck,
    XmlGenerateCheck,
    InstalledFormsList,
    Archive,
    RestoreArchive,
    CopyData,
    RenameDataFiles,
    Help,
    FillingGuide,
    About,
    // Top-level "Kilépés"
    Exit,
    // Toolbar
    NewButton,
    OpenButton,
    SaveButton,
    CommentButton,
    UploadButton,
    HelpDeskButton,
    PrintButton,
    CheckButton,
    ClearButton,
    ZoomOutButton,
    ZoomInButton,
    SettingsButton,
    CalculatorButton,
    ExitButton,
};

inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(Command::ExitButton) + 1;

// Who carries a command out. A command is enabled only while its subsystem is built.
enum class Subsystem {
    Shell,         // the main window itself: new, open, save, close, zoom, help, ...
    DataFiles,     // saving and clearing form data
    Calculation,   // recalculation of calculated fields, the random fill of test mode
    Checking,      // the check run and its window
    Printing,      // printing, preview, envelopes
    Submission,    // marking for sending, the mailbox, the encryption program
    Xml,           // form-data XML: viewing, editing, merging, checking
    Import,        // data import and test import files
    Attachments,   // attachment handling
    Pairing,       // main forms and their sub-forms
    ControlFiles,  // control-file export
    Housekeeping,  // copying, deleting, renaming, archiving and listing data files
    GroupCopy,     // the group copy of paired returns
    YearTransfer,  // last year's templates
    MasterData,    // taxpayer and adviser registers
    SettingsDialog,
    Unspecified,  // bank transfer, saving common identifiers: never built
};

struct CommandInfo {
    Command id;
    std::optional<Command> parent;  // the menu that holds it; none for top-level and toolbar
    const char* caption;            // UTF-8; for a toolbar button its hint
    const char* shortcut;           // "Ctrl+U", "F1" or ""
    Subsystem subsystem;
    // The usual desktop key of the command where the program's own keys leave it free: it
    // works beside `shortcut` and is named in the menu item too.
    const char* desktopShortcut = "";
};

// The keys named in a command's menu item: "Ctrl+E, Ctrl+S"; empty without any.
std::string shortcutText(const CommandInfo& info);

// Every command in menu order, then the toolbar buttons left to right.
std::span<const CommandInfo> commandTable();
const CommandInfo& commandInfo(Command command);
// The caption as Windows-1250; the gateway menu names the office gateway too in general mode.
std::string commandCaption(Command command, bool generalMode);

// The subsystems built in this program (the commands of the others are disabled).
std::set<Subsystem> builtSubsystems();

// What the enabling rules look at.
struct ProgramState {
    bool catalogueEmpty = false;
    bool FormOpen = false;
    bool Editable = true;
    bool ViewMode = false;
    bool CommandLineRun = false;
    bool CalcOn = true;
    bool GeneralMode = false;
    bool TestMode = false;
    bool PublicMode = false;
    bool startedOnTemplate = false;  // the program was started on one template
    bool xmlEditing = false;         // an XML file is open for editing
    bool printableAsText = false;    // the open form can be printed as text
    bool formHasChecks = false;      // the open form has checks
    int zoom = 100;
    int submissionState = 0;  // 0 editable ... 4 rejected
    bool mailboxExists = false;
    bool controlDescriptions = false;  // the template folder holds *.kvf
    bool guideExists = false;          // the open form's filling guide (.pdf)
    bool pairingMainForm = false;      // the open form is a main form of the pairing family
    bool attachmentsAllowed = false;   // the open form's package allows attachments
    bool digitalSignature = false;     // option digitalis_alairas
    bool homebanking = false;          // option Homebanking
    bool calculatorFound = false;
    std::set<Subsystem> built = builtSubsystems();
};

struct CommandState {
    bool enabled = false;
    bool visible = true;
    friend bool operator==(const CommandState&, const CommandState&) = default;
};

class CommandStates {
  public:
    CommandState& operator[](Command c) { return states_[static_cast<std::size_t>(c)]; }
    const CommandState& operator[](Command c) const { return states_[static_cast<std::size_t>(c)]; }

  private:
    std::array<CommandState, kCommandCount> states_{};
};

// The menu item a toolbar button stands for; none for a button with rules of its own (help
// desk, print, zoom, calculator).
std::optional<Command> menuTwin(Command button);

// The enabling rules, recomputed after every command that changes the state. An item of a
// disabled menu is reported disabled too; a toolbar button is enabled exactly when its menu
// twin is.
CommandStates commandStates(const ProgramState& state);

}  // namespace zeno::shell
