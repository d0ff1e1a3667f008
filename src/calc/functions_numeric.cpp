// Numbers, aggregates and logic.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "calc/expression_value.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/function_results.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// Folds the numbers of every argument.
template <typename Fold>
long double foldNumbers(const FunctionCall& call, long double start, Fold fold) {
    // Arguments are numbered from 1 to Count inclusive. The start value is folded with argument 1
    // as well, which is why max and min can pass Number(1) as the start.
    long double value = start;
    for (std::size_t i = 1; i <= call.Count(); ++i) value = fold(value, call.Number(i));
    return value;
}

// Counts the arguments from `from` to the last that IsFilledArgument accepts; filln passes 2 so
// its expected count is not counted.
std::size_t filledCount(const FunctionCall& call, std::size_t from) {
    std::size_t count = 0;
    for (std::size_t i = from; i <= call.Count(); ++i)
        count += IsFilledArgument(call.Text(i)) ? 1 : 0;
    return count;
}

ResultType absFn(EvalContext&, const FunctionCall& call, std::string& result) {
    return NumberResult(std::fabs(call.Number(1)), result);
}

ResultType avrg(EvalContext&, const FunctionCall& call, std::string& result) {
    const long double sum =
        foldNumbers(call, 0.0L, [](long double a, long double b) { return a + b; });
    // The mean over every argument: 2, 4 and 9 sum to 15, and 15 over 3 gives 5.
    return NumberResult(sum / static_cast<long double>(call.Count()), result);
}

ResultType maxFn(EvalContext&, const FunctionCall& call, std::string& result) {
    return NumberResult(foldNumbers(call, call.Number(1),
                                    [](long double a, long double b) { return std::max(a, b); }),
                        result);
}

ResultType minFn(EvalContext&, const FunctionCall& call, std::string& result) {
    return NumberResult(foldNumbers(call, call.Number(1),
                                    [](long double a, long double b) { return std::min(a, b); }),
                        result);
}

ResultType sum(EvalContext&, const FunctionCall& call, std::string& result) {
    return NumberResult(foldNumbers(call, 0.0L, [](long double a, long double b) { return a + b; }),
                        result);
}

ResultType sumneg(EvalContext&, const FunctionCall& call, std::string& result) {
    // Only negative arguments are added: 3, -2 and -5 give -7.
    return NumberResult(
        foldNumbers(call, 0.0L, [](long double a, long double b) { return b < 0 ? a + b : a; }),
        result);
}

ResultType sumpos(EvalContext&, const FunctionCall& call, std::string& result) {
    // Only positive arguments are added: 3, -2 and 5 give 8; zeros add nothing either way.
    return NumberResult(
        foldNumbers(call, 0.0L, [](long double a, long double b) { return b > 0 ? a + b : a; }),
        result);
}

ResultType roundFn(EvalContext&, const FunctionCall& call, std::string& result) {
    // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return NumberResult(std::round(call.Number(1)), result);
}

ResultType modulo(EvalContext&, const FunctionCall& call, std::string& result) {
    // Both operands are rounded before the remainder, so modulo(7.4, 2.6) works on 7 and 3 and
    // gives 1.
    const long double a = std::round(call.Number(1));
    const long double b = std::round(call.Number(2));
    // A divisor of 0 after rounding answers 0 instead of fmod's NaN, so modulo(5, 0.4) gives 0.
    if (b == 0) return NumberResult(0, result);
    // fmod keeps the sign of the dividend: modulo(-7, 3) gives -1, not 2.
    return NumberResult(std::fmod(a, b), result);
}

ResultType kornyezet(EvalContext&, const FunctionCall& call, std::string& result) {
    // True when the first argument lies no farther from zero than the second: (-3, 5) is true and
    // (-6, 5) is false.
    return LogicalResult(call.Number(2) >= std::fabs(call.Number(1)), result);
}

ResultType szam(EvalContext&, const FunctionCall& call, std::string& result) {
    std::string_view raw = call.Raw(1);
    // Drops the first character, the text marker of the text argument, before parsing.
    if (!raw.empty()) raw.remove_prefix(1);
    const auto number = ParseNumberText(raw);
    // When the rest does not parse as a number, the second argument is the answer: ("§ab", 7)
    // gives 7.
    return NumberResult(number ? *number : static_cast<long double>(call.Whole(2)), result);
}

ResultType szamjegy(EvalContext&, const FunctionCall& call, std::string& result) {
    const std::string_view raw = call.Raw(1);
    // Positions go to CopyOf as given, while substr adds 1 to its start before the same call. An
    // empty cut answers the number 0, not an empty text.
    const std::string_view digits = CopyOf(raw, call.Whole(2), call.Whole(3));
    return NumberTextResult(digits.empty() ? std::string_view("0") : digits, result);
}

// One digit per argument, kept as written: leading zeros stay, and no precision is lost however
// many arguments there are.
ResultType flag(EvalContext&, const FunctionCall& call, std::string& result) {
    std::string digits;
    // True, false and true give the digits "101".
    for (std::size_t i = 1; i <= call.Count(); ++i) digits += call.Truth(i) ? '1' : '0';
    return NumberTextResult(digits, result);
}

ResultType filln(EvalContext&, const FunctionCall& call, std::string& result) {
    // The first argument is the expected number of filled arguments among the rest.
    return LogicalResult(static_cast<int64_t>(filledCount(call, 2)) == call.Whole(1), result);
}

ResultType kitoltottdarab(EvalContext&, const FunctionCall& call, std::string& result) {
    return NumberResult(static_cast<long double>(filledCount(call, 1)), result);
}

ResultType kitoltott(EvalContext&, const FunctionCall& call, std::string& result) {
    // With no arguments both counts are 0, so the answer is true.
    return LogicalResult(filledCount(call, 1) == call.Count(), result);
}

ResultType egyuttesenKitoltendo(EvalContext&, const FunctionCall& call, std::string& result) {
    // The first argument sets what every other one must match: all filled or none filled.
    const bool first = IsFilledArgument(call.Text(1));
    for (std::size_t i = 2; i <= call.Count(); ++i) {
        if (IsFilledArgument(call.Text(i)) != first) return LogicalResult(false, result);
    }
    return LogicalResult(true, result);
}

ResultType folytonos(EvalContext&, const FunctionCall& call, std::string& result) {
    // The filled arguments must all come before the first unfilled one: filled, filled, empty
    // passes, while filled, empty, filled fails.
    bool gap = false;
    for (std::size_t i = 1; i <= call.Count(); ++i) {
        const bool filled = IsFilledArgument(call.Text(i));
        if (filled && gap) return LogicalResult(false, result);
        gap = gap || !filled;
    }
    return LogicalResult(true, result);
}

// Compares every filled pair by raw text, so unfilled arguments may repeat, and a text, whose raw
// form carries the marker, never equals a number.
ResultType unique(EvalContext&, const FunctionCall& call, std::string& result) {
    for (std::size_t i = 1; i <= call.Count(); ++i) {
        if (!IsFilledArgument(call.Text(i))) continue;
        for (std::size_t j = i + 1; j <= call.Count(); ++j) {
            if (IsFilledArgument(call.Text(j)) && call.Raw(i) == call.Raw(j))
                return LogicalResult(false, result);
        }
    }
    return LogicalResult(true, result);
}

ResultType in(EvalContext&, const FunctionCall& call, std::string& result) {
    for (std::size_t i = 2; i <= call.Count(); ++i) {
        // Equality is on raw texts, so a text "5" does not match the number 5.
        if (call.Raw(i) == call.Raw(1)) return LogicalResult(true, result);
    }
    return LogicalResult(false, result);
}

ResultType notFn(EvalContext&, const FunctionCall& call, std::string& result) {
    // Only a raw value equal to kFalse gives true; any other raw value gives false.
    return LogicalResult(call.Raw(1) == kFalse, result);
}

}  // namespace

void RegisterNumericFunctions(FunctionDispatcher& functions) {
    const std::string many = "(num1,num2,...numx)";
    const std::string anyKind = "(string1/num1/log1,string2/num2/log2,...stringx/numx/logx)";
    functions.Register("abs", "(num1)", "N", absFn);
    functions.Register("avrg", many, "(N)", avrg);
    functions.Register("max", many, "(N)", maxFn);
    functions.Register("min", many, "(N)", minFn);
    functions.Register("sum", many, "(N)", sum);
    functions.Register("sumneg", many, "(N)", sumneg);
    functions.Register("sumpos", many, "(N)", sumpos);
    functions.Register("round", "(num1)", "N", roundFn);
    functions.Register("modulo", "(num1,num2)", "NN", modulo);
    functions.Register(W("környezet"), "(num1,num2)", "NN", kornyezet);
    functions.Register(W("szám"), "(string1,num2)", "SN", szam);
    functions.Register(W("számjegy"), "(num1,num2,num3)", "NNN", szamjegy);
    functions.Register("flag", "(log1,log2,...logx)", "(L)", flag);
    functions.Register("filln", many, "(N)", filln);
    functions.Register(W("kitöltöttdarab"), anyKind, "([SNL])", kitoltottdarab);
    functions.Register(W("kitöltött"), anyKind, "([SNL])", kitoltott);
    functions.Register(W("együttesenkitöltendő"), anyKind, "([SNL])", egyuttesenKitoltendo);
    functions.Register("folytonos", anyKind, "([SLN])", folytonos);
    functions.Register("unique", "(string1/num1,string1/num2,...string1/numx)", "(N),(S)", unique);
    functions.Register("in", "(string1/num1,string2/num2,...stringx/numx)", "S(S),N(N)", in);
    functions.Register("not", "(log1)", "L", notFn);
}

}  // namespace zeno::calc
