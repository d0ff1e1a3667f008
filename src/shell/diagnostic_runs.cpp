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

constexpr std::size_t kMaxAlgorithmFile = 64u * 1024 * 1024;

std::string pathText(const std::filesystem::path& path) {
    return files::textFromPath(path);
}

// The folder of the -e1/-e2 lists: the environment setting, else the folder dialog.
std::optional<std::filesystem::path> testFolder(DiagnosticRunContext& run) {
    const std::string configured = run.system.environment(kTestFolderVariable);
    if (!configured.empty()) return std::filesystem::path(configured);
    std::error_code ec;
    const auto chosen =
        run.ui.chooseFolder(TestFolderDialogTitle(), std::filesystem::current_path(ec).string());
    if (!chosen || chosen->empty()) return std::nullopt;
    return std::filesystem::path(*chosen);
}

// Writes a list into the test folder; a failure is logged.
void saveList(DiagnosticRunContext& run, const char* name, const std::string& text) {
    const auto folder = testFolder(run);
    if (!folder) return;
    std::string error;
    if (!files::writeFileAtomic(*folder / name, text, &error)) {
        run.log.append(BatchErrorLine(text::W("Hiba a(z) ") + pathText(*folder / name) +
                                      text::W(" mentésekor ! ") + error));
    }
}

}  // namespace

// ---- the log and the interaction of an unattended run ----

void BatchLog::append(const std::string& lines) const {
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    out << lines;
}

void LoggingInteraction::error(const std::string& text) {
    log_.append(BatchMessageLine(kErrorCaption, text));
}

void LoggingInteraction::warning(const std::string& text) {
    log_.append(BatchMessageLine(kWarningCaption, text));
}

Answer LoggingInteraction::question(const std::string& text, Buttons) {
    log_.append(BatchMessageLine(kQuestionCaption, text));
    return Answer::No;
}

void LoggingInteraction::information(const std::string& caption, const std::string& text) {
    log_.append(BatchMessageLine(caption, text));
}

bool LoggingInteraction::notice(const Notice& notice) {
    std::string text = notice.title;
    for (const std::string& paragraph : notice.paragraphs)
        text += (text.empty() ? "" : " ") + paragraph;
    log_.append(BatchMessageLine(notice.caption, text));
    return false;
}

std::optional<std::size_t> LoggingInteraction::choose(const Choice& choice) {
    log_.append(BatchMessageLine(choice.caption, choice.prompt));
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
    for (const auto& entry : std::filesystem::directory_iterator(templateDir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        if (text::toLower(entry.path().extension().string()) == ".bev")
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

void runBatchRecalculation(DiagnosticRunContext& run, const CommandLine& commandLine) {
    const LocalDateTime start = run.system.localNow();
    run.log.append(BatchStartLine(start.date, start.time, commandLine.firstArgument));
    try {
        const auto& templates = commandLine.batchTemplates;
        const int count = static_cast<int>(templates.size());
        for (int i = 0; i < count; ++i) {
            const std::filesystem::path& path = templates[static_cast<std::size_t>(i)];
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) {
                run.log.append(BatchMissingFileLine(pathText(path)));
                continue;
            }
            const std::string caption = BatchCaption(i + 1, count, pathText(path));
            if (run.setCaption) run.setCaption(caption);
            run.log.append(BatchTemplateLine(caption));
            // Opened with the version check; the filing notice is for people.
            if (!run.session.openTemplate(path, true, false)) continue;
            if (run.setStatus) run.setStatus(4, BatchStatusText());
            run.session.algorithm().RecalcFull();
            if (run.setStatus) run.setStatus(4, "");
            run.session.closeForm();
        }
    } catch (const std::exception& e) {
        run.log.append(BatchErrorLine(e.what()));
        run.session.closeForm();
    }
    const LocalDateTime end = run.system.localNow();
    run.log.append(BatchEndLine(end.date, end.time));
}

void runDataFileReports(DiagnosticRunContext& run) {
    std::vector<std::filesystem::path> dataFiles;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(run.dataDir, ec)) {
        if (entry.is_regular_file(ec) && text::toLower(entry.path().extension().string()) == ".dat")
            dataFiles.push_back(entry.path());
    }
    std::sort(dataFiles.begin(), dataFiles.end());
    FormSession& session = run.session;
    for (const std::filesystem::path& dataFile : dataFiles) {
        const auto summary = form::readSummaryFile(dataFile);
        if (!summary) {
            run.ui.error(DamagedDataFileMessage(pathText(dataFile)));
            continue;
        }
        const std::filesystem::path templatePath =
            run.templateDir / files::pathFromText(summary->FormId + ".bev");
        if (!std::filesystem::is_regular_file(templatePath, ec)) {
            run.ui.error(MissingTemplateMessage(pathText(templatePath)));
            continue;
        }
        if (!session.openTemplate(templatePath, false)) continue;
        if (!form::loadDataFile(session.form(), dataFile).ok) {
            run.ui.error(DamagedDataFileMessage(pathText(dataFile)));
            session.closeForm();
            continue;
        }
        calc::TAlgoritmus& algorithm = session.algorithm();
        algorithm.RecalcFull();
        const std::string report = DataFileReport(
            algorithm, session.access(), session.form().FormId, session.form().FormVersion);
        std::string error;
        if (!files::writeFileAtomic(DataFileReportPath(dataFile), report, &error)) {
            run.ui.error(text::W("Hiba a(z) ") + pathText(DataFileReportPath(dataFile)) +
                         text::W(" mentésekor !\r") + error);
        }
        session.closeForm();
    }
}

void runLoadAll(DiagnosticRunContext& run) {
    std::string list;
    calc::TAlgoritmus& algorithm = run.session.algorithm();
    algorithm.collectDiagnostics = true;
    for (const std::filesystem::path& path : installedTemplates(run.templateDir)) {
        run.session.openTemplate(path, false);
        list += ErrorListLines(algorithm);
        run.session.closeForm();
    }
    algorithm.collectDiagnostics = false;
    saveList(run, kErrorListName, list);
}

void runCalcList(DiagnosticRunContext& run) {
    std::string list;
    FormSession& session = run.session;
    for (const std::filesystem::path& path : installedTemplates(run.templateDir)) {
        if (!session.newForm(path)) continue;
        randomFill(session.access(), seedOf(session.form().FormId));
        session.algorithm().RecalcFull();
        session.save();

        calc::AlgorithmFile content;
        std::filesystem::path algorithmPath = path;
        algorithmPath.replace_extension(".alg");
        if (const auto bytes = files::readFile(algorithmPath, kMaxAlgorithmFile)) {
            std::string message;
            if (!calc::ReadAlgorithmFile(*bytes, session.form().FormId,
                                         pathText(algorithmPath.filename()), content, message)) {
                content = calc::AlgorithmFile{};
            }
        }
        list += CalcListBlock(session.algorithm(), content, session.access(),
                              pathText(path.filename()));
        session.closeForm();
    }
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
        default:
            return false;
    }
}

}  // namespace zeno::shell
