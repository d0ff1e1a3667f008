/*
 * Fills a FunctionDispatcher with the functions that need the evaluation context or choose among
 * their arguments. Each entry gives a name, a readable argument description, the accepted type
 * strings and a callback. The two choosers hand back the text of the picked argument unchanged,
 * and the field writers come from field_writers. The matrix lookups are closures that forward to
 * the context's matrix table with a fixed variant.
 */
#include "calc/context_functions.h"

#include <string>

#include "calc/eval_context.h"
#include "calc/expression_value.h"
#include "calc/field_writers.h"
#include "calc/function_dispatcher.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// The result code is read back from the text itself, so the picked argument keeps its number, text
// or logical kind.
ResultType passThrough(std::string_view value, std::string& result) {
    result = value;
    return ResultCodeOfText(result);
}

ResultType ha(EvalContext& /*context*/, const FunctionCall& call, std::string& result) {
    return passThrough(call.Truth(1) ? call.Text(2) : call.Text(3), result);
}

// Arguments pair up as condition and value, with the last one as the fallback. With five arguments
// it tests 1 and then 3 and returns 2, 4 or else 5; with a single argument it returns that
// argument.
ResultType haN(EvalContext& /*context*/, const FunctionCall& call, std::string& result) {
    const std::size_t count = call.Count();
    for (std::size_t i = 1;; i += 2) {
        if (i + 2 > count) return passThrough(call.Text(count), result);
        if (call.Truth(i)) return passThrough(call.Text(i + 1), result);
    }
}

// The variant is captured by value, so each registered lookup keeps its own, and the table is
// fetched from the context at call time.
FunctionCallback lookup(MatrixTable::Variant variant) {
    return [variant](EvalContext& context, const FunctionCall& call, std::string& result) {
        return context.Matrices().Lookup(variant, call, result);
    };
}

}  // namespace

void RegisterContextFunctions(FunctionDispatcher& functions) {
    functions.Register("ha", "(log1,string2/num2/log2,string3/num3/log3)", "LNN,LSS,LLL", ha);
    functions.Register("ha_n",
                       "(log1,string2/num2/log2,log3,string4/num4/log4,...stringx/numx/logx)",
                       "(LN)N,(LS)S,(LL)L", haN);
    functions.Register("din_lap_kapcsol", "(log1)", "L", DinLapKapcsol);
    functions.Register(W("első_dlap"), "(num1,num2,string3)", "NNS", ElsoDlap);
    functions.Register(W("tiltéstöröl"), "(log1,string2)", "LS", TiltesTorol);
    functions.Register(W("feltételes_érték"), "(log1,num2,string3)", "LNS,LNSS", FeltetelesErtek);
    functions.Register(W("feltételes_érték2"), "(log1,num2/string2,string3)", "L[SN]S,L[SN]SS",
                       FeltetelesErtek2);
    functions.Register(W("feltételes_értékadás"), "(log1,num2/log2/string2,string3/num3)",
                       "L[SNL][SN]", FeltetelesErtekadas);
    functions.Register(W("keresés_mátrixban"),
                       "(string1,log2,num3,string4/num4/log4,...stringx/numx/logx)",
                       "SLN[NLS](N[NLS])", lookup(MatrixTable::Variant::Plain));
    functions.Register(W("keresés_mátrixban2"),
                       "(string1,log2,num3,string4/num4/log4,string5,...stringx/numx/logx)",
                       "SLN[NLS]S(N[NLS])", lookup(MatrixTable::Variant::Separator));
    functions.Register(W("keresés_mátrixban2_gyors"),
                       "(string1,log2,num3,string4/num4/log4,string5,...stringx/numx/logx)",
                       "SLN[NLS]S(N[NLS])", lookup(MatrixTable::Variant::SeparatorFast));
    functions.Register(
        W("keresés_mátrixban3"),
        "(string1,log2,num3,string4/num4/log4,string5,log6...stringx/numx/logx,log7)",
        "SLN[NLS]SL(N[NLS])", lookup(MatrixTable::Variant::MatchMode));
}

}  // namespace zeno::calc
