// The readable source of an algorithm file, what `zenotool algc` compiles and `zenotool algdump`
// prints. UTF-8 text, one item per line; blank lines and lines starting with ";" are comments.
//
//   Version=4                 file format version ("2", "3" or "4"; 4 when left out)
//   FormId=Z0101              the form identifier (must be the template's)
//   HeaderA=text              the two header texts, kept by the engine and not used
//   HeaderB=text
//   SpecialMatrix             the special matrix; its lines follow as "| line"
//   Matrices                  the file has a matrix block (also implied by a Matrix line)
//   Matrix=name               a matrix; its rows follow as "| row"
//   Calc=_ID                  the calculated field with that _ID
//   Var=name;type             a named variable; type "logical", "number" or "text" (or the raw
//                             type code of the file)
//   FieldRules=_ID            the rules of the field with that _ID
//   PageRules=name            the rules that enable a page (name: the page's _PID and four
//                             characters, e.g. "04_eng")
//   FormChecks                the form-level checks
//
// Under a record, "= text" is a formula (a condition for rules) and "> text" the line after it
// (the message of a rule; kept and unused for calculated fields and variables). A formula
// without a "> " line has an empty one. After the marker one blank is skipped; the rest of the
// line is the text, verbatim. Calc and Var hold exactly one formula.
//
// WriteAlgorithmSource prints a content in this form, so that reading it back gives the same
// content (and the same .alg bytes).
#pragma once

#include <string>
#include <string_view>

#include "calc/algorithm_file.h"

namespace zeno::calc {

// Reads a source (UTF-8) into a content (Windows-1250); refused with a message (Windows-1250)
// naming the line.
ReadValue<AlgorithmFile> ReadAlgorithmSource(std::string_view utf8);

// The source of a content, in UTF-8.
std::string WriteAlgorithmSource(const AlgorithmFile& content);

}  // namespace zeno::calc
