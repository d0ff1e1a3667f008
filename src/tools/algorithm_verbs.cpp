// zenotool algc <forrás> -o <állomány.alg> [--template <sablon.bev>]: builds an algorithm file
//   from its readable source (calc/algorithm_source.h) with the program's writer. With a
//   template it first checks the source against it: the form identifier, the fields of the
//   calculated fields and field rules (_ID), the fields of the special variables (_VID), the
//   pages of the page rules, every field and name the formulas reference, formulas that do not
//   compile, and groups of targets that depend on each other. Every problem is listed; any
//   problem fails the build of the file.
// zenotool algdump <állomány.alg>: prints the readable source of an algorithm file.
// algc, algdump and algc again give the same bytes.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "calc/algorithm_file.h"
#include "calc/algorithm_source.h"
#include "calc/dependency_map.h"
#include "calc/eval_context.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

using calc::AlgorithmRecord;
using text::W;

// Messages are built in Windows-1250 and converted to UTF-8 only here, for the terminal.
void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

// The problems of an algorithm source measured against its template, in Windows-1250.
std::vector<std::string> checkAgainstTemplate(const calc::AlgorithmFile& content,
                                              const form::TNY& form) {
    std::vector<std::string> problems;
    // A mismatched form identifier is reported, but checking goes on so that every problem is
    // listed.
    if (content.formId != form.FormId) {
        problems.push_back(W("A forrás a(z) ") + content.formId +
                           W(" nyomtatványé, a sablon a(z) ") + form.FormId + W(" nyomtatványé."));
    }
    // Accepts decimal text in 0..65535 only. Non-numeric, negative or larger ids count as unknown
    // instead of being truncated; for example, "70000" gives null.
    const auto fieldOfId = [&form](std::string_view idText) -> const form::TDE* {
        const auto id = num::parseInt(idText);
        if (!id || *id < 0 || *id > 0xFFFF) return nullptr;
        return form.fieldById(static_cast<std::uint16_t>(*id));
    };

    ScriptedInteraction quiet;
    calc::FunctionDispatcher functions(&quiet);
    calc::RegisterBuiltinFunctions(functions);
    // Compiling needs only the dispatcher and this context; no form model is given, so formulas
    // are compiled, not evaluated.
    calc::EvalContext context(nullptr, functions, &quiet);
    // Every variable is declared before any formula is compiled, so a formula may name a variable
    // defined in a later record.
    for (const AlgorithmRecord& record : content.records) {
        if (record.kind == AlgorithmRecord::Kind::Variable)
            context.AddNamedVariable(record.name, record.typeCode, {});
    }

    calc::DependencyMap dependencies;
    for (const AlgorithmRecord& record : content.records) {
        const std::string header = calc::RecordHeader(record);
        const std::string lower = text::toLower(record.name);
        // Dependency targets are lower-case names. Calculated fields and field rules become "m"
        // plus their id, the form formulas use for a field, so targets and references meet in the
        // map: record "120" becomes "m120".
        std::string target = lower;
        switch (record.kind) {
            case AlgorithmRecord::Kind::Calculated:
            case AlgorithmRecord::Kind::FieldRules:
                if (fieldOfId(record.name) == nullptr)
                    problems.push_back(header + W(": nincs ilyen _ID a sablonban."));
                target = "m" + lower;
                break;
            case AlgorithmRecord::Kind::PageRules:
                // A page rule's name is the _PID followed by four characters, which are cut off
                // before the lookup. A seven-character name looks up its first three.
                if (record.name.size() < 4 ||
                    form.pageByPid(
                        std::string_view(record.name).substr(0, record.name.size() - 4)) ==
                        nullptr) {
                    problems.push_back(header + W(": nincs ilyen lap (_PID és négy karakter)."));
                }
                break;
            case AlgorithmRecord::Kind::Variable:
                // The prefix test uses the lower-cased name, but the _VID lookup takes the
                // remainder of the original name and ignores case itself.
                for (const std::string_view prefix : {"$sum_", "$prev_", "$first_"}) {
                    if (lower.starts_with(prefix) &&
                        form.fieldByVidIgnoreCase(
                            std::string_view(record.name).substr(prefix.size())) == nullptr) {
                        problems.push_back(header + W(": nincs ilyen _VID a sablonban."));
                    }
                }
                break;
            case AlgorithmRecord::Kind::FormChecks:
                break;
        }
        // Special variables take their value from the form, not from a formula.
        const bool special = lower.starts_with("$sum_") || lower.starts_with("$first_") ||
                             lower.starts_with("$lap_") || lower.starts_with("$osz_") ||
                             lower.starts_with("$prev_");
        std::vector<std::string> formulas;
        std::vector<std::unique_ptr<calc::TKif>> trees;
        for (const auto& [formula, message] : record.pairs) {
            // $dll_ formulas are skipped, and so are the formulas of special variables other than
            // $prev_. Nothing is compiled, checked or added to the dependencies for them.
            if (formula.starts_with("$dll_") || (special && !lower.starts_with("$prev_"))) continue;
            auto tree = context.Compile(formula);
            // A compile error is reported, and the names the tree collected are still checked.
            if (!tree->Error().empty()) {
                problems.push_back(header + W(": hibás képlet: ") + formula + " (" + tree->Error() +
                                   ")");
            }
            std::vector<std::string> names;
            tree->CollectVariables(names);
            for (const std::string& name : names) {
                if (context.FindNamedVariable(name) != nullptr) continue;
                // An unknown name counts as a field reference only if it is "m" followed by digits
                // alone, such as "m120"; "m" or "mx1" is reported as an unknown name.
                const bool fieldReference =
                    name.size() > 1 && name[0] == 'm' &&
                    name.find_first_not_of("0123456789", 1) == std::string::npos;
                if (!fieldReference) {
                    problems.push_back(header + W(": ismeretlen név: ") + name);
                } else if (fieldOfId(std::string_view(name).substr(1)) == nullptr) {
                    problems.push_back(header + W(": nincs ilyen mező: ") + name);
                }
            }
            formulas.push_back(formula);
            trees.push_back(std::move(tree));
        }
        // Only calculated fields, variables and page rules are dependency targets; field rules and
        // form checks add no references to the map.
        const bool computed = record.kind == AlgorithmRecord::Kind::Calculated ||
                              record.kind == AlgorithmRecord::Kind::Variable ||
                              record.kind == AlgorithmRecord::Kind::PageRules;
        if (computed) {
            std::vector<const calc::TKif*> treePointers;
            for (const auto& tree : trees) treePointers.push_back(tree.get());
            // formulas and trees grow together in the loop above, so their indices match.
            calc::AddFormulaReferences(dependencies, target, formulas, treePointers, functions);
        }
    }
    // Each cycle is one group of targets that depend on each other, listed on one line by their
    // map names.
    for (const auto& cycle : dependencies.Cycles()) {
        std::string names;
        for (const calc::DependencyMap::Id id : cycle)
            names += (names.empty() ? "" : ", ") + dependencies.Name(id);
        problems.push_back(W("Körkörös függés: ") + names);
    }
    return problems;
}

int algcVerb(const Args& args) {
    const std::string usage =
        W("Használat: zenotool algc <forrás> -o <állomány.alg> [--template <sablon.bev>]");
    std::optional<std::filesystem::path> sourceFile, target, templateFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option given as the last argument has no value and falls through to the usage error.
        if ((args[i] == "-o" || args[i] == "--template") && i + 1 < args.size()) {
            (args[i] == "-o" ? target : templateFile) = std::filesystem::path(args[i + 1]);
            ++i;
        } else if (!sourceFile && !args[i].starts_with("-")) {
            sourceFile = std::filesystem::path(args[i]);
        } else {
            printError(usage);
            return 2;
        }
    }
    if (!sourceFile || !target) {
        printError(usage);
        return 2;
    }
    // The source is read with a 64 MiB bound.
    const ReadValue<std::string> source = files::readFile(*sourceFile, 64u * 1024 * 1024);
    if (!source.ok) {
        printError(W("A forrás nem olvasható: ") + files::textFromPath(*sourceFile) + " (" +
                   source.message + ")");
        return 1;
    }
    const ReadValue<calc::AlgorithmFile> read = calc::ReadAlgorithmSource(source.value);
    if (!read.ok) {
        printError(files::textFromPath(*sourceFile) + ": " + read.message);
        return 1;
    }
    const calc::AlgorithmFile& content = read.value;
    if (templateFile) {
        form::TNY form;
        if (const form::TemplateReadResult loaded = form::loadTemplateFile(form, *templateFile);
            !loaded.isTemplate()) {
            // Anything that loads as other than a template is refused with templateRefusal's text.
            printError(templateRefusal(*templateFile, loaded));
            return 1;
        }
        const std::vector<std::string> problems = checkAgainstTemplate(content, form);
        for (const std::string& problem : problems)
            printError(files::textFromPath(*sourceFile) + ": " + problem);
        // All problems are printed before failing, and no file is written.
        if (!problems.empty()) return 1;
    }
    std::string bytes;
    std::string error;
    if (!calc::WriteAlgorithmFile(content, bytes, error)) {
        printError(files::textFromPath(*sourceFile) + ": " + error);
        return 1;
    }
    // The output is written only after parsing, the template check and encoding have all
    // succeeded.
    if (!files::writeFileAtomic(*target, bytes, &error)) {
        printError(W("Az algoritmusállomány nem írható: ") + files::textFromPath(*target) + " (" +
                   error + ")");
        return 1;
    }
    return 0;
}

int algdumpVerb(const Args& args) {
    if (args.size() != 1) {
        printError(W("Használat: zenotool algdump <állomány.alg>"));
        return 2;
    }
    const std::filesystem::path file(args[0]);
    // Read without the 64 MiB bound that algc applies to sources.
    const ReadValue<std::string> bytes = files::readFile(file);
    if (!bytes.ok) {
        printError(W("Az algoritmusállomány nem olvasható: ") + files::textFromPath(file) + " (" +
                   bytes.message + ")");
        return 1;
    }
    const ReadValue<calc::AlgorithmFile> read =
        calc::ReadAlgorithmFile(bytes.value, {}, files::textFromPath(file.filename()));
    if (!read.ok) {
        printError(read.message);
        return 1;
    }
    std::cout << calc::WriteAlgorithmSource(read.value);
    // Exit code 1 also when writing to stdout failed.
    return std::cout.good() ? 0 : 1;
}

const RegisterVerb kAlgc{
    {"algc", "algc <forrás> -o <állomány.alg> [--template <sablon.bev>]", algcVerb}};
const RegisterVerb kAlgdump{{"algdump", "algdump <állomány.alg>", algdumpVerb}};

}  // namespace
}  // namespace zeno::tool
