// Where globsum takes its totals from: the per-field totals of the sub-forms paired with the
// open main form, kept by the one who opened the form (the form session, a run of zenotool).
// The built-in library registered with a source answers globsum from it; without one every key
// has no total and globsum answers 0.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zeno::calc {

class FunctionDispatcher;

// The total of a key (a _DID in decimal) as a number text; "" counts as none.
using SubFormTotalSource = std::function<std::string(std::string_view key)>;

// RegisterBuiltinFunctions with globsum answering from `source`.
void RegisterBuiltinFunctions(FunctionDispatcher& functions, SubFormTotalSource source);
// RegisterFieldFunctions with globsum answering from `source`.
void RegisterFieldFunctions(FunctionDispatcher& functions, SubFormTotalSource source);

}  // namespace zeno::calc
