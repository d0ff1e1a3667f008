/*
 * Decides whether an open form may be marked for submission or prepared for a signature, then
 * seals the checked XML into an encrypted package. confirmMarking runs its checks over
 * MarkingFacts in a fixed order and stops at the first refusal or declined question. Each refusal
 * is shown through the Interaction before false is returned. sealAndMark writes a bzip2 copy and
 * an envelope next to the XML, then runs the encryption program and removes the compressed copy.
 * It hands over to completeMarking only when encryption succeeded; every earlier failure returns
 * the data file unchanged.
 */
#include "submission/marking.h"

#include "platform/bzip2.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "submission/form_families.h"

namespace fs = std::filesystem;

namespace zeno::submission {

namespace {

using text::W;

// The question to a family main form that is paired with no sub-form; "" outside those forms.
// 06081KA refuses instead (its text ends without a question).
std::string unpairedQuestion(const std::string& formId) {
    if (formId == "0608A")
        return W(
            "A nyomtatványt még nem rendelte össze egyetlen 0608M-es nyomtatvánnyal sem!\r(A "
            "0608A akkor adható be önállóan, ha csak a főlapon és a 01-es lap \r(B) "
            "blokkjában szerepel adat.) Folytatja?");
    if (formId == "06083A")
        return W(
            "A nyomtatványt még nem rendelte össze egyetlen 06083M-es nyomtatvánnyal "
            "sem!\rÖnállóan szeretné beadni a 06083A-t?");
    if (formId == "06082A")
        return W(
            "A nyomtatványt még nem rendelte össze egyetlen 06082M-es nyomtatvánnyal sem!\r(A "
            "06082A akkor adható be önállóan, ha csak a főlapon és a 01-es lap \r(B)blokkjában "
            "szerepel adat és a Tbj. 56/A kódkocka nincs kitöltve.) Folytatja?");
    if (formId == "06084A")
        return W(
            "A nyomtatványt még nem rendelte össze egyetlen 06084M-es nyomtatvánnyal "
            "sem!\rÖnállóan szeretné beadni a 06084A-t?");
    if (formId == "0708A")
        return W(
            "A nyomtatványt még nem rendelte össze egyetlen 0708M-es nyomtatvánnyal sem!\r(A "
            "0708A akkor adható be önállóan, ha csak a főlapon és a 01-es lap \r(B)blokkjában "
            "szerepel adat és a Tbj. 56/A kódkocka nincs kitöltve.) Folytatja?");
    if (formId == "0808A")
        return W(
            "A nyomtatványt még nem rendelte össze egyetlen 0808M-es nyomtatvánnyal sem!\r(A "
            "0808A csak akkor adható be önállóan, ha csak a 0808-01-es lapon szerepel adat, "
            "vagy\ra 0808A főlapon jelölte, hogy a bevallási időszakban kötelezettsége nem "
            "volt.) Folytatja?");
    // Any other id gives an empty text, and confirmMarking then asks nothing and lets marking go
    // on.
    return {};
}

// Always returns false, so a caller can return its result directly as the refusal.
bool stop(Interaction& ui, const std::string& message) {
    ui.error(message);
    return false;
}

// The checks run in order: submission class "2", then class "0", then no tax item outside general
// mode, then both identifiers empty. The first one that fails shows its message and ends the
// check. `signature` only chooses the wording.
bool eligible(const MarkingFacts& f, bool signature, Interaction& ui) {
    if (f.submissionClass == "2") {
        return stop(ui, W(signature ? "Ilyen típusú nyomtatvány közvetlenül nem készíthető elő "
                                      "digitális aláírásra.\r"
                                    : "Ilyen típusú nyomtatvány közvetlenül nem adható fel "
                                      "elektronikusan.\r") +
                            W("Az eZeno rendszeren keresztül elektronikusan küldhető formátumú "
                              "adatállományok\ra nyomtatvány bezárását követően az \"Adatok -> "
                              "Kontroll állomány létrehozása\"\r menüpontban készíthetők el."));
    }
    if (f.submissionClass == "0") {
        return stop(ui, W(signature ? "Ezt a nyomtatványt nem lehet előkészíteni digitális "
                                      "aláírásra, mert az TORV nem fogadja el az elektronikus "
                                      "beküldését!"
                                    : "Ezt a nyomtatványt nem lehet megjelölni elektronikus "
                                      "beküldésre, mert az TORV nem fogadja el az elektronikus "
                                      "beküldését!"));
    }
    // In general mode a form with neither tax item passes here, and it passes the next check too,
    // since that check needs at least one item.
    if (!f.generalMode && !f.hasTaxNumberItem && !f.hasTaxIdItem) {
        return stop(ui, W(signature ? "Ezt a nyomtatványt nem lehet előkészíteni digitális "
                                      "aláírásra, mert sem adószámot sem adóügyi azonosítót nem "
                                      "tartalmaz !"
                                    : "Ezt a nyomtatványt nem lehet megjelölni, mert sem "
                                      "adószámot sem adóügyi azonosítót nem tartalmaz !"));
    }
    // An identifier counts as empty when its item is missing or its value is empty. For example, a
    // form with only the tax number item and an empty number is refused.
    const bool numberEmpty = !f.hasTaxNumberItem || f.taxNumber.empty();
    const bool idEmpty = !f.hasTaxIdItem || f.taxId.empty();
    if ((f.hasTaxNumberItem || f.hasTaxIdItem) && numberEmpty && idEmpty) {
        // The message follows the items that exist: both items ask for either identifier,
        // otherwise the one present item is asked for.
        const char* what = f.hasTaxNumberItem && f.hasTaxIdItem
                               ? "Meg kell adnia az adószámot vagy az adóazonosító jelet !\r"
                           : f.hasTaxNumberItem ? "Meg kell adnia az adószámot !\r"
                                                : "Meg kell adnia az adóazonosító jelet/számot !\r";
        return stop(ui, W(what) + W(signature ? "Az előkészítés NEM lehetséges !!!"
                                              : "A megjelölés NEM lehetséges !!!"));
    }
    return true;
}

bool yes(Interaction& ui, const std::string& question) {
    return ui.question(question) == Answer::Yes;
}

// A form not checked as faulty gets one yes/no question. A faulty form with a severe error is
// refused without a question. Any other faulty form needs two Yes answers, and the second question
// is asked only after the first Yes.
bool confirmed(const MarkingFacts& f, bool signature, Interaction& ui) {
    if (!f.checkedFaulty) {
        return yes(ui, W(signature ? "Előkészíti digitális aláírásra a nyomtatványt ?"
                                   : "Küldhetővé teszi a nyomtatványt ?"));
    }
    if (f.severeError) {
        return stop(ui, W("A művelet nem hajtható végre, mert a nyomtatvány Súlyos hibát "
                          "tartalmaz.\rA hiba azonosításához végezze el a nyomtatvány "
                          "ellenőrzését!"));
    }
    return yes(ui, W(signature ? "A nyomtatvány a program szerint hibás !!!, ennek ellenére "
                                 "előkészíti digitális aláírásra?"
                               : "A nyomtatvány a program szerint hibás !!!, ennek ellenére "
                                 "küldhetővé teszi?")) &&
           yes(ui, W("Jól meggondolta ?"));
}

}  // namespace

// Eligibility is shown before any question. `interactive` skips only the confirmations; the
// warning about switched-off calculation is asked in either mode.
bool confirmMarking(const MarkingFacts& f, bool interactive, bool signature, Interaction& ui) {
    if (!eligible(f, signature, ui)) return false;
    if (interactive && !confirmed(f, signature, ui)) return false;
    if (f.calculationOff &&
        !yes(ui, W("Figyelem \rÖn a mezőszámítást kikapcsolta !!!\rÍgy a nyomtatvány hibákat "
                   "tartalmazhat, ennek ellenére ") +
                     W(signature ? "előkészíti ?" : "megjelöli ?"))) {
        return false;
    }
    // The sub-form refusal and the saved-file check come only after the questions above were
    // answered.
    if (IsPairingSubForm(f.formId)) {
        return stop(ui, W(signature ? "Ez a nyomtatvány nem készíthető elő digitális aláírásra "
                                      "közvetlenül\r"
                                    : "Ez a nyomtatvány nem adható fel közvetlenül\r") +
                            W("Töltsön be egy főnyomtaványt (A),\rés ehhez rendelje hozzá az "
                              "alnyomtatványokat (M)."));
    }
    if (!f.saved) return stop(ui, W("A nyomtatványt még nem mentette el !"));
    // Reached only by a family main form with zero paired sub-forms. 06081KA is refused outright.
    // Other ids get their question, and an id without one passes.
    if (IsPairingMainForm(f.formId) && f.pairedSubForms == 0) {
        if (f.formId == "06081KA")
            return stop(ui, W("A nyomtatványt még nem rendelte össze egyetlen 06081KM-es "
                              "nyomtatvánnyal sem!"));
        const std::string question = unpairedQuestion(f.formId);
        if (!question.empty() && !yes(ui, question)) return false;
    }
    return true;
}

RenameOutcome sealAndMark(MailboxContext& mailbox, const EnvelopeSettings& envelope,
                          const EnvelopeInput& input, const EncryptorSettings& encryptor,
                          const fs::path& dataFile, const fs::path& xmlFile) {
    // Returned by every failure before completeMarking, carrying `dataFile` as it was given.
    const RenameOutcome unchanged{false, dataFile, {}};
    std::string error;
    const ReadValue<std::string> xml = files::readFile(xmlFile);
    if (!xml.ok) {
        stop(mailbox.ui, xml.message);
        return unchanged;
    }
    // Both file names are derived from `xmlFile`. When writing the compressed copy fails,
    // WriteEnvelope is not called, and the one `error` string holds whichever step failed.
    if (!files::writeFileAtomic(compressedOf(xmlFile), bzip2::compress(xml.value), &error) ||
        !WriteEnvelope(envelope, input, envelopeOf(xmlFile), &error)) {
        stop(mailbox.ui, error);
        return unchanged;
    }
    const EncryptorRun run = RunEncryptor(encryptor, envelopeOf(xmlFile), compressedOf(xmlFile),
                                          encryptedOf(xmlFile), mailbox.ui);
    // The compressed copy is removed whether or not the encryptor succeeded. Any removal error
    // stays in `ec` and does not change the outcome.
    std::error_code ec;
    fs::remove(compressedOf(xmlFile), ec);
    if (!run.ok) {
        // A missing program gets a fixed message. Otherwise the program's message is shown, and
        // the general failure message follows only when the run was not cancelled.
        if (run.missing) {
            stop(mailbox.ui, W("A titkosító program nem található!\rTelepítse újra az Zeno "
                               "megfelelő változatát!"));
        } else {
            mailbox.ui.error(run.message);
            if (!run.cancelled) mailbox.ui.error(W("A file titkosítása során hiba történt!"));
        }
        return unchanged;
    }
    return completeMarking(mailbox, dataFile, xmlFile);
}

}  // namespace zeno::submission
