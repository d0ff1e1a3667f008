/*
 * Checks commandStates, which turns a ProgramState into an enabled and a visible flag for each
 * command, first against a hand-written table of seven states and then against rules that hold
 * across states. The state builders all start from a default ProgramState with every subsystem
 * marked built, so table cells show the enabling rules rather than what this build contains; the
 * subsystem test then swaps in builtSubsystems() and compares. Other tests set single flags, such
 * as zoom, submission, test mode or XML editing, and check a few commands, and the last one checks
 * captions and shortcuts.
 */
#include "shell/main_window_commands.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using C = Command;

// Every subsystem that will be built; the unspecified commands never are.
std::set<Subsystem> everySubsystem() {
    std::set<Subsystem> all;
    // Walks the whole command table, so a subsystem is included when at least one command names
    // it; the set drops duplicates, and Unspecified is left out so it is never marked built.
    for (const CommandInfo& info : commandTable()) {
        if (info.subsystem != Subsystem::Unspecified) all.insert(info.subsystem);
    }
    return all;
}

// The states of the table, every subsystem built so that the rules themselves show.
ProgramState noForm() {
    // Every other state builder starts here, directly or through formOpen, so each column inherits
    // the full built set.
    ProgramState s;
    s.built = everySubsystem();
    return s;
}
ProgramState formOpen() {
    ProgramState s = noForm();
    s.FormOpen = true;
    s.formHasChecks = true;
    s.printableAsText = true;
    s.guideExists = true;
    s.attachmentsAllowed = true;
    // 150 lies strictly between the zoom limits that ZoomLimitsAndSubmissionStates finds at 100
    // and 250, so both zoom buttons are enabled in every column built on this state.
    s.zoom = 150;
    return s;
}
ProgramState viewMode() {
    ProgramState s = formOpen();
    // View mode is only checked together with a command-line run and a read-only form;
    // CommandLineRun without ViewMode is covered by its own test further down.
    s.ViewMode = true;
    s.CommandLineRun = true;
    s.Editable = false;
    return s;
}
ProgramState generalOpen() {
    ProgramState s = formOpen();
    s.GeneralMode = true;
    return s;
}
ProgramState calcOff() {
    ProgramState s = formOpen();
    // The only difference from formOpen, so a command whose letter differs between the second and
    // fifth columns depends on CalcOn: Recalculate, for example, reads 'E' with a form open and
    // '.' here.
    s.CalcOn = false;
    return s;
}
ProgramState emptyCatalogue() {
    ProgramState s = noForm();
    // Differs from noForm by this flag alone: Help and ServiceMenu, enabled with no form, are '.'
    // in this column.
    s.catalogueEmpty = true;
    return s;
}
ProgramState generalNoForm() {
    ProgramState s = noForm();
    // Kept apart from generalOpen so the table shows what general mode allows before a form is
    // opened; RenameDataFiles, for one, is 'E' with no form and '.' here.
    s.GeneralMode = true;
    return s;
}

// One column per state, in this order: no form, form open, view mode (command-line run),
// general mode with a form, calculated fields off, empty catalogue, general mode without a form.
// "E" enabled, "." disabled, "e" hidden but enabled, "h" hidden and disabled.
struct Row {
    Command command;
    // Must hold one letter per state, seven in all, since the test indexes it by column without
    // checking its length.
    const char* states;
};

// clang-format off
const Row kTable[] = {
    {C::DataMenu,              "EEEEEEE"},
    {C::NewForm,               "EE.EE.E"},
    {C::OpenForm,              "EE.EE.E"},
    {C::SaveForm,              ".E.EE.."},
    {C::CloseForm,             ".EEEE.."},
    {C::Undo,                  ".E.EE.."},
    {C::Redo,                  ".E.EE.."},
    {C::Recalculate,           ".E.E..."},
    {C::PairForms,             "......."},
    {C::Comment,               ".E.EE.."},
    {C::ClearData,             ".E.EE.."},
    {C::ImportMenu,            "EE.EE.E"},
    {C::ImportSingle,          "EE.EE.E"},
    {C::ImportGroup,           "E.....E"},
    {C::Attachments,           ".EEEE.."},
    {C::ControlFileCreate,     "......."},
    {C::ControlFileCopy,       "E....E."},
    {C::OpenForView,           "EE.EE.E"},
    {C::ListSavedForms,        "E....EE"},
    {C::CopyMenu,              "E....EE"},
    {C::CopySingle,            "E....EE"},
    {C::CopyContributionGroup, "E....E."},
    {C::XmlMenu,               "E....EE"},
    {C::XmlOpenForView,        "E....EE"},
    {C::XmlOpenForEdit,        "E....E."},
    {C::XmlMerge,              "E....E."},
    {C::DataFileMenu,          "E....EE"},
    {C::DataFilesCopyOut,      "E....EE"},
    {C::DataFilesCopyIn,       "E....EE"},
    {C::DataFilesDelete,       "E....EE"},
    {C::Print,                 ".E.EE.."},
    {C::PrintAsText,           "hEhEEhh"},
    {C::PrintPreview,          ".E.EE.."},
    {C::PrintOnePage,          ".E.EE.."},
    {C::PrintEmpty,            "E....EE"},
    {C::PrintEnvelope,         ".E..E.."},
    {C::RandomFill,            "heeeehh"},
    {C::Check,                 ".E.EE.."},
    {C::GatewayMenu,           "EE.EE.E"},
    {C::MarkForSending,        ".E.EE.."},
    {C::TestPosting,           "hhhhhhh"},
    {C::WithdrawMark,          "......."},
    {C::XmlCheckAndMark,       "E.....E"},
    {C::PrepareSignature,      "......."},
    {C::XmlPrepareSignature,   "......."},
    {C::GatewayUpload,         "EE.EE.E"},
    {C::OfficeGateway,         "eehEehE"},
    {C::TransferMenu,          "hhhhhhh"},
    {C::TransferStart,         "......."},
    {C::HomebankSet,           "......."},
    {C::HomebankPrograms,      "......."},
    {C::ServiceMenu,           "EEEEE.E"},
    {C::Settings,              "EE.EE.E"},
    {C::MasterData,            "EE.EE.E"},
    {C::Advisers,              "EE..E.."},
    {C::Transfer2005,          "EE..E.."},
    {C::EncryptionMenu,        "E.....E"},
    {C::EncryptionStart,       "E.....E"},
    {C::EncryptionHelp,        "E.....E"},
    {C::DevelopersMenu,        "EE.EE.E"},
    {C::TestImportFile,        ".E.EE.."},
    {C::FieldCodeHints,        "EE.EE.E"},
    {C::FieldDefinitionCsv,    ".E.EE.."},
    {C::SaveCommonIds,         "hhhhhhh"},
    {C::PrintCommonIds,        ".E.EE.."},
    {C::XmlFileCheck,          "E.....E"},
    {C::XmlGenerateCheck,      ".E.EE.."},
    {C::InstalledFormsList,    "EE.EE.E"},
    {C::Archive,               "E.....E"},
    {C::RestoreArchive,        "E.....E"},
    {C::CopyData,              "ehhhhhe"},
    {C::RenameDataFiles,       "E......"},
    {C::Help,                  "EEEEE.E"},
    {C::FillingGuide,          ".E.EE.."},
    {C::About,                 "EE.EE.E"},
    {C::Exit,                  "EEEEEEE"},
    {C::NewButton,             "EE.EE.E"},
    {C::OpenButton,            "EE.EE.E"},
    {C::SaveButton,            ".E.EE.."},
    {C::CommentButton,         ".E.EE.."},
    {C::UploadButton,          "EE.EE.E"},
    {C::HelpDeskButton,        "EE.EE.E"},
    {C::PrintButton,           ".EEEE.."},
    {C::CheckButton,           ".E.EE.."},
    {C::ClearButton,           ".E.EE.."},
    {C::ZoomOutButton,         ".EEEE.."},
    {C::ZoomInButton,          ".EEEE.."},
    {C::SettingsButton,        "EE.EE.E"},
    {C::CalculatorButton,      "eeeeeee"},
    {C::ExitButton,            "EEEEEEE"},
};
// clang-format on

TEST(MainWindowCommands, EnablingTableOverTheStates) {
    ASSERT_EQ(std::size(kTable), kCommandCount);  // every command has its row
    // The seven states in column order; names, below, must stay parallel to it so failure messages
    // name the right column.
    const ProgramState states[] = {noForm(),  formOpen(),       viewMode(),     generalOpen(),
                                   calcOff(), emptyCatalogue(), generalNoForm()};
    const char* names[] = {"no form",  "form open",       "view mode",       "general mode",
                           "calc off", "empty catalogue", "general, no form"};
    for (std::size_t column = 0; column < std::size(states); ++column) {
        CommandStates result = commandStates(states[column]);
        for (const Row& row : kTable) {
            char expected = row.states[column];
            // The first member is the enabled flag and the second the visible one, as the legend
            // reads: PrintAsText's 'h' with no form gives {false, false}, its 'E' with a form open
            // {true, true}, and CalculatorButton's 'e' gives {true, false} in every column.
            CommandState want{expected == 'E' || expected == 'e',
                              expected == 'E' || expected == '.'};
            EXPECT_EQ(result[row.command], want)
                << commandInfo(row.command).caption << " in state " << names[column];
        }
    }
}

// A toolbar button that stands for a menu item is enabled exactly when the item is, whatever the
// state: every combination of the flags the rules read.
TEST(MainWindowCommands, ToolbarButtonsFollowTheirMenuItems) {
    // Pointers to the nine bool members of ProgramState that the enabling rules read, so one loop
    // can set any subset of them; every other member, built included, keeps its default.
    bool ProgramState::*const flags[] = {
        &ProgramState::catalogueEmpty, &ProgramState::FormOpen,       &ProgramState::Editable,
        &ProgramState::ViewMode,       &ProgramState::CommandLineRun, &ProgramState::CalcOn,
        &ProgramState::GeneralMode,    &ProgramState::xmlEditing,     &ProgramState::formHasChecks,
    };
    int twins = 0;
    // Runs through all 2^9 = 512 combinations of those flags.
    for (unsigned bits = 0; bits < (1u << std::size(flags)); ++bits) {
        ProgramState state;
        // Bit i of the counter sets flags[i]: bits = 5 (binary 101) turns on catalogueEmpty and
        // Editable and leaves the other seven false.
        for (std::size_t i = 0; i < std::size(flags); ++i) state.*flags[i] = (bits >> i) & 1u;
        const CommandStates result = commandStates(state);
        for (const CommandInfo& info : commandTable()) {
            // Only commands that menuTwin maps to a menu item are compared; every other command is
            // skipped.
            const std::optional<Command> twin = menuTwin(info.id);
            if (!twin) continue;
            // Counted in the first combination alone, so twins ends as the number of commands
            // having a twin, not that number times 512.
            if (bits == 0) ++twins;
            EXPECT_EQ(result[info.id].enabled, result[*twin].enabled)
                << info.caption << " in state " << bits;
        }
    }
    EXPECT_EQ(twins, 9);
}

TEST(MainWindowCommands, CommandsOfSubsystemsNotBuiltAreDisabled) {
    const std::set<Subsystem> built = builtSubsystems();
    for (ProgramState state : {noForm(), formOpen(), generalOpen()}) {
        state.built = built;
        CommandStates result = commandStates(state);
        ProgramState everything = state;
        everything.built = everySubsystem();
        CommandStates unrestricted = commandStates(everything);
        for (const CommandInfo& info : commandTable()) {
            // The parent is looked up in the restricted result, so a menu switched off because its
            // subsystem is missing also switches off each command under it.
            bool parentOn = !info.parent || result[*info.parent].enabled;
            // A command is expected on only when its subsystem is in the real built set, its
            // parent is on, and the same state with every subsystem built enables it.
            bool expected =
                built.contains(info.subsystem) && parentOn && unrestricted[info.id].enabled;
            EXPECT_EQ(result[info.id].enabled, expected) << info.caption;
        }
    }
    // A lambda called at once builds the form-open state with the real built set for the spot
    // checks below.
    CommandStates open = commandStates([] {
        ProgramState s = formOpen();
        s.built = builtSubsystems();
        return s;
    }());
    EXPECT_TRUE(open[C::Print].enabled);     // printing is built
    EXPECT_TRUE(open[C::Settings].enabled);  // the settings dialog is built
    // Off although formOpen allows attachments and the table enables Attachments in that column,
    // so the restriction to builtSubsystems() is what turns it off here.
    EXPECT_FALSE(open[C::Attachments].enabled);
    EXPECT_TRUE(open[C::SaveForm].enabled);
    EXPECT_TRUE(open[C::Check].enabled);
    EXPECT_TRUE(open[C::Recalculate].enabled);
    EXPECT_TRUE(open[C::CloseForm].enabled);
}

// The control-file commands and the year transfer are built: creating needs no open form and a
// description in the template folder; in general mode all three are off.
TEST(MainWindowCommands, ControlFilesAndYearTransferAreBuilt) {
    struct Case {
        const char* name;
        bool formOpen, descriptions, general;
        bool create, copy, transfer;
    };
    const Case cases[] = {
        {"no form, descriptions", false, true, false, true, true, true},
        {"no form, no description", false, false, false, false, true, true},
        {"form open", true, true, false, false, false, true},
        {"general mode", false, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        // Starts from a default ProgramState rather than noForm, so built keeps its default;
        // ControlFileCreate, '.' in every table column because those states never set
        // controlDescriptions, becomes enabled in the first case.
        ProgramState s;
        s.FormOpen = c.formOpen;
        s.controlDescriptions = c.descriptions;
        s.GeneralMode = c.general;
        const CommandStates result = commandStates(s);
        EXPECT_EQ(result[C::ControlFileCreate].enabled, c.create) << c.name;
        EXPECT_EQ(result[C::ControlFileCopy].enabled, c.copy) << c.name;
        EXPECT_EQ(result[C::Transfer2005].enabled, c.transfer) << c.name;
    }
}

// The taxpayer and adviser registers are built; their commands need no form.
TEST(MainWindowCommands, RegisterCommandsAreBuilt) {
    ProgramState s = noForm();
    s.built = builtSubsystems();
    const CommandStates result = commandStates(s);
    EXPECT_TRUE(result[C::MasterData].enabled);
    EXPECT_TRUE(result[C::Advisers].enabled);
}

// The data-file windows and the listing are built: all need the form closed; renaming is off in
// general mode.
TEST(MainWindowCommands, DataFileTransferAndArchivingAreBuilt) {
    // Each case's expected flags are read by index in this order, so entry 4 is RenameDataFiles,
    // the only one general mode turns off.
    const Command commands[] = {C::DataFilesCopyOut, C::DataFilesCopyIn, C::DataFilesDelete,
                                C::CopyData,         C::RenameDataFiles, C::Archive,
                                C::RestoreArchive,   C::ListSavedForms};
    struct Case {
        const char* name;
        bool formOpen, general;
        std::vector<bool> enabled;  // in the order of `commands`
    };
    const Case cases[] = {
        {"no form", false, false, {true, true, true, true, true, true, true, true}},
        {"form open", true, false, {false, false, false, false, false, false, false, false}},
        {"general mode", false, true, {true, true, true, true, false, true, true, true}},
    };
    for (const Case& c : cases) {
        ProgramState s;
        s.FormOpen = c.formOpen;
        s.GeneralMode = c.general;
        const CommandStates result = commandStates(s);
        for (std::size_t i = 0; i < std::size(commands); ++i)
            EXPECT_EQ(result[commands[i]].enabled, c.enabled[i]) << c.name << " " << i;
    }
    EXPECT_FALSE(builtSubsystems().contains(Subsystem::GroupCopy));
}

TEST(MainWindowCommands, ZoomLimitsAndSubmissionStates) {
    struct Case {
        int zoom;
        bool out;
        bool in;
    };
    // Zoom 100 and 250 sit at the ends: at 100 only zooming in is allowed and at 250 only zooming
    // out, while their neighbours 110 and 240 allow both.
    for (Case c : {Case{100, false, true}, Case{110, true, true}, Case{240, true, true},
                   Case{250, true, false}}) {
        ProgramState s = formOpen();
        s.zoom = c.zoom;
        CommandStates result = commandStates(s);
        EXPECT_EQ(result[C::ZoomOutButton].enabled, c.out) << c.zoom;
        EXPECT_EQ(result[C::ZoomInButton].enabled, c.in) << c.zoom;
    }
    ProgramState marked = formOpen();
    // A submissionState of 1 with a digital signature enables withdrawing the mark and disables
    // marking and signature preparation; the test state below keeps the default submissionState
    // and gets PrepareSignature enabled.
    marked.submissionState = 1;
    marked.digitalSignature = true;
    CommandStates result = commandStates(marked);
    EXPECT_TRUE(result[C::WithdrawMark].enabled);
    EXPECT_FALSE(result[C::MarkForSending].enabled);
    EXPECT_FALSE(result[C::PrepareSignature].enabled);

    ProgramState test = formOpen();
    // With test mode on, TestPosting, hidden and disabled in every table column, and RandomFill,
    // hidden in every table column, both come out enabled and visible.
    test.TestMode = true;
    test.mailboxExists = true;
    test.digitalSignature = true;
    result = commandStates(test);
    EXPECT_EQ(result[C::TestPosting], (CommandState{true, true}));
    EXPECT_EQ(result[C::RandomFill], (CommandState{true, true}));
    EXPECT_TRUE(result[C::PrepareSignature].enabled);
}

TEST(MainWindowCommands, CommandLineRunWithoutViewModeDisablesTheDataMenu) {
    ProgramState s = formOpen();
    s.CommandLineRun = true;
    CommandStates result = commandStates(s);
    // Only commands whose parent is DataMenu are checked, not the menu entry itself.
    for (const CommandInfo& info : commandTable()) {
        if (info.parent == C::DataMenu) {
            EXPECT_FALSE(result[info.id].enabled) << info.caption;
        }
    }
    EXPECT_TRUE(result[C::Help].enabled);
    EXPECT_FALSE(result[C::About].enabled);
    EXPECT_TRUE(result[C::PrintButton].enabled);
}

TEST(MainWindowCommands, XmlEditingKeepsOnlyItsCommands) {
    ProgramState s = formOpen();
    s.xmlEditing = true;
    CommandStates result = commandStates(s);
    // Collecting the whole enabled set and comparing it with a literal set checks both that these
    // 24 commands are on and that every other command is off.
    std::set<Command> enabled;
    for (const CommandInfo& info : commandTable()) {
        if (result[info.id].enabled) enabled.insert(info.id);
    }
    EXPECT_EQ(enabled,
              (std::set<Command>{
                  C::DataMenu,       C::CloseForm,      C::Recalculate,      C::Print,
                  C::PrintPreview,   C::PrintOnePage,   C::SaveForm,         C::Comment,
                  C::Check,          C::ServiceMenu,    C::Settings,         C::Help,
                  C::About,          C::Exit,           C::SaveButton,       C::CommentButton,
                  C::HelpDeskButton, C::PrintButton,    C::CheckButton,      C::ZoomOutButton,
                  C::ZoomInButton,   C::SettingsButton, C::CalculatorButton, C::ExitButton}));
}

TEST(MainWindowCommands, VisibilityOptions) {
    ProgramState s = noForm();
    s.PublicMode = true;
    s.homebanking = true;
    s.TestMode = true;
    s.calculatorFound = true;
    // With these four options on from the no-form state, the four register and archive commands
    // are hidden, while TransferMenu, CalculatorButton, RandomFill and SaveCommonIds, hidden in
    // every table column, become visible.
    CommandStates result = commandStates(s);
    for (Command c : {C::MasterData, C::Advisers, C::Archive, C::RestoreArchive}) {
        EXPECT_FALSE(result[c].visible) << commandInfo(c).caption;
    }
    EXPECT_TRUE(result[C::TransferMenu].visible);
    EXPECT_TRUE(result[C::CalculatorButton].visible);
    EXPECT_TRUE(result[C::RandomFill].visible);
    EXPECT_TRUE(result[C::SaveCommonIds].visible);
}

TEST(MainWindowCommands, CaptionsAndShortcuts) {
    // The second argument selects the longer caption; every other caption check below passes
    // false.
    EXPECT_EQ(commandCaption(C::GatewayMenu, false), text::W("Kapcsolat az Ügyfélkapuval"));
    EXPECT_EQ(commandCaption(C::GatewayMenu, true),
              text::W("Kapcsolat az Ügyfélkapuval/Hivatali Kapuval"));
    // Every caption is a valid Windows-1250 text (W throws otherwise).
    for (const CommandInfo& info : commandTable()) EXPECT_NO_THROW(commandCaption(info.id, false));
    // shortcut is a plain C string, hence EXPECT_STREQ, which compares contents rather than
    // pointers.
    EXPECT_STREQ(commandInfo(C::NewForm).shortcut, "Ctrl+U");
    EXPECT_STREQ(commandInfo(C::FillingGuide).shortcut, "F2");
}

}  // namespace
}  // namespace zeno::shell
