// zeno: the form-filling program.
#include <QApplication>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "form/ui/form_view.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/command_line.h"
#include "shell/diagnostic_reports.h"
#include "shell/diagnostic_runs.h"
#include "shell/startup.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_box_dialog.h"

namespace {

// A documentation tool (scripts/screenshot-main-window), not a user feature: with
// ZENO_SCREENSHOT=<file> the window opens the demo form Z0101 as a new form, fills in a few
// values, saves its picture as <file> (PNG) and the program ends.
void takeScreenshot(zeno::shell::TfrmMain& window, const QString& file) {
    using namespace zeno;
    // Only catalogue entries starting with "Z0101$" are used; the text after those six characters
    // is the template path, and a new-form request is made for each such entry.
    for (const std::string& entry : window.catalogue().paths) {
        if (entry.rfind("Z0101$", 0) != 0) continue;
        shell::NewFormRequest request;
        request.formId = "Z0101";
        request.templatePath = files::pathFromText(entry.substr(6));
        window.hooks.newForm(request);
    }
    // The values below go into whatever session the window holds after the new-form requests.
    shell::FormSession& session = *window.session();
    const char* const values[][2] = {
        {"nev", "Minta Katalin"}, {"adoszam", "12345676112"}, {"adoazonosito", "8123456786"},
        {"irsz", "1051"},         {"telepules", "Budapest"},  {"kozterulet", "Nádor"},
        {"jelleg", "utca"},       {"hazszam", "11"},          {"tol", "20260101"},
        {"ig", "20261231"},       {"bevetel", "1800000"},     {"korrekcio", "200000"}};
    // Each pair is a field identifier and its value, converted with text::W.
    for (const auto& [vid, value] : values) session.setFieldValue(vid, text::W(value));
    // Recalculation runs only when a form is open; the refresh makes the view show the new values.
    if (session.isOpen()) session.recalculate(false);
    window.formView()->refresh();
    // The picture is taken half a second later on the event loop, so the filled window has been
    // painted. The exit code is 0 when the PNG was saved, otherwise 1.
    QTimer::singleShot(500, &window, [&window, file] {
        QApplication::exit(window.grab().save(file, "PNG") ? 0 : 1);
    });
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zeno;
    files::ignoreFileSizeSignal();
    const bool unattended = ScriptedInteraction::requestedByEnvironment();
    // The first argument must be exactly three characters long and fold to "-ex".
    const bool exitAtOnce =
        argc > 1 && shell::foldOption(argv[1], 3) == "-ex" && std::string(argv[1]).size() == 3;
    // The batch and test runs write their messages to "aut.log" in the current directory.
    const bool diagnosticRun = argc > 1 && shell::isDiagnosticOption(argv[1]);
    // A run that shows nothing needs no display.
    if ((unattended || exitAtOnce || diagnosticRun) &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // This has to be set before QApplication is constructed, because Qt chooses its platform
        // plugin then.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);
    std::vector<std::string> args(argv + 1, argv + argc);

    // `base` owns the interaction. `dialogs` is a non-owning pointer kept only so the main window
    // can become the dialogs' parent; it stays null for scripted runs.
    std::unique_ptr<Interaction> base;
    shell::ShellInteraction* dialogs = nullptr;
    // A run that ends at once asks nothing.
    if (unattended || exitAtOnce) {
        base = ScriptedInteraction::fromEnvironment();
    } else {
        auto shellUi = std::make_unique<shell::ShellInteraction>();
        dialogs = shellUi.get();
        base = std::move(shellUi);
    }
    std::unique_ptr<Interaction> logging;
    Interaction* ui = base.get();
    // The logging wrapper forwards to `*base`. `base` is declared first, so it is destroyed after
    // the wrapper.
    if (diagnosticRun) {
        logging = std::make_unique<shell::LoggingInteraction>(shell::BatchLog(shell::kBatchLogName),
                                                              *base);
        ui = logging.get();
    }
    RealSystemContext system;
    reg::Store registry = reg::Store::fromEnvironment();
    shell::ShellServices services{registry, *ui, system};

    shell::Startup startup(files::programFolder(), services);
    // A failed startup ends the program with 1 before any window exists.
    if (!startup.run(args)) return 1;

    shell::TfrmMain window(startup.state(), services, args);
    if (dialogs != nullptr) dialogs->setParentWindow(&window);
    if (!window.create()) return 1;
    // With an Exit request on the command line the window is created and closed without being
    // shown, and the program returns 0.
    if (window.logic().commandLine().kind == shell::RequestKind::Exit) {
        window.close();
        return 0;
    }
    window.show();
    // The screenshot is queued so that it starts only once app.exec() runs the event loop.
    if (const QString shot = qEnvironmentVariable("ZENO_SCREENSHOT"); !shot.isEmpty())
        QTimer::singleShot(0, &window, [&window, shot] { takeScreenshot(window, shot); });
    return app.exec();
}
