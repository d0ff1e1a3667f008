// The evaluation context of one loaded algorithm: binds the names of the expression language to
// the open form (fields by `_ID` and `_VID`, dynamic-page instances, groups), to the algorithm's
// named variables and matrices, and to the function library. It implements the evaluator hooks;
// the algorithm object keeps one per open form, and a test can build two side by side.
//
//   IsVariableName  - "vv$" + token is a named variable, or the token starts with "m";
//   IsFunctionName  - the name is registered in the function dispatcher;
//   ResolveVariable - a named variable is evaluated now (special variables give their stored
//                     value); "m" + `_ID` reads the field and maps it by its data type;
//   CallFunction    - the function dispatcher.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calc/expression_tree.h"
#include "calc/field_groups.h"
#include "calc/form_access.h"
#include "calc/function_dispatcher.h"
#include "calc/matrix_table.h"

namespace zeno {
class Interaction;
}

namespace zeno::calc {

// Nesting of named-variable evaluations, counted in tree levels, that one evaluation may reach.
inline constexpr int kMaxEvaluationDepth = 4000;

// One formula record of the algorithm file.
struct TKepletAdatok {
    std::vector<std::unique_ptr<TKif>> expressions;  // one per formula line; null: not compiled
    std::string typeCode;  // named variables: "1" logical, "2" number, "3" text
    std::vector<std::string> formulas;
    std::vector<std::string> values;      // last stored value per formula
    std::vector<std::string> companions;  // the line after each formula (a message)
};

// Saves the `EvalInstance` of some pages and restores it when it goes out of scope.
class EvalInstanceGuard {
  public:
    EvalInstanceGuard(FormAccess& form, std::vector<PageIndex> pages);
    ~EvalInstanceGuard();
    EvalInstanceGuard(const EvalInstanceGuard&) = delete;
    EvalInstanceGuard& operator=(const EvalInstanceGuard&) = delete;

  private:
    FormAccess& form_;
    std::vector<PageIndex> pages_;
    std::vector<int> saved_;
};

class EvalContext : public KifHooks {
  public:
    // `form` may be null (no form open); `messages` shows the dialogs of the field writers.
    EvalContext(FormAccess* form, FunctionDispatcher& functions, Interaction* messages = nullptr);

    FormAccess* Form() const { return form_; }
    FunctionDispatcher& Functions() const { return functions_; }
    Interaction* Messages() const { return messages_; }

    // ---- the loaded algorithm ----

    // Forgets the named variables and matrices of the previous algorithm, switches short-circuit
    // evaluation on again and adds the two fixed named variables "nil" (eight zeros) and
    // "zérus" (nine zeros).
    void ResetForLoad();
    // Adds (or replaces) a named variable with one formula line; compile it (with every other)
    // by CompileNamedVariables once all are added, so they may refer to each other.
    TKepletAdatok& AddNamedVariable(std::string_view name, std::string_view typeCode,
                                    std::string formula, std::string companion = {});
    // Compiles the first formula of every named variable not compiled yet.
    void CompileNamedVariables();
    // The named variable (name without "vv$", any case), or null.
    TKepletAdatok* FindNamedVariable(std::string_view name);
    std::unique_ptr<TKif> Compile(std::string_view formula) {
        return std::make_unique<TKif>(formula, *this);
    }

    MatrixTable& Matrices() { return matrices_; }
    const MatrixTable& Matrices() const { return matrices_; }

    // ---- hooks ----
    bool IsVariableName(std::string_view token) const override;
    bool IsFunctionName(std::string_view name) const override;
    ResultType ResolveVariable(const TKifVariable& variable, std::string& text) override;
    ResultType CallFunction(const TKifFunction& function,
                            std::span<const std::string_view> arguments,
                            std::string& result) override;

    // ---- services ----

    // A field's value as a variable reads it: the result type code and the value text.
    ResultType FieldValue(FieldIndex field, std::string& text) const;
    std::optional<FieldIndex> FindFieldById(int id) const;
    std::optional<FieldIndex> FindFieldByVid(std::string_view vid) const;
    GroupResult ResolveGroup(std::string_view name, GroupKind kind,
                             bool stripSeparators = false) const;

    // The calculated field whose formula is being evaluated: its reference "m" + `_ID` ("m-"
    // when none) and the field.
    void SetCurrentTarget(std::optional<FieldIndex> field);
    void ClearCurrentTarget() { SetCurrentTarget(std::nullopt); }
    const std::string& CurrentTarget() const { return currentTarget_; }
    std::optional<FieldIndex> FieldBeingComputed() const { return fieldBeingComputed_; }

    // Bounds on the work one formula may cause, so a damaged algorithm cannot hang the program:
    // the instance combinations din_lap_kapcsol walks (nested calls multiply), and the named
    // variables evaluated for one reference from a formula (variables referring to others).
    struct Limits {
        long instanceCombinations = 1000000;
        long namedVariableEvaluations = 100000;
    };
    Limits limits;

    // A check run is in progress: conditional values write nothing.
    bool checkRunInProgress = false;
    // The form checks of a check run are evaluated: d_érték_azonos and d_érték_különböző compare
    // the instances even when the value shown is empty.
    bool formChecksInProgress = false;
    // While set (the recalculation before submission), disable-and-clear collects the fields it
    // would clear here instead of clearing them.
    std::vector<FieldIndex>* collectionList = nullptr;
    // The field the last conditional value wrote, whose dependants must be recomputed.
    std::optional<FieldIndex> fieldToRecompute;

    // din_lap_kapcsol: evaluates the condition once for every combination of instances of the
    // dynamic pages its field references lie on (the page of the field being computed left
    // out; the first page found varies slowest) and counts the combinations that give "true".
    // Every page's `EvalInstance` is restored afterwards. Returns the result type code with the
    // count (or the message) in `result`.
    ResultType CountTrueCombinations(TKifAtom& condition, std::string& result);

  private:
    struct NamedVariable {
        TKepletAdatok record;
        bool evaluating = false;  // re-entry guard
    };

    ResultType EvaluateNamedVariable(std::string_view name, NamedVariable& variable,
                                     std::string& text);

    FormAccess* form_;
    FunctionDispatcher& functions_;
    Interaction* messages_;
    std::unordered_map<std::string, NamedVariable, NameHash, std::equal_to<>>
        namedVariables_;  // lower-cased
    MatrixTable matrices_;
    std::string currentTarget_ = "m-";
    std::optional<FieldIndex> fieldBeingComputed_;
    int evaluationDepth_ = 0;              // tree levels of the named variables being evaluated
    long namedEvaluations_ = 0;            // named variables evaluated for the current reference
    long combinationProduct_ = 1;          // combinations of the din_lap_kapcsol calls in progress
    bool namedVariableLikeField_ = false;  // some named variable's name starts with "m"
};

}  // namespace zeno::calc
