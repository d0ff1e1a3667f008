// "XML file ellenőrzés" in the main window: the file chosen in its dialog, the check window shown
// while the form view is hidden, and the command's flow (shell::runXmlFileCheck) with its
// questions through the program's interaction.
#pragma once

#include <filesystem>

class QWidget;

namespace zeno {
class Interaction;
namespace shell {
class FormSession;
}
}  // namespace zeno

namespace zeno::submission::ui {

void runXmlFileCheckCommand(QWidget* parent, shell::FormSession& session, Interaction& ui,
                            const std::filesystem::path& programFolder,
                            const std::filesystem::path& workFolder, bool generalMode,
                            QWidget* formView);

}  // namespace zeno::submission::ui
