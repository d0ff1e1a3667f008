// The verbs of zenotool. Each verb takes its own arguments (without the verb itself), writes
// UTF-8 to stdout, a Hungarian message to stderr on failure, and returns the exit code.
//
// A verb file registers its verbs itself:
//   namespace { const zeno::tool::RegisterVerb kFill{{"fill", "fill <sablon> ...", fillVerb}}; }
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_context.h"

namespace zeno::form {
class TNY;
class TPG;
struct TemplateReadResult;
struct DataFileExtras;
}  // namespace zeno::form

namespace zeno::tool {

using Args = std::vector<std::string>;

struct Verb {
    const char* name;
    const char* usage;
    int (*run)(const Args&);
};

// Every registered verb, in name order.
const std::vector<Verb>& verbs();

struct RegisterVerb {
    explicit RegisterVerb(const Verb& verb);
};

int xmlRoundtripVerb(const Args& args);

// Why a template file is refused (Windows-1250): "<file>: <reader's message>", or "nem
// nyomtatványsablon" when the reader gave none (a missing file, no "N" marker, no pages).
std::string templateRefusal(const std::filesystem::path& file,
                            const form::TemplateReadResult& read);

// Whether an input file of a verb can be read: a regular file (or a link to one) that opens.
// When not, prints the file reader's message (which file, why) to stderr; a missing file, a
// folder, a device or a FIFO is named for what it is and never waited on.
bool readableInput(const std::filesystem::path& file);

// The template of a saved data file: "<FormId>.bev" in the program folder's bev/. When the file
// cannot be read, is no data file, or its template is missing, prints why and answers nothing.
std::optional<std::filesystem::path> templateOfDataFile(const std::filesystem::path& dataFile);

// Loads a template, or a data file over its template (`templateOption`, else "<FormId>.bev" in
// the program folder's bev/); the message (Windows-1250) on failure. `usedTemplate` and
// `extras` receive the template file and the data file's extras.
std::optional<std::string> loadFormInput(form::TNY& form, const std::filesystem::path& input,
                                         const std::optional<std::filesystem::path>& templateOption,
                                         std::filesystem::path* usedTemplate = nullptr,
                                         form::DataFileExtras* extras = nullptr);

// The page `page` (from 1) made the active page, showing its instance `instance` (from 1); when
// the form has no such page or instance, the message is printed and the answer is null.
form::TPG* showPageInstance(form::TNY& form, int page, int instance);

// The GUI application the painting verbs need for fonts, on the offscreen platform unless
// another is chosen; the notice of a missing XDG_RUNTIME_DIR is dropped while it lives.
class PaintingApplication {
  public:
    PaintingApplication();
    ~PaintingApplication();
    PaintingApplication(const PaintingApplication&) = delete;
    PaintingApplication& operator=(const PaintingApplication&) = delete;

  private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The configured namespace of either kind of form-data XML (Windows-1250): [Zeno] Nevter, or
// Nevter1 for the general organisations' files.
std::string formDataNamespace(bool general);

// A clock given on the command line: "yyyy.mm.dd hh:mm:ss"; nullopt when it is not one.
std::optional<LocalDateTime> parseClock(const std::string& text);

}  // namespace zeno::tool
