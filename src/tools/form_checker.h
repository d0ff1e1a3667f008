// The calculation and check engine of a form loaded by a verb: the template's algorithm file
// loaded beside it, everything recomputed as after loading a data file, and the check engine
// wired to the form's fields and pages. `check` lists the items, `print` takes the silent
// verdict for the footer.
#pragma once

#include <filesystem>
#include <string>

#include "calc/algorithm_object.h"
#include "calc/check_engine.h"
#include "calc/eval_context.h"
#include "calc/form_model_access.h"
#include "calc/function_dispatcher.h"
#include "platform/read_result.h"
#include "submission/pairing.h"

namespace zeno {
class Interaction;
}
namespace zeno::form {
class TNY;
}

namespace zeno::tool {

class FormChecker {
  public:
    FormChecker(form::TNY& model, Interaction& messages);

    // Loads the algorithm file beside `templateFile` and recomputes; `compareCalculated` when
    // the data did not come from the program. False when the algorithm file cannot be loaded.
    bool load(const std::filesystem::path& templateFile, bool compareCalculated);
    // Sums the sub-forms paired with `dataFile` when the form is a main form, so its
    // calculations (globsum) see them; call before load(). Not ok when a listed sub-form is
    // missing or not one (the sum then leaves it out).
    ReadResult sumPairing(const std::filesystem::path& dataFile);

    // Everything recomputed after values changed, calculated fields included.
    void recalculate() { algorithm_.RecalcFull(); }
    // The sub-form totals the form's globsum reads.
    submission::SubFormTotals& totals() { return totals_; }

    calc::CheckEngine& check() { return check_; }
    const calc::TAlgoritmus& algorithm() const { return algorithm_; }
    // "Ellenőrzött", "Hibás" or " Nem ellenőrzött" after RunFormCheck.
    std::string verdict() const;

  private:
    form::TNY& model_;
    submission::SubFormTotals totals_;
    calc::FormModelAccess access_;
    calc::FunctionDispatcher functions_;
    calc::EvalContext context_;
    calc::TAlgoritmus algorithm_;
    calc::CheckEngine check_;
};

}  // namespace zeno::tool
