// The main window's housekeeping commands: "Kontroll állomány létrehozása", "Kontroll állományok
// másolása", the transfer of last year's templates, and the windows over the saved data files
// (copying out and in, deleting, renaming, archiving and restoring). Each opens its window over
// the folders of the running program, or shows the message that stands in for it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "housekeeping/data_file_archive.h"
#include "housekeeping/data_file_transfer.h"
#include "housekeeping/mailbox_hooks.h"

class QWidget;

namespace zeno {
class Interaction;
class SystemContext;
namespace reg {
class Store;
}
namespace shell {
struct InstalledForms;
struct UserOptions;
}  // namespace shell
}  // namespace zeno

namespace zeno::housekeeping::ui {

struct HousekeepingContext {
    std::filesystem::path programFolder;
    std::filesystem::path templates;                     // TemplateDir
    std::filesystem::path data;                          // DataDir
    std::optional<std::filesystem::path> startTemplate;  // the template the program started on
    Interaction& ui;
    const SystemContext& system;
    reg::Store& registry;
};

// What the data-file windows need of the running program.
struct DataFileWindowContext {
    const shell::InstalledForms& catalogue;
    bool generalMode;
    std::string orgPrefix;
    std::filesystem::path data;     // DataDir
    std::filesystem::path archive;  // ArchiveDir
    shell::UserOptions& options;
    Interaction& ui;
    MailboxHooks mailbox;
    // Opens a data file as a new, unsaved form ("Másolat" of an archived file).
    std::function<bool(const std::filesystem::path&)> openCopy;
};

// The transfer window in its mode. Copying out ("Adatfile-ok másolása Zeno-ből"), in and
// deleting open the mailbox first (`openMailbox`); "Adatok másolása" and renaming do not.
// Renaming without a file-name mask shows its message and no window.
void transferDataFiles(const DataFileWindowContext& context, TransferMode mode, bool openMailbox,
                       QWidget* parent);
// The archive window in its direction; it opens the mailbox first and polls it when shown.
void archiveDataFiles(const DataFileWindowContext& context, ArchiveDirection direction,
                      QWidget* parent);

// The listing of saved forms ("Nyomtatványadatok listázása"): ".dat" files, with the mailbox
// also the other states.
void listSavedForms(const DataFileWindowContext& context, const SystemContext& system,
                    const std::filesystem::path& programFolder, QWidget* parent);

void createControlFiles(const HousekeepingContext& context, QWidget* parent);
void copyControlFiles(const HousekeepingContext& context, QWidget* parent);
void transferLastYearsTemplates(const HousekeepingContext& context, QWidget* parent);

}  // namespace zeno::housekeeping::ui
