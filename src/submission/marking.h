// Marking a saved form for submission, and its signature twin (preparing it for a digital
// signature): the decisions before the form-data XML is made (eligibility by the template's
// submission class, the tax identifiers, the confirmations, the family rules of main forms and
// sub-forms, the saved data file) and the step after the XML was checked and stamped (compress,
// envelope, encryption program, hand-over, ".kat"). The session gathers the facts and makes the
// XML; these functions take the decisions and show the messages.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "submission/encryptor.h"
#include "submission/envelope.h"
#include "submission/mailbox_files.h"

namespace zeno {
class Interaction;
}

namespace zeno::submission {

// What the decisions read of the open form.
struct MarkingFacts {
    std::string formId;
    std::string submissionClass;  // the template's: "0", "2" or another
    bool generalMode = false;
    bool hasTaxNumberItem = false;  // the common item "Adózó adószáma" exists
    bool hasTaxIdItem = false;      // the common item "Adózó adóazonosító jele" exists
    std::string taxNumber, taxId;
    bool checkedFaulty = false;  // the check status is "Hibás"
    bool severeError = false;
    bool calculationOff = false;
    bool saved = false;  // the form has a data file
    std::size_t pairedSubForms = 0;
};

// Steps before the XML: eligibility, the confirmations (asked only when `interactive`), the
// warning of switched-off calculation, the refusal of a family sub-form, the saved data file and
// the question of a family main form without sub-forms. False when marking must stop (the
// message was shown, or a question was declined).
bool confirmMarking(const MarkingFacts& facts, bool interactive, bool signature, Interaction& ui);

// The step after the stamped XML `xmlFile` (in the temporary folder): its bzip2 copy, the
// envelope, the encryption program, then completeMarking. Failures show "A titkosító program nem
// található!\rTelepítse újra az Zeno megfelelő változatát!" (program missing) or the program's
// message and "A file titkosítása során hiba történt!"; the form stays as it was then.
RenameOutcome sealAndMark(MailboxContext& mailbox, const EnvelopeSettings& envelope,
                          const EnvelopeInput& input, const EncryptorSettings& encryptor,
                          const std::filesystem::path& dataFile,
                          const std::filesystem::path& xmlFile);

}  // namespace zeno::submission
