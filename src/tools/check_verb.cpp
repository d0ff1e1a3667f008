// zenotool check <file.dat> [--form <sablon.bev>]: loads a saved data file into its template
// (by default <program folder>/bev/<FormId>.bev) with the template's algorithm file, recomputes
// as after loading a data file (specials, named variables and page rules, conditional
// assignments), runs the full check and prints the error list (UTF-8), one item a line:
// the item code (the field's code with the instance, "-" for form-level items), a tab, the text
// with its markers. The last line is the verdict: "Ellenőrzött", "Hibás" or " Nem ellenőrzött".
// Messages the engine shows are written to stderr as "caption | text". A main form's pairing
// (".sel" beside the data file) is read, so its sums of the sub-forms are those of the program.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "calc/algorithm_object.h"
#include "calc/check_engine.h"
#include "calc/eval_context.h"
#include "calc/form_model_access.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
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

using text::W;

void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

int checkVerb(const Args& args) {
    const std::string usage =
        W("Használat: zenotool check <adatállomány.dat> [--form <sablon.bev>]");
    std::optional<std::filesystem::path> dataFile, templateFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--form" && i + 1 < args.size()) {
            templateFile = std::filesystem::path(args[++i]);
        } else if (!dataFile && !args[i].starts_with("-")) {
            dataFile = std::filesystem::path(args[i]);
        } else {
            printError(usage);
            return 2;
        }
    }
    if (!dataFile) {
        printError(usage);
        return 2;
    }
    if (!readableInput(*dataFile) || (templateFile && !readableInput(*templateFile))) return 1;
    if (!templateFile) {
        const std::optional<form::BEVREC> summary = form::readSummaryFile(*dataFile);
        if (!summary || !files::isPlainName(summary->FormId)) {
            printError(W("Nem adatállomány: ") + files::textFromPath(*dataFile));
            return 1;
        }
        // Found as show and render find it: without regard to case.
        templateFile =
            files::findCaseInsensitive(files::programFolder() / "bev", summary->FormId + ".bev");
        if (!templateFile) {
            printError(W("A(z) ") + summary->FormId + W(" nem található !"));
            return 1;
        }
    }

    ScriptedInteraction messages;
    form::TNY model;
    if (const form::TemplateReadResult read = form::loadTemplateFile(model, *templateFile);
        !read.isTemplate()) {
        printError(templateRefusal(*templateFile, read));
        return 1;
    }
    form::DataFileExtras extras;
    const form::DataLoadResult loaded = form::loadDataFile(model, *dataFile, &extras);
    if (!loaded.ok) {
        printError(loaded.message);
        return 1;
    }

    calc::FormModelAccess access(model);
    // A main form's calculations sum its paired sub-forms (globsum).
    submission::SubFormTotals totals;
    if (const ReadResult summed = submission::SumPairingOf(totals, model.FormId, *dataFile);
        !summed.ok)
        printError(summed.message);
    calc::FunctionDispatcher functions(&messages);
    calc::RegisterBuiltinFunctions(
        functions, [&totals](std::string_view key) { return totals.SubFormTotal(key); });
    calc::EvalContext context(&access, functions, &messages);
    calc::TAlgoritmus algorithm(context, &messages);
    algorithm.hooks.setPageEnabled = [&access](calc::PageIndex page, bool enabled,
                                               const std::string& reason) {
        access.Page(page).Disabled = !enabled;
        access.Page(page).DisabledText = enabled ? std::string() : reason;
    };
    algorithm.hooks.overwritable = [&access](calc::FieldIndex field) {
        return access.Field(field).props().OW;
    };
    if (!algorithm.LoadAlgorithm(*templateFile, model.FormId)) return 1;
    algorithm.RecalcSpecials();
    algorithm.RecalcAll(false);
    algorithm.RecalcConditionalAssignments();

    calc::CheckEngine check(algorithm, &messages);
    check.testMode = std::filesystem::exists(files::programFolder() / "teszt");
    check.compareCalculated = (extras.DataOrigin & form::kOriginProgram) == 0;
    check.hooks.valueList = [&access](calc::FieldIndex field) {
        return access.Field(field).props().VL;
    };
    check.hooks.required = [&access](calc::FieldIndex field) {
        return access.Field(field).props().REQ;
    };
    check.hooks.firstInstanceOnly = [&access](calc::FieldIndex field) {
        return access.Field(field).props().FPF;
    };
    check.hooks.lastInstanceOnly = [&access](calc::FieldIndex field) {
        return access.Field(field).props().LPF;
    };
    check.hooks.pageDisabled = [&access](calc::PageIndex page) {
        return access.Page(page).Disabled;
    };
    check.RunFormCheck();
    for (const calc::CheckItem& item : check.Items()) {
        const std::string code = check.ItemCode(item);
        std::cout << (code.empty() ? std::string("-") : text::toUtf8(code)) << '\t'
                  << text::toUtf8(item.text) << '\n';
    }
    const std::string verdict = !algorithm.HasRules()   ? W(" Nem ellenőrzött")
                                : check.Items().empty() ? W("Ellenőrzött")
                                                        : W("Hibás");
    std::cout << text::toUtf8(verdict) << '\n';
    return std::cout.good() ? 0 : 1;
}

const RegisterVerb kCheck{{"check", "check <adatállomány.dat> [--form <sablon.bev>]", checkVerb}};

}  // namespace
}  // namespace zeno::tool
