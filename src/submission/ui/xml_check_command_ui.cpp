/*
 * Runs the XML file check from the main window: asks for a file, returns at once on cancel,
 * otherwise hides the form view if one is given, runs the check with a check window as its
 * progress, then hides that window and shows the form view again.
 */
#include "submission/ui/xml_check_command_ui.h"

#include <QWidget>

#include "shell/xml_check_command.h"
#include "submission/ui/xml_check_window.h"
#include "submission/ui/xml_file_dialog.h"

namespace zeno::submission::ui {

void runXmlFileCheckCommand(QWidget* parent, shell::FormSession& session, Interaction& ui,
                            const std::filesystem::path& programFolder,
                            const std::filesystem::path& workFolder, bool generalMode,
                            QWidget* formView) {
    const std::optional<std::filesystem::path> chosen = chooseXmlFile(parent);
    if (!chosen) return;
    XmlCheckWindow window(parent);
    if (formView != nullptr) formView->hide();
    shell::runXmlFileCheck(session, ui, workFolder, *chosen,
                           shell::xmlCheckSettings(programFolder, generalMode), &window, false);
    window.hide();
    if (formView != nullptr) formView->show();
}

}  // namespace zeno::submission::ui
