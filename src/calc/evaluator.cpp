// Evaluation of the expression tree. Every intermediate value is a text with a type; numbers
// are read from their texts at each operator and written back by the number-text rule.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/calc_messages.h"
#include "calc/expression_tree.h"

namespace zeno::calc {
namespace {

// These five two-operand operators always produce a Logical result, and EvaluateLogical requires
// both operands to be Logical.
bool isLogicalOperator(Muvelet op) {
    return op == Muvelet::Imp || op == Muvelet::Equ || op == Muvelet::Or || op == Muvelet::Xor ||
           op == Muvelet::And;
}

// Comparisons also produce a Logical result; EvaluateComparison decides which operand type pairs
// they accept.
bool isComparison(Muvelet op) {
    return op == Muvelet::NotEqual || op == Muvelet::SmallEqual || op == Muvelet::BigEqual ||
           op == Muvelet::Small || op == Muvelet::Equal || op == Muvelet::Big;
}

// Only the exact text kTrue counts as true; any other value, including a cleared value left by a
// failure, is false.
bool isTrue(const TKifAtom& node) {
    return node.value == kTrue;
}

// Folds the order to -1, 0 or 1 so that every comparison operator can test it against zero.
int compareNumbers(long double a, long double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Byte order of the Windows-1250 texts (markers included), no locale collation.
int compareTexts(std::string_view a, std::string_view b) {
    // std::string_view::compare may return any negative or positive int, so it is folded to -1, 0
    // or 1 like compareNumbers.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The number of a number operand: known by the node, or read from its text.
long double numberOf(const TKifAtom& node) {
    // numberKnown is set only when number is exactly what the text reads as (SetNumber,
    // TakeNumberText, constant constructor); otherwise the text is parsed again at each use.
    return node.numberKnown ? node.number : NumberOperand(node.value);
}

// The kind is fixed at construction, so Evaluate dispatches without comparing names on every
// evaluation.
TKifFunction::Kind kindOf(std::string_view name) {
    if (name == "ha") return TKifFunction::Kind::Ha;
    if (name == "ha_n") return TKifFunction::Kind::HaN;
    if (name == "din_lap_kapcsol") return TKifFunction::Kind::DinLapKapcsol;
    return TKifFunction::Kind::Plain;
}

// Example: "m1234" gives 1234; "m", "m12a" and anything above INT32_MAX give -1.
int32_t fieldNumberOf(std::string_view name) {
    if (name.size() < 2 || name.front() != 'm') return -1;
    int64_t number = 0;
    for (const char c : name.substr(1)) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
        // The check runs after each digit, so number is at most INT32_MAX before the next
        // multiplication and the int64_t cannot overflow.
        if (number > INT32_MAX) return -1;
    }
    return static_cast<int32_t>(number);
}

}  // namespace

// ---- TKifAtom ----

void TKifAtom::ForEachNode(const NodeVisitor& visitor) {
    // A leaf visits only itself; composite nodes call this first and then their children, giving a
    // pre-order walk.
    if (visitor) visitor(*this);
}

// Leaves the node Unusable and empty with no number; parents check errorFlag and pass the message
// upwards through FailFrom instead of using the value.
void TKifAtom::Fail(std::string_view errorText) {
    value.clear();
    numberKnown = false;
    type = ValueType::Unusable;
    empty = true;
    errorFlag = true;
    error.assign(errorText);
}

void TKifAtom::FailFrom(const TKifAtom& operand) {
    Fail(operand.error);
}

// An empty text counts as zero but stays flagged empty. On an unparsable text it returns false and
// changes nothing, so the caller can Fail with its own message.
bool TKifAtom::TakeNumberText() {
    if (value.empty()) {
        number = 0.0L;
    } else {
        const auto parsed = ParseNumberText(value);
        if (!parsed) return false;
        number = *parsed;
    }
    numberKnown = true;
    type = ValueType::Number;
    empty = value.empty();
    return true;
}

// ---- TKifMuvelet ----

TKifMuvelet::TKifMuvelet(std::string_view sourceText, Muvelet operation,
                         std::unique_ptr<TKifAtom> leftOperand,
                         std::unique_ptr<TKifAtom> rightOperand)
    : TKifAtom(sourceText),
      op(operation),
      left(std::move(leftOperand)),
      right(std::move(rightOperand)) {}

// left is null for unary Negate; right is dereferenced unconditionally, so every operation node
// must have one.
void TKifMuvelet::ForEachNode(const NodeVisitor& visitor) {
    TKifAtom::ForEachNode(visitor);
    if (left) left->ForEachNode(visitor);
    right->ForEachNode(visitor);
}

void TKifMuvelet::CollectVariables(std::vector<std::string>& names) const {
    if (left) left->CollectVariables(names);
    right->CollectVariables(names);
}

// Operand warnings accumulate in order, each followed by the "\n\r" separator.
void TKifMuvelet::AppendOperandWarning(const TKifAtom& operand) {
    if (operand.warning.empty()) return;
    warning += operand.warning;
    warning += "\n\r";
}

// All outputs are reset first because the same node is evaluated again on every use of the
// formula, for example once per din_lap_kapcsol instance combination.
const std::string& TKifMuvelet::Evaluate(KifHooks& hooks) {
    value.clear();
    numberKnown = false;
    errorFlag = false;
    error.clear();
    warning.clear();
    // Logical and comparison nodes are typed up front; arithmetic sets its type only when it
    // produces a value (SetNumber or the text sums).
    if (isLogicalOperator(op) || isComparison(op)) type = ValueType::Logical;

    // Unary minus uses only the right operand; the result is empty exactly when the operand is.
    if (op == Muvelet::Negate) {
        const TKifAtom& operand = *right;
        right->Evaluate(hooks);
        if (operand.errorFlag) {
            FailFrom(operand);
            return value;
        }
        AppendOperandWarning(operand);
        empty = operand.empty;
        if (operand.type != ValueType::Number) {
            Fail(msg::UnusableType());
            return value;
        }
        SetNumber(-numberOf(operand));
        return value;
    }

    const TKifAtom& l = *left;
    left->Evaluate(hooks);
    if (l.errorFlag) {
        FailFrom(l);
        return value;
    }
    // Short-circuiting needs both the hooks' switch and a Logical left operand; a non-logical left
    // falls through, so EvaluateLogical reports the type error. Example: a false left gives
    // "false" for And and "true" for Imp, and a true left gives "true" for Or, without evaluating
    // the right.
    if ((op == Muvelet::Or || op == Muvelet::And || op == Muvelet::Imp) && hooks.ShortCircuitOn() &&
        l.type == ValueType::Logical) {
        const bool leftTrue = isTrue(l);
        const bool decided = op == Muvelet::Or ? leftTrue : !leftTrue;
        if (decided) {
            // The right operand is not evaluated.
            AppendOperandWarning(l);
            value = op == Muvelet::And ? kFalse : kTrue;
            // The empty flag follows only the left operand, since the right one was never
            // evaluated.
            empty = l.empty;
            return value;
        }
    }
    const TKifAtom& r = *right;
    right->Evaluate(hooks);
    if (r.errorFlag) {
        FailFrom(r);
        return value;
    }
    AppendOperandWarning(l);
    AppendOperandWarning(r);
    // A two-operand result is empty only when both operands are empty.
    empty = l.empty && r.empty;

    if (isLogicalOperator(op)) {
        EvaluateLogical(l, r);
    } else if (isComparison(op)) {
        EvaluateComparison(l, r);
    } else {
        EvaluateArithmetic(l, r);
    }
    return value;
}

// Any non-Logical operand, such as a number or a text, makes the node fail with the unusable-type
// message.
void TKifMuvelet::EvaluateLogical(const TKifAtom& l, const TKifAtom& r) {
    if (l.type != ValueType::Logical || r.type != ValueType::Logical) {
        Fail(msg::UnusableType());
        return;
    }
    const bool a = isTrue(l);
    const bool b = isTrue(r);
    bool result = false;
    switch (op) {
        case Muvelet::Imp:
            result = !a || b;
            break;
        case Muvelet::Equ:
            result = a == b;
            break;
        case Muvelet::Or:
            result = a || b;
            break;
        case Muvelet::Xor:
            result = a != b;
            break;
        default:  // And
            result = a && b;
            break;
    }
    value = result ? kTrue : kFalse;
}

// Two numbers compare by value. A text and a number compare their value texts byte by byte, with a
// mismatched-types warning, so the order can differ from numeric order. Two logicals allow only
// equality tests, and every other pair fails.
void TKifMuvelet::EvaluateComparison(const TKifAtom& l, const TKifAtom& r) {
    const ValueType a = l.type;
    const ValueType b = r.type;
    const bool textOrNumberA = a == ValueType::Text || a == ValueType::Number;
    const bool textOrNumberB = b == ValueType::Text || b == ValueType::Number;
    int order = 0;
    if (a == ValueType::Number && b == ValueType::Number) {
        order = compareNumbers(numberOf(l), numberOf(r));
    } else if (textOrNumberA && textOrNumberB) {
        order = compareTexts(l.value, r.value);
        if (a != b) warning = msg::MismatchedTypes();
    } else if (a == ValueType::Logical && b == ValueType::Logical &&
               (op == Muvelet::Equal || op == Muvelet::NotEqual)) {
        order = compareTexts(l.value, r.value);
    } else {
        Fail(msg::UnusableType());
        return;
    }
    bool result = false;
    switch (op) {
        case Muvelet::NotEqual:
            result = order != 0;
            break;
        case Muvelet::SmallEqual:
            result = order <= 0;
            break;
        case Muvelet::BigEqual:
            result = order >= 0;
            break;
        case Muvelet::Small:
            result = order < 0;
            break;
        case Muvelet::Equal:
            result = order == 0;
            break;
        default:  // Big
            result = order > 0;
            break;
    }
    value = result ? kTrue : kFalse;
}

void TKifMuvelet::EvaluateArithmetic(const TKifAtom& l, const TKifAtom& r) {
    const ValueType a = l.type;
    const ValueType b = r.type;
    // Two texts are concatenated; the right text drops its first byte, its marker, so the result
    // keeps only the left operand's marker.
    if (op == Muvelet::Sum && a == ValueType::Text && b == ValueType::Text) {
        value = l.value;
        // The guard is needed because appending from position 1 of an empty string would throw
        // std::out_of_range.
        if (!r.value.empty()) value.append(r.value, 1);  // without the right operand's marker
        type = ValueType::Text;
        return;
    }
    // A text and a number are joined with both texts unchanged, and the node warns about the
    // different parameter types. Any other operator applied to a text fails below.
    if (op == Muvelet::Sum && ((a == ValueType::Text && b == ValueType::Number) ||
                               (a == ValueType::Number && b == ValueType::Text))) {
        value = l.value;
        value += r.value;
        type = ValueType::Text;
        warning = msg::DifferentParameterTypes();
        return;
    }
    if (a != ValueType::Number || b != ValueType::Number) {
        Fail(msg::UnusableType());
        return;
    }
    const long double x = numberOf(l);
    const long double y = numberOf(r);
    long double result = 0.0L;
    switch (op) {
        case Muvelet::Sum:
            result = x + y;
            break;
        case Muvelet::Sub:
            result = x - y;
            break;
        case Muvelet::Mul:
            result = x * y;
            break;
        default:  // Div
            // Division by zero is not an error: the result is the number 0 flagged empty, so 5/0
            // gives an empty 0.
            if (y == 0.0L) {
                SetNumber(0.0L);
                empty = true;
                return;
            }
            result = x / y;
            break;
    }
    SetNumber(result);
}

// A non-finite result, such as an overflow from multiplying two huge numbers, fails with the
// overflow message instead of producing a text.
void TKifMuvelet::SetNumber(long double result) {
    if (!std::isfinite(result)) {
        Fail(msg::Overflow());
        return;
    }
    type = ValueType::Number;
    AppendNumberText(result, value);
    number = result;
    // For a non-whole result numberKnown stays false, so parents read the number back from the
    // written text and compute with what the text shows.
    numberKnown = IsExactWholeNumber(result);  // the text reads back as exactly this number
}

// ---- TKifConst ----

TKifConst::TKifConst(std::string_view sourceText, std::string valueText, ValueType valueType)
    : TKifOperandus(sourceText) {
    value = std::move(valueText);
    type = valueType;
    // A constant's value, type and empty flag are settled here; Evaluate only returns the stored
    // value.
    empty = IsEmptyValue(type, value);
    if (type == ValueType::Number) {
        const auto parsed = ParseNumberText(value);
        // A number constant whose text does not parse keeps numberKnown false, so numberOf tries
        // to parse it again at each use.
        numberKnown = parsed.has_value();
        number = parsed.value_or(0.0L);
    }
}

// Creates a node that carries a compile error. Evaluate leaves the error in place, so any
// operation or call using it fails with this message.
std::unique_ptr<TKifConst> TKifConst::Failed(std::string_view sourceText, std::string errorText) {
    auto node = std::make_unique<TKifConst>(sourceText, std::string(), ValueType::Unusable);
    node->errorFlag = true;
    node->error = std::move(errorText);
    return node;
}

const std::string& TKifConst::Evaluate(KifHooks& /*hooks*/) {
    return value;
}

void TKifConst::CollectVariables(std::vector<std::string>& /*names*/) const {}

// ---- TKifVariable ----

TKifVariable::TKifVariable(std::string_view sourceText, std::string variableName)
    : TKifOperandus(sourceText), name(std::move(variableName)), fieldNumber(fieldNumberOf(name)) {}

void TKifVariable::CollectVariables(std::vector<std::string>& names) const {
    names.push_back(name);
}

// Resets the outputs because the node is resolved afresh at each evaluation; the hooks write the
// value text directly into value.
const std::string& TKifVariable::Evaluate(KifHooks& hooks) {
    errorFlag = false;
    error.clear();
    warning.clear();
    value.clear();
    numberKnown = false;
    const ResultType code = hooks.ResolveVariable(*this, value);
    switch (code) {
        case ResultType::Text:
            type = ValueType::Text;
            empty = IsEmptyValue(type, value);
            break;
        case ResultType::Number:
            // A Number code with a text that does not parse turns into a failure that names the
            // text.
            if (!TakeNumberText()) Fail(msg::NotNumeric(value));
            break;
        case ResultType::Logical:
            // Any logical text other than kTrue is normalised to kFalse, and a false logical
            // counts as empty.
            if (value != kTrue) value = kFalse;
            type = ValueType::Logical;
            empty = value == kFalse;
            break;
        case ResultType::Error: {
            // The message is moved out first because Fail clears value before assigning the error,
            // which would otherwise destroy the text being passed.
            const std::string message = std::move(value);
            Fail(message);
            break;
        }
        // For the Unknown code, the hooks' text is discarded and the message names the variable
        // instead.
        default:  // unknown name
            Fail(msg::UnknownVariable(name));
            break;
    }
    return value;
}

// ---- TKifFunction ----

TKifFunction::TKifFunction(std::string_view sourceText, std::string functionName,
                           std::vector<std::unique_ptr<TKifAtom>> argumentNodes)
    : TKifOperandus(sourceText),
      name(std::move(functionName)),
      arguments(std::move(argumentNodes)),
      kind(kindOf(name)) {}

void TKifFunction::ForEachNode(const NodeVisitor& visitor) {
    TKifAtom::ForEachNode(visitor);
    for (const auto& argument : arguments) argument->ForEachNode(visitor);
}

void TKifFunction::CollectVariables(std::vector<std::string>& names) const {
    for (const auto& argument : arguments) argument->CollectVariables(names);
}

const std::string& TKifFunction::Evaluate(KifHooks& hooks) {
    value.clear();
    numberKnown = false;
    errorFlag = false;
    error.clear();
    warning.clear();
    switch (kind) {
        case Kind::Ha:
            EvaluateHa(hooks);
            break;
        case Kind::HaN:
            EvaluateHaN(hooks);
            break;
        case Kind::Plain:
        case Kind::DinLapKapcsol:
            EvaluateCall(hooks);
            break;
    }
    return value;
}

// The chosen argument's value, type and empty flag; its error and warning stay behind.
void TKifFunction::Take(const TKifAtom& argument) {
    value = argument.value;
    type = argument.type;
    empty = argument.empty;
    number = argument.number;
    numberKnown = argument.numberKnown;
}

// ha needs exactly three arguments, and only the chosen branch is evaluated. A condition that
// fails or is not "true" selects the third argument, and the condition's error is dropped.
void TKifFunction::EvaluateHa(KifHooks& hooks) {
    if (arguments.size() != 3) {
        Fail(msg::WrongArgumentCount(name));
        return;
    }
    const bool condition = arguments[0]->Evaluate(hooks) == kTrue;
    TKifAtom& chosen = *arguments[condition ? 1 : 2];
    chosen.Evaluate(hooks);
    Take(chosen);
}

void TKifFunction::EvaluateHaN(KifHooks& hooks) {
    const std::size_t count = arguments.size();
    if (count == 0) {
        Fail(msg::WrongArgumentCount(name));
        return;
    }
    // Condition/value pairs, then the default; with an even count the last pair's value is the
    // default and its condition is never tested.
    for (std::size_t i = 0;; i += 2) {
        // Example with (c1,v1,c2,v2,d): i=0 tests c1, i=2 tests c2, and i=4 takes d. With
        // (c1,v1,c2,v2), at i=2 the test 4>=4 holds, so v2 is taken without testing c2. A single
        // argument is simply the value.
        if (i + 2 >= count) {
            TKifAtom& last = *arguments[count - 1];
            last.Evaluate(hooks);
            Take(last);
            return;
        }
        if (arguments[i]->Evaluate(hooks) == kTrue) {
            TKifAtom& chosen = *arguments[i + 1];
            chosen.Evaluate(hooks);
            Take(chosen);
            return;
        }
    }
}

void TKifFunction::EvaluateCall(KifHooks& hooks) {
    argumentTexts_.clear();
    if (kind == Kind::DinLapKapcsol) {
        // The function evaluates its argument itself, once per instance combination.
        argumentTexts_.assign(arguments.size(), std::string_view());
    } else {
        for (const auto& argument : arguments) {
            argument->Evaluate(hooks);
            // Only the warning of the last argument that has one survives. The first failing
            // argument stops the loop before the function is called.
            if (!argument->warning.empty()) warning = argument->warning;
            if (argument->errorFlag) {
                FailFrom(*argument);
                return;
            }
            // These views point into the argument nodes' value strings, so they are valid only
            // until those nodes are evaluated again.
            argumentTexts_.emplace_back(argument->value);
        }
    }
    result_.clear();
    // result_ is a member whose buffer is reused between calls; the text is swapped into value
    // rather than copied.
    const ResultType code = hooks.CallFunction(*this, argumentTexts_, result_);
    switch (code) {
        case ResultType::Text:
            value.swap(result_);
            type = ValueType::Text;
            empty = IsEmptyValue(type, value);
            break;
        case ResultType::Number:
            value.swap(result_);
            if (!TakeNumberText()) Fail(msg::NotNumberResult(name));
            break;
        case ResultType::Logical:
            // Logical values are exactly "true" or "false".
            value = result_ == kTrue ? kTrue : kFalse;
            type = ValueType::Logical;
            empty = value == kFalse;
            break;
        default:  // 0 or -1: the text is the message
            Fail(result_);
            break;
    }
}

// ---- TKif ----

const std::string& TKif::Evaluate(KifHooks& hooks) {
    // resultCode_ starts as Error, so a root left Unusable or NotEvaluated reports Error; the
    // value, empty flag and messages are copied from the root.
    error_.clear();
    warning_.clear();
    resultCode_ = ResultType::Error;
    root_->Evaluate(hooks);
    value_ = root_->value;
    empty_ = root_->empty;
    error_ = root_->error;
    warning_ = root_->warning;
    switch (root_->type) {
        case ValueType::Text:
            resultCode_ = ResultType::Text;
            break;
        case ValueType::Number:
            resultCode_ = ResultType::Number;
            break;
        case ValueType::Logical:
            resultCode_ = ResultType::Logical;
            break;
        case ValueType::Unusable:
        case ValueType::NotEvaluated:
            break;
    }
    return value_;
}

void TKif::CollectVariables(std::vector<std::string>& names) const {
    root_->CollectVariables(names);
}

// ---- KifHooks: the state before an algorithm is loaded ----

bool KifHooks::IsVariableName(std::string_view /*token*/) const {
    return false;
}

bool KifHooks::IsFunctionName(std::string_view /*name*/) const {
    return false;
}

ResultType KifHooks::ResolveVariable(const TKifVariable& /*variable*/, std::string& text) {
    // The Unknown code makes TKifVariable::Evaluate fail with a message naming the variable, so
    // this text is never shown.
    text = msg::UnknownVariableDefault();
    return ResultType::Unknown;
}

ResultType KifHooks::CallFunction(const TKifFunction& /*function*/,
                                  std::span<const std::string_view> /*arguments*/,
                                  std::string& result) {
    // Error with an empty text, so the function node fails with an empty error message.
    result.clear();
    return ResultType::Error;
}

}  // namespace zeno::calc
