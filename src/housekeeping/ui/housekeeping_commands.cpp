/*
 * Runs the housekeeping commands as free functions. Each one builds a local model from its
 * context, shows an error or warning and returns early when a precondition fails, and otherwise
 * runs a modal dialog over that model. The models are locals, so each one lives only as long as
 * its dialog's exec() call.
 */
#include "housekeeping/ui/housekeeping_commands.h"

#include <system_error>

#include "form/data_file_name.h"
#include "housekeeping/control_copy.h"
#include "housekeeping/control_export_model.h"
#include "housekeeping/ui/archive_dialog.h"
#include "housekeeping/ui/control_copy_dialog.h"
#include "housekeeping/ui/control_export_dialog.h"
#include "housekeeping/ui/listing_dialog.h"
#include "housekeeping/ui/transfer_dialog.h"
#include "housekeeping/ui/year_transfer_dialog.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "shell/form_catalogue.h"
#include "shell/open_dialog_model.h"
#include "shell/user_options.h"

namespace zeno::housekeeping::ui {

namespace fs = std::filesystem;

void createControlFiles(const HousekeepingContext& context, QWidget* parent) {
    const fs::path folder = controlFolder(context.programFolder);
    std::error_code ec;
    // The error code from create_directories is not checked. The is_directory test that follows
    // decides, so a folder that already existed and one created just now both pass.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        context.ui.error(controlFolderMessage(folder));
        return;
    }
    ControlExportModel model(
        ControlExportModel::descriptionFiles(context.templates, context.startTemplate),
        context.data, folder);
    // Each damaged description file gets its own error box, and the export window opens afterwards
    // in every case.
    for (const std::string& message : model.damagedMessages()) context.ui.error(message);
    ControlExportDialog dialog(model, context.ui, context.system, parent);
    dialog.exec();
}

void copyControlFiles(const HousekeepingContext& context, QWidget* parent) {
    const ControlCopyModel model(controlFolder(context.programFolder));
    // With no summary to copy, a warning replaces the window.
    if (model.empty()) {
        context.ui.warning(ControlCopyModel::noSummaryMessage());
        return;
    }
    // When HOME is not set, the copy dialog gets an empty path.
    const char* home = std::getenv("HOME");
    ControlCopyDialog dialog(model, context.ui, home != nullptr ? fs::path(home) : fs::path(),
                             parent);
    dialog.exec();
}

void transferLastYearsTemplates(const HousekeepingContext& context, QWidget* parent) {
    const PreviousEdition& edition = PreviousEdition::standard();
    TransferRequest base;
    base.currentFolder = context.templates;
    base.programFolder = context.programFolder;
    // Without a previous-edition folder nothing is offered, but the dialog still opens, with an
    // empty list.
    if (const std::optional<fs::path> previous = previousTemplateFolder(context.registry, edition))
        base.previousFolder = *previous;
    std::vector<OfferedForm> offered =
        base.previousFolder.empty()
            ? std::vector<OfferedForm>()
            : offeredForms(edition, base.previousFolder, base.currentFolder);
    YearTransferDialog dialog(edition, base, std::move(offered), context.ui, parent);
    dialog.exec();
}

void transferDataFiles(const DataFileWindowContext& context, TransferMode mode, bool openMailbox,
                       QWidget* parent) {
    // The file mask is checked before the mailbox is touched, so a refused rename never opens it.
    if (mode == TransferMode::Rename && context.options.FileMaszk.empty()) {
        context.ui.error(noFileMaskMessage());
        return;
    }
    // open() is called only when openMailbox is true. Its result becomes the panel's withStatus
    // flag.
    const bool mailbox = openMailbox && context.mailbox.open();
    shell::OpenDialogModel model(context.catalogue, context.generalMode, context.orgPrefix);
    DataFileTransferRequest base;
    base.dataDir = context.data;
    base.archiveDir = context.archive;
    base.fileMask = context.options.FileMaszk;
    TfrmCopyRename dialog(mode, base, model, context.options, context.ui, mailbox, parent);
    dialog.exec();
}

void archiveDataFiles(const DataFileWindowContext& context, ArchiveDirection direction,
                      QWidget* parent) {
    const bool mailbox = context.mailbox.open();
    // The mailbox is polled whether or not open() succeeded.
    context.mailbox.poll();
    shell::OpenDialogModel model(context.catalogue, context.generalMode, context.orgPrefix);
    TfrmAdatArhiv dialog(direction, {direction, context.data, context.archive, {}}, model,
                         context.ui, mailbox, context.openCopy, parent);
    dialog.exec();
}

void listSavedForms(const DataFileWindowContext& context, const SystemContext& system,
                    const fs::path& programFolder, QWidget* parent) {
    std::vector<std::string> extensions{".dat"};
    // With the mailbox open, the state extensions replace ".dat" entirely rather than being added
    // to it.
    if (context.mailbox.open())
        extensions.assign(form::kStateExtensions.begin(), form::kStateExtensions.end());
    shell::OpenDialogModel model(context.catalogue, context.generalMode, context.orgPrefix);
    // No print function is passed, so the listing window's print button stays disabled.
    TListForm dialog(model, context.data, extensions, context.options, context.ui, system,
                     programFolder, {}, parent);
    dialog.exec();
}

}  // namespace zeno::housekeeping::ui
