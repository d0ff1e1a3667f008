/*
 * Carries out the four unattended command-line runs on the window's form session and sends their
 * texts to files. runDiagnostic picks the run from the command line's kind; each run walks the
 * listed templates or a folder and, for each one, opens a form through the session, recomputes it
 * and closes it before going on to the next. The report texts are built elsewhere and reach disk
 * through files::writeTextForPeople or BatchLog::append, which converts them to UTF-8.
 * LoggingInteraction turns every message of a run into a log line, and hands the folder and file
 * choosers, shell opening, beeping and breathing to the inner interaction.
 */
#include "shell/diagnostic_runs.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>

#include "calc/algorithm_file.h"
#include "form/data_file.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "shell/diagnostic_reports.h"
#include "shell/form_session.h"
#include "shell/random_fill.h"

namespace zeno::shell {
namespace {

// Upper limit passed to files::readFile for the -e2 algorithm file: 64 × 1024 × 1024 = 67,108,864
// bytes.
constexpr std::size_t kMaxAlgorithmFile = 64u * 1024 * 1024;

// Every path written into a message, caption or report goes through this helper, so all of them
// are converted to text the same way.
std::string pathText(const std::filesystem::path& path) {
    return files::textFromPath(path);
}

// The folder of the -e1/-e2 lists: the environment setting, else the folder dialog.
std::optional<std::filesystem::path> testFolder(DiagnosticRunContext& run) {
    // The environment setting comes first, and the dialog is only shown when it is empty. The
    // dialog starts in the current directory; if that cannot be read, the error code is ignored
    // and the start folder is empty.
    const std::string configured = run.system.environment(kTestFolderVariable);
    if (!configured.empty()) return std::filesystem::path(configured);
    std::error_code ec;
    const auto chosen =
        run.ui.chooseFolder(testFolderDialogTitle(), std::filesystem::current_path(ec).string());
    // A cancelled dialog and an empty choice both give no folder.
    if (!chosen || chosen->empty()) return std::nullopt;
    return std::filesystem::path(*chosen);
}

// Writes a list into the test folder; a failure is logged.
void saveList(DiagnosticRunContext& run, const char* name, const std::string& text) {
    const auto folder = testFolder(run);
    // With no folder the list is dropped, and no log line is written.
    if (!folder) return;
    std::string error;
    // On failure the log line carries the full target path and the writer's own error text.
    if (!files::writeTextForPeople(*folder / name, text, &error)) {
        run.log.append(batchErrorLine(text::W("Hiba a(z) ") + pathText(*folder / name) +
                                      text::W(" mentésekor ! ") + error));
    }
}

}  // namespace

// ---- the log and the interaction of an unattended run ----

void BatchLog::append(const std::string& lines) const {
    // The file is reopened in append mode for every call. Binary mode keeps the CR LF the lines
    // already carry. If the file cannot be opened, the stream is bad, the write does nothing and
    // the caller goes on.
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    out << text::toUtf8(lines);
}

void LoggingInteraction::error(const std::string& text) {
    log_.append(batchMessageLine(kErrorCaption, text));
}

void LoggingInteraction::warning(const std::string& text) {
    log_.append(batchMessageLine(kWarningCaption, text));
}

Answer LoggingInteraction::question(const std::string& text, Buttons) {
    log_.append(batchMessageLine(kQuestionCaption, text));
    // Always answers No, whatever buttons were asked for.
    return Answer::No;
}

void LoggingInteraction::information(const std::string& caption, const std::string& text) {
    log_.append(batchMessageLine(caption, text));
}

bool LoggingInteraction::notice(const Notice& notice) {
    std::string text = notice.title;
    // The title and the paragraphs are joined by single blanks. An empty title keeps a leading
    // blank off the first paragraph.
    for (const std::string& paragraph : notice.paragraphs)
        text += (text.empty() ? "" : " ") + paragraph;
    log_.append(batchMessageLine(notice.caption, text));
    // Reported as unticked.
    return false;
}

std::optional<std::size_t> LoggingInteraction::choose(const Choice& choice) {
    log_.append(batchMessageLine(choice.caption, choice.prompt));
    // An empty list gives no choice. Otherwise the preselected index is clamped to the last item:
    // with 3 items and preselected 7, item 2 is chosen.
    if (choice.items.empty()) return std::nullopt;
    return std::min(choice.preselected, choice.items.size() - 1);
}

std::optional<std::string> LoggingInteraction::chooseFolder(const std::string& title,
                                                            const std::string& startFolder) {
    return inner_.chooseFolder(title, startFolder);
}

std::optional<std::string> LoggingInteraction::chooseOpenFile(
    const std::string& title, const std::string& startFolder,
    const std::vector<FileFilter>& filters) {
    return inner_.chooseOpenFile(title, startFolder, filters);
}

std::optional<std::string> LoggingInteraction::chooseSaveFile(
    const std::string& title, const std::string& startPath,
    const std::vector<FileFilter>& filters) {
    return inner_.chooseSaveFile(title, startPath, filters);
}

bool LoggingInteraction::shellOpen(const std::string& target) {
    return inner_.shellOpen(target);
}

void LoggingInteraction::beep() {
    inner_.beep();
}

// ---- the runs ----

std::vector<std::filesystem::path> installedTemplates(const std::filesystem::path& templateDir) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // A missing or unreadable folder gives an empty list, because the error code stops the
    // iteration. Extensions are compared in lower case, so ".BEV" counts.
    for (const auto& entry : std::filesystem::directory_iterator(templateDir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        if (text::toLower(entry.path().extension().string()) == ".bev")
            found.push_back(entry.path());
    }
    // Sorting by path gives the runs a fixed order, whatever order the directory lists the files
    // in.
    std::sort(found.begin(), found.end());
    return found;
}

void runBatchRecalculation(DiagnosticRunContext& run, const CommandLine& commandLine) {
    // The end line is written after the try block, so a run ended by an exception still logs both
    // its start and its end.
    const LocalDateTime start = run.system.localNow();
    run.log.append(batchStartLine(start.date, start.time, commandLine.firstArgument));
    try {
        const auto& templates = commandLine.batchTemplates;
        const int count = static_cast<int>(templates.size());
        for (int i = 0; i < count; ++i) {
            const std::filesystem::path& path = templates[static_cast<std::size_t>(i)];
            std::error_code ec;
            // Missing files are logged and skipped, but they keep their place in the numbering: if
            // the first of 5 is missing, the next caption still reads "[2/5]".
            if (!std::filesystem::is_regular_file(path, ec)) {
                run.log.append(batchMissingFileLine(pathText(path)));
                continue;
            }
            const std::string caption = batchCaption(i + 1, count, pathText(path));
            if (run.setCaption) run.setCaption(caption);
            run.log.append(batchTemplateLine(caption));
            // Opened with the version check; the filing notice is for people.
            if (!run.session.openTemplate(path, true, false)) continue;
            // Panel 4 shows the status text only while the fields are recomputed, and is cleared
            // right after.
            if (run.setStatus) run.setStatus(4, batchStatusText());
            run.session.recalculateAll();
            if (run.setStatus) run.setStatus(4, "");
            run.session.closeForm();
        }
    } catch (const std::exception& e) {
        run.log.append(batchErrorLine(e.what()));
        run.session.closeForm();
    }
    const LocalDateTime end = run.system.localNow();
    run.log.append(batchEndLine(end.date, end.time));
}

void runDataFileReports(DiagnosticRunContext& run) {
    std::vector<std::filesystem::path> dataFiles;
    std::error_code ec;
    // Collects the data folder's ".dat" files in the same way installedTemplates collects
    // templates, sorted into a fixed order.
    for (const auto& entry : std::filesystem::directory_iterator(run.dataDir, ec)) {
        if (entry.is_regular_file(ec) && text::toLower(entry.path().extension().string()) == ".dat")
            dataFiles.push_back(entry.path());
    }
    std::sort(dataFiles.begin(), dataFiles.end());
    FormSession& session = run.session;
    for (const std::filesystem::path& dataFile : dataFiles) {
        // An unreadable summary is reported as a damaged data file. Otherwise the template is
        // looked up as the summary's FormId with ".bev" in the template folder.
        const auto summary = form::readSummaryFile(dataFile);
        if (!summary) {
            run.ui.error(damagedDataFileMessage(pathText(dataFile)));
            continue;
        }
        const std::filesystem::path templatePath =
            run.templateDir / files::pathFromText(summary->FormId + ".bev");
        if (!std::filesystem::is_regular_file(templatePath, ec)) {
            run.ui.error(missingTemplateMessage(pathText(templatePath)));
            continue;
        }
        // A template that does not open is skipped without a message from this run.
        if (!session.openTemplate(templatePath, false)) continue;
        // A failed recomputation gets the same damaged-file message, and the form is closed before
        // moving on.
        if (!session.recalculateDataFile(dataFile)) {
            run.ui.error(damagedDataFileMessage(pathText(dataFile)));
            session.closeForm();
            continue;
        }
        const std::string report = session.dataFileReport();
        std::string error;
        // The report goes beside the data file. A failed write is shown with the report's path and
        // the writer's error text.
        if (!files::writeTextForPeople(dataFileReportPath(dataFile), report, &error)) {
            run.ui.error(text::W("Hiba a(z) ") + pathText(dataFileReportPath(dataFile)) +
                         text::W(" mentésekor !\r") + error);
        }
        session.closeForm();
    }
}

void runLoadAll(DiagnosticRunContext& run) {
    std::string list;
    // The diagnostics of all templates are joined in sorted order and saved in one write at the
    // end. So the folder is asked for only once, after every template is loaded.
    for (const std::filesystem::path& path : installedTemplates(run.templateDir))
        list += run.session.compileDiagnostics(path);
    saveList(run, kErrorListName, list);
}

void runCalcList(DiagnosticRunContext& run) {
    std::string list;
    FormSession& session = run.session;
    for (const std::filesystem::path& path : installedTemplates(run.templateDir)) {
        // A template that cannot start a new form gets no block in the list.
        if (!session.newForm(path)) continue;
        // The random values are seeded from the form identifier.
        session.fillRandomly(seedOf(session.formId()));
        session.recalculateAll();
        // The form is saved before its block is built.
        session.save();

        calc::AlgorithmFile content;
        std::filesystem::path algorithmPath = path;
        algorithmPath.replace_extension(".alg");
        // The algorithm file sits beside the template, with ".alg" in place of its extension. If
        // the read fails, `content` stays default-constructed and the block is built from no
        // records. The value of ReadAlgorithmFile is used whatever its outcome.
        if (const auto bytes = files::readFile(algorithmPath, kMaxAlgorithmFile); bytes.ok) {
            content = calc::ReadAlgorithmFile(bytes.value, session.formId(),
                                              pathText(algorithmPath.filename()))
                          .value;
        }
        list += session.calcListBlock(content, pathText(path.filename()));
        session.closeForm();
    }
    // The whole list is written once, after every template.
    saveList(run, kCalcListName, list);
}

bool runDiagnostic(DiagnosticRunContext& run, const CommandLine& commandLine) {
    switch (commandLine.kind) {
        case RequestKind::Batch:
            runBatchRecalculation(run, commandLine);
            return true;
        case RequestKind::RecalcAll:
            runDataFileReports(run);
            return true;
        case RequestKind::LoadAll:
            runLoadAll(run);
            return true;
        case RequestKind::CalcList:
            runCalcList(run);
            return true;
        // Any other request kind is not a diagnostic run; the false result tells the caller so.
        default:
            return false;
    }
}

}  // namespace zeno::shell
