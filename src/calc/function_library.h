// The built-in function library. RegisterBuiltinFunctions registers every built-in function
// family in its order: numbers and aggregates (with the context's own functions: ha, ha_n, the
// field writers and the matrix look-ups), texts, dates,
// identifier checks, fields and dynamic pages, the yearly tax tables and the form-specific
// functions.
#pragma once

namespace zeno::calc {

class FunctionDispatcher;

void RegisterBuiltinFunctions(FunctionDispatcher& functions);

// The families, in registration order; RegisterBuiltinFunctions calls them all.
void RegisterNumericFunctions(FunctionDispatcher& functions);
void RegisterTextFunctions(FunctionDispatcher& functions);
void RegisterDateFunctions(FunctionDispatcher& functions);
void RegisterIdentifierFunctions(FunctionDispatcher& functions);
void RegisterEuVatFunction(FunctionDispatcher& functions);  // eu_vat_library.cpp
void RegisterFieldFunctions(FunctionDispatcher& functions);
void RegisterTaxTableFunctions(FunctionDispatcher& functions);
void RegisterFormSpecificFunctions(FunctionDispatcher& functions);

}  // namespace zeno::calc
