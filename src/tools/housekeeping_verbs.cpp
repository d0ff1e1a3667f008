// zenotool transfer copy-out|copy-in|delete|rename [--folder <mappa>] <adatállomány>...
//   copies data files of the data folder out into --folder, copies files of --folder in,
//   deletes or renames (with the FileMaszk prefix) files of the data folder;
// zenotool archive [--restore] <adatállomány>...
//   moves data files of the data folder into the archive folder, or back;
// zenotool list-forms [--columns <oszlop,…>] [--form <azonosító>] [--paired]
//   [--text|--html <kimenet>] [--clock "éééé.hh.nn óó:pp:mm"]
//   lists the saved forms of the data folder in the chosen columns (else those of the options,
//   else the default), filtered by form, restricted to paired main forms with their sub-forms;
//   the text lines go to stdout unless a file is named.
// The files are named by their names in the listed folder, all with one state extension. The
// folders are those of the program folder (ZENO_HOME, its zeno.ini), the options come from the
// registry store (ZENO_REGISTRY_DIR). Messages go through the scripted interaction, answers come
// from ZENO_ANSWERS; the new files are printed one a line. The exit status is 0 only when every
// file was done.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "housekeeping/data_file_archive.h"
#include "housekeeping/data_file_transfer.h"
#include "housekeeping/saved_forms_listing.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/text_codec.h"
#include "shell/folders.h"
#include "shell/form_catalogue.h"
#include "shell/open_dialog_model.h"
#include "shell/user_options.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

namespace fs = std::filesystem;

// Messages are built as cp1250 text and converted to UTF-8 for the terminal.
void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

// Derives the data and archive folders from the program folder and the settings read from its
// zeno.ini, using the real system context.
shell::Folders programFolders() {
    const fs::path program = files::programFolder();
    const RealSystemContext system;
    return shell::Folders::derive(
        program, shell::ZenoIni::read(IniFile::load(shell::zenoIniPath(program)).value), false,
        system);
}

// The named files in `folder`: plain names, existing, all with one state extension.
std::optional<std::vector<fs::path>> namedFiles(const std::vector<std::string>& names,
                                                const fs::path& folder) {
    // Each name is converted to cp1250 and checked as a plain name, and must be readable inside
    // `folder`; the first bad name stops with nullopt.
    std::vector<fs::path> out;
    for (const std::string& name : names) {
        const std::string cp1250 = text::fromUtf8(name).bytes;
        if (!files::isPlainName(cp1250)) {
            printError(text::W("A(z) ") + cp1250 + text::W(" nem egyszerű állománynév."));
            return std::nullopt;
        }
        const fs::path file = folder / fs::path(name);
        if (!readableInput(file)) return std::nullopt;
        out.push_back(file);
    }
    // The state is the lower-cased extension, so "a.ABC" and "b.abc" share one state.
    const auto state = [](const fs::path& file) {
        return text::toLower(files::textFromPath(file.extension()));
    };
    // An empty list is refused as well. Every file must share the first file's state; for example,
    // a.abc given with b.def is refused.
    if (out.empty() || std::any_of(out.begin(), out.end(), [&](const fs::path& file) {
            return state(file) != state(out.front());
        })) {
        printError(text::W("Egy státuszú adatállományokat adjon meg."));
        return std::nullopt;
    }
    return out;
}

void printFiles(const std::vector<fs::path>& written) {
    for (const fs::path& file : written) std::cout << file.string() << '\n';
}

// Usage errors return 2, refusals and failures return 1, and only a run with every file done
// returns 0.
int transferVerb(const Args& args) {
    static const std::string kUsage = text::W(
        "Használat: zenotool transfer copy-out|copy-in|delete|rename [--folder <mappa>] "
        "<adatállomány>...");
    using housekeeping::TransferMode;
    std::optional<TransferMode> mode;
    if (!args.empty()) {
        const std::string& verb = args[0];
        // The mode word must come first; an unknown word leaves mode empty, which skips the option
        // loop and leads to the usage error.
        if (verb == "copy-out") mode = TransferMode::CopyOut;
        if (verb == "copy-in") mode = TransferMode::CopyIn;
        if (verb == "delete") mode = TransferMode::Delete;
        if (verb == "rename") mode = TransferMode::Rename;
    }
    std::optional<fs::path> folder;
    std::vector<std::string> names;
    // Any other argument starting with '-' clears mode and ends the loop; a trailing --folder with
    // no value falls into this case.
    for (std::size_t i = 1; mode && i < args.size(); ++i) {
        if (args[i] == "--folder" && i + 1 < args.size()) {
            folder = fs::path(args[++i]);
        } else if (args[i].starts_with("-")) {
            mode.reset();
        } else {
            names.push_back(args[i]);
        }
    }
    // --folder is required for the two copy modes and refused for delete and rename.
    const bool copy = mode == TransferMode::CopyOut || mode == TransferMode::CopyIn;
    if (!mode || names.empty() || copy != folder.has_value()) {
        printError(kUsage);
        return 2;
    }
    const shell::Folders folders = programFolders();
    const std::unique_ptr<ScriptedInteraction> ui = ScriptedInteraction::fromEnvironment();
    housekeeping::DataFileTransferRequest request;
    request.mode = *mode;
    request.dataDir = folders.data;
    request.archiveDir = folders.archive;
    if (folder) {
        request.otherFolder = *folder;
        // When the other folder is refused against the data folder, the refusal text goes through
        // the scripted interaction and nothing is transferred.
        if (const auto refusal = housekeeping::refuseOtherFolder(*mode, *folder, folders.data)) {
            ui->error(*refusal);
            return 1;
        }
    }
    // Renaming needs the FileMaszk option from the registry store; an empty mask stops before any
    // file is touched.
    if (*mode == TransferMode::Rename) {
        shell::UserOptions options;
        options.read(reg::Store::fromEnvironment());
        if (options.FileMaszk.empty()) {
            ui->error(housekeeping::noFileMaskMessage());
            return 1;
        }
        request.fileMask = options.FileMaszk;
    }
    // Copy-in takes its files from the other folder; every other mode takes them from the data
    // folder.
    const auto files =
        namedFiles(names, *mode == TransferMode::CopyIn ? request.otherFolder : folders.data);
    if (!files) return 1;
    // listedNameLength may give a name-length limit for the mode; when it does, one longer file
    // name refuses the whole run before any file is handled.
    const auto longest = housekeeping::listedNameLength(*mode);
    for (const fs::path& file : *files) {
        if (longest && file.filename().native().size() > *longest) {
            printError(text::W("A(z) ") + files::textFromPath(file.filename()) +
                       text::W(" neve hosszabb 12 karakternél, nem nevezhető át."));
            return 1;
        }
    }
    request.files = *files;
    // The written files are printed even when some failed; the exit status is 0 only with no
    // failure and no cancel.
    const housekeeping::DataFileTransferResult result = housekeeping::runTransfer(request, *ui);
    printFiles(result.written);
    return result.failed == 0 && !result.cancelled ? 0 : 1;
}

// The optional --restore must come first; an empty name list, or any further argument starting
// with '-', is a usage error returning 2.
int archiveVerb(const Args& args) {
    static const std::string kUsage =
        text::W("Használat: zenotool archive [--restore] <adatállomány>...");
    const bool restore = !args.empty() && args[0] == "--restore";
    const std::vector<std::string> names(args.begin() + (restore ? 1 : 0), args.end());
    if (names.empty() || std::any_of(names.begin(), names.end(),
                                     [](const std::string& a) { return a.starts_with("-"); })) {
        printError(kUsage);
        return 2;
    }
    const shell::Folders folders = programFolders();
    housekeeping::ArchiveRequest request;
    request.direction =
        restore ? housekeeping::ArchiveDirection::Restore : housekeeping::ArchiveDirection::Archive;
    request.dataDir = folders.data;
    request.archiveDir = folders.archive;
    // Restore takes the named files from the archive folder, and archive takes them from the data
    // folder.
    const auto files = namedFiles(names, restore ? folders.archive : folders.data);
    if (!files) return 1;
    request.files = *files;
    std::error_code ec;
    // The destination folder is created before moving; its error code is not checked here.
    fs::create_directories(restore ? folders.data : folders.archive, ec);
    const std::unique_ptr<ScriptedInteraction> ui = ScriptedInteraction::fromEnvironment();
    const housekeeping::ArchiveResult result = housekeeping::runArchive(request, *ui);
    // A file counts as moved when it is gone from its source and present in the destination; only
    // such targets are printed, one per line.
    for (const fs::path& file : request.files) {
        const fs::path target = (restore ? folders.data : folders.archive) / file.filename();
        if (!fs::exists(file, ec) && fs::exists(target, ec)) std::cout << target.string() << '\n';
    }
    // Success needs runArchive's moved count to equal the number of named files.
    return result.moved == request.files.size() ? 0 : 1;
}

int listFormsVerb(const Args& args) {
    static const std::string kUsage = text::W(
        "Használat: zenotool list-forms [--columns <oszlop,…>] [--form <azonosító>] "
        "[--paired] [--text|--html <kimenet>] [--clock \"éééé.hh.nn óó:pp:mm\"]");
    shell::UserOptions options;
    options.read(reg::Store::fromEnvironment());
    // The column choice starts from the ListCol option; --columns replaces it entirely.
    housekeeping::ListColumns chosen = options.ListCol;
    std::string formId;
    bool paired = false;
    bool html = false;
    std::optional<fs::path> output;
    std::optional<LocalDateTime> clock;
    bool ok = true;
    // Parsing stops at the first bad argument: an unknown option, an option missing its value, a
    // second --text or --html once an output is chosen, or an unparsable --clock.
    for (std::size_t i = 0; ok && i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--columns" && hasValue) {
            chosen = {};
            const std::string list = text::fromUtf8(args[++i]).bytes;
            std::size_t p = 0;
            // Splits the list at commas into consecutive column slots, and a name beyond the last
            // slot sets ok false. For example, "a,,b" fills slots 0 to 2 with "a", "" and "b".
            for (std::size_t start = 0; ok; ++p) {
                const std::size_t comma = list.find(',', start);
                ok = p < chosen.size();
                if (ok) chosen[p] = list.substr(start, comma - start);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (args[i] == "--form" && hasValue) {
            formId = text::fromUtf8(args[++i]).bytes;
        } else if (args[i] == "--paired") {
            paired = true;
        } else if ((args[i] == "--text" || args[i] == "--html") && hasValue && !output) {
            html = args[i] == "--html";
            output = fs::path(args[++i]);
        } else if (args[i] == "--clock" && hasValue) {
            clock = parseClock(args[++i]);
            ok = clock.has_value();
        } else {
            ok = false;
        }
    }
    const housekeeping::ListColumns& names = housekeeping::listColumnNames();
    // Empty column names are allowed; any other name must be one of listColumnNames.
    for (const std::string& name : chosen) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) ok = false;
    }
    if (!ok) {
        printError(kUsage);
        return 2;
    }
    housekeeping::ensureListColumns(chosen);
    shell::InstalledForms forms;
    shell::OpenDialogModel model(forms, false, "");
    model.refresh(programFolders().data);
    // The form filter is on only when --form gave a non-empty id.
    model.filter().enabled = !formId.empty();
    model.filter().formId = formId;
    const std::unique_ptr<ScriptedInteraction> ui = ScriptedInteraction::fromEnvironment();
    const std::vector<housekeeping::ListingRow> rows =
        housekeeping::listingRows(model, chosen, paired, *ui);
    // --clock fixes the time stamp used in the listing; otherwise the current local time is used.
    const LocalDateTime now = clock ? *clock : RealSystemContext().localNow();
    // Without an output file, the text lines go to stdout and the verb ends with 0.
    if (!output) {
        for (const std::string& line : housekeeping::listingTextLines(rows, chosen, now, false))
            std::cout << text::toUtf8(line) << '\n';
        return 0;
    }
    const fs::path file = housekeeping::listingFileName(*output, html);
    // When replaceQuestion yields a question, any answer but Yes ends with 1 before anything is
    // written.
    if (const auto question = housekeeping::replaceQuestion(*output, file);
        question && ui->question(*question, Buttons::YesNoSafe) != Answer::Yes) {
        return 1;
    }
    const std::vector<std::string> lines =
        html ? housekeeping::listingHtmlLines(rows, chosen, now)
             : housekeeping::listingTextLines(rows, chosen, now, false);
    // The file name is printed only after saveListing succeeds.
    if (!housekeeping::saveListing(file, lines, html, *ui)) return 1;
    std::cout << file.string() << '\n';
    return 0;
}

// Each verb registers itself during static initialisation under its name and usage line.
const RegisterVerb kListForms{
    {"list-forms",
     "list-forms [--columns <oszlop,…>] [--form <azonosító>] [--paired] [--text|--html "
     "<kimenet>] [--clock \"éééé.hh.nn óó:pp:mm\"]",
     listFormsVerb}};
const RegisterVerb kTransfer{
    {"transfer", "transfer copy-out|copy-in|delete|rename [--folder <mappa>] <adatállomány>...",
     transferVerb}};
const RegisterVerb kArchive{{"archive", "archive [--restore] <adatállomány>...", archiveVerb}};

}  // namespace
}  // namespace zeno::tool
