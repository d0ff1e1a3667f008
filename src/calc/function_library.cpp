#include "calc/function_library.h"

#include "calc/context_functions.h"

namespace zeno::calc {

void RegisterBuiltinFunctions(FunctionDispatcher& functions) {
    RegisterNumericFunctions(functions);
    RegisterContextFunctions(functions);
    RegisterTextFunctions(functions);
    RegisterDateFunctions(functions);
    RegisterIdentifierFunctions(functions);
    RegisterEuVatFunction(functions);
    RegisterFieldFunctions(functions);
    RegisterTaxTableFunctions(functions);
    RegisterFormSpecificFunctions(functions);
}

}  // namespace zeno::calc
