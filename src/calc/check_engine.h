// The checking of a filled form against its rules: the check when a field is left, the full check
// run that fills the error list, and the silent verdict used before submission and signing.
//
// The rules come from the algorithm object (field rules, form checks, calculated fields) and
// from the template (value lists, required fields), which the engine reads through the hooks
// below until the form interface carries them. The windows (the error list, the field-exit
// dialog) are not here: CheckFieldOnExit answers what the dialog shows, RunFormCheck leaves the
// items in Items().
//
// Markers in messages: "#x#" serious error, "#w#" warning, none: error. "#13" is a line break.
//
// Faults of the old engine mended here: a rule or form check whose formula fails to evaluate
// adds a (non-serious) item besides showing its box, so the silent check never answers
// "Ellenőrzött" for a form with a broken rule; dynamic-page instances are examined through
// `EvalInstance` (restored afterwards), so the run never changes the instance the user sees.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calc/algorithm_object.h"
#include "calc/form_access.h"

namespace zeno {
class Interaction;
}

namespace zeno::calc {

class ExtensionLibraries;

// One line of the error list.
struct CheckItem {
    std::string text;                 // with its markers
    std::optional<FieldIndex> field;  // none for form-level items
    std::string instance;             // dynamic-page instance from 0 as decimal text, or empty
};

class CheckEngine {
  public:
    // What the checks need of the template beyond FormAccess; unset members answer "none".
    struct FieldHooks {
        std::function<std::string(FieldIndex)> valueList;   // `_VL`: "code=text;..." or empty
        std::function<bool(FieldIndex)> required;           // `_REQ`
        std::function<bool(FieldIndex)> firstInstanceOnly;  // `_FPF`
        std::function<bool(FieldIndex)> lastInstanceOnly;   // `_LPF`
        std::function<bool(PageIndex)> pageDisabled;
    };

    // What the field-exit dialog shows.
    struct ExitFailure {
        std::string caption;  // "Súlyos hiba !", "Figyelmeztetés !" or "Hibaüzenet !"
        std::string text;     // marker removed, "#13" as carriage returns
    };

    // `libraries` (may be null) calls the B-functions of "$dll_" lines.
    CheckEngine(TAlgoritmus& algorithm, Interaction* messages,
                ExtensionLibraries* libraries = nullptr);

    // The algorithms whose rules this engine checks.
    const TAlgoritmus& algorithm() const { return algorithm_; }

    FieldHooks hooks;
    bool testMode = false;           // a file "teszt" in the program folder
    bool showWarnings = true;        // "Figyelmeztetések megjelenítése"
    bool compareCalculated = false;  // the program flag of DataOrigin is cleared
    bool checkWindowVisible = false;

    // The field's rules when it is left: none when it passes (or a failure is not to be shown).
    std::optional<ExitFailure> CheckFieldOnExit(FieldIndex field);
    // The full check; fills Items().
    void RunFormCheck() { run(false); }
    // " Nem ellenőrzött", "Hibás" or "Ellenőrzött"; afterwards SeriousErrorFound and
    // ValueListErrorFound tell more.
    std::string SilentCheck();

    const std::vector<CheckItem>& Items() const { return items_; }
    bool SeriousErrorFound() const { return seriousError_; }
    bool ValueListErrorFound() const { return valueListError_; }
    // The field's `_CID` with characters 3-6 replaced by the item's instance from 1 in four
    // digits; empty for a form-level item.
    std::string ItemCode(const CheckItem& item) const;
    void Clear() { items_.clear(); }

    // The list stops growing through dynamic pages once it holds more than this.
    static constexpr std::size_t kItemLimit = 100;
    // A form check's B-function reports at most this many items.
    static constexpr std::size_t kFormCheckMessages = 31;

  private:
    enum class RuleOutcome { Pass, Fail, Broken };
    void run(bool silent);
    void checkValueLists();
    void checkRequired();
    // The field's rules in the full check; `suffix` follows the message on dynamic pages.
    void checkFieldRules(FieldIndex field, const std::string& suffix, const char* brokenTag,
                         int instance);
    void compareCalculatedField(FieldIndex field, int instance);
    void checkFormChecks();
    void add(std::string text, std::optional<FieldIndex> field, int instance);
    bool listed(const std::string& message) const;  // warnings only while shown
    bool pageSkipped(PageIndex page) const;
    std::vector<int> instancesToCheck(FieldIndex field) const;
    // What a calculated field should hold, as compared; none when its formula fails.
    std::optional<std::string> expectedValue(FieldIndex field);

    TAlgoritmus& algorithm_;
    EvalContext& context_;
    Interaction* messages_;
    ExtensionLibraries* libraries_;
    std::vector<CheckItem> items_;
    bool seriousError_ = false;
    bool valueListError_ = false;
    bool silent_ = false;
};

}  // namespace zeno::calc
