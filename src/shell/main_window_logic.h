// What the main window decides, apart from its widgets: the steps of its creation, of its
// first showing and of the shut-down, the caption, the status texts and the mailbox timer.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/folders.h"
#include "shell/startup.h"

namespace zeno::shell {

// The state of the open form as the shut-down needs it.
struct OpenFormState {
    bool open = false;
    bool editable = false;
    bool modified = false;
    std::function<bool()> save;  // false: the save was refused, the close is cancelled
};

// Counts the 30-second ticks of the mailbox timer: every 11th tick polls the mailbox.
class MailboxPollTicker {
  public:
    // True on the tick where the poll runs.
    bool tick();

  private:
    int count_ = 0;
};

class MainWindowLogic {
  public:
    MainWindowLogic(StartupState& startup, ShellServices services, std::vector<std::string> args);

    // The creation steps: folders, the attachment work file, the command line, the
    // control-file command, the bank-program list, the updater refresh and the installer report.
    // False when the program must end.
    bool create();
    // The steps when the window is first shown. `dpiX` is the screen's horizontal resolution.
    void firstShown(int dpiX);

    // Shut-down: answers false when the user cancelled the close.
    bool close(const OpenFormState& form);
    // When the window is destroyed: a template handed over on the command line and unpacked
    // copies in the temporary folder are removed.
    void destroy();

    std::string caption() const;            // Windows-1250
    std::string versionStatusText() const;  // "Verzió : 2.45.0"
    bool controlFileCommandEnabled() const { return controlFileCommand_; }
    const std::vector<std::string>& bankPrograms() const { return bankPrograms_; }
    const Folders& folders() const { return folders_; }
    const CommandLine& commandLine() const { return commandLine_; }
    // A calculator program found on PATH, or empty.
    const std::string& calculator() const { return calculator_; }

    // Deletes the data files of the public mode; every file that cannot be deleted is reported
    // and the deletion goes on.
    void deletePublicDataFiles();
    // Brings ZenoUpdate up to date from zenoupdate/ZenoUpdate (keeping its time stamp).
    void refreshUpdater();

    // Files created in the temporary folder that are removed at destroy.
    void addUnpackedCopy(const std::filesystem::path& path) { unpackedCopies_.push_back(path); }

  private:
    void showInstallerReport();
    void loadBankPrograms();

    StartupState& startup_;
    ShellServices services_;
    std::vector<std::string> args_;
    Folders folders_;
    CommandLine commandLine_;
    bool controlFileCommand_ = false;
    std::vector<std::string> bankPrograms_;
    std::string calculator_;
    std::vector<std::filesystem::path> unpackedCopies_;
};

// Names of the bank programs of a homebank.dtt text: each line is a name, the byte 0xFF and a
// command line. Only the names are kept; the command lines are never run.
std::vector<std::string> parseBankPrograms(std::string_view bytes);

}  // namespace zeno::shell
