// The evaluator hooks: what the expression language asks of its surroundings. The language
// itself knows nothing about forms; the algorithm's evaluation context (EvalContext) binds
// names to fields, named variables and functions by implementing these hooks. A plain
// KifHooks object is the state before any algorithm is loaded: no variable or function names,
// every variable unknown, every call failing.
//
// The short-circuit switch belongs to the hooks object, so it is scoped to one loaded algorithm
// and reset when the next one loads: a parse error in one form never changes how another
// form evaluates.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "calc/expression_value.h"

namespace zeno::calc {

class TKifVariable;
class TKifFunction;

class KifHooks {
  public:
    KifHooks() = default;
    virtual ~KifHooks() = default;
    KifHooks(const KifHooks&) = delete;
    KifHooks& operator=(const KifHooks&) = delete;

    // Whether a (lower-cased) token names a variable, and a name a function.
    virtual bool IsVariableName(std::string_view token) const;
    virtual bool IsFunctionName(std::string_view name) const;

    // The value of a variable: returns the result type code (see ResultType) and sets `text` to
    // the value text (the message for 0 and -1).
    virtual ResultType ResolveVariable(const TKifVariable& variable, std::string& text);

    // Calls a function with the value texts of its arguments (for functions that take their
    // argument unevaluated, empty texts; the function reaches the argument nodes through
    // `function`). Returns the result type code and sets `result` to the value text or message.
    virtual ResultType CallFunction(const TKifFunction& function,
                                    std::span<const std::string_view> arguments,
                                    std::string& result);

    // Short-circuit evaluation of "||", "&&" and "=>": on until a formula parsed with these hooks
    // leaves an error on its root, then off until ResetShortCircuit.
    bool ShortCircuitOn() const { return shortCircuit_; }
    void SwitchOffShortCircuit() { shortCircuit_ = false; }
    void ResetShortCircuit() { shortCircuit_ = true; }

  private:
    bool shortCircuit_ = true;
};

}  // namespace zeno::calc
