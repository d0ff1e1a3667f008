/*
 * Fills a dispatcher with every built-in function family in a fixed order; the one-argument form
 * passes an empty sub-form total source, which only the field family receives and hands on to
 * globsum.
 */
#include "calc/function_library.h"

#include "calc/context_functions.h"
#include "calc/sub_form_totals.h"

#include <utility>

namespace zeno::calc {

void RegisterBuiltinFunctions(FunctionDispatcher& functions) {
    RegisterBuiltinFunctions(functions, {});
}

void RegisterBuiltinFunctions(FunctionDispatcher& functions, SubFormTotalSource source) {
    RegisterNumericFunctions(functions);
    RegisterContextFunctions(functions);
    RegisterTextFunctions(functions);
    RegisterDateFunctions(functions);
    RegisterIdentifierFunctions(functions);
    RegisterEuVatFunction(functions);
    RegisterFieldFunctions(functions, std::move(source));
    RegisterTaxTableFunctions(functions);
    RegisterFormSpecificFunctions(functions);
}

}  // namespace zeno::calc
