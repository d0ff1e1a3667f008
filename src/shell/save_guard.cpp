/*
 * Decides whether the open form may be saved, printed, sent, prepared for signing or given an
 * attachment, and whether to ask before it is closed or replaced. missingTaxpayerData looks up
 * three taxpayer items, saveGuardMessage builds the warning from them, and SaveGuard::check either
 * shows that warning or adds it to the import log. askToSave uses saveQuestionAsked to decide
 * whether to ask, then calls the form's own save function.
 */
#include "shell/save_guard.h"

#include "form/form_model.h"
#include "platform/text_codec.h"

namespace zeno::shell {

namespace {

// True when the form binds the item to a required field that is empty.
bool requiredAndEmpty(const form::TNY& form, const char* itemUtf8) {
    // The item is bound to a field id; an id outside 0..0xFFFF cannot be a field, so the item
    // counts as not missing.
    const int did = form.commonItemDataEdit(text::W(itemUtf8));
    if (did < 0 || did > 0xFFFF) return false;
    const form::TDE* field = form.fieldById(static_cast<std::uint16_t>(did));
    // Only a field that exists, is marked required and has an empty value counts as missing.
    return field != nullptr && field->props().REQ && field->Value.empty();
}

std::string missingText(const MissingTaxpayerData& m) {
    std::string text;
    // Tax number and name together read as "az adószámot vagy a nevet"; the tax identifier is
    // appended with " vagy", or stands alone when it is the only one missing.
    if (m.taxNumber && m.name) {
        text = "az adószámot vagy a nevet";
    } else if (m.taxNumber) {
        text = "az adószámot";
    } else if (m.name) {
        text = "a nevet";
    }
    if (m.taxId) text += text.empty() ? "az adóazonosító jelet" : " vagy az adóazonosító jelet";
    return text::W(text);
}

}  // namespace

MissingTaxpayerData missingTaxpayerData(const form::TNY& form) {
    return {requiredAndEmpty(form, "Adózó adószáma"), requiredAndEmpty(form, "Adózó neve"),
            requiredAndEmpty(form, "Adózó adóazonosító jele")};
}

std::string saveGuardMessage(GuardPurpose purpose, const MissingTaxpayerData& missing) {
    if (!missing.any()) return {};
    const std::string tail = missingText(missing) + "  !!!";
    const char* verb = "";
    // Attach has its own sentence; every other purpose shares one sentence and changes only the
    // verb.
    switch (purpose) {
        case GuardPurpose::Attach:
            return text::W("Csak akkor csatolhat file-t a nyomtatványhoz, ha kitöltötte ") + tail;
        case GuardPurpose::Save:
            verb = "mentheti el a";
            break;
        case GuardPurpose::Print:
            verb = "nyomtathatja ki a";
            break;
        case GuardPurpose::Send:
            verb = "küldheti el a";
            break;
        case GuardPurpose::DigitalSignature:
            verb = "készítheti elő digitális aláírásra a";
            break;
    }
    return text::W("Csak akkor ") + text::W(verb) + text::W(" nyomtatványt, ha kitöltötte ") + tail;
}

bool SaveGuard::check(const form::TNY& form, GuardPurpose purpose, Interaction& ui,
                      std::vector<std::string>* importLog) {
    const std::string message = saveGuardMessage(purpose, missingTaxpayerData(form));
    if (message.empty()) return true;
    // During an import the warning goes only into the log, so no box interrupts the import.
    if (importLog != nullptr) {
        importLog->push_back(message);
    } else {
        ui.warning(message);
    }
    return false;
}

std::string saveQuestionText() {
    return text::W("Kívánja az adatokat menteni?");
}

bool saveQuestionAsked(SaveQuestionCaller caller, const SaveQuestionForm& form) {
    if (!form.open || !form.modified) return false;
    // ProgramClose never asks; Replace also asks in view mode, but MenuClose asks only when the
    // form is editable.
    switch (caller) {
        case SaveQuestionCaller::MenuClose:
            return form.editable;
        case SaveQuestionCaller::ProgramClose:
            return false;
        case SaveQuestionCaller::Replace:
            return form.editable || form.viewMode;
    }
    return false;
}

SaveQuestionOutcome askToSave(SaveQuestionCaller caller, const SaveQuestionForm& form,
                              Interaction& ui) {
    // A form with no save function counts as a failed save.
    const auto save = [&form] { return form.save && form.save(); };
    if (caller == SaveQuestionCaller::ProgramClose) {
        // Taken as "&Igen"; a form the guard refuses is closed without saving.
        if (form.open && form.editable) save();
        return SaveQuestionOutcome::Continue;
    }
    if (!saveQuestionAsked(caller, form)) return SaveQuestionOutcome::Continue;
    switch (ui.question(saveQuestionText(), Buttons::YesNoCancel)) {
        case Answer::Yes:
            // The data the user wanted kept are never dropped: a failed save stops the command.
            return save() ? SaveQuestionOutcome::Continue : SaveQuestionOutcome::Cancelled;
        case Answer::No:
            return SaveQuestionOutcome::Continue;
        case Answer::Cancel:
            break;
    }
    return SaveQuestionOutcome::Cancelled;
}

}  // namespace zeno::shell
