// zenotool eval '<formula>' [--form <template> --data <file.dat>]: compiles one formula,
// evaluates it and prints one line, tab-separated: the result type code, the value text (UTF-8,
// the "§" marker included), the empty flag (0 or 1), the error text and the warning text; line
// breaks inside the texts are written "\n" (see calc/eval_line.h). The formula is UTF-8.
//
// Without a form the formula is evaluated in an evaluation context with no fields: field
// references are unknown variables, the named variables nil and zérus and the functions of the
// evaluation context are available. Loading a form for --form/--data is not possible yet: the
// verb says so and fails.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "calc/function_library.h"
#include "calc/eval_context.h"
#include "calc/eval_line.h"
#include "calc/expression_tree.h"
#include "calc/function_dispatcher.h"
#include "calc/memory_form.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

void printError(std::string_view utf8) { std::cerr << utf8 << '\n'; }

int evalVerb(const Args& args) {
    static constexpr std::string_view kUsage =
        "Használat: zenotool eval '<kifejezés>' [--form <sablon> --data <adatállomány>]";
    std::optional<std::string> formula;
    bool formRequested = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--form" || args[i] == "--data") {
            if (i + 1 == args.size()) {
                printError(kUsage);
                return 2;
            }
            formRequested = true;
            ++i;
        } else if (!formula) {
            formula = args[i];
        } else {
            printError(kUsage);
            return 2;
        }
    }
    if (!formula) {
        printError(kUsage);
        return 2;
    }
    if (formRequested) {
        printError(
            "A nyomtatvány betöltése még nem lehetséges: a --form és a --data kapcsoló egyelőre nem "
            "használható, a kifejezés nyomtatvány nélkül értékelhető ki.");
        return 1;
    }
    const text::EncodeResult cp1250 = text::fromUtf8(*formula);
    if (!cp1250.ok()) {
        printError("A kifejezés olyan karaktert tartalmaz, amelyet a Windows-1250 kódlap nem ábrázol.");
        return 1;
    }

    // Messages of the field writers go to stderr as "caption | text".
    ScriptedInteraction messages;
    calc::MemoryForm noForm;
    calc::FunctionDispatcher functions(&messages);
    calc::RegisterBuiltinFunctions(functions);
    calc::EvalContext context(&noForm, functions, &messages);
    calc::TKif kif(cp1250.bytes, context);
    kif.Evaluate(context);
    std::cout << calc::EvalLine(kif) << '\n';
    return 0;
}

const RegisterVerb kEval{{"eval", "eval '<kifejezés>' [--form <sablon> --data <adatállomány>]", evalVerb}};

}  // namespace
}  // namespace zeno::tool
