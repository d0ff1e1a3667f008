// The calculation engine of the algorithm object: computing one target, and the Recalc
// operations that compute sets of targets in dependency order.
#include <algorithm>
#include <array>
#include <cmath>

#include "calc/algorithm_object.h"
#include "calc/expression_tree.h"
#include "calc/function_dispatcher.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

constexpr std::string_view kNilValue = "0.00000000";
constexpr std::string_view kZerusValue = "0.000000000";

std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ' && c != '\t') out += c;
    }
    return out;
}

// Counts the public recalculations in progress; the cycle message is shown once per outermost one.
class RecalcScope {
  public:
    RecalcScope(int& depth, bool& reported) : depth_(depth) {
        if (depth_++ == 0) reported = false;
    }
    ~RecalcScope() { --depth_; }
    RecalcScope(const RecalcScope&) = delete;
    RecalcScope& operator=(const RecalcScope&) = delete;

  private:
    int& depth_;
};

}  // namespace

// Only the first cycle in an outermost recalculation shows a message, since RecalcScope resets the
// flag only at depth zero.
void TAlgoritmus::reportCycle() {
    if (cycleReported_) return;
    cycleReported_ = true;
    showError(W("Kör a kiértékelésben !!!"));
}

// Dispatches by name: a named variable first, then page rules, then "m" followed by a field code
// for a calculated field. Variables and page rules are skipped while calcHandlingOn is off.
// Unknown names return false without propagating.
bool TAlgoritmus::ComputeTarget(std::string_view name, bool propagate) {
    RecalcScope scope(recalcDepth_, cycleReported_);
    FormAccess* form = context_.Form();
    context_.ClearCurrentTarget();
    const std::string lower = text::toLower(name);
    bool changed = false;
    if (TKepletAdatok* variable = context_.FindNamedVariable(lower)) {
        if (!calcHandlingOn) return false;
        changed = computeVariable(lower, *variable);
    } else if (TKepletAdatok* rules = FindPageRules(lower)) {
        if (!calcHandlingOn) return false;
        changed = computePageRules(lower, *rules);
    } else if (lower.starts_with('m') && form != nullptr) {
        const auto found = calculated_.find(text::toUpper(lower.substr(1)));
        if (found == calculated_.end()) return false;
        changed = computeCalculatedField(found->second);
    } else {
        return false;
    }

    // computing_ is the chain of targets whose dependants are being computed. Meeting a name
    // already on it, or reaching kMaxPropagationDepth, counts as a cycle, and after a reported
    // cycle no more propagation starts.
    if (propagate && changed) {
        const DependencyMap::Id id = dependencies_.Find(lower);
        if (id >= 0) {
            if (std::find(computing_.begin(), computing_.end(), lower) != computing_.end() ||
                static_cast<int>(computing_.size()) >= kMaxPropagationDepth) {
                reportCycle();
            } else if (!cycleReported_) {
                computing_.push_back(lower);
                // The map does not change while targets are computed.
                for (const DependencyMap::Id dependant : dependencies_.Dependants(id)) {
                    ComputeTarget(dependencies_.Name(dependant), true);
                }
                computing_.pop_back();
            }
        }
    }
    // Runs even when nothing changed or propagation is off, so previous-instance targets are
    // recomputed after any computation of their source.
    previousInstanceChain(lower);
    return changed;
}

// The first value slot is created if missing. The prefix selects the special kinds, and anything
// else is resolved through the evaluation context. The return tells ComputeTarget whether
// dependants need recomputing.
bool TAlgoritmus::computeVariable(std::string_view name, TKepletAdatok& record) {
    FormAccess* form = context_.Form();
    if (record.values.empty()) record.values.resize(1);
    std::string& stored = record.values.front();
    const auto sourceField = [&](std::size_t prefix) {
        return context_.FindFieldByVid(name.substr(prefix));
    };

    // Sums the field over every instance of its page (one on a static page), with unparseable text
    // counting as 0. The sum is a change only if its text differs.
    if (name.starts_with("$sum_")) {
        const auto field = sourceField(5);
        if (!field) return false;
        const PageIndex page = form->FieldPage(*field);
        const int count = form->IsDynamic(page) ? form->InstanceCount(page) : 1;
        long double sum = 0;
        for (int i = 0; i < count; ++i)
            sum += ParseNumberText(form->ReadFieldInstance(i, *field)).value_or(0);
        std::string value = FormatNumberText(sum);
        const bool changed = value != stored;
        stored = std::move(value);
        return changed;
    }
    // Takes the field's value in the instance before the evaluated one, with empty read as "0",
    // and "0" for instance 0. With no evaluation instance the stored value is left as it was, yet
    // a change is still reported.
    if (name.starts_with("$prev_")) {
        const auto field = sourceField(6);
        if (!field) return true;
        const int k = form->EvalInstance(form->FieldPage(*field));
        if (k == 0) stored = "0";
        if (k > 0) {
            stored = form->ReadFieldInstance(k - 1, *field);
            if (stored.empty()) stored = "0";
        }
        return true;
    }
    if (name.starts_with("$first_")) {
        const auto field = sourceField(7);
        if (!field) return true;
        const std::string value = form->ReadFieldInstance(0, *field);
        const TDataType type = form->FieldDataType(*field);
        // Converts the first instance into an expression value: "X" becomes true, text gets the
        // marker, and an empty number becomes "0".
        if (type == TDataType::dtLogical) {
            stored = value == "X" ? std::string(kTrue) : std::string(kFalse);
        } else if (IsTextType(type)) {
            stored = kTextMarker + value;
        } else {
            stored = value.empty() ? "0" : value;
        }
        return true;
    }
    if (name.starts_with("$lap_") || name.starts_with("$osz_")) {
        std::string value;
        if (!pageCountValue(name, value)) {
            showError(value);
            return false;
        }
        const bool changed = value != stored;
        stored = std::move(value);
        return changed;
    }

    const TKifVariable reference(name, std::string(name));
    std::string value;
    const ResultType code = context_.ResolveVariable(reference, value);
    if (!holdsValue(code)) {
        showError(value);
        return false;
    }
    // A value of "0" always counts as changed, so its dependants are recomputed even when it was
    // already stored.
    const bool changed = value != stored || value == "0";
    stored = std::move(value);
    return changed;
}

bool TAlgoritmus::pageCountValue(std::string_view name, std::string& value) {
    FormAccess* form = context_.Form();
    if (name.starts_with("$lap_")) {
        // "$lap_" + page + ("@" or "_") + field code: the instance count of lapokszáma.
        const std::string_view rest = name.substr(5);
        const std::size_t at = rest.find('@');
        const std::size_t separator = at != std::string_view::npos ? at : rest.find('_');
        const std::string page(rest.substr(0, separator));
        const std::string code(separator == std::string_view::npos ? std::string_view()
                                                                   : rest.substr(separator + 1));
        const std::array<std::string, 2> texts{kTextMarker + page, kTextMarker + code};
        const std::array<std::string_view, 2> arguments{texts[0], texts[1]};
        const std::string function = W("lapokszáma");
        const FunctionCall call{function, arguments};
        return holdsValue(context_.Functions().Call(context_, call, value));
    }
    // "$osz_" + page + "@" + field: numbers the instances into the field, gives the shown one's.
    const std::string_view rest = name.substr(5);
    // The page part is matched against each pid with '/', '.' and '-' removed and lower-cased, so
    // pid "A-1.2" matches "$osz_a12@...". The first matching pid decides, and a static page or
    // unknown field ends with the error.
    for (PageIndex page = 0; form != nullptr && page < form->PageCount(); ++page) {
        std::string key;
        for (const char c : form->PagePid(page)) {
            if (c != '/' && c != '.' && c != '-') key += c;
        }
        key = text::toLower(key) + "@";
        if (!rest.starts_with(key)) continue;
        const std::string_view code = rest.substr(key.size());
        const auto field = context_.FindFieldByVid(code);
        if (!form->IsDynamic(page) || !field) break;
        for (int i = 0; i < form->InstanceCount(page); ++i)
            form->WriteFieldInstance(i, *field, num::formatInt(i + 1));
        value = num::formatInt(form->CurrentInstance(page) + 1);
        return true;
    }
    value = W("A(z) ") + std::string(name) +
            W(" lapja vagy mezője nem található, vagy a lap nem dinamikus !!!");
    return false;
}

// Evaluates every rule of the page and records each value. The first rule whose value is not kTrue
// disables the page, with its companion text as the reason and each "#13" turned into a carriage
// return.
bool TAlgoritmus::computePageRules(std::string_view name, TKepletAdatok& record) {
    FormAccess* form = context_.Form();
    bool changed = false;
    std::string reason;
    bool enabled = true;
    for (std::size_t i = 0; i < record.formulas.size(); ++i) {
        TKif* kif = record.expressions[i].get();
        std::string value;
        if (kif != nullptr) {
            kif->Evaluate(context_);
            if (!holdsValue(kif->ResultCode())) showError(kif->Error());
            value = kif->Value();
        }
        changed = changed || value != record.values[i];
        record.values[i] = value;
        if (enabled && value != kTrue) {
            enabled = false;
            reason = record.companions[i];
            for (std::size_t at = reason.find("#13"); at != std::string::npos;
                 at = reason.find("#13", at + 1)) {
                reason.replace(at, 3, "\r");
            }
        }
    }
    if (form != nullptr && hooks.setPageEnabled && name.size() >= 4) {
        // Rule records are named by pid plus four characters, so removing the last four gives the
        // pid to look up, ignoring case.
        const std::string_view pid = name.substr(0, name.size() - 4);
        for (PageIndex page = 0; page < form->PageCount(); ++page) {
            if (text::equalsIgnoreCase(form->PagePid(page), pid)) {
                hooks.setPageEnabled(page, enabled, reason);
                break;
            }
        }
    }
    return changed;
}

// Evaluates the field's formula and converts the result to field text: "X" or empty for logical
// fields, and text without the marker for text fields. A non-zero float is kept as computed and a
// non-zero integer is rounded. Evaluation errors return nullopt after the message.
std::optional<std::string> TAlgoritmus::convertedValue(CalculatedField& calculated, bool checking) {
    FormAccess& form = *context_.Form();
    TKif* kif = calculated.record.expressions.front().get();
    if (kif == nullptr) return std::nullopt;
    kif->Evaluate(context_);
    if (!holdsValue(kif->ResultCode())) {
        showError((checking ? W("A(z) ") : W("[mc$] A(z) ")) + calculated.record.formulas.front() +
                  W(" képlet hibás !!!") + "\r" + kif->Error());
        return std::nullopt;
    }
    const std::string& value = kif->Value();
    const TDataType type = form.FieldDataType(calculated.field);
    if (type == TDataType::dtLogical) return value == kTrue ? std::string("X") : std::string();
    if (IsTextType(type)) return value.starts_with(kTextMarker) ? value.substr(1) : value;

    const long double number = ParseNumberText(value).value_or(0);
    if (form.FieldFloat(calculated.field)) {
        if (number != 0) return value;
    } else {
        const long double rounded = std::round(number);  // half away from zero
        if (rounded != 0) return FormatNumberText(rounded);
    }
    // The zero rule.
    const std::string compact = withoutBlanks(calculated.record.formulas.front());
    if (compact.ends_with("+0")) return "0";
    if (compact.ends_with("-0")) return std::string();
    if (value == kNilValue) return std::string();
    if (value == kZerusValue) return "0";
    bool referencedFilled = false;
    kif->Root().ForEachNode([&](TKifAtom& node) {
        const auto* variable = dynamic_cast<const TKifVariable*>(&node);
        if (referencedFilled || variable == nullptr || variable->fieldNumber < 0) return;
        if (context_.FindNamedVariable(variable->name) != nullptr) return;
        const auto field = form.FindFieldById(variable->fieldNumber);
        referencedFilled = field && !form.ReadFieldValue(*field).empty();
    });
    return referencedFilled ? "0" : std::string();
}

// The current target is set only while the formula runs. With calcHandlingOn off, a field the
// overwritable hook accepts keeps its value.
bool TAlgoritmus::computeCalculatedField(CalculatedField& calculated) {
    FormAccess& form = *context_.Form();
    const FieldIndex field = calculated.field;
    context_.SetCurrentTarget(field);
    const std::optional<std::string> value = convertedValue(calculated, false);
    context_.ClearCurrentTarget();
    if (!value) return false;
    if (!calcHandlingOn && hooks.overwritable && hooks.overwritable(field)) return false;
    const PageIndex page = form.FieldPage(field);
    const bool dynamic = form.IsDynamic(page);
    const int evalInstance = form.EvalInstance(page);
    // On a dynamic page the value belongs to the instance computed (the shown one unless an
    // instance is being evaluated); the page decides whether the screen shows it.
    const int instance = evalInstance >= 0 ? evalInstance : form.CurrentInstance(page);
    const auto write = [&] {
        if (dynamic) {
            form.WriteFieldInstance(instance, field, *value);
        } else {
            form.WriteFieldValue(field, *value);
        }
    };
    const auto written = [&] {
        return dynamic ? form.ReadFieldInstance(instance, field) : form.ReadFieldValue(field);
    };
    // Rewriting an equal value on a dynamic page refreshes the shown value when the instance is on
    // screen, since the instance write copies it there.
    if (*value == written()) {
        // The instance holds it already; the screen may still show an older owner's value.
        if (dynamic) write();
        return false;
    }
    write();
    // A non-float field that reads back differently, ignoring case, did not take the value. It is
    // written once more and reported, and still counts as changed.
    if (!form.FieldFloat(field) && !text::equalsIgnoreCase(written(), *value)) {
        write();
        const std::string vid(form.FieldVid(field));
        showError(W("A(z) ") + vid + W(" kódú számított mezőbe NEM írható be a következő érték (") +
                  *value + ")  !!!!");
    }
    return true;
}

// For every previous-instance pair whose source or target is this name, recomputes the target in
// each instance of the source field's page from instance 0. The source is "m" followed by a field
// id. prevGuard_ keeps the nested ComputeTarget calls from starting the chain again.
void TAlgoritmus::previousInstanceChain(std::string_view name) {
    FormAccess* form = context_.Form();
    if (prevGuard_ || !calcHandlingOn || form == nullptr) return;
    for (std::size_t j = 0; j < prevSources_.size(); ++j) {
        if (prevSources_[j] != name && prevTargets_[j] != name) continue;
        const auto id = num::parseInt(std::string_view(prevSources_[j]).substr(1));
        const auto field = id ? form->FindFieldById(static_cast<int>(*id)) : std::nullopt;
        if (!field) continue;
        const PageIndex page = form->FieldPage(*field);
        prevGuard_ = true;
        {
            EvalInstanceGuard guard(*form, {page});
            // From the first instance: an earlier instance's value may be stale (a shared
            // field hands the owner's value to every instance).
            for (int k = 0; k < form->InstanceCount(page); ++k) {
                form->SetEvalInstance(page, k);
                ComputeTarget(prevTargets_[j], true);
            }
        }
        prevGuard_ = false;
    }
}

// Names unknown to the dependency map are dropped. A cycle is reported, but the returned order is
// still computed target by target.
void TAlgoritmus::ComputeInOrder(const std::vector<std::string>& names, bool withDependants,
                                 bool propagate) {
    RecalcScope scope(recalcDepth_, cycleReported_);
    std::vector<DependencyMap::Id> ids;
    ids.reserve(names.size());
    for (const std::string& name : names) {
        const DependencyMap::Id id = dependencies_.Find(name);
        if (id >= 0) ids.push_back(id);
    }
    const DependencyMap::Ordered ordered = dependencies_.Order(ids, withDependants);
    if (ordered.cycle) reportCycle();
    for (const DependencyMap::Id id : ordered.order)
        ComputeTarget(dependencies_.Name(id), propagate);
}

// A changed field is known to the map as "m" plus its id. Its direct dependants are computed in
// dependency order together with their own dependants, then any previous-instance chain on the
// field runs.
void TAlgoritmus::RecalcAfterFieldChange(FieldIndex field) {
    FormAccess* form = context_.Form();
    if (form == nullptr) return;
    RecalcScope scope(recalcDepth_, cycleReported_);
    const std::string reference = "m" + num::formatInt(form->FieldId(field));
    const DependencyMap::Id id = dependencies_.Find(reference);
    if (id >= 0) {
        std::vector<std::string> dependants;
        for (const DependencyMap::Id dependant : dependencies_.Dependants(id))
            dependants.push_back(dependencies_.Name(dependant));
        ComputeInOrder(dependants, true);
    }
    previousInstanceChain(reference);
}

// Variables come first, then page rules, then optionally calculated fields. The dependency order,
// not this list, decides the order of computing.
void TAlgoritmus::RecalcAll(bool withCalculatedFields) {
    std::vector<std::string> names = variableNames_;
    for (const auto& [name, rules] : pageRules_) names.push_back(name);
    if (withCalculatedFields) {
        for (const auto& [name, calculated] : calculated_) {
            names.push_back("m" + num::formatInt(context_.Form()->FieldId(calculated.field)));
        }
    }
    ComputeInOrder(names, false);
}

void TAlgoritmus::RecalcSpecials() {
    std::vector<std::string> names;
    for (const auto* list :
         {&sumTargets_, &pageCountTargets_, &prevTargets_, &firstTargets_, &switchTargets_}) {
        names.insert(names.end(), list->begin(), list->end());
    }
    ComputeInOrder(names, true);
}

void TAlgoritmus::RecalcDynamicPage(PageIndex page) {
    ComputeInOrder(DynamicPageGroup(page), false);
}

// Computes the page's last group once per instance, with that instance set as the evaluation
// instance and propagation on.
void TAlgoritmus::RecalcLastPageGroup(PageIndex page) {
    FormAccess* form = context_.Form();
    const std::vector<std::string>& group = LastPageGroup(page);
    if (form == nullptr || group.empty()) return;
    RecalcScope scope(recalcDepth_, cycleReported_);
    EvalInstanceGuard guard(*form, {page});
    for (int i = 0; i < form->InstanceCount(page); ++i) {
        form->SetEvalInstance(page, i);
        ComputeInOrder(group, false, true);
    }
}

// Without the showInstance hook nothing runs. Each instance the hook puts on screen gets the
// special targets, the page's group and its last group. Instances the hook refuses are skipped.
void TAlgoritmus::RecalcAllDynamicPages() {
    FormAccess* form = context_.Form();
    if (form == nullptr || !hooks.showInstance) return;
    RecalcScope scope(recalcDepth_, cycleReported_);
    for (PageIndex page = 0; page < form->PageCount(); ++page) {
        if (!form->IsDynamic(page)) continue;
        for (int i = 0; i < form->InstanceCount(page); ++i) {
            if (!hooks.showInstance(page, i)) continue;
            RecalcSpecials();
            RecalcDynamicPage(page);
            RecalcLastPageGroup(page);
        }
    }
}

void TAlgoritmus::RecalcFull() {
    FormAccess* form = context_.Form();
    if (form == nullptr) return;
    RecalcScope scope(recalcDepth_, cycleReported_);
    // The instance shown on every page is recorded before the recalculation switches instances,
    // and restored through the hook afterwards.
    std::vector<int> shown;
    for (PageIndex page = 0; page < form->PageCount(); ++page)
        shown.push_back(form->CurrentInstance(page));
    RecalcSpecials();
    RecalcAll(true);
    RecalcAllDynamicPages();
    if (!hooks.showInstance) return;
    for (PageIndex page = 0; page < form->PageCount(); ++page) {
        const int instance = shown[static_cast<std::size_t>(page)];
        if (form->IsDynamic(page) && form->CurrentInstance(page) != instance)
            hooks.showInstance(page, instance);
    }
}

void TAlgoritmus::RecalcConditionalAssignments() {
    std::vector<std::string> names;
    for (const auto& [name, calculated] : calculated_) {
        // Selects calculated fields whose formula contains the conditional-assignment function's
        // name, ignoring case.
        if (text::toLower(calculated.record.formulas.front())
                .find(text::toLower(W("feltételes_értékadás"))) != std::string::npos) {
            names.push_back("m" + num::formatInt(context_.Form()->FieldId(calculated.field)));
        }
    }
    ComputeInOrder(names, false);
}

void TAlgoritmus::RecalcHiddenFields() {
    FormAccess* form = context_.Form();
    if (form == nullptr) return;
    RecalcScope scope(recalcDepth_, cycleReported_);
    for (const auto& [page, groups] : pageGroups_) {
        if (groups.hidden.empty()) continue;
        // A static page's hidden targets are computed once, and a dynamic page's once per instance
        // as the evaluation instance. Neither propagates to dependants.
        if (!form->IsDynamic(page)) {
            for (const std::string& name : groups.hidden) ComputeTarget(name, false);
            continue;
        }
        EvalInstanceGuard guard(*form, {page});
        for (int i = 0; i < form->InstanceCount(page); ++i) {
            form->SetEvalInstance(page, i);
            for (const std::string& name : groups.hidden) ComputeTarget(name, false);
        }
    }
}

void TAlgoritmus::ApplyDisableRules() {
    const std::string disable = W("tiltéstöröl");
    for (auto& [name, rules] : fieldRules_) {
        for (auto& tree : rules.expressions) {
            if (!tree) continue;
            bool found = false;
            // Only field-rule trees that call the disable-clearing function are evaluated. Their
            // results are not stored.
            tree->Root().ForEachNode([&](TKifAtom& node) {
                const auto* call = dynamic_cast<const TKifFunction*>(&node);
                found = found || (call != nullptr && call->name == disable);
            });
            if (found) tree->Evaluate(context_);
        }
    }
}

// Recomputes the variable without propagation. An unknown name, or a variable with no value, gives
// empty text.
std::string TAlgoritmus::VariableValue(std::string_view name) {
    ComputeTarget(name, false);
    const TKepletAdatok* variable = context_.FindNamedVariable(name);
    return variable == nullptr || variable->values.empty() ? std::string()
                                                           : variable->values.front();
}

// A field that is not calculated gives its shown value. A calculated field's formula is evaluated
// and converted but never written, and its error messages lack the prefix used during
// recalculation.
std::optional<std::string> TAlgoritmus::ExpectedValue(FieldIndex field) {
    FormAccess* form = context_.Form();
    if (form == nullptr) return std::nullopt;
    const auto found = calculated_.find(num::formatInt(form->FieldId(field)));
    if (found == calculated_.end()) return form->ReadFieldValue(field);
    context_.SetCurrentTarget(field);
    std::optional<std::string> value = convertedValue(found->second, true);
    context_.ClearCurrentTarget();
    return value;
}

}  // namespace zeno::calc
