/*
 * Runs a form's rules against its filled values. CheckFieldOnExit evaluates one field's rules when
 * it is left and returns what a dialog shows, while run, shared by RunFormCheck and SilentCheck,
 * walks value lists, required fields, field rules and calculated-field comparisons of ordinary and
 * then dynamic pages, and finally the form checks, appending each problem to items_. Formulas are
 * TKif trees owned by the TAlgoritmus and evaluated in its shared EvalContext, whose current
 * target and progress flags the engine sets around each step; lines starting "$dll_" go to an
 * extension library's B-function instead. While run's checkRunInProgress flag is set,
 * CheckFieldOnExit reports nothing and triggers no recalculation.
 */
#include "calc/check_engine.h"

#include <algorithm>
#include <cmath>

#include "calc/expression_tree.h"
#include "calc/expression_value.h"
#include "calc/extension_libraries.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// Message markers: an item counts as serious when its text holds kSerious anywhere, and a message
// starting with kWarning is dropped while warnings are not listed.
constexpr std::string_view kSerious = "#x#";
constexpr std::string_view kWarning = "#w#";
// Calculated values longer than this are cut to this many characters before being compared.
constexpr std::size_t kExpectedTextLimit = 300;

// Wraps a value in apostrophes, doubling each apostrophe inside, so O'B becomes 'O''B'.
std::string quotedValue(std::string_view value) {
    std::string out = "'";
    for (const char c : value) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// Strips only blanks at both ends; an empty text or one of blanks alone gives an empty string.
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string lineBreaks(std::string text) {
    // The search resumes one past the replaced position, so each "#13" becomes exactly one
    // carriage return.
    for (std::size_t at = text.find("#13"); at != std::string::npos; at = text.find("#13", at + 1))
        text.replace(at, 3, "\r");
    return text;
}

// The characters of a format that are not placeholders: what an untouched field shows.
std::string literalPart(std::string_view format) {
    // Anything after a '!' is ignored; "#### Ft" keeps " Ft", and a required field still holding
    // just that counts as empty.
    format = format.substr(0, format.find('!'));
    std::string literal;
    for (const char c : format) {
        if (std::string_view("#%,-./").find(c) == std::string_view::npos) literal += c;
    }
    return literal;
}

// Decimals of a `_FLOAT` field's format: after its "," or "."; 9 for a free "%" format.
int formatDecimals(std::string_view format) {
    // The last comma or point counts, so "#.###,##" gives 8 - 5 - 1 = 2 and "####" gives 0; a lone
    // "%" gives 9.
    format = format.substr(0, format.find('!'));
    const std::size_t separator = format.find_last_of(",.");
    if (separator != std::string_view::npos) return static_cast<int>(format.size() - separator - 1);
    return format.starts_with('%') && format.size() == 1 ? 9 : 0;
}

}  // namespace

CheckEngine::CheckEngine(TAlgoritmus& algorithm, Interaction* messages,
                         ExtensionLibraries* libraries)
    : algorithm_(algorithm),
      context_(algorithm.Context()),
      messages_(messages),
      libraries_(libraries) {}

bool CheckEngine::pageSkipped(PageIndex page) const {
    return hooks.pageDisabled && hooks.pageDisabled(page);
}

bool CheckEngine::listed(const std::string& message) const {
    // Messages without the warning marker are always listed; warnings are dropped while
    // showWarnings is off or during a silent run.
    return !(message.starts_with(kWarning) && (!showWarnings || silent_));
}

void CheckEngine::add(std::string text, std::optional<FieldIndex> field, int instance) {
    items_.push_back(
        {std::move(text), field, instance >= 0 ? num::formatInt(instance) : std::string()});
}

std::vector<int> CheckEngine::instancesToCheck(FieldIndex field) const {
    const FormAccess& form = *context_.Form();
    const PageIndex page = form.FieldPage(field);
    // -1 stands for the single plain value of a field on an ordinary page. A first-only hook wins
    // over a last-only one; with neither, every instance from 0 to count - 1 is checked, and none
    // when the page has no instances.
    if (!form.IsDynamic(page)) return {-1};
    const int count = form.InstanceCount(page);
    if (hooks.firstInstanceOnly && hooks.firstInstanceOnly(field)) return {0};
    if (hooks.lastInstanceOnly && hooks.lastInstanceOnly(field)) return {count - 1};
    std::vector<int> all(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) all[static_cast<std::size_t>(i)] = i;
    return all;
}

// Rules are evaluated in order up to the first failure; a formula that cannot be evaluated shows
// its error box and is passed over. Unlike the full run, any value other than kTrue fails here.
std::optional<CheckEngine::ExitFailure> CheckEngine::CheckFieldOnExit(FieldIndex field) {
    if (context_.Form() == nullptr) return std::nullopt;
    FormAccess& form = *context_.Form();
    const TKepletAdatok* rules = algorithm_.FindFieldRules(form.FieldId(field));
    if (rules == nullptr) return std::nullopt;
    context_.SetCurrentTarget(field);
    // Cleared so that only a field written while these rules run is picked up below.
    context_.fieldToRecompute.reset();
    std::optional<std::size_t> failed;
    std::string message;
    for (std::size_t i = 0; i < rules->formulas.size() && !failed; ++i) {
        const std::string& formula = rules->formulas[i];
        if (formula.starts_with("$dll_")) {
            bool violated = false;
            // A "$dll_" rule fails only when the library call succeeds, reports a violation and
            // leaves at least one message; the first message replaces the rule's own.
            if (libraries_ != nullptr &&
                libraries_->CallBFunction(std::string_view(formula).substr(5), form.FieldCid(field),
                                          violated) &&
                violated && !libraries_->Messages().empty()) {
                failed = i;
                message = libraries_->Messages().front();
            }
            continue;
        }
        TKif* kif = rules->expressions[i].get();
        if (kif == nullptr) continue;
        kif->Evaluate(context_);
        if (!holdsValue(kif->ResultCode())) {
            if (messages_ != nullptr)
                messages_->error(W("Hibás képlet ! ") + formula + "\r" + kif->Error());
            continue;
        }
        if (kif->Value() != kTrue) {
            failed = i;
            message = rules->companions[i];
        } else if (context_.fieldToRecompute && !context_.checkRunInProgress) {
            const FieldIndex written = *context_.fieldToRecompute;
            context_.fieldToRecompute.reset();
            algorithm_.RecalcAfterFieldChange(written);
        }
    }
    context_.ClearCurrentTarget();
    // Nothing is shown during a full run or while the check window is open, even when a rule
    // failed.
    if (!failed || context_.checkRunInProgress || checkWindowVisible) return std::nullopt;
    if (testMode) message += "\n\n" + rules->formulas[*failed];
    ExitFailure failure;
    if (message.starts_with(kSerious) || message.starts_with(kWarning)) {
        failure.caption =
            message.starts_with(kSerious) ? W("Súlyos hiba !") : W("Figyelmeztetés !");
        // Four characters go when a blank follows the marker, so "#w# Text" and "#w#Text" both
        // leave "Text".
        message.erase(0, message.size() > 3 && message[3] == ' ' ? 4 : 3);
    } else {
        failure.caption = W("Hibaüzenet !");
    }
    failure.text = lineBreaks(std::move(message));
    return failure;
}

// The steps run in a fixed order: value lists, required fields, ordinary pages, dynamic pages,
// form checks; checkRunInProgress stays set throughout and is cleared only at the end.
void CheckEngine::run(bool silent) {
    silent_ = silent;
    items_.clear();
    FormAccess* form = context_.Form();
    if (form == nullptr) return;
    context_.checkRunInProgress = true;
    checkValueLists();
    checkRequired();

    // Ordinary pages, in `_ID` order.
    for (FieldIndex field = 0; field < form->FieldCount(); ++field) {
        const PageIndex page = form->FieldPage(field);
        if (form->IsDynamic(page) || pageSkipped(page)) continue;
        // Tag "(1)" marks ordinary pages; only that tag adds the evaluator's error to the box.
        checkFieldRules(field, {}, "(1)", -1);
        compareCalculatedField(field, -1);
    }

    // Dynamic pages, in the order their first field appears; each instance read through
    // `EvalInstance`, so the instance shown stays.
    std::vector<PageIndex> dynamicPages;
    for (FieldIndex field = 0; field < form->FieldCount(); ++field) {
        const PageIndex page = form->FieldPage(field);
        if (form->IsDynamic(page) && !pageSkipped(page) &&
            std::find(dynamicPages.begin(), dynamicPages.end(), page) == dynamicPages.end()) {
            dynamicPages.push_back(page);
        }
    }
    for (const PageIndex page : dynamicPages) {
        // The limit is tested before each page and each instance, not after each field, so one
        // instance can push the list past kItemLimit.
        if (items_.size() > kItemLimit) break;
        EvalInstanceGuard guard(*form, {page});
        for (int instance = 0; instance < form->InstanceCount(page) && items_.size() <= kItemLimit;
             ++instance) {
            form->SetEvalInstance(page, instance);
            // Instance 0 appears to the user as " 1.oldal".
            const std::string suffix = " " + num::formatInt(instance + 1) + ".oldal";
            for (FieldIndex field = 0; field < form->FieldCount(); ++field) {
                if (form->FieldPage(field) != page) continue;
                const bool firstOnly = hooks.firstInstanceOnly && hooks.firstInstanceOnly(field);
                // On a first-instance-only field the rules run on instance 0 alone, while the
                // calculated value is still compared on every instance.
                if (!firstOnly || instance == 0) checkFieldRules(field, suffix, "(2)", instance);
                compareCalculatedField(field, instance);
            }
        }
    }

    context_.formChecksInProgress = true;
    checkFormChecks();
    context_.formChecksInProgress = false;
    context_.checkRunInProgress = false;
}

void CheckEngine::checkValueLists() {
    const FormAccess& form = *context_.Form();
    if (!hooks.valueList) return;
    for (FieldIndex field = 0; field < form.FieldCount(); ++field) {
        const std::string list = hooks.valueList(field);
        const PageIndex page = form.FieldPage(field);
        if (list.empty() || pageSkipped(page)) continue;
        const std::string lowerList = text::toLower(list);
        const bool dynamic = form.IsDynamic(page);
        for (const int instance : instancesToCheck(field)) {
            const std::string value =
                dynamic ? form.ReadFieldInstance(instance, field) : form.ReadFieldValue(field);
            // A value passes when its lower-cased text followed by "=" occurs in the lower-cased
            // list: with "A=Alpha;B=Beta" the value "b" passes. An empty value searches for "="
            // alone and passes any such list; each failure also raises valueListError_.
            if (lowerList.find(text::toLower(value) + "=") != std::string::npos) continue;
            valueListError_ = true;
            const std::string prefix = W("Súlyos hiba! ");
            const std::string vid(form.FieldVid(field));
            const std::string id = num::formatInt(form.FieldId(field));
            const std::string page1 = num::formatInt(instance + 1) + ".oldal";
            std::string text = prefix + W("A mezőbe írt érték érvénytelen!");
            // In test mode the field is named by its FieldVid when it has one and by its _ID
            // otherwise; outside test mode only dynamic pages add the page.
            if (testMode) {
                text += vid.empty() ? W(" ( sorszáma=") + id + " )" : W(" ( Adóügyi=") + vid + " )";
                if (dynamic) text += " " + page1;
                if (!vid.empty()) text += " ID=" + id;
            } else if (dynamic) {
                text += " " + page1;
            }
            add(text, field, dynamic ? instance : -1);
        }
    }
}

void CheckEngine::checkRequired() {
    const FormAccess& form = *context_.Form();
    if (!hooks.required) return;
    for (FieldIndex field = 0; field < form.FieldCount(); ++field) {
        const PageIndex page = form.FieldPage(field);
        if (!hooks.required(field) || pageSkipped(page)) continue;
        const bool dynamic = form.IsDynamic(page);
        const std::string literal = literalPart(form.FieldFormat(field));
        for (const int instance : instancesToCheck(field)) {
            const std::string value =
                dynamic ? form.ReadFieldInstance(instance, field) : form.ReadFieldValue(field);
            // An empty value, or one equal to the format's literal part that an untouched field
            // shows, counts as missing.
            if (!value.empty() && value != literal) continue;
            const std::string vid(form.FieldVid(field));
            const std::string id = num::formatInt(form.FieldId(field));
            const std::string page1 = num::formatInt(instance + 1) + ".oldal";
            std::string text = W("A mező kötelezően kitöltendő !");
            if (testMode && !dynamic) {
                text += vid.empty() ? W(" ( sorszáma = ") + id + " )" : " ( " + vid + " )";
            } else if (testMode) {
                text += vid.empty() ? W(" ( sorszáma=") + id + " ) " + page1
                                    : W(" ( Adóügyi=") + vid + " ) " + page1 + " ID=" + id;
            } else if (dynamic) {
                text += " " + page1;
            }
            add(text, field, dynamic ? instance : -1);
        }
    }
}

void CheckEngine::checkFieldRules(FieldIndex field, const std::string& suffix,
                                  const char* brokenTag, int instance) {
    FormAccess& form = *context_.Form();
    // Read-only fields are skipped here; their values are left to compareCalculatedField.
    if (form.IsReadOnly(field)) return;
    const TKepletAdatok* rules = algorithm_.FindFieldRules(form.FieldId(field));
    if (rules == nullptr) return;
    context_.SetCurrentTarget(field);
    // Rules run in order until the first failure or broken formula; a failing warning that is not
    // listed still ends the loop.
    for (std::size_t i = 0; i < rules->formulas.size(); ++i) {
        const std::string& formula = rules->formulas[i];
        std::string message = rules->companions[i];
        bool failed = false;
        if (formula.starts_with("$dll_")) {
            bool violated = false;
            if (libraries_ != nullptr &&
                libraries_->CallBFunction(std::string_view(formula).substr(5), form.FieldCid(field),
                                          violated) &&
                violated && !libraries_->Messages().empty()) {
                failed = true;
                message = libraries_->Messages().front();
            }
        } else if (TKif* kif = rules->expressions[i].get()) {
            kif->Evaluate(context_);
            if (!holdsValue(kif->ResultCode())) {
                if (messages_ != nullptr) {
                    std::string box =
                        W("Hibás képlet ! ") + brokenTag + " " + formula + "\r" + message;
                    if (std::string_view(brokenTag) == "(1)") box += "\r" + kif->Error();
                    messages_->error(box);
                }
                add(W("Hibás képlet ! ") + formula + suffix, field, instance);
                // A broken formula adds its item even in a silent run, so SilentCheck answers
                // "Hibás" for it.
                break;
            }
            // Only kFalse fails here; any other value passes.
            failed = kif->Value() == kFalse;
        }
        if (!failed) continue;
        if (listed(message)) add(message + suffix, field, instance);
        break;
    }
    context_.ClearCurrentTarget();
}

std::optional<std::string> CheckEngine::expectedValue(FieldIndex field) {
    FormAccess& form = *context_.Form();
    std::optional<std::string> expected = algorithm_.ExpectedValue(field);
    if (!expected) return std::nullopt;
    if (expected->size() > kExpectedTextLimit) expected->resize(kExpectedTextLimit);
    // For a _FLOAT field formatted "#.###,##", "3.14159" becomes round(314.159) / 100 = 3.14,
    // written back through FormatNumberText; text that does not parse as a number stays as it is.
    if (form.FieldFloat(field) && !expected->empty()) {
        if (const auto number = ParseNumberText(*expected)) {
            const long double scale = std::pow(10.0L, formatDecimals(form.FieldFormat(field)));
            *expected = FormatNumberText(std::round(*number * scale) / scale);
        }
    }
    return expected;
}

void CheckEngine::compareCalculatedField(FieldIndex field, int instance) {
    FormAccess& form = *context_.Form();
    // Only read-only fields whose _CID is longer than ten characters are compared, and only while
    // compareCalculated is set.
    if (!compareCalculated || !form.IsReadOnly(field) || form.FieldCid(field).size() <= 10) return;
    const TAlgoritmus::CalculatedField* calculated =
        algorithm_.FindCalculatedField(form.FieldId(field));
    if (calculated == nullptr) return;
    const std::string& formula = calculated->record.formulas.front();
    std::string value = form.ReadFieldValue(field);
    std::string expected;
    bool failedFormula = false;
    // "$osz_" expects the instance number counted from 1, "$prev_" the field's stored value on
    // that instance, and for both the shown value is trimmed first. Outside the dynamic-page loop
    // the instance is the page's current one.
    if (formula.starts_with("$osz_") || formula.starts_with("$prev_")) {
        const PageIndex page = form.FieldPage(field);
        const int shown = instance >= 0 ? instance : form.CurrentInstance(page);
        expected = formula.starts_with("$osz_") ? num::formatInt(shown + 1)
                                                : form.ReadFieldInstance(shown, field);
        value = trimmed(value);
    } else {
        const std::optional<std::string> computed = expectedValue(field);
        failedFormula = !computed;
        expected = computed.value_or(std::string());
    }
    // Values match case-insensitively; a failed formula is reported even when both sides are
    // empty.
    if (!failedFormula && text::equalsIgnoreCase(expected, value)) return;
    std::string text;
    if (expected.empty() && !value.empty()) {
        text = W("A program szerint a mezőt üresen kell hagyni. A mezőben lévő érték jelenleg ") +
               quotedValue(value) + ". ";
    } else if (value.empty()) {
        text = W("A program szerint a helyes érték ") + quotedValue(expected) +
               W(". A mező most üres. ");
    } else {
        text = W("A program szerint a helyes érték ") + quotedValue(expected) +
               W(". A mezőben lévő érték ") + quotedValue(value) + ". ";
    }
    add(text, field, instance);
}

void CheckEngine::checkFormChecks() {
    const std::string formPrefix = W("[Nyomtatvány] ");
    for (TKepletAdatok& check : algorithm_.FormChecks()) {
        const std::string& formula = check.formulas.front();
        const std::string& message = check.companions.front();
        if (formula.starts_with("$dll_")) {
            bool violated = false;
            // Without a library, or when the call fails, the check is skipped; otherwise every
            // message the library reports, up to kFormCheckMessages, becomes a form-level item.
            if (libraries_ == nullptr ||
                !libraries_->CallBFunction(std::string_view(formula).substr(5), "", violated))
                continue;
            const auto& reported = libraries_->Messages();
            for (std::size_t i = 0; i < reported.size() && i < kFormCheckMessages; ++i)
                add(formPrefix + reported[i], std::nullopt, -1);
            continue;
        }
        TKif* kif = check.expressions.front().get();
        if (kif == nullptr) continue;
        kif->Evaluate(context_);
        // A broken form check shows a box tagged "(3)" and also adds a form-level item.
        if (!holdsValue(kif->ResultCode())) {
            if (messages_ != nullptr)
                messages_->error(W("Hibás képlet ! (3) ") + "\r" + formula + "\r" + kif->Error());
            add(formPrefix + W("Hibás képlet ! ") + formula, std::nullopt, -1);
            continue;
        }
        if (kif->Value() == kFalse && listed(message)) add(formPrefix + message, std::nullopt, -1);
    }
}

std::string CheckEngine::SilentCheck() {
    // Both flags are reset first, so they describe only this call; a form without rules is not run
    // at all.
    seriousError_ = false;
    valueListError_ = false;
    if (!algorithm_.HasRules()) return W(" Nem ellenőrzött");
    run(true);
    silent_ = false;
    // Only listed items count, so warnings, dropped in a silent run, never make the verdict
    // serious or "Hibás".
    seriousError_ = std::any_of(items_.begin(), items_.end(), [](const CheckItem& item) {
        return item.text.find(kSerious) != std::string::npos;
    });
    // Each read-only field of the collection list that holds a value becomes an item; its text
    // names the EAZON when the _CID is longer than ten characters.
    if (context_.collectionList != nullptr && context_.Form() != nullptr) {
        FormAccess& form = *context_.Form();
        for (const FieldIndex field : *context_.collectionList) {
            const std::string value = form.ReadFieldValue(field);
            if (!form.IsReadOnly(field) || value.empty()) continue;
            const std::string cid(form.FieldCid(field));
            const std::string vid(form.FieldVid(field));
            std::string text =
                W("A program szerint a mezőt üresen kell hagyni. A mezőben lévő érték jelenleg ") +
                quotedValue(value) + ".";
            if (cid.size() > 10) {
                text += W(" EAZON=") + cid + W(", Adóügyi_azonosító=") + vid;
            } else {
                text += W(" Nincs EAZON, Adóügyi_azonosító=") + vid +
                        ", ID=" + num::formatInt(form.FieldId(field));
            }
            add(text, field, -1);
        }
    }
    return items_.empty() ? W("Ellenőrzött") : W("Hibás");
}

std::string CheckEngine::ItemCode(const CheckItem& item) const {
    // For _CID "AB1234XY" with instance "2", 2 + 1 = 3 is padded to "0003", giving "AB0003XY"; an
    // empty instance counts as the first, and a code under six characters is returned unchanged.
    if (!item.field || context_.Form() == nullptr) return {};
    std::string code(context_.Form()->FieldCid(*item.field));
    const int instance =
        item.instance.empty() ? 1 : static_cast<int>(num::parseInt(item.instance).value_or(0)) + 1;
    std::string digits = num::formatInt(instance);
    digits.insert(0, digits.size() < 4 ? 4 - digits.size() : 0, '0');
    if (code.size() >= 6) code.replace(2, 4, digits);
    return code;
}

}  // namespace zeno::calc
