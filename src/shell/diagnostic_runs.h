// The unattended command-line runs of the program, carried out on the window's form session:
//   -s   batch recalculation of the listed templates, logged to "aut.log";
//   -e   every data file of the data folder recomputed, with a "<data file>.txt" report beside it;
//   -e1  every installed template loaded with its algorithm file, the compilation diagnostics
//        saved as "ErrorList.txt";
//   -e2  every installed template filled with random values, recomputed and saved, its
//        calculation description saved as "CalcList.txt".
// Nothing in these runs waits for a user: every message goes to "aut.log" (LoggingInteraction).
// The folder of "ErrorList.txt" and "CalcList.txt" comes from the environment setting
// ZENO_TEST_FOLDER when it is set, else from the folder dialog "Tesztállomány helye".
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/interaction.h"
#include "platform/system_context.h"
#include "shell/command_line.h"

namespace zeno::shell {

class FormSession;

// The environment setting that names the folder of the -e1/-e2 lists.
inline constexpr const char* kTestFolderVariable = "ZENO_TEST_FOLDER";

// Appends lines to the run's log file, in UTF-8 as every text only people read; a log that
// cannot be written loses the line and nothing else (the run goes on).
class BatchLog {
  public:
    explicit BatchLog(std::filesystem::path file) : file_(std::move(file)) {}
    // `lines` already end in CR LF.
    void append(const std::string& lines) const;
    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
};

// The interaction of an unattended run: every message becomes a log line (caption, a blank and
// the text, line breaks as blanks), questions answer "No" (the choice a run must not make is
// the one that changes something), notices stay unticked, lists keep their preselected item and
// nothing waits. Folder and file choosers and opening documents go to `inner`.
class LoggingInteraction : public Interaction {
  public:
    LoggingInteraction(BatchLog log, Interaction& inner) : log_(std::move(log)), inner_(inner) {}

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    Answer question(const std::string& text, Buttons buttons) override;
    void information(const std::string& caption, const std::string& text) override;
    bool notice(const Notice& notice) override;
    std::optional<std::size_t> choose(const Choice& choice) override;
    void showWait(const std::string&) override {}
    void hideWait() override {}
    void beginProgress(const std::string&, std::size_t) override {}
    bool stepProgress(std::size_t) override { return true; }
    void endProgress() override {}
    void setProgressCaption(const std::string&) override {}
    void breathe() override { inner_.breathe(); }
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& startFolder) override;
    std::optional<std::string> chooseOpenFile(const std::string& title,
                                              const std::string& startFolder,
                                              const std::vector<FileFilter>& filters) override;
    std::optional<std::string> chooseSaveFile(const std::string& title,
                                              const std::string& startPath,
                                              const std::vector<FileFilter>& filters) override;
    bool shellOpen(const std::string& target) override;
    void beep() override;

  private:
    BatchLog log_;
    Interaction& inner_;
};

struct DiagnosticRunContext {
    FormSession& session;
    std::filesystem::path templateDir;  // TemplateDir: "bev"
    std::filesystem::path dataDir;      // DataDir
    BatchLog log;                       // "aut.log" in the current directory
    const SystemContext& system;
    // Asks for the folder of the -e1/-e2 lists (the messages of the run go to the log).
    Interaction& ui;
    // The window caption while a template of a batch run is recomputed.
    std::function<void(const std::string& caption)> setCaption;
    std::function<void(int panel, const std::string& text)> setStatus;
};

// Carries out the run the command line asks for; false when it asks for none of them.
bool runDiagnostic(DiagnosticRunContext& run, const CommandLine& commandLine);

// The steps of each run.
void runBatchRecalculation(DiagnosticRunContext& run, const CommandLine& commandLine);  // -s
void runDataFileReports(DiagnosticRunContext& run);                                     // -e
void runLoadAll(DiagnosticRunContext& run);                                             // -e1
void runCalcList(DiagnosticRunContext& run);                                            // -e2

// Every "*.bev" of a folder (the extension in any case), sorted by name.
std::vector<std::filesystem::path> installedTemplates(const std::filesystem::path& templateDir);

}  // namespace zeno::shell
