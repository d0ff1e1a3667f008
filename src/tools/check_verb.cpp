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

#include "calc/check_engine.h"
#include "form/data_file.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "tools/form_checker.h"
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

    FormChecker checker(model, messages);
    // A main form's calculations sum its paired sub-forms (globsum).
    if (const ReadResult summed = checker.sumPairing(*dataFile); !summed.ok)
        printError(summed.message);
    if (!checker.load(*templateFile, (extras.DataOrigin & form::kOriginProgram) == 0)) return 1;
    calc::CheckEngine& check = checker.check();
    check.RunFormCheck();
    for (const calc::CheckItem& item : check.Items()) {
        const std::string code = check.ItemCode(item);
        std::cout << (code.empty() ? std::string("-") : text::toUtf8(code)) << '\t'
                  << text::toUtf8(item.text) << '\n';
    }
    const std::string verdict = checker.verdict();
    std::cout << text::toUtf8(verdict) << '\n';
    return std::cout.good() ? 0 : 1;
}

const RegisterVerb kCheck{{"check", "check <adatállomány.dat> [--form <sablon.bev>]", checkVerb}};

}  // namespace
}  // namespace zeno::tool
