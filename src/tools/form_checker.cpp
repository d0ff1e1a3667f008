/*
 * Builds the calculation and check engine over a form model and wires it to the form's pages and
 * field properties. The constructor chains the model access, function dispatcher, evaluation
 * context, algorithm and check engine, each built from the one before. It then registers the
 * built-in functions and points the algorithm's and the check's hooks at page and field data.
 * load() reads the algorithm file and recomputes. verdict() reads the outcome of the checks, and
 * sumPairing fills the sub-form totals that the registered functions read.
 */
#include "tools/form_checker.h"

#include "calc/function_library.h"
#include "calc/sub_form_totals.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::tool {

// Members are initialised in their declared order, so each of access_, context_, algorithm_ and
// check_ receives a predecessor that is already constructed.
FormChecker::FormChecker(form::TNY& model, Interaction& messages)
    : model_(model),
      access_(model),
      functions_(&messages),
      context_(&access_, functions_, &messages),
      algorithm_(context_, &messages),
      check_(algorithm_, &messages) {
    // The built-in functions ask totals_ for a sub-form total only when they are called, so totals
    // filled later by sumPairing are still seen.
    calc::RegisterBuiltinFunctions(
        functions_, [this](std::string_view key) { return totals_.SubFormTotal(key); });
    algorithm_.hooks.setPageEnabled = [this](calc::PageIndex page, bool enabled,
                                             const std::string& reason) {
        // Disabling a page stores the reason as its disabled text, and enabling it clears that
        // text again.
        access_.Page(page).Disabled = !enabled;
        access_.Page(page).DisabledText = enabled ? std::string() : reason;
    };
    algorithm_.hooks.overwritable = [this](calc::FieldIndex field) {
        return access_.Field(field).props().OW;
    };
    check_.hooks.valueList = [this](calc::FieldIndex field) {
        return access_.Field(field).props().VL;
    };
    check_.hooks.required = [this](calc::FieldIndex field) {
        return access_.Field(field).props().REQ;
    };
    check_.hooks.firstInstanceOnly = [this](calc::FieldIndex field) {
        return access_.Field(field).props().FPF;
    };
    check_.hooks.lastInstanceOnly = [this](calc::FieldIndex field) {
        return access_.Field(field).props().LPF;
    };
    check_.hooks.pageDisabled = [this](calc::PageIndex page) {
        return access_.Page(page).Disabled;
    };
}

bool FormChecker::load(const std::filesystem::path& templateFile, bool compareCalculated) {
    if (!algorithm_.LoadAlgorithm(templateFile, model_.FormId)) return false;
    algorithm_.RecalcSpecials();
    algorithm_.RecalcAll(false);
    algorithm_.RecalcConditionalAssignments();
    // Test mode is on exactly when an entry named "teszt" exists in the program folder.
    check_.testMode = std::filesystem::exists(files::programFolder() / "teszt");
    check_.compareCalculated = compareCalculated;
    return true;
}

ReadResult FormChecker::sumPairing(const std::filesystem::path& dataFile) {
    return submission::SumPairingOf(totals_, model_.FormId, dataFile);
}

std::string FormChecker::verdict() const {
    // With no rules loaded the form counts as not checked, whatever the items are; otherwise an
    // empty item list means checked and any item means faulty.
    return !algorithm_.HasRules()   ? text::W(" Nem ellenőrzött")
           : check_.Items().empty() ? text::W("Ellenőrzött")
                                    : text::W("Hibás");
}

}  // namespace zeno::tool
