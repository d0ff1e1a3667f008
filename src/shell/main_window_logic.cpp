/*
 * Drives the main window's behaviour apart from its widgets, over its whole lifetime. create
 * derives and creates the folders, parses the command line, loads the bank-program list, refreshes
 * the updater, shows the installer report and looks up a calculator. firstShown raises the
 * start-up warnings. close writes the options and asks about saving, and destroy removes
 * handed-over templates and unpacked copies. Every message goes through services_.ui, and option
 * flags set here land in the shared StartupState, which close writes to the registry. close and
 * destroy rely on the folders and command line that create sets up, so create must run first.
 */
#include "shell/main_window_logic.h"

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "shell/program_version.h"
#include "shell/save_guard.h"

namespace zeno::shell {
namespace {

// Any filesystem error is swallowed into false, so a missing or unreadable path counts as no file.
bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// Stops at the first match; an unreadable folder gives an empty walk and so false.
bool hasFileMatching(const std::filesystem::path& folder, std::string_view pattern) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && matchesPattern(entry.path().filename().string(), pattern))
            return true;
    }
    return false;
}

// The first of the usual desktop calculators found on PATH.
std::string findCalculator() {
    // Names are tried in list order, each against every PATH directory, so an earlier name
    // anywhere on PATH beats a later name in an earlier directory. Empty PATH entries are skipped
    // rather than read as the current folder; the `<=` bound lets the empty entry after a trailing
    // colon be seen and skipped.
    const char* path = std::getenv("PATH");
    if (!path) return {};
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"}) {
        std::string dirs = path;
        std::size_t start = 0;
        while (start <= dirs.size()) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            std::filesystem::path candidate =
                std::filesystem::path(dirs.substr(start, end - start)) / name;
            if (!dirs.substr(start, end - start).empty() && isFile(candidate))
                return candidate.string();
            start = end + 1;
        }
    }
    return {};
}

}  // namespace

bool MailboxPollTicker::tick() {
    // The counter runs from 0 to 10: ten calls step it up and return false, the eleventh sees 10,
    // resets and returns true, so one poll per eleven ticks.
    if (count_ == 10) {
        count_ = 0;
        return true;
    }
    ++count_;
    return false;
}

std::vector<std::string> parseBankPrograms(std::string_view bytes) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Lines end at CR or LF; a CR LF pair leaves an empty line between them, which has no mark
        // and is dropped.
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        std::size_t mark = line.find('\xFF');
        // A line without the 0xFF byte, or one starting with it (an empty name), gives no entry.
        if (mark != std::string_view::npos && mark > 0) names.emplace_back(line.substr(0, mark));
        start = end + 1;
    }
    return names;
}

MainWindowLogic::MainWindowLogic(StartupState& startup, ShellServices services,
                                 std::vector<std::string> args)
    : startup_(startup), services_(services), args_(std::move(args)) {}

std::string MainWindowLogic::caption() const {
    return startup_.mode.caption(startup_.PublicMode);
}

std::string MainWindowLogic::versionStatusText() const {
    return text::W("Verzió : ") + startup_.ProgramVersion;
}

bool MainWindowLogic::create() {
    // The folders come first because the command line below is resolved against
    // folders_.templates.
    folders_ = Folders::derive(startup_.programFolder, startup_.ini, startup_.mode.GeneralMode,
                               services_.system);
    std::string failed;
    // A folder that cannot be created is reported but does not stop the creation; create returns
    // true on every path.
    if (!folders_.createMissing(&failed)) {
        services_.ui.error(text::W("A(z) ") + failed + text::W(" könyvtár nem hozható létre !"));
    }
    std::error_code ec;
    std::filesystem::remove(folders_.temp / "csatolmany.atc", ec);

    commandLine_ = parseCommandLine(args_, folders_.templates, services_.ui);
    // The control-file command is offered only on a start without arguments, and only when the
    // template folder holds a file matching "*.kvf".
    if (args_.empty()) controlFileCommand_ = hasFileMatching(folders_.templates, "*.kvf");

    loadBankPrograms();
    refreshUpdater();
    showInstallerReport();
    calculator_ = findCalculator();
    return true;
}

void MainWindowLogic::loadBankPrograms() {
    // Read from the current folder, as the bank programs were always listed there.
    if (const auto bytes = files::readFile("homebank.dtt", 1024 * 1024); bytes.ok)
        bankPrograms_ = parseBankPrograms(bytes.value);
}

void MainWindowLogic::refreshUpdater() {
    const auto installed = startup_.programFolder / "ZenoUpdate";
    const auto newest = startup_.programFolder / "zenoupdate" / "ZenoUpdate";
    // Nothing happens unless a copy exists in the zenoupdate subfolder.
    if (!isFile(newest)) return;
    std::error_code ec;
    // The copy is due when no installed updater exists or when its write time is older than the
    // new one's.
    const bool stale = !isFile(installed) || std::filesystem::last_write_time(installed, ec) <
                                                 std::filesystem::last_write_time(newest, ec);
    if (!stale) return;
    std::string error;
    if (files::copyFileKeepTime(newest, installed, /*overwrite=*/true, &error)) {
        // After a successful copy, the new file's permission bits replace the installed ones, so
        // an executable bit comes along; copy and permission errors are not reported.
        std::filesystem::permissions(installed, std::filesystem::status(newest, ec).permissions(),
                                     std::filesystem::perm_options::replace, ec);
    }
}

void MainWindowLogic::showInstallerReport() {
    const auto report = startup_.programFolder / "zsetup_log.txt";
    // Shown only while the report file exists and the user has not ticked the option to hide it.
    if (!isFile(report) || startup_.options.zsetuplogwarning) return;
    Notice notice;
    notice.caption = text::W("Figyelmeztetés");
    notice.title = "Figyelem!";
    notice.paragraphs = {text::W(
        "Az ellenőrzés során a program szabálytalanul telepített nyomtatványokat talált a BEV vagy "
        "BEV1 könyvtárban, ezért a következő műveleteket hajtottuk végre:")};
    notice.memo = files::readFile(report, 4 * 1024 * 1024).value;
    notice.checkBoxText = text::W("Ne jelenjen meg többet a figyelmeztetés");
    notice.buttonText = "Rendben";
    // A true answer sets the option, which close later writes along with the other options.
    if (services_.ui.notice(notice)) startup_.options.zsetuplogwarning = true;
}

void MainWindowLogic::firstShown(int dpiX) {
    // Outside general mode, this notice repeats on each showing until the user ticks the box.
    if (!startup_.mode.GeneralMode && !startup_.options.Zeno2005_figyelmeztetes) {
        Notice notice;
        notice.caption = "Figyelem !";
        notice.title = text::W(
            "Amennyiben 2005-ös nyomtatványt kíván elektronikusan feladni, akkor azokat a 2006-os "
            "ZENO kitöltőprogrammal töltse ki, majd használja a \"Bevallás megjelölése "
            "elektronikus "
            "beküldésre\" menüpontot. Mindezek előtt töltse le és telepítse a 2005-ös "
            "nyomtatványokat vagy használja a \"Szerviz\" \"2005-ös nyomtatványadatok áttöltése\" "
            "menüpontot.");
        notice.checkBoxText = text::W("Ez a figyelmeztetés többet NE jelenjen meg!!!");
        notice.buttonText = "OK";
        if (services_.ui.notice(notice)) startup_.options.Zeno2005_figyelmeztetes = true;
    }
    // Warns when the version recorded in the ini is newer than the running program.
    if (isNewerVersion(startup_.ini.Verzio, startup_.ProgramVersion)) {
        services_.ui.information(caption(), text::W("Figyelem !\r\rA program verziója régi! Kérem "
                                                    "töltse le az Internetről és telepítse az "
                                                    "újabb verziójú keretprogramot!"));
    }
    // Any horizontal resolution other than 96 DPI triggers the large-font warning.
    if (dpiX != 96) {
        services_.ui.information(
            caption(),
            text::W(
                "Figyelem !\r\rA gépen a képernyő (desktop) betűmérete nagybetű (large font) "
                "!\rEzen "
                "beállítás mellett a program a nyomtatványok megjelenítésénél és a\rnyomtatásánál "
                "rosszul írja ki a betüket !\r\rKérem állítsa vissza a betű-méretet az "
                "alapértelmezettre !!!"));
    }
}

bool MainWindowLogic::close(const OpenFormState& form) {
    // Options are written before anything else, so they are kept even when the user then cancels
    // the close.
    startup_.options.write(services_.registry, !startup_.mode.GeneralMode);
    // Unattended runs and starts that opened a data file close without the save question.
    if (commandLine_.isUnattendedRun() || commandLine_.kind == RequestKind::OpenDataFile)
        return true;

    // A form state without a save function has nothing that could be saved.
    const std::function<bool()> save = form.save ? form.save : [] { return true; };
    const SaveQuestionForm question{form.open, form.editable, false,
                                    startup_.options.AlwaysQuerySave || form.modified, save};
    if (askToSave(SaveQuestionCaller::MenuClose, question, services_.ui) ==
        SaveQuestionOutcome::Cancelled) {
        return false;
    }
    // Public mode offers to delete the data files only once the save question was not cancelled.
    if (startup_.PublicMode && services_.ui.question(text::W("Kívánja törölni az adatfile-okat?"),
                                                     Buttons::YesNoSafe) == Answer::Yes) {
        deletePublicDataFiles();
    }
    return true;
}

void MainWindowLogic::deletePublicDataFiles() {
    auto deleteIn = [this](const std::filesystem::path& folder,
                           std::initializer_list<const char*> extensions) {
        std::error_code ec;
        // A missing folder is skipped without a message.
        if (!std::filesystem::is_directory(folder, ec)) return;
        std::vector<std::filesystem::path> victims;
        // Every entry with a listed extension is a candidate; one that is not a plain file (a
        // folder named like a data file) cannot be deleted and is reported.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string ext = entry.path().extension().string();
            for (const char* wanted : extensions) {
                // Extensions match regardless of case, so ".DAT" and ".dat" both qualify.
                if (text::equalsIgnoreCase(ext, std::string(".") + wanted)) {
                    victims.push_back(entry.path());
                    break;
                }
            }
        }
        // Sorting gives a fixed deletion and message order; each failure is reported and the loop
        // goes on.
        std::sort(victims.begin(), victims.end());
        for (const auto& file : victims) {
            // unlink removes no directory, so a folder carrying a data extension fails here and is
            // reported.
            if (::unlink(file.c_str()) != 0) {
                services_.ui.error(text::W("A(z) ") + files::textFromPath(folder) + "/" +
                                   files::textFromPath(file.filename()) +
                                   text::W(" NEM törölhető !!!"));
            }
        }
    };
    deleteIn(folders_.data, {"dat", "kat", "elk", "sel"});
    deleteIn(folders_.unencrypted(), {"zdp", "xml", "mf"});
    deleteIn(folders_.temp, {"xml", "txt"});
}

void MainWindowLogic::destroy() {
    std::error_code ec;
    // Only a template the browser downloaded into a temporary folder is cleaned up; one in any
    // other folder is the user's, and so is every file beside it.
    if (commandLine_.kind == RequestKind::Template &&
        !isInstalledTemplate(commandLine_.file, startup_.programFolder) &&
        isHandedOverTemplate(commandLine_.file, folders_.temp)) {
        std::filesystem::path stem = commandLine_.file;
        // Every companion file sharing the template's stem is tried with each of these extensions;
        // missing ones are ignored through the error code.
        for (const char* ext : {".bev", ".alg", ".nyk", ".kvf", ".dll"}) {
            std::filesystem::remove(std::filesystem::path(stem).replace_extension(ext), ec);
        }
    }
    // Removal errors are ignored and the list is emptied, so a second destroy removes nothing
    // more.
    for (const auto& copy : unpackedCopies_) std::filesystem::remove(copy, ec);
    unpackedCopies_.clear();
}

}  // namespace zeno::shell
