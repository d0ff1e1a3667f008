// The one-line report of an evaluated formula that `zenotool eval` prints: five fields separated
// by tabs, UTF-8 — the result type code, the value text ("§" marker included), the empty flag
// (0 or 1), the error text, the warning text. Inside the texts a line break (CR LF, LF CR, a lone
// LF or CR) is written as "\n", a tab as "\t" and a backslash as "\\", so the line stays one line
// of five fields.
#pragma once

#include <string>
#include <string_view>

namespace zeno::calc {

class TKif;

std::string EvalLine(const TKif& kif);

// A Windows-1250 text as one escaped UTF-8 field of the line.
std::string EscapedField(std::string_view cp1250);

}  // namespace zeno::calc
