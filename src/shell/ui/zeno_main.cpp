// zeno: the form-filling program.
#include <QApplication>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "shell/command_line.h"
#include "shell/startup.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_box_dialog.h"

int main(int argc, char** argv) {
    using namespace zeno;
    const bool unattended = ScriptedInteraction::requestedByEnvironment();
    const bool exitAtOnce =
        argc > 1 && shell::foldOption(argv[1], 3) == "-ex" && std::string(argv[1]).size() == 3;
    // A run that shows nothing needs no display.
    if ((unattended || exitAtOnce) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);
    std::vector<std::string> args(argv + 1, argv + argc);

    std::unique_ptr<Interaction> ui;
    shell::ShellInteraction* dialogs = nullptr;
    // A run that ends at once asks nothing.
    if (unattended || exitAtOnce) {
        ui = ScriptedInteraction::fromEnvironment();
    } else {
        auto shellUi = std::make_unique<shell::ShellInteraction>();
        dialogs = shellUi.get();
        ui = std::move(shellUi);
    }
    RealSystemContext system;
    reg::Store registry = reg::Store::fromEnvironment();
    shell::ShellServices services{registry, *ui, system};

    shell::Startup startup(files::programFolder(), services);
    if (!startup.run(args)) return 1;

    shell::TfrmMain window(startup.state(), services, args);
    if (dialogs != nullptr) dialogs->setParentWindow(&window);
    if (!window.create()) return 1;
    if (window.logic().commandLine().kind == shell::RequestKind::Exit) {
        window.close();
        return 0;
    }
    window.show();
    return app.exec();
}
