// The algorithm object of the open form (TAlgoritmus): the content of its algorithm file with
// every formula compiled once per load, the dependency map between fields, named variables and
// page rules, and the calculation engine that computes targets and writes calculated fields back
// through FormAccess.
//
// Loading (LoadAlgorithm) clears the object, reads the file (algorithm_file.h) and fills the
// evaluation context with the named variables and matrices; calculated fields, field rules,
// page rules and form checks stay here. A refused file leaves the object empty and the form
// usable without calculations.
//
// Computing (recalc.cpp): ComputeTarget computes one target; the Recalc operations compute sets
// of targets in dependency order (DependencyMap::Order), each without propagation. A dependency
// cycle in a set is reported once per recalculation ("Kör a kiértékelésben !!!") and the names
// that do not depend on it are still computed; propagation (last-page groups, a conditional value
// that wrote a field) never re-enters a target it is computing and stops at a fixed depth, with
// the same message, instead of overflowing the stack.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/algorithm_file.h"
#include "calc/dependency_map.h"
#include "calc/eval_context.h"
#include "calc/form_access.h"

namespace zeno {
class Interaction;
}

namespace zeno::calc {

class TAlgoritmus {
  public:
    // What the engine needs of the form beyond FormAccess. Unset members answer as a form
    // without the feature would: no field overwritable, every field visible, page enabling not
    // applied, no instance can be shown.
    struct FormHooks {
        // Enables a page, or disables it with the reason shown on it.
        std::function<void(PageIndex page, bool enabled, const std::string& reason)> setPageEnabled;
        // Shows an instance of a dynamic page (the form takes its values); false when it cannot.
        std::function<bool(PageIndex page, int instance)> showInstance;
        std::function<bool(FieldIndex field)> overwritable;  // `_OW`
        // `_VIS`; read while the algorithm loads (the hidden-field groups).
        std::function<bool(FieldIndex field)> visible;
    };

    // A calculated field: its formula record and the field.
    struct CalculatedField {
        TKepletAdatok record;
        FieldIndex field = 0;
    };

    TAlgoritmus(EvalContext& context, Interaction* messages);

    EvalContext& Context() { return context_; }
    FormHooks hooks;
    // "A program kezelje a számított mezőket": calculated fields and variables are computed.
    bool calcHandlingOn = true;

    // ---- loading ----

    // With "-e1": every formula whose compilation left an error or warning text adds three
    // lines to Diagnostics(): the formula, "Warning: " + warning, "Error: " + error.
    bool collectDiagnostics = false;
    const std::vector<std::string>& Diagnostics() const { return diagnostics_; }

    // Loads "<template without extension>.alg" for the open form `formId`. A missing file
    // succeeds with nothing loaded; a refused one shows its message and fails.
    bool LoadAlgorithm(const std::filesystem::path& templatePath, std::string_view formId);
    // Loads the bytes of an algorithm file (the file name only names it in messages).
    bool LoadAlgorithmBytes(std::string_view bytes, std::string_view formId,
                            std::string_view fileName);
    // Loads an already read content.
    void LoadContent(const AlgorithmFile& content);
    void ClearAlgorithm();
    bool HasRules() const;
    bool Loaded() const { return loaded_; }

    // The header texts of the file, kept and not used.
    const std::string& HeaderA() const { return headerA_; }
    const std::string& HeaderB() const { return headerB_; }

    // ---- the content, by name (names without their "mc$", "vv$", "mv$", "lv$" prefix) ----
    const std::map<std::string, CalculatedField>& CalculatedFields() const {
        return calculated_;
    }  // by upper-cased _ID text
    const CalculatedField* FindCalculatedField(int id) const;
    const TKepletAdatok* FindFieldRules(int id) const;
    TKepletAdatok* FindPageRules(std::string_view name);
    std::vector<TKepletAdatok>& FormChecks() { return formChecks_; }
    const std::vector<std::string>& VariableNames() const { return variableNames_; }  // file order
    const DependencyMap& Dependencies() const { return dependencies_; }
    // The dependency groups found at load (names that depend on each other).
    const std::vector<std::vector<std::string>>& CyclesAtLoad() const { return cyclesAtLoad_; }
    // The calculated-field references ("m" + _ID) of a dynamic page, and those whose formula
    // mentions utolso_lap.
    const std::vector<std::string>& DynamicPageGroup(PageIndex page) const;
    const std::vector<std::string>& LastPageGroup(PageIndex page) const;

    // ---- computing ----

    // Computes one target; answers whether it changed.
    bool ComputeTarget(std::string_view name, bool propagate = true);
    void RecalcAfterFieldChange(FieldIndex field);
    void RecalcAll(bool withCalculatedFields);
    void RecalcSpecials();
    void RecalcDynamicPage(PageIndex page);
    void RecalcLastPageGroup(PageIndex page);
    void RecalcAllDynamicPages();
    // The full recalculation: the special variables, every variable, page rule and calculated
    // field, then every instance of every dynamic page; each page shows the instance it showed
    // before. Every calculated value afterwards is what the formulas give.
    void RecalcFull();
    void RecalcConditionalAssignments();
    // Computes the calculated fields that are not visible, on every instance of their page
    // (through `EvalInstance`), without propagation.
    void RecalcHiddenFields();
    void ApplyDisableRules();
    // A named variable computed now, with its stored value.
    std::string VariableValue(std::string_view name);
    // The text a calculated field should hold by its formula (evaluated now, converted as when it
    // is written), or none when the formula fails (the failure is shown).
    std::optional<std::string> ExpectedValue(FieldIndex field);

  private:
    struct PageGroups {
        std::vector<std::string> dynamicPage;
        std::vector<std::string> lastPage;
        std::vector<std::string> hidden;
    };

    void showError(const std::string& text) const;
    void addDependencies(const std::string& target, const std::vector<std::string>& formulas,
                         const std::vector<const TKif*>& trees);
    // Computes a list of names in dependency order, each without propagation (with it for
    // `propagate`); `withDependants` adds every transitive dependant first.
    void ComputeInOrder(const std::vector<std::string>& names, bool withDependants,
                        bool propagate = false);
    bool computeVariable(std::string_view name, TKepletAdatok& record);
    bool computePageRules(std::string_view name, TKepletAdatok& record);
    // The value of a "$lap_" or "$osz_" variable; false with the message in `value`.
    bool pageCountValue(std::string_view name, std::string& value);
    bool computeCalculatedField(CalculatedField& calculated);
    // The calculated field's value converted for the field, or none when the formula failed
    // (shown; `checking` words the message as the check run does).
    std::optional<std::string> convertedValue(CalculatedField& calculated, bool checking);
    void previousInstanceChain(std::string_view name);
    void reportCycle();

    EvalContext& context_;
    Interaction* messages_;
    bool loaded_ = false;
    std::string headerA_;
    std::string headerB_;
    std::map<std::string, CalculatedField> calculated_;  // upper-cased _ID text
    std::map<std::string, TKepletAdatok> fieldRules_;    // upper-cased _ID text
    std::map<std::string, TKepletAdatok> pageRules_;     // upper-cased name
    std::vector<TKepletAdatok> formChecks_;
    std::vector<std::string> variableNames_;
    std::map<PageIndex, PageGroups> pageGroups_;
    DependencyMap dependencies_;
    std::vector<std::vector<std::string>> cyclesAtLoad_;
    std::vector<std::string> diagnostics_;
    std::vector<std::string> firstTargets_, prevSources_, prevTargets_, pageCountTargets_,
        sumSources_, sumTargets_, switchTargets_;

    // Run-time guards.
    bool prevGuard_ = false;
    std::vector<std::string> computing_;  // targets being computed with propagation
    int recalcDepth_ = 0;                 // nesting of the public Recalc operations
    bool cycleReported_ = false;          // in the current outermost recalculation
};

// Nesting of propagation that one computation may reach before it counts as a cycle.
inline constexpr int kMaxPropagationDepth = 500;

}  // namespace zeno::calc
