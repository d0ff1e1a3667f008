// The form-data XML of a filled form: one `nyomtatvanyok` document holding a `nyomtatvany` block
// per form (the main form first, then its paired sub-forms), each with its information block
// and its non-empty field values keyed by field code. The file is written as fixed text lines
// (Windows-1250, CR LF, two-space indents, one leaf per line) straight into an atomic file as
// the blocks are made, so any number of sub-forms fits in flat memory, and it appears only when
// the whole run succeeded. The sub-form loop drives the open form through FormDataDriver, which
// the form session implements: this unit never reaches the window or the session.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/read_result.h"

namespace zeno {
class Interaction;
namespace form {
class TNY;
}
}  // namespace zeno

namespace zeno::submission {

// The namespace of the general organisations' form-data XML unless zeno.ini names another one
// ([Zeno] Nevter1); the authority's is [Zeno] Nevter.
inline constexpr const char* kDefaultGeneralNamespace =
    "http://www.zeno-nyomtatvany.hu/2007/01/nyk/altalanosnyomtatvany";

// What one run remembers between its blocks.
struct BlockState {
    bool generalMode = false;
    // The private-employer flag of the main form, read afresh by each run's main block.
    bool privateEmployer = false;
    // The main form has a tax identifier and no tax number: the caller asks before going on.
    bool taxNumberWarning = false;
};

// Appends one `nyomtatvany` block of `form` to `out`. `note` is the form's note (cut to 200
// characters here). On a missing required value `summary` holds the values read and the
// messages, and the result is false (the block is still written to its end). A value XML or
// Windows-1250 cannot carry fails the block, naming the field.
bool WriteFormDataXml(const form::TNY& form, const std::string& note, BlockState& state,
                      std::string& out, std::string& summary);

// The value as it stands in the XML: "&" as "&amp;", "<" as "&lt;", ">" as "&gt;" only after
// "]]". False when it holds a byte XML or Windows-1250 cannot carry (a control character other
// than tab, CR and LF, or one of the five bytes Windows-1250 leaves undefined).
bool escapeXmlValue(std::string_view value, std::string& out);

// The open form as the sub-form loop needs it.
class FormDataDriver {
  public:
    virtual ~FormDataDriver() = default;
    virtual const form::TNY& form() const = 0;
    virtual std::string note() const = 0;
    // Opens the template of `formId` beside the main form's (its algorithms included), keeping
    // what restoreMainForm() needs. The message says why not.
    virtual ReadResult openSubForm(const std::string& formId) = 0;
    // Empties the open sub-form, loads the data file into it and recalculates it; the note
    // becomes the file's remark.
    virtual ReadResult loadSubForm(const std::filesystem::path& dataFile) = 0;
    // Puts back the main form exactly as it was before openSubForm (unsaved values included).
    virtual void restoreMainForm() = 0;
};

// The generation window: its progress and its cancel flag.
class GenerationProgress {
  public:
    virtual ~GenerationProgress() = default;
    virtual void start(int maximum) = 0;
    // Before each block; `written` blocks are done.
    virtual void advance(int written) = 0;
    virtual bool cancelled() = 0;
};

struct GenerationSettings {
    bool generalMode = false;
    // The configured namespace of the kind of file ([Zeno] Nevter or Nevter1), Windows-1250.
    std::string formNamespace;
    // The lines of the main form's pairing file (sub-form data file names) and its folder.
    std::vector<std::string> pairing;
    std::filesystem::path folder;
};

struct GenerationResult : ReadResult {
    bool cancelled = false;
    std::string summary;  // the failing block's summary, its messages at its end
    int blocks = 0;
};

// Writes the whole document for the open form and its paired sub-forms into `target`. Fails,
// writing nothing, when a listed file is missing or not a plain name ("A(z) <path> file nem
// létezik!!!", every such file named), a sub-form cannot be loaded ("A(z) <path> megsérült
// !!!"), a block fails, the file cannot be written, or the run was cancelled (through
// `progress`, or the tax-number question of `ui` answered no).
GenerationResult GenerateFormDataXml(FormDataDriver& driver, const GenerationSettings& settings,
                                     const std::filesystem::path& target,
                                     GenerationProgress* progress = nullptr,
                                     Interaction* ui = nullptr);

// The question asked when a main form is written with a tax identifier and no tax number.
std::string taxNumberQuestion();

}  // namespace zeno::submission
