// Fuzz entry point of the expression language: compiles and evaluates a formula (Windows-1250)
// over a small form with dynamic pages, named variables and matrices. The first line is the
// formula; every further line "name=formula" defines a named variable, so damaged algorithms
// (variables referring to themselves or doubling each other) are covered too.
//
// Checked: no crash or hang; the result type code is one of -1, 1, 2, 3 with a value text of
// that type; every page's EvalInstance is as before; intervals and groups named by the input
// parse without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/context_functions.h"
#include "calc/eval_context.h"
#include "calc/expression_tree.h"
#include "calc/field_groups.h"
#include "calc/function_dispatcher.h"
#include "calc/memory_form.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace {

using namespace zeno::calc;

void check(bool condition) {
    if (!condition) std::abort();
}

// Page "01" (static), "02/A" (dynamic, 3 instances) and "03" (dynamic, 4 instances), with money,
// text, logical and date fields in rows and columns.
void buildForm(MemoryForm& form) {
    form.AddPage({"01", "01", false, 1, 0, -1});
    form.AddPage({"02/A", "02/A", true, 3, 1, -1});
    form.AddPage({"03", "03", true, 4, 0, -1});
    const TDataType types[] = {TDataType::dtMoney, TDataType::dtAll, TDataType::dtLogical,
                               TDataType::dtDate, TDataType::dtSNums};
    for (int id = 1; id <= 30; ++id) {
        MemoryForm::Field field;
        field.id = id;
        field.vid = "F" + std::to_string(id);
        field.dataType = types[id % 5];
        field.page = id <= 10 ? 0 : (id <= 20 ? 1 : 2);
        field.row = (id - 1) % 5 + 1;
        field.column = (id - 1) / 5 % 2 + 1;
        field.nz = id % 3 == 0;
        field.format = field.dataType == TDataType::dtDate ? "####.##.##" : "";
        field.value =
            id % 4 == 0 ? "" : (field.dataType == TDataType::dtLogical ? "X" : std::to_string(id));
        if (field.page != 0) {
            const int instances = field.page == 1 ? 3 : 4;
            for (int i = 0; i < instances; ++i)
                field.instances.push_back(std::to_string(id * 10 + i));
        }
        form.AddField(field);
    }
}

void checkResult(const TKif& kif) {
    const ResultType code = kif.ResultCode();
    check(code == ResultType::Error || holdsValue(code));
    if (code == ResultType::Error) check(kif.Value().empty());
    if (code == ResultType::Number) check(kif.Value().empty() || IsNumberText(kif.Value()));
    if (code == ResultType::Logical) check(kif.Value() == "true" || kif.Value() == "false");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    MemoryForm form;
    buildForm(form);
    form.PageAt(2).evalInstance = 1;
    zeno::RecordingInteraction messages;
    FunctionDispatcher functions(&messages);
    RegisterContextFunctions(functions);
    EvalContext context(&form, functions, &messages);
    context.limits.instanceCombinations = 20000;
    context.limits.namedVariableEvaluations = 20000;
    context.Matrices().Add("kodok", {"A1,Alma,12,true", "B2,Korte,12.5,false", "b2,Barack,7,x"});
    context.AddNamedVariable("onmaga", "2", "onmaga+1");
    context.AddNamedVariable("ketszer", "2", "m1*2");

    // The formula, then named variables.
    const std::size_t firstBreak = input.find('\n');
    const std::string_view formula = input.substr(0, firstBreak);
    std::vector<std::string> names;
    for (std::size_t start = firstBreak; start != std::string_view::npos && names.size() < 16;) {
        const std::size_t end = input.find('\n', start + 1);
        const std::string_view line =
            input.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
        start = end;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        names.emplace_back(line.substr(0, equals));
        context.AddNamedVariable(names.back(), "2", std::string(line.substr(equals + 1)));
    }
    context.CompileNamedVariables();

    TKif kif(formula, context);
    std::vector<TKif*> trees{&kif};
    context.Matrices().PrepareFastIndexes(trees);
    for (int pass = 0; pass < 2; ++pass) {
        kif.Evaluate(context);
        checkResult(kif);
        check(form.EvalInstance(0) == -1 && form.EvalInstance(1) == -1 &&
              form.EvalInstance(2) == 1);
    }
    context.SetCurrentTarget(form.FindFieldById(15));
    kif.Evaluate(context);
    checkResult(kif);
    for (const std::string& name : names) {
        TKif reference(name, context);
        reference.Evaluate(context);
        checkResult(reference);
    }

    const IntervalResult interval = ParseInterval(formula);
    check(interval.ok() || interval.items.empty());
    check(interval.items.size() <= kMaxIntervalItems);
    for (const GroupKind kind : {GroupKind::Column, GroupKind::Row}) {
        const GroupResult group = context.ResolveGroup(formula, kind, true);
        check(group.ok() || group.members.empty());
    }
    return 0;
}
