/*
 * Runs the checks before a print or a preview of the session's form and builds its PrintSettings.
 * The order is: the unverified-package warning (print only), the save guard, then the tip and the
 * save (skipped for command-line runs and XML editing), leaving the field, and finally the
 * settings with both footers. A nullopt result tells the caller to stop.
 */
#include "print/print_preparation.h"

#include <filesystem>

#include "calc/check_engine.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "print/barcode/barcode_records.h"
#include "print/footer.h"
#include "shell/form_session.h"
#include "shell/save_guard.h"
#include "shell/user_options.h"

namespace zeno::print {

// Texts with accented letters go through text::W, as in the other print messages.
Notice printTipNotice() {
    Notice notice;
    notice.caption = "Tipp";
    notice.title = "Figyelem  !";
    notice.paragraphs = {
        text::W("Nyomtatás előtt hajtson végre egy  ellenőrzést !!!!"),
        text::W("A blokkok háttérszíne nem kerül nyomtatásra, ha a Szerviz menü beállításai "
                "között bejelöli a megfelelő négyzetet.")};
    notice.checkBoxText = "A tipp ne jelenjen meg legk" + text::W("ö") + "zelebb !";
    notice.buttonText = "&Ok";
    return notice;
}

std::string unverifiedPackageWarning() {
    return text::W(
        "A nyomtatvány nem megfelelően lett telepítve, ezért a\rkinyomtatott dokumentumon a "
        "szervezet nem kerül meghatározásra!");
}

// generalMode picks both the barcode flag (vkPrint rather than barcodeOption) and the encoder
// (General rather than Authority).
PrintSettings settingsFromOptions(const shell::UserOptions& options, const PrintRunState& state) {
    PrintSettings settings;
    settings.printBarcode = state.generalMode ? state.vkPrint : state.barcodeOption;
    settings.blackWhite = options.PrintBW;
    settings.asPicture = options.PicPrint;
    settings.blockBackgroundOff = options.BlockWhite;
    settings.fieldCodes = state.fieldCodes;
    settings.encoder = state.generalMode ? BarcodeEncoder::General : BarcodeEncoder::Authority;
    return settings;
}

// No save in view mode or for a closed or read-only form. A never-saved form always saves.
// Otherwise only a ".dat" file (any case) saves, and only when no same-named ".elk" file exists;
// e.g. "a.DAT" next to "a.elk" gives false.
bool PrintPreparation::savesBeforePrinting() const {
    if (!session_.isOpen() || !session_.editable() || session_.viewMode()) return false;
    const std::filesystem::path& file = session_.dataFilePath();
    if (file.empty()) return true;
    // Files of the later states (".kat", ".fog", ".hib", ...) are never rewritten by a print.
    if (text::toLower(files::textFromPath(file.extension())) != ".dat") return false;
    std::filesystem::path elk = file;
    elk.replace_extension(".elk");
    return !std::filesystem::exists(elk);
}

std::optional<PrintSettings> PrintPreparation::prepare(PrintPurpose purpose) {
    if (!session_.isOpen()) return std::nullopt;
    form::TNY& form = session_.viewParts().form;
    // The flag also marks the footer of a preview, although the warning is shown only for a print.
    const bool unknownOrganisation = session_.packageUnverified() && session_.viewMode();
    if (purpose == PrintPurpose::Print && unknownOrganisation)
        ui_.warning(unverifiedPackageWarning());
    // The guard runs for previews as well as prints; its refusal ends preparation before anything
    // is saved.
    if (!shell::SaveGuard::check(form, shell::GuardPurpose::Print, ui_)) return std::nullopt;
    if (!state_.commandLineRun && !state_.xmlEditing) {
        if (options_.ShowTip && session_.formHasChecks()) {
            // The showTip hook replaces the notice when set. A ticked box turns ShowTip off in the
            // options.
            const bool ticked = showTip ? showTip() : ui_.notice(printTipNotice());
            options_.ShowTip = !ticked;
        }
        // Only a real print saves, and a failed save stops it.
        if (purpose == PrintPurpose::Print && savesBeforePrinting() && !session_.save())
            return std::nullopt;
    }
    session_.leaveField();

    PrintSettings settings = settingsFromOptions(options_, state_);
    FooterNames names;
    names.programVersion = state_.programVersion;
    // FormVersion holds the major number in its high byte, e.g. 515 gives template 2.3.
    names.templateMajor = form.FormVersion / 256;
    names.templateMinor = form.FormVersion % 256;
    names.generalMode = state_.generalMode;
    names.organisation = state_.organisation;
    names.unknownOrganisation = unknownOrganisation;
    const std::string status =
        footerStatus({state_.xmlEditing, state_.sentOrXmlFile, state_.commandLineRun,
                      session_.viewParts().checks.SilentCheck()});
    settings.footerLeft = footerLeft(names, status);
    settings.footerRight = footerRight(system_.localNow());
    // A preview keeps the default print code from PrintSettings.
    if (purpose == PrintPurpose::Print)
        settings.printCode = barcode::printCodeOf(session_.dataFilePath());
    return settings;
}

}  // namespace zeno::print
