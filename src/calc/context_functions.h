// Registers the functions that belong to the evaluation context: ha and ha_n (evaluated lazily
// by the evaluator; the registered entries serve calls from outside a formula), din_lap_kapcsol,
// the field writers and the matrix lookups.
#pragma once

namespace zeno::calc {

class FunctionDispatcher;

void RegisterContextFunctions(FunctionDispatcher& functions);

}  // namespace zeno::calc
