// zenotool eval '<formula>' [--form <template> --data <file.dat>]: compiles one formula,
// evaluates it and prints one line, tab-separated: the result type code, the value text (UTF-8,
// the "§" marker included), the empty flag (0 or 1), the error text and the warning text; line
// breaks inside the texts are written "\n" (see calc/eval_line.h). The formula is UTF-8.
//
// With --form the formula reads and writes the fields of that template (and with --data the
// values of that data file); without a form it is evaluated in an evaluation context with no
// fields: field references are unknown variables, the named variables nil and zérus and every
// function are available.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "calc/eval_context.h"
#include "calc/eval_line.h"
#include "calc/expression_tree.h"
#include "calc/form_model_access.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/memory_form.h"
#include "calc/sub_form_totals.h"
#include "form/data_file.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "submission/pairing.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

void printError(std::string_view utf8) {
    std::cerr << utf8 << '\n';
}

// Loads a data file into the form; the data-file reader's message on failure.
bool loadData(form::TNY& model, const std::string& path) {
    const form::DataLoadResult loaded = form::loadDataFile(model, std::filesystem::path(path));
    if (!loaded.ok) printError(text::toUtf8(loaded.message));
    return loaded.ok;
}

int evalVerb(const Args& args) {
    static constexpr std::string_view kUsage =
        "Használat: zenotool eval '<kifejezés>' [--form <sablon> [--data <adatállomány>]]";
    std::optional<std::string> formula;
    std::optional<std::string> templateFile;
    std::optional<std::string> dataFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--form" || args[i] == "--data") {
            if (i + 1 == args.size()) {
                printError(kUsage);
                return 2;
            }
            (args[i] == "--form" ? templateFile : dataFile) = args[i + 1];
            ++i;
        } else if (!formula) {
            formula = args[i];
        } else {
            printError(kUsage);
            return 2;
        }
    }
    if (!formula || (dataFile && !templateFile)) {
        printError(kUsage);
        return 2;
    }
    const text::EncodeResult cp1250 = text::fromUtf8(*formula);
    if (!cp1250.ok()) {
        printError(
            "A kifejezés olyan karaktert tartalmaz, amelyet a Windows-1250 kódlap nem ábrázol.");
        return 1;
    }

    // Messages of the field writers go to stderr as "caption | text".
    ScriptedInteraction messages;
    form::TNY model;
    if (templateFile) {
        if (!readableInput(*templateFile)) return 1;
        if (const form::TemplateReadResult read = form::loadTemplateFile(model, *templateFile);
            !read.isTemplate()) {
            printError(text::toUtf8(templateRefusal(*templateFile, read)));
            return 1;
        }
    }
    if (dataFile && !readableInput(*dataFile)) return 1;
    if (dataFile && !loadData(model, *dataFile)) return 1;
    calc::MemoryForm noForm;
    calc::FormModelAccess modelAccess(model);
    calc::FormAccess& formAccess =
        templateFile ? static_cast<calc::FormAccess&>(modelAccess) : noForm;

    // With a main form's data file, globsum answers the totals of its paired sub-forms.
    submission::SubFormTotals totals;
    if (dataFile) submission::SumPairingOf(totals, model.FormId, std::filesystem::path(*dataFile));
    calc::FunctionDispatcher functions(&messages);
    calc::RegisterBuiltinFunctions(
        functions, [&totals](std::string_view key) { return totals.SubFormTotal(key); });
    calc::EvalContext context(&formAccess, functions, &messages);
    calc::TKif kif(cp1250.bytes, context);
    kif.Evaluate(context);
    std::cout << calc::EvalLine(kif) << '\n';
    return 0;
}

const RegisterVerb kEval{
    {"eval", "eval '<kifejezés>' [--form <sablon> [--data <adatállomány>]]", evalVerb}};

}  // namespace
}  // namespace zeno::tool
