// The steps before a print command on the open form of a window: the unverified-package warning,
// the save guard, the print tip, the save (only of an editable form in its first state, never of
// a file opened for viewing or of another state's file), leaving the edited field, and the
// settings with both footers and the print code. The form is then printed through PrintLoop;
// nothing here changes the form besides the save the user's data need.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/interaction.h"
#include "platform/system_context.h"
#include "print/print_settings.h"

namespace zeno::shell {
class FormSession;
struct UserOptions;
}  // namespace zeno::shell

namespace zeno::print {

// What the window knows of the run besides the session.
struct PrintRunState {
    bool commandLineRun = false;  // the window serves a command-line request
    bool xmlEditing = false;      // an XML file is open for editing
    bool sentOrXmlFile = false;   // a sent submission, or an XML file from the command line
    std::string programVersion;   // ProgramVersion
    bool generalMode = false;
    std::string organisation;   // RNev in general mode
    bool barcodeOption = true;  // [Options] Vonalkod
    bool vkPrint = false;       // the package's VKPrint (general mode)
    bool fieldCodes = false;    // "Közös azonosítók nyomtatása" ticked
};

// The print tip ("Tipp"): its texts as a notice with the box "A tipp ne jelenjen meg
// legközelebb !".
Notice printTipNotice();
// The warning before printing a form whose package was not verified, shown for viewing.
std::string unverifiedPackageWarning();

enum class PrintPurpose { Print, Preview };

class PrintPreparation {
  public:
    PrintPreparation(shell::FormSession& session, shell::UserOptions& options, Interaction& ui,
                     const SystemContext& system, PrintRunState state)
        : session_(session),
          options_(options),
          ui_(ui),
          system_(system),
          state_(std::move(state)) {}

    // Shows the tip and answers whether its box was ticked (the tip is then not shown again);
    // unset: the tip is shown as a notice.
    std::function<bool()> showTip;

    // The steps before printing; nullopt when the print must not go on (the guard refused, the
    // save failed). A preview takes no print code.
    std::optional<PrintSettings> prepare(PrintPurpose purpose);

    // Whether the print saves the data first: an editable form in its first state, not opened
    // for viewing, whose file has no ".elk" companion.
    bool savesBeforePrinting() const;

  private:
    shell::FormSession& session_;
    shell::UserOptions& options_;
    Interaction& ui_;
    const SystemContext& system_;
    PrintRunState state_;
};

// The settings from the options and the run: PrintBarcode from Vonalkod (VKPrint in general
// mode), black and white, picture print, block backgrounds, field codes.
PrintSettings settingsFromOptions(const shell::UserOptions& options, const PrintRunState& state);

}  // namespace zeno::print
