// A small form and an evaluation context around it, for the calculation suites.
#pragma once

#include <string>
#include <string_view>

#include "calc/context_functions.h"
#include "calc/eval_context.h"
#include "calc/expression_tree.h"
#include "calc/function_dispatcher.h"
#include "calc/memory_form.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::calc::test {

// An expression's result with its texts in UTF-8.
struct Outcome {
    int code = 0;  // the result type's number, as the evaluation line prints it
    std::string value;
    bool empty = false;
    std::string error;
    std::string warning;
};

inline Outcome outcomeOf(const TKif& kif) {
    return {static_cast<int>(kif.ResultCode()), text::toUtf8(kif.Value()), kif.Empty(),
            text::toUtf8(kif.Error()), text::toUtf8(kif.Warning())};
}

// The form of the formula table:
//   page 0 "01" (static): m1 = 10, m2 = 3, m3 empty (money), m4 "0" with _NZ, m5 "abc" (text),
//   m6 "X" and m7 empty (logical), m8 "20240131" and m9 empty (date "####.##.##"), m10 "20"
//   (date with the literal prefix "20"), m12 empty with _NZ, m14 "12a" (money, damaged);
//   page 1 "02" (dynamic, 3 instances, the second shown): m20 money with 1, 2, 3;
//   page 2 "03" (dynamic, 4 instances): m30 money with 10, 20, 30, 40.
// Functions: the context's own, plus
//   számol(x)        - counts its calls, returns its argument typed by its text;
//   rossz_szám()     - returns code 2 with a text that is not a number;
//   hibás_fv()       - fails with "baj".
// Named variables: áfa = 27.
class CalcFixture {
  public:
    CalcFixture() {
        using Field = MemoryForm::Field;
        using Type = TDataType;
        form.AddPage({"01", "01", false, 1, 0, -1});
        form.AddPage({"02", "02", true, 3, 1, -1});
        form.AddPage({"03", "03", true, 4, 0, -1});
        const auto money = [](int id, std::string value, bool nz = false) {
            Field field;
            field.id = id;
            field.vid = "F" + std::to_string(id);
            field.dataType = Type::dtMoney;
            field.nz = nz;
            field.value = std::move(value);
            return field;
        };
        form.AddField(money(1, "10"));
        form.AddField(money(2, "3"));
        form.AddField(money(3, ""));
        form.AddField(money(4, "0", true));
        Field textField = money(5, "abc");
        textField.dataType = Type::dtAll;
        form.AddField(textField);
        Field logical = money(6, "X");
        logical.dataType = Type::dtLogical;
        form.AddField(logical);
        logical = money(7, "");
        logical.dataType = Type::dtLogical;
        form.AddField(logical);
        Field date = money(8, "20240131");
        date.dataType = Type::dtDate;
        date.format = "####.##.##";
        form.AddField(date);
        date = money(9, "");
        date.dataType = Type::dtDate;
        date.format = "####.##.##";
        form.AddField(date);
        date = money(10, "20");
        date.dataType = Type::dtDate;
        date.format = "20##.##.##!";
        form.AddField(date);
        form.AddField(money(12, "", true));
        form.AddField(money(14, "12a"));
        Field dynamic = money(20, "2");
        dynamic.page = 1;
        dynamic.instances = {"1", "2", "3"};
        form.AddField(dynamic);
        dynamic = money(30, "10");
        dynamic.page = 2;
        dynamic.instances = {"10", "20", "30", "40"};
        form.AddField(dynamic);

        RegisterContextFunctions(functions);
        functions.Register(text::W("számol"), "(x)", "S",
                           [this](EvalContext&, const FunctionCall& call, std::string& result) {
                               ++calls;
                               result = call.Text(1);
                               return ResultCodeOfText(result);
                           });
        functions.Register(text::W("rossz_szám"), "()", "",
                           [](EvalContext&, const FunctionCall&, std::string& result) {
                               result = "12x";
                               return ResultType::Number;
                           });
        functions.Register(text::W("hibás_fv"), "()", "",
                           [](EvalContext&, const FunctionCall&, std::string& result) {
                               result = "baj";
                               return ResultType::Error;
                           });
        context.AddNamedVariable(text::W("áfa"), "2", "27");
        context.CompileNamedVariables();
    }

    // Compiles and evaluates a formula written in UTF-8.
    Outcome eval(std::string_view utf8Formula) {
        TKif kif(text::W(utf8Formula), context);
        kif.Evaluate(context);
        return outcomeOf(kif);
    }

    MemoryForm form;
    RecordingInteraction messages;
    FunctionDispatcher functions{&messages};
    EvalContext context{&form, functions, &messages};
    int calls = 0;
};

}  // namespace zeno::calc::test
