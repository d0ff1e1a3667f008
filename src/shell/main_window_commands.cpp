/*
 * Holds the main window's command table and works out, from a ProgramState, which commands are
 * enabled and visible. kCommands has one row per Command in enum order, giving its parent menu,
 * caption, keys and subsystem. Compile-time checks keep the rows in line with the enum, so lookups
 * index the array directly. commandStates starts with every command enabled and visible, then
 * applies the normal-run rules and the general-mode, empty-catalogue, command-line and XML-editing
 * overrides, in that order. Two final passes follow: one clears commands of unbuilt subsystems or
 * disabled menus, the other copies each menu item's flag onto its toolbar twin.
 */
#include "shell/main_window_commands.h"

#include <algorithm>
#include <initializer_list>

#include "platform/text_codec.h"

namespace zeno::shell {

namespace {

using C = Command;
using S = Subsystem;

// clang-format off
constexpr CommandInfo kCommands[] = {
    {C::DataMenu, std::nullopt, "Adatok", "", S::Shell, ""},
    {C::NewForm, C::DataMenu, "Új nyomtatvány", "Ctrl+U", S::Shell, ""},
    {C::OpenForm, C::DataMenu, "Nyomtatvány megnyitása", "Ctrl+M", S::Shell, "Ctrl+O"},
    {C::SaveForm, C::DataMenu, "Nyomtatvány mentése", "Ctrl+E", S::DataFiles, "Ctrl+S"},
    {C::CloseForm, C::DataMenu, "A nyomtatvány bezárása", "Ctrl+B", S::Shell, "Ctrl+W"},
    {C::Undo, C::DataMenu, "Visszavonás", "Ctrl+Z", S::Shell, ""},
    {C::Redo, C::DataMenu, "Mégis", "Ctrl+Y", S::Shell, "Ctrl+Shift+Z"},
    {C::Recalculate, C::DataMenu, "A számított mezők újraszámolása", "", S::Calculation, ""},
    {C::PairForms, C::DataMenu, "Nyomtatványok össszerendelése", "", S::Pairing, ""},
    {C::Comment, C::DataMenu, "Megjegyzés", "", S::Shell, ""},
    {C::ClearData, C::DataMenu, "Nyomtatvány adatainak törlése", "", S::DataFiles, ""},
    {C::ImportMenu, C::DataMenu, "Adatok importálása", "", S::Import, ""},
    {C::ImportSingle, C::ImportMenu, "Egyedi", "Ctrl+I", S::Import, ""},
    {C::ImportGroup, C::ImportMenu, "Csoportos", "", S::Import, ""},
    {C::Attachments, C::DataMenu, "Csatolmányok kezelése", "", S::Attachments, ""},
    {C::ControlFileCreate, C::DataMenu, "Kontroll állomány létrehozása", "", S::ControlFiles, ""},
    {C::ControlFileCopy, C::DataMenu, "Kontroll állományok másolása", "", S::ControlFiles, ""},
    {C::OpenForView, C::DataMenu, "Nyomtatvány megnyitása megtekintésre", "", S::Shell, ""},
    {C::ListSavedForms, C::DataMenu, "Nyomtatványadatok listázása", "", S::Housekeeping, ""},
    {C::CopyMenu, C::DataMenu, "Nyomtatvány másolása", "", S::Shell, ""},
    {C::CopySingle, C::CopyMenu, "Egyedi másolás", "", S::Submission, ""},
    {C::CopyContributionGroup, C::CopyMenu, "Járulékbevallások csoportos másolása", "", S::GroupCopy, ""},
    {C::XmlMenu, C::DataMenu, "&XML file műveletek", "", S::Shell, ""},
    {C::XmlOpenForView, C::XmlMenu, "XML file megnyitása megtekintésre", "", S::Xml, ""},
    {C::XmlOpenForEdit, C::XmlMenu, "XML file megnyitása szerkesztésre", "", S::Xml, ""},
    {C::XmlMerge, C::XmlMenu, "XML file-ok összemásolása", "", S::Xml, ""},
    {C::DataFileMenu, C::DataMenu, "Adatfile műveletek", "", S::Shell, ""},
    {C::DataFilesCopyOut, C::DataFileMenu, "Adatfile-ok másolása Zeno-ből", "", S::Housekeeping, ""},
    {C::DataFilesCopyIn, C::DataFileMenu, "Adatfile-ok másolása Zeno-be", "", S::Housekeeping, ""},
    {C::DataFilesDelete, C::DataFileMenu, "Adatfile-ok törlése", "", S::Housekeeping, ""},
    {C::Print, C::DataMenu, "Nyomtatvány kinyomtatása", "Ctrl+N", S::Printing, ""},
    {C::PrintAsText, C::DataMenu, "Nyomtatás szövegként", "", S::Printing, ""},
    {C::PrintPreview, C::DataMenu, "Nyomtatási kép", "", S::Printing, ""},
    {C::PrintOnePage, C::DataMenu, "Egy lap nyomtatása", "", S::Printing, ""},
    {C::PrintEmpty, C::DataMenu, "Üres nyomtatvány kinyomtatása", "", S::Printing, ""},
    {C::PrintEnvelope, C::DataMenu, "Boríték nyomtatása", "", S::Printing, ""},
    {C::RandomFill, C::DataMenu, "Véletlen feltöltés", "", S::Calculation, ""},
    {C::Check, std::nullopt, "Ellenőrzés", "", S::Checking, ""},
    {C::GatewayMenu, std::nullopt, "Kapcsolat az Ügyfélkapuval", "", S::Shell, ""},
    {C::MarkForSending, C::GatewayMenu, "Nyomtatvány megjelölése elektronikus beküldésre", "", S::Submission, ""},
    {C::TestPosting, C::GatewayMenu, "XML !!! Átadás elektronikus feladásra ", "", S::Submission, ""},
    {C::WithdrawMark, C::GatewayMenu, "Nyomtatvány megjelölésének visszavonása", "", S::Submission, ""},
    {C::XmlCheckAndMark, C::GatewayMenu, "XML file ellenőrzése és megjelölése beküldésre", "", S::Xml, ""},
    {C::PrepareSignature, C::GatewayMenu, "Nyomtatvány előkészítése digitális aláírásra", "", S::Submission, ""},
    {C::XmlPrepareSignature, C::GatewayMenu, "XML file előkészítése digitális aláírásra", "", S::Submission, ""},
    {C::GatewayUpload, C::GatewayMenu, "Elektronikus küldés Ügyfélkapun keresztül", "", S::Shell, ""},
    {C::OfficeGateway, C::GatewayMenu, "Elektronikus küldés a Hivatali Kapun keresztül", "", S::Shell, ""},
    {C::TransferMenu, std::nullopt, "Átutalás", "", S::Unspecified, ""},
    {C::TransferStart, C::TransferMenu, "Átutalás indítása", "", S::Unspecified, ""},
    {C::HomebankSet, C::TransferMenu, "Homebanking megadása", "", S::Unspecified, ""},
    {C::HomebankPrograms, C::TransferMenu, "Homebanking programok", "", S::Unspecified, ""},
    {C::ServiceMenu, std::nullopt, "Szerviz", "", S::Shell, ""},
    {C::Settings, C::ServiceMenu, "Beállítások", "", S::SettingsDialog, ""},
    {C::MasterData, C::ServiceMenu, "Törzsadatok", "", S::MasterData, ""},
    {C::Advisers, C::ServiceMenu, "Adótanácsadók", "", S::MasterData, ""},
    {C::Transfer2005, C::ServiceMenu, "2005-ös nyomtatványadatok áttöltése", "", S::YearTransfer, ""},
    {C::EncryptionMenu, C::ServiceMenu, "Titkosító", "", S::Shell, ""},
    {C::EncryptionStart, C::EncryptionMenu, "Titkosító program indítása", "", S::Submission, ""},
    {C::EncryptionHelp, C::EncryptionMenu, "Titkosító súgó", "", S::Shell, ""},
    {C::DevelopersMenu, C::ServiceMenu, "Fejlesztőknek", "", S::Shell, ""},
    {C::TestImportFile, C::DevelopersMenu, "Teszt import file készítése", "", S::Import, ""},
    {C::FieldCodeHints, C::DevelopersMenu, "Mezőkód kijelzés", "", S::Shell, ""},
    {C::FieldDefinitionCsv, C::DevelopersMenu, "A mező definíciós file (CSV) létrehozása", "", S::Shell, ""},
    {C::SaveCommonIds, C::DevelopersMenu, "Közös azonosítók mentése", "", S::Unspecified, ""},
    {C::PrintCommonIds, C::DevelopersMenu, "Közös azonosítók nyomtatása", "", S::Printing, ""},
    {C::XmlFileCheck, C::DevelopersMenu, "XML file ellenőrzés", "", S::Checking, ""},
    {C::XmlGenerateCheck, C::DevelopersMenu, "XML generálás és ellenőrzés feladás nélkül", "", S::Xml, ""},
    {C::InstalledFormsList, C::ServiceMenu, "Telepített nyomtatványok", "", S::Shell, ""},
    {C::Archive, C::ServiceMenu, "Adatok archiválása", "", S::Housekeeping, ""},
    {C::RestoreArchive, C::ServiceMenu, "Az archivált adatok visszatöltése", "", S::Housekeeping, ""},
    {C::CopyData, C::ServiceMenu, "Adatok másolása", "", S::Housekeeping, ""},
    {C::RenameDataFiles, C::ServiceMenu, "Az adatfile-ok átnevezése", "", S::Housekeeping, ""},
    {C::Help, C::ServiceMenu, "Súgó", "F1", S::Shell, ""},
    {C::FillingGuide, C::ServiceMenu, "Kitöltési útmutató", "F2", S::Shell, ""},
    {C::About, C::ServiceMenu, "Névjegy", "", S::Shell, ""},
    {C::Exit, std::nullopt, "Kilépés", "", S::Shell, "Ctrl+Q"},
    {C::NewButton, std::nullopt, "Új nyomtatvány", "", S::Shell, ""},
    {C::OpenButton, std::nullopt, "Nyomtatvány betöltése", "", S::Shell, ""},
    {C::SaveButton, std::nullopt, "Nyomtatvány mentése", "", S::DataFiles, ""},
    {C::CommentButton, std::nullopt, "Megjegyzés", "", S::Shell, ""},
    {C::UploadButton, std::nullopt, "Elektronikus küldés Ügyfélkapun keresztül", "", S::Shell, ""},
    {C::HelpDeskButton, std::nullopt, "Hibabejelentés", "", S::Shell, ""},
    {C::PrintButton, std::nullopt, "Nyomtatás", "", S::Printing, ""},
    {C::CheckButton, std::nullopt, "Ellenőrzés", "", S::Checking, ""},
    {C::ClearButton, std::nullopt, "Nyomtatvány adatainak a törlése", "", S::DataFiles, ""},
    {C::ZoomOutButton, std::nullopt, "Kicsinyítés", "Ctrl+-", S::Shell, ""},
    {C::ZoomInButton, std::nullopt, "Nagyítás", "Ctrl++", S::Shell, "Ctrl+="},
    {C::SettingsButton, std::nullopt, "Beállítások", "", S::SettingsDialog, ""},
    {C::CalculatorButton, std::nullopt, "Számológép", "", S::Shell, ""},
    {C::ExitButton, std::nullopt, "Kilépés a programból", "", S::Shell, ""},
};
// clang-format on

static_assert(std::size(kCommands) == kCommandCount);

// Runs at compile time over the whole table. It fails when a row's id differs from its position,
// which would break the direct indexing in commandInfo and commandStates, or when a row names a
// parent at its own position or later.
constexpr bool tableFollowsEnumOrder() {
    for (std::size_t i = 0; i < std::size(kCommands); ++i) {
        // A row added out of enum order, for example ZoomInButton placed before ZoomOutButton,
        // stops the build here rather than giving the wrong row at run time.
        if (static_cast<std::size_t>(kCommands[i].id) != i) return false;
        // A menu comes before its items, so one pass carries a disabled menu down to them.
        if (kCommands[i].parent && static_cast<std::size_t>(*kCommands[i].parent) >= i)
            return false;
    }
    return true;
}
// The size assertion above catches a missing or extra row; this one catches rows that are out of
// order or a parent listed after its child.
static_assert(tableFollowsEnumOrder());

}  // namespace

// The span points into the static table, so it stays valid for the whole run and needs no copy.
std::span<const CommandInfo> commandTable() {
    return kCommands;
}

// Indexes by the enum value, which is correct only because row i holds the command whose value is
// i. The argument must be a declared enumerator, since nothing checks the bound.
const CommandInfo& commandInfo(Command command) {
    return kCommands[static_cast<std::size_t>(command)];
}

// GatewayMenu is the only command whose caption depends on the mode. Every other command returns
// its table caption passed through text::W.
std::string commandCaption(Command command, bool generalMode) {
    if (command == Command::GatewayMenu && generalMode) {
        // Because this caption is built here rather than stored in kCommands, the table row keeps
        // the shorter name used outside general mode.
        return text::W("Kapcsolat az Ügyfélkapuval/Hivatali Kapuval");
    }
    return text::W(commandInfo(command).caption);
}

// Eleven of the seventeen subsystems are listed. Commands of Submission, Xml, Import, Attachments,
// GroupCopy and Unspecified are therefore turned off by the last pass of commandStates, unless a
// caller puts them into ProgramState::built.
std::set<Subsystem> builtSubsystems() {
    return {Subsystem::Shell,          Subsystem::DataFiles,   Subsystem::Calculation,
            Subsystem::Checking,       Subsystem::Printing,    Subsystem::ControlFiles,
            Subsystem::YearTransfer,   Subsystem::Pairing,     Subsystem::MasterData,
            Subsystem::SettingsDialog, Subsystem::Housekeeping};
}

// The program's own key comes first and the desktop key second. SaveForm gives "Ctrl+E, Ctrl+S",
// Exit, which has only a desktop key, gives "Ctrl+Q" with no comma, and Check gives "".
std::string shortcutText(const CommandInfo& info) {
    std::string keys = info.shortcut;
    // Tests the first character, so desktopShortcut must never be null. The field's default of ""
    // guarantees that for rows that leave it out.
    if (*info.desktopShortcut)
        keys += (keys.empty() ? "" : ", ") + std::string(info.desktopShortcut);
    return keys;
}

// A linear search over nine pairs. A button with no entry, and any command that is not a toolbar
// button, gives nullopt, so that button keeps the state its own rules produced.
std::optional<Command> menuTwin(Command button) {
    // "Nyomtatás" has rules of its own: it stays enabled in a view-mode run, where the print
    // menu items are off.
    static constexpr std::pair<Command, Command> kTwins[] = {
        {C::NewButton, C::NewForm},
        {C::OpenButton, C::OpenForm},
        {C::SaveButton, C::SaveForm},
        {C::CommentButton, C::Comment},
        {C::UploadButton, C::GatewayUpload},
        {C::CheckButton, C::Check},
        {C::ClearButton, C::ClearData},
        {C::SettingsButton, C::Settings},
        {C::ExitButton, C::Exit},
    };
    for (const auto& [b, twin] : kTwins) {
        if (b == button) return twin;
    }
    return std::nullopt;
}

// Each rule below only writes the commands it names, so a later rule overrides an earlier one for
// the same command. The order of the blocks is therefore part of the behaviour.
CommandStates commandStates(const ProgramState& s) {
    CommandStates out;
    // The starting point is enabled and visible for all commands. A command no rule mentions, such
    // as About, stays enabled unless a final pass clears it.
    for (const CommandInfo& info : kCommands) out[info.id] = {true, true};
    auto enable = [&](std::initializer_list<Command> commands, bool on) {
        for (Command c : commands) out[c].enabled = on;
    };
    auto disable = [&](std::initializer_list<Command> commands) { enable(commands, false); };
    auto show = [&](std::initializer_list<Command> commands, bool on) {
        for (Command c : commands) out[c].visible = on;
    };

    const bool open = s.FormOpen;
    const bool catalogue = !s.catalogueEmpty;
    // A PDF file counts as a printer: the print commands do not wait for an installed one.
    const bool printer = open;
    // True only when no form is open and the program was not started on a single template. The
    // archive, copy, XML-file and encryption menus need this because they work on stored data, not
    // on an open form.
    const bool noFormOwnRun = !open && !s.startedOnTemplate;

    // A normal run.
    enable({C::NewForm, C::OpenForm, C::OpenForView, C::NewButton, C::OpenButton},
           catalogue && !s.ViewMode);
    enable({C::GatewayMenu, C::ServiceMenu, C::UploadButton, C::HelpDeskButton, C::SettingsButton},
           catalogue);
    enable({C::SaveForm, C::SaveButton, C::Comment, C::CommentButton, C::ClearData, C::ClearButton},
           open && s.Editable);
    enable({C::Print, C::PrintButton, C::PrintOnePage, C::PrintPreview, C::PrintEnvelope}, printer);
    enable({C::PrintEmpty}, !open);
    enable({C::PrintAsText}, printer && s.printableAsText);
    show({C::PrintAsText}, printer && s.printableAsText);
    enable({C::Check, C::CheckButton}, open && s.formHasChecks);
    // Zoom is kept between 100 and 250. At zoom 250 zoom-in is off and zoom-out is on, and at 100
    // the reverse holds.
    enable({C::ZoomInButton}, open && s.zoom < 250);
    enable({C::ZoomOutButton}, open && s.zoom > 100);
    enable({C::Archive, C::RestoreArchive, C::ListSavedForms, C::CopyMenu, C::XmlMenu,
            C::DataFileMenu, C::EncryptionMenu},
           noFormOwnRun);
    // Marking and the developer XML run need submissionState 0, and withdrawing needs state 1. So
    // for a given open form at most one of the two groups is enabled, and states 2 to 4 enable
    // neither.
    enable({C::MarkForSending, C::XmlGenerateCheck}, open && s.submissionState == 0);
    enable({C::WithdrawMark}, open && s.submissionState == 1);
    // TestPosting is also shown only in test mode, by the next line.
    enable({C::TestPosting}, open && s.submissionState == 0 && s.mailboxExists);
    show({C::TestPosting, C::RandomFill, C::SaveCommonIds}, s.TestMode);
    enable({C::CloseForm, C::FieldDefinitionCsv, C::TestImportFile, C::RandomFill, C::TransferStart,
            C::PrintCommonIds},
           open);
    enable({C::Recalculate}, open && s.CalcOn && s.Editable);
    // Undo and redo take what typing takes; with nothing to undo the session refuses them.
    enable({C::Undo, C::Redo}, open && s.Editable);
    // With no form open the import menu needs a non-empty catalogue. With a form open it needs the
    // form to be editable, so a read-only open form turns it off.
    enable({C::ImportMenu}, (!open && catalogue) || (open && s.Editable));
    enable({C::ImportGroup}, !open);
    enable({C::ControlFileCreate}, !open && s.controlDescriptions);
    enable(
        {C::ControlFileCopy, C::CopyData, C::RenameDataFiles, C::XmlCheckAndMark, C::XmlFileCheck},
        !open);
    enable({C::FillingGuide}, open && s.guideExists);
    show({C::TransferMenu}, s.homebanking && s.TestMode);
    enable({C::PairForms}, open && s.pairingMainForm);
    show({C::MasterData, C::Advisers, C::Archive, C::RestoreArchive}, !s.PublicMode);
    enable({C::PrepareSignature}, open && s.submissionState == 0 && s.digitalSignature);
    enable({C::XmlPrepareSignature}, !open && s.digitalSignature);
    enable({C::Attachments}, open && s.attachmentsAllowed);
    // Both are hidden in every run. General mode shows OfficeGateway again below, while CopyData
    // stays hidden but keeps its enabled flag.
    show({C::CopyData, C::OfficeGateway}, false);
    show({C::CalculatorButton}, s.calculatorFound);

    if (s.GeneralMode) {
        disable({C::PairForms, C::ControlFileCreate, C::ControlFileCopy, C::CopyContributionGroup,
                 C::XmlOpenForEdit, C::XmlMerge, C::PrintEnvelope, C::Transfer2005,
                 C::RenameDataFiles, C::Advisers});
        // Sets these two from !open again after the disable list, so general mode leaves them as
        // the normal-run rule set them.
        enable({C::XmlCheckAndMark, C::XmlFileCheck}, !open);
        show({C::OfficeGateway}, true);
    }

    if (s.catalogueEmpty) {
        // FieldDefinitionCsv goes off here even while a form is open, which overrides its earlier
        // open-form rule.
        disable({C::NewForm, C::OpenForm, C::NewButton, C::OpenButton, C::FieldDefinitionCsv});
    }

    if (s.CommandLineRun) {
        // A view-mode command-line run keeps the Adatok menu itself, so CloseForm and the undo
        // items remain reachable. A normal command-line run turns the whole menu off, and the
        // parent pass then carries that down to every item.
        if (s.ViewMode) {
            disable({C::NewForm, C::OpenForm, C::OpenForView, C::SaveForm, C::Recalculate,
                     C::ImportMenu, C::ListSavedForms, C::CopyMenu, C::XmlMenu, C::DataFileMenu,
                     C::ClearData, C::Print, C::PrintAsText, C::PrintPreview, C::PrintOnePage,
                     C::PrintEmpty, C::PrintEnvelope, C::EncryptionMenu});
        } else {
            disable({C::DataMenu});
        }
        disable({C::Check,
                 C::GatewayMenu,
                 C::SettingsButton,
                 C::ClearButton,
                 C::NewButton,
                 C::OpenButton,
                 C::SaveButton,
                 C::CheckButton,
                 C::CommentButton,
                 C::UploadButton,
                 C::HelpDeskButton,
                 C::Comment,
                 C::ControlFileCreate,
                 C::ControlFileCopy,
                 C::PrintEnvelope,
                 C::TransferMenu,
                 C::PrintCommonIds,
                 C::PairForms,
                 C::XmlCheckAndMark,
                 C::XmlFileCheck});
        // Only direct children of Szerviz are cleared here, except Help. Grandchildren such as
        // EncryptionStart go off in the final parent pass, because EncryptionMenu is now disabled.
        for (const CommandInfo& info : kCommands) {
            if (info.parent == C::ServiceMenu && info.id != C::Help) out[info.id].enabled = false;
        }
        show({C::PrintAsText}, false);
    }

    if (s.xmlEditing) {
        // Only these keep their rule; everything else is off while an XML file is edited.
        static constexpr Command kKept[] = {
            C::DataMenu,       C::CloseForm,      C::Recalculate,      C::Print,
            C::PrintPreview,   C::PrintOnePage,   C::SaveForm,         C::Comment,
            C::Check,          C::ServiceMenu,    C::Settings,         C::Help,
            C::About,          C::Exit,           C::SaveButton,       C::CommentButton,
            C::HelpDeskButton, C::PrintButton,    C::CheckButton,      C::ZoomOutButton,
            C::ZoomInButton,   C::SettingsButton, C::CalculatorButton, C::ExitButton};
        // The kept commands are not forced on; they keep whatever the earlier rules gave them.
        // Visibility is left untouched for all commands.
        for (const CommandInfo& info : kCommands) {
            if (std::find(std::begin(kKept), std::end(kKept), info.id) == std::end(kKept)) {
                out[info.id].enabled = false;
            }
        }
    }

    // A single pass is enough because the compile-time check puts every menu before its items. For
    // example, when DataMenu is off, ImportMenu is cleared first and ImportSingle after it.
    // Likewise TransferMenu, whose subsystem is Unspecified, takes all three transfer items down
    // with it.
    for (const CommandInfo& info : kCommands) {
        if (!s.built.contains(info.subsystem)) out[info.id].enabled = false;
        if (info.parent && !out[*info.parent].enabled) out[info.id].enabled = false;
    }
    // Runs after the parent pass, so a button also reflects its twin's menu and subsystem. With an
    // empty catalogue NewForm is off and so is NewButton, and UploadButton goes off whenever
    // GatewayMenu does. Whatever the button's own rules set earlier is overwritten.
    for (const CommandInfo& info : kCommands) {
        if (const auto twin = menuTwin(info.id)) out[info.id].enabled = out[*twin].enabled;
    }
    return out;
}

}  // namespace zeno::shell
