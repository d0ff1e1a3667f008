// The functions through which formulas write into fields, and din_lap_kapcsol:
//   feltételes_érték(cond, value, target [, message])   - conditional value (value as raw text)
//   feltételes_érték2(cond, value, target [, message])  - the same, value as bare text
//   feltételes_értékadás(cond, value [, default])       - conditional assignment of the field
//                                                        being computed
//   tiltéstöröl(cond, target)                           - disable and clear
//   első_dlap(value, flag, target)                      - write into instance 0
//   din_lap_kapcsol(cond)                               - count instance combinations
// A value "0.00000000" (the named variable nil) clears the target, "0.000000000" (zérus) writes
// "0". Writing the value shown also writes the shown instance of a dynamic page.
#pragma once

#include <string>
#include <string_view>

#include "calc/function_dispatcher.h"

namespace zeno::calc {

class EvalContext;

ResultType FeltetelesErtek(EvalContext& context, const FunctionCall& call, std::string& result);
ResultType FeltetelesErtek2(EvalContext& context, const FunctionCall& call, std::string& result);
ResultType FeltetelesErtekadas(EvalContext& context, const FunctionCall& call, std::string& result);
ResultType TiltesTorol(EvalContext& context, const FunctionCall& call, std::string& result);
ResultType ElsoDlap(EvalContext& context, const FunctionCall& call, std::string& result);
ResultType DinLapKapcsol(EvalContext& context, const FunctionCall& call, std::string& result);

// Decodes every "#" followed by three decimal digits into the character of that code in the OEM
// code page 852, in Windows-1250. A code beyond 255, or a character Windows-1250 cannot hold,
// stays as written.
std::string DecodeOemEscapes(std::string_view text);

}  // namespace zeno::calc
