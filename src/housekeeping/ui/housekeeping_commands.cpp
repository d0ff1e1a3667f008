#include "housekeeping/ui/housekeeping_commands.h"

#include <system_error>

#include "housekeeping/control_copy.h"
#include "housekeeping/control_export_model.h"
#include "housekeeping/ui/control_copy_dialog.h"
#include "housekeeping/ui/control_export_dialog.h"
#include "housekeeping/ui/year_transfer_dialog.h"
#include "platform/interaction.h"
#include "platform/registry.h"

namespace zeno::housekeeping::ui {

namespace fs = std::filesystem;

void createControlFiles(const HousekeepingContext& context, QWidget* parent) {
    const fs::path folder = controlFolder(context.programFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        context.ui.error(controlFolderMessage(folder));
        return;
    }
    ControlExportModel model(
        ControlExportModel::descriptionFiles(context.templates, context.startTemplate),
        context.data, folder);
    for (const std::string& message : model.damagedMessages()) context.ui.error(message);
    ControlExportDialog dialog(model, context.ui, context.system, parent);
    dialog.exec();
}

void copyControlFiles(const HousekeepingContext& context, QWidget* parent) {
    const ControlCopyModel model(controlFolder(context.programFolder));
    if (model.empty()) {
        context.ui.warning(ControlCopyModel::noSummaryMessage());
        return;
    }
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
    if (const std::optional<fs::path> previous = previousTemplateFolder(context.registry, edition))
        base.previousFolder = *previous;
    std::vector<OfferedForm> offered =
        base.previousFolder.empty()
            ? std::vector<OfferedForm>()
            : offeredForms(edition, base.previousFolder, base.currentFolder);
    YearTransferDialog dialog(edition, base, std::move(offered), context.ui, parent);
    dialog.exec();
}

}  // namespace zeno::housekeeping::ui
