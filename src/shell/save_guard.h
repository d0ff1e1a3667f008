// SaveGuard, the precondition of saving, printing, sending, the digital-signature preparation
// and attaching files: the taxpayer's tax number, name and tax identifier must be filled in when
// the form marks their fields as required. And the save question asked before the open form is
// closed or replaced.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/interaction.h"

namespace zeno::form {
class TNY;
}

namespace zeno::shell {

enum class GuardPurpose { Save, Print, Send, DigitalSignature, Attach };

// Which of the three taxpayer items the form has, marks as required (_REQ) and leaves empty.
struct MissingTaxpayerData {
    bool taxNumber = false;  // "Adózó adószáma"
    bool name = false;       // "Adózó neve"
    bool taxId = false;      // "Adózó adóazonosító jele"
    bool any() const { return taxNumber || name || taxId; }
};

MissingTaxpayerData missingTaxpayerData(const form::TNY& form);

// The warning for what is missing ("Csak akkor mentheti el a nyomtatványt, ha kitöltötte az
// adószámot  !!!" ...); empty when nothing is.
std::string saveGuardMessage(GuardPurpose purpose, const MissingTaxpayerData& missing);

class SaveGuard {
  public:
    // Passes when nothing is missing. Otherwise the warning is shown, or during an import added
    // to `importLog` instead, and the guard fails.
    static bool check(const form::TNY& form, GuardPurpose purpose, Interaction& ui,
                      std::vector<std::string>* importLog = nullptr);
};

// Who asks to close or replace the open form.
enum class SaveQuestionCaller {
    MenuClose,     // "A nyomtatvány bezárása" from the menu, and the program's exit
    ProgramClose,  // the program closes the form itself: "&Igen" is taken without asking
    Replace,       // "Új nyomtatvány", "Nyomtatvány megnyitása" and the copy replace the form
};

struct SaveQuestionForm {
    bool open = false;
    bool editable = false;
    bool viewMode = false;
    // The data differ from the last saved state, or the option AlwaysQuerySave is set.
    bool modified = false;
    // The save command: SaveGuard, then the data file; false when nothing was saved.
    std::function<bool()> save;
};

enum class SaveQuestionOutcome {
    Continue,   // go on: saved, not needed, or "&Nem"
    Cancelled,  // stop: "&Mégsem", or the save the user asked for failed; data and lock stay
};

// "Kívánja az adatokat menteni?" (Windows-1250)
std::string saveQuestionText();
// Whether the question is put to the user.
bool saveQuestionAsked(SaveQuestionCaller caller, const SaveQuestionForm& form);
// Asks when needed and saves on "&Igen".
SaveQuestionOutcome askToSave(SaveQuestionCaller caller, const SaveQuestionForm& form,
                              Interaction& ui);

}  // namespace zeno::shell
