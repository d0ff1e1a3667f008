// The check of a form-data XML file before submission: the outer layout line by line, the
// schema, then every `nyomtatvany` instance loaded into the form in turn (main form, sub-forms,
// main form again), recalculated and checked, each sub-form compared with the main form, and
// duplicate employees found. Each instance's report lines go to "<file>-hiba.txt" (UTF-8) as the
// instance ends; the counters and the verdict are what the callers read. The form is reached
// through XmlCheckDriver, which the form session implements, so this unit needs no window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/read_result.h"

namespace zeno {
class Interaction;
namespace form {
class TNY;
class TDE;
class DynamicPages;
}  // namespace form
}  // namespace zeno

namespace zeno::submission {

class SubFormTotals;

// The limits of one read: a longer line or instance is a severe error, not a reason to grow.
inline constexpr std::size_t kXmlCheckLineLimit = std::size_t{1} << 20;
inline constexpr std::size_t kXmlCheckInstanceLimit = std::size_t{64} << 20;

// One item of the form's silent check.
struct XmlCheckItem {
    std::string text;                  // with its markers ("#x#", "#w#")
    const form::TDE* field = nullptr;  // null for a form-level item
    std::string code;                  // the field code with its instance; "" when none
    std::string value;                 // the field's value in that instance
};

// The open form as the check drives it.
class XmlCheckDriver {
  public:
    virtual ~XmlCheckDriver() = default;
    // Opens the installed template of `formId` as a new, empty form; false when there is none.
    virtual bool openForm(const std::string& formId) = 0;
    // Empties the open form: no values, one instance of every dynamic page.
    virtual void clearForm() = 0;
    virtual form::TNY& form() = 0;
    virtual form::DynamicPages& pages() = 0;
    // The totals the main form's `globsum` reads.
    virtual SubFormTotals& totals() = 0;
    // Recalculates without touching the calculated fields: the values came from another program
    // and the check compares them with their formulas.
    virtual void recalculate() = 0;
    // The silent check: "Hibás" when it found errors; `items` receives its list.
    virtual std::string silentCheck(std::vector<XmlCheckItem>& items) = 0;
};

// The check window: progress over the file's bytes, the counters and the cancel.
class XmlCheckProgress {
  public:
    virtual ~XmlCheckProgress() = default;
    virtual void start(std::uintmax_t bytes) = 0;
    // The schema check of a file of more than 1000 lines begins (true) or ends (false).
    virtual void validating(bool on) = 0;
    // After each instance: the position in the file and the counters.
    virtual void advance(std::uintmax_t position, int processed, int erroneous, int good) = 0;
    virtual bool cancelled() = 0;
};

struct XmlCheckSettings {
    bool generalMode = false;
    // The configured namespace of the kind of file (Windows-1250).
    std::string formNamespace;
    // The schema file; a missing one is warned about and the schema check skipped.
    std::filesystem::path schemaFile;
};

struct XmlCheckResult : ReadResult {
    // ok: the check ran to a verdict; false with the message when the file cannot be read.
    bool passed = false;  // no erroneous form, no duplicate employee
    bool severe = false;  // a "Súlyos hiba" line: the file cannot be submitted
    bool cancelled = false;
    int processed = 0;
    int erroneous = 0;
    int good = 0;
    int duplicates = 0;
    // The error lines of the last erroneous instance and of the whole run (without the header).
    int lastInstanceLines = 0;
    int errorLines = 0;
    // The first instance's form identifier ("" when none was read).
    std::string mainFormId;
    std::filesystem::path report;
};

// "<file>-hiba.txt" beside the file.
std::filesystem::path xmlCheckReportOf(const std::filesystem::path& xmlFile);

// The warning of a missing schema file.
std::string missingSchemaWarning(const std::filesystem::path& schemaFile);

// Checks `xmlFile` in place. `ui` (may be null) shows the missing-schema warning; `progress`
// (may be null) the window.
XmlCheckResult CheckXmlFile(XmlCheckDriver& driver, const XmlCheckSettings& settings,
                            const std::filesystem::path& xmlFile,
                            XmlCheckProgress* progress = nullptr, Interaction* ui = nullptr);

// The layout of the first two lines, for the scanner's callers and the fuzz entry point: the
// severe message, or "" when the line passes. `encoding` receives the declared encoding in
// lower case.
std::string checkFirstLine(std::string_view line, std::string* encoding = nullptr);
std::string checkSecondLine(std::string_view line, std::string_view formNamespace);

}  // namespace zeno::submission
