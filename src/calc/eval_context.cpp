/*
 * Supplies what a compiled formula needs while it runs. Names resolve first to named variables,
 * stored lower-cased and evaluated on demand, and otherwise to form fields read and typed by
 * FieldValue; function calls go to the dispatcher. Recursion is caught by a per-variable flag and
 * by evaluationDepth_, and work is limited by a count of named evaluations. CountTrueCombinations
 * evaluates a condition once per combination of dynamic page instances, and EvalInstanceGuard puts
 * the instances back afterwards.
 */
#include "calc/eval_context.h"

#include <algorithm>
#include <utility>

#include "calc/calc_messages.h"
#include "calc/memory_form.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// Named variables whose value the calculation engine computes and stores.
bool isSpecialVariable(std::string_view name) {
    // Values of these are read from the stored record as numbers and never evaluated from a
    // formula.
    return name.starts_with("$sum_") || name.starts_with("$lap_") || name.starts_with("$osz_") ||
           name.starts_with("$prev_") || name.starts_with("$first_");
}

// Lets look-ups skip the lower-cased copy when the name is already lower case; the byte table also
// covers accented capitals.
bool hasUpperCase(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return text::toLower(byte) != byte;
    });
}

// The literal characters of a date field's format: `_F` up to its first "!" without the
// placeholder characters.
std::size_t literalCharacters(std::string_view format) {
    // Example: "####. ##. ##." has two literal characters, the blanks, so a date text of at most
    // two characters holds nothing entered.
    format = format.substr(0, format.find('!'));
    return static_cast<std::size_t>(std::count_if(format.begin(), format.end(), [](char c) {
        return std::string_view("#%,-./").find(c) == std::string_view::npos;
    }));
}

// A field reference: "m" followed by at most 100 characters read as an integer.
std::optional<int> fieldIdOf(const TKifVariable& variable) {
    const std::string& name = variable.name;
    // The pre-parsed number serves unless the name is over 101 characters. Otherwise up to 100
    // characters after the first are parsed, and a result outside int gives none.
    if (variable.fieldNumber >= 0 && name.size() <= 101) return variable.fieldNumber;
    const auto id = num::parseInt(std::string_view(name).substr(1, 100));
    if (!id || *id < INT32_MIN || *id > INT32_MAX) return std::nullopt;
    return static_cast<int>(*id);
}

}  // namespace

// ---- EvalInstanceGuard ----

EvalInstanceGuard::EvalInstanceGuard(FormAccess& form, std::vector<PageIndex> pages)
    : form_(form), pages_(std::move(pages)) {
    saved_.reserve(pages_.size());
    for (const PageIndex page : pages_) saved_.push_back(form_.EvalInstance(page));
}

EvalInstanceGuard::~EvalInstanceGuard() {
    // saved_[i] belongs to pages_[i]. Restoring runs in reverse, so for a page listed twice the
    // first saved instance wins.
    for (std::size_t i = pages_.size(); i-- > 0;) form_.SetEvalInstance(pages_[i], saved_[i]);
}

// ---- EvalContext ----

EvalContext::EvalContext(FormAccess* form, FunctionDispatcher& functions, Interaction* messages)
    : form_(form), functions_(functions), messages_(messages) {
    ResetForLoad();
}

void EvalContext::ResetForLoad() {
    namedVariables_.clear();
    namedVariableLikeField_ = false;
    matrices_.Clear();
    ResetShortCircuit();
    ClearCurrentTarget();
    fieldToRecompute.reset();
    for (const auto& [name, zeros] :
         {std::pair<std::string, std::string>{"nil", "0.00000000"},
          std::pair<std::string, std::string>{W("zérus"), "0.000000000"}}) {
        // Both constants are entered with their zeros as formula and as stored value, then
        // compiled together with any other pending variable.
        TKepletAdatok& record = AddNamedVariable(name, "2", zeros);
        record.values = {zeros};
    }
    CompileNamedVariables();
}

TKepletAdatok& EvalContext::AddNamedVariable(std::string_view name, std::string_view typeCode,
                                             std::string formula, std::string companion) {
    std::string key = text::toLower(name);
    // Any name starting with m makes ResolveVariable look among the named variables even for field
    // references; only ResetForLoad clears this.
    if (key.starts_with('m')) namedVariableLikeField_ = true;
    NamedVariable& variable = namedVariables_[std::move(key)];
    // Adding a name again replaces its whole record. The returned reference stays valid as the map
    // grows, since unordered_map keeps its elements in place.
    variable = NamedVariable{};
    TKepletAdatok& record = variable.record;
    record.typeCode = typeCode;
    record.formulas.push_back(std::move(formula));
    record.companions.push_back(std::move(companion));
    record.expressions.resize(1);
    return record;
}

void EvalContext::CompileNamedVariables() {
    for (auto& [name, variable] : namedVariables_) {
        TKepletAdatok& record = variable.record;
        // Only empty slots are compiled, so calling this after more additions compiles just the
        // new ones.
        if (record.formulas.empty() || record.expressions.empty() || record.expressions.front())
            continue;
        record.expressions.front() = Compile(record.formulas.front());
    }
}

TKepletAdatok* EvalContext::FindNamedVariable(std::string_view name) {
    const auto found =
        hasUpperCase(name) ? namedVariables_.find(text::toLower(name)) : namedVariables_.find(name);
    return found == namedVariables_.end() ? nullptr : &found->second.record;
}

bool EvalContext::IsVariableName(std::string_view token) const {
    // Any token starting with m or M counts, whether or not such a field exists.
    if (!token.empty() && (token.front() == 'm' || token.front() == 'M')) return true;
    return hasUpperCase(token) ? namedVariables_.contains(text::toLower(token))
                               : namedVariables_.contains(token);
}

bool EvalContext::IsFunctionName(std::string_view name) const {
    return functions_.IsFunctionName(name);
}

ResultType EvalContext::ResolveVariable(const TKifVariable& variable, std::string& text) {
    const std::string_view name = variable.name;
    // A field reference needs no look-up among the named variables unless one looks like it.
    const bool mayBeNamed = variable.fieldNumber < 0 || namedVariableLikeField_;
    // Named variables are tried first, so one named like a field hides the field.
    const auto named = !mayBeNamed          ? namedVariables_.end()
                       : hasUpperCase(name) ? namedVariables_.find(text::toLower(name))
                                            : namedVariables_.find(name);
    if (named != namedVariables_.end()) {
        if (isSpecialVariable(name)) {
            const auto& values = named->second.record.values;
            text = values.empty() ? std::string() : values.front();
            return ResultType::Number;
        }
        return EvaluateNamedVariable(name, named->second, text);
    }
    if (name.empty() || (name.front() != 'm' && name.front() != 'M')) {
        text.clear();
        return ResultType::Unknown;
    }
    const std::optional<int> id = fieldIdOf(variable);
    if (!id) {
        text = msg::BadVariable();
        return ResultType::Error;
    }
    const std::optional<FieldIndex> field = FindFieldById(*id);
    if (!field) {
        text.clear();
        return ResultType::Unknown;
    }
    return FieldValue(*field, text);
}

ResultType EvalContext::EvaluateNamedVariable(std::string_view name, NamedVariable& variable,
                                              std::string& text) {
    TKif* kif =
        variable.record.expressions.empty() ? nullptr : variable.record.expressions.front().get();
    if (kif == nullptr) {
        text.clear();
        return ResultType::Error;
    }
    if (variable.evaluating) {
        text = msg::SelfReference(name);
        return ResultType::Error;
    }
    // Every hop through a variable costs a few stack frames besides its tree.
    const int cost = kif->Depth() + 4;
    if (evaluationDepth_ + cost > kMaxEvaluationDepth) {
        text = msg::TooDeep();
        return ResultType::Error;
    }
    // The count starts again at every reference from outside variables and instance walks.
    if (evaluationDepth_ == 0 && combinationProduct_ == 1) namedEvaluations_ = 0;
    if (++namedEvaluations_ > limits.namedVariableEvaluations) {
        text = msg::TooMuchWork();
        return ResultType::Error;
    }
    // The flag and the depth hold only for the span of this evaluation; a reference back to this
    // variable meanwhile hits the self-reference check.
    variable.evaluating = true;
    evaluationDepth_ += cost;
    kif->Evaluate(*this);
    evaluationDepth_ -= cost;
    variable.evaluating = false;
    const ResultType code = kif->ResultCode();
    // A failing variable passes its own error text on.
    text = code == ResultType::Error ? kif->Error() : kif->Value();
    return code;
}

ResultType EvalContext::CallFunction(const TKifFunction& function,
                                     std::span<const std::string_view> arguments,
                                     std::string& result) {
    const FunctionCall call{function.name, arguments, &function};
    return functions_.Call(*this, call, result);
}

ResultType EvalContext::FieldValue(FieldIndex field, std::string& text) const {
    // form_ is not checked here. Within this file, fields come from FindFieldById, which yields
    // none when form_ is null.
    text = form_->ReadFieldValue(field);
    const TDataType type = form_->FieldDataType(field);
    if (IsNumericType(type) || type == TDataType::dtDate) {
        // A date holding no more characters than its format's literals counts as empty, and so
        // does an empty numeric text; both read as 0.
        if (type == TDataType::dtDate &&
            text.size() <= literalCharacters(form_->FieldFormat(field))) {
            text = "0";
        } else if (text.empty()) {
            text = "0";
        } else if (text == "0" && form_->FieldNZ(field)) {
            text = "0.0000000";  // the filled-zero marker: an entered zero
        }
        return ResultType::Number;
    }
    if (type == TDataType::dtLogical) {
        text = text == "X" ? kTrue : kFalse;
        return ResultType::Logical;
    }
    text.insert(text.begin(), kTextMarker);
    return ResultType::Text;
}

std::optional<FieldIndex> EvalContext::FindFieldById(int id) const {
    if (form_ == nullptr) return std::nullopt;
    return form_->FindFieldById(id);
}

std::optional<FieldIndex> EvalContext::FindFieldByVid(std::string_view vid) const {
    if (form_ == nullptr) return std::nullopt;
    return form_->FindFieldByVid(vid);
}

GroupResult EvalContext::ResolveGroup(std::string_view name, GroupKind kind,
                                      bool stripSeparators) const {
    if (form_ == nullptr) {
        // Without a form, the group resolves against one shared empty MemoryForm, so callers still
        // get a GroupResult.
        static const MemoryForm noForm;
        return calc::ResolveGroup(noForm, name, kind, stripSeparators);
    }
    return calc::ResolveGroup(*form_, name, kind, stripSeparators);
}

void EvalContext::SetCurrentTarget(std::optional<FieldIndex> field) {
    fieldBeingComputed_ = field;
    currentTarget_ =
        field && form_ != nullptr ? "m" + num::formatInt(form_->FieldId(*field)) : "m-";
}

ResultType EvalContext::CountTrueCombinations(TKifAtom& condition, std::string& result) {
    std::vector<PageIndex> pages;
    std::vector<int> counts;
    if (form_ != nullptr) {
        // Collects once each dynamic page holding a field referenced in the condition, skipping
        // names that a named variable hides.
        condition.ForEachNode([&](TKifAtom& node) {
            const auto* variable = dynamic_cast<const TKifVariable*>(&node);
            if (variable == nullptr || variable->fieldNumber < 0 ||
                FindNamedVariable(variable->name))
                return;
            const auto field = form_->FindFieldById(variable->fieldNumber);
            if (!field) return;
            const PageIndex page = form_->FieldPage(*field);
            if (form_->IsDynamic(page) &&
                std::find(pages.begin(), pages.end(), page) == pages.end()) {
                pages.push_back(page);
            }
        });
        // The page of the field being computed keeps its current instance and is not varied.
        if (fieldBeingComputed_) std::erase(pages, form_->FieldPage(*fieldBeingComputed_));
    }
    // Nested calls walk the product of their combinations.
    long combinations = combinationProduct_;
    for (const PageIndex page : pages) {
        // A page without instances still counts as one, so the condition runs at least once.
        counts.push_back(std::max(form_->InstanceCount(page), 1));
        // The limit is checked by division before multiplying, so the product cannot overflow.
        // With a limit of 1000, a product of 40 and 30 instances, 40 > 33 fails.
        if (combinations > limits.instanceCombinations / counts.back()) {
            result = W("Túl sok lap-példány kombináció (din_lap_kapcsol) !");
            return ResultType::Error;
        }
        combinations *= counts.back();
    }

    long trueCount = 0;
    {
        const long enclosing = combinationProduct_;
        // Nested calls start from this product, and it keeps named evaluations from resetting
        // their count on each combination.
        combinationProduct_ = combinations;
        std::optional<EvalInstanceGuard> guard;
        if (form_ != nullptr) guard.emplace(*form_, pages);
        std::vector<int> instance(pages.size(), 0);
        // Odometer walk: counts {2, 3} give (0,0), (0,1), (0,2), (1,0), (1,1), (1,2); with no
        // pages the condition runs once.
        for (bool more = true; more;) {
            for (std::size_t i = 0; i < pages.size(); ++i)
                form_->SetEvalInstance(pages[i], instance[i]);
            // Anything but the true text, errors included, counts as false.
            if (condition.Evaluate(*this) == kTrue) ++trueCount;
            // The last page varies fastest, the first slowest.
            more = false;
            for (std::size_t i = pages.size(); i-- > 0;) {
                if (++instance[i] < counts[i]) {
                    more = true;
                    break;
                }
                instance[i] = 0;
            }
        }
        combinationProduct_ = enclosing;
    }
    result = num::formatInt(trueCount);
    return ResultType::Number;
}

}  // namespace zeno::calc
