// One `nyomtatvany` instance of the XML check loaded into the form: parsed on its own, its
// information block checked (characters, family, taxpayer), its fields put into the form by
// code and read back, the form recalculated and compared with the main form, then checked. The
// loader keeps what the instances share: the open form's code table, the main form's captured
// values. Every line it answers is a report line; `stop` ends the run.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "submission/xml_check.h"

namespace zeno::submission {

struct FormFamily;

// Capture: the first instance, read for the main form's values only. Sub: every later one.
// Main: the first instance again at the end, reported and checked against the sub-forms' sums.
enum class InstancePass { Capture, Sub, Main };

struct InstanceOutcome {
    std::vector<std::string> lines;  // the heading first when there are any
    bool stop = false;
    std::string employeeTaxId;  // a sub-form's `munkavallalo/adoazonosito`
};

class InstanceLoader {
  public:
    InstanceLoader(XmlCheckDriver& driver, bool generalMode)
        : driver_(driver), generalMode_(generalMode) {}

    // `chunk`: the declaration line and the instance's lines, Windows-1250.
    InstanceOutcome load(std::string_view chunk, InstancePass pass);

    // The first instance's form identifier once read.
    const std::string& mainFormId() const { return mainFormId_; }

  private:
    struct Captured {
        bool present = false;
        // The item values of the main form by the item's place (tax number, tax identifier,
        // period from, period to, correction).
        std::vector<std::string> items;
        std::size_t identity = 0;  // the item whose differences are severe
    };

    bool openForm(const std::string& formId, InstanceOutcome& outcome);

    XmlCheckDriver& driver_;
    bool generalMode_;
    std::string loadedFormId_;
    std::unordered_map<std::string, form::TDE*> codes_;
    std::string mainFormId_;
    Captured main_;
};

}  // namespace zeno::submission
