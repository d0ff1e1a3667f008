// Normalisation of a formula text before it is split into a tree, and the parenthesis check.
//
// A quoted run starts at an apostrophe or a double quote and ends at the next occurrence of the
// same character (or at the end of the text); quoted runs are copied unchanged. Outside them:
//   1. "(" becomes " (", ")" becomes ") ", line feed, carriage return and tab become a blank,
//      the words " vagy ", " or " become " || ", " és ", " and " become " && " (case-insensitive,
//      so the words need a blank on both sides), "<=>" becomes "×" (0xD7), "=>" becomes "»" (0xBB);
//   2. every blank, tab, line feed and carriage return is removed and every letter is lower-cased
//      by the Windows-1250 table (accented letters included).
#pragma once

#include <string>
#include <string_view>

namespace zeno::calc {

inline constexpr char kImplicationChar = '\xBB';  // "»", written "=>"
inline constexpr char kEquivalenceChar = '\xD7';  // "×", written "<=>"

std::string NormaliseFormula(std::string_view formula);

// "(" counts +1 and ")" -1 over the whole text, quoted runs included; balanced when the count
// never drops below zero and ends at zero.
bool ParenthesesBalanced(std::string_view normalised);

// Length of the quoted run that starts at `start` (a quote character), closing quote included;
// an unterminated run reaches the end of the text.
std::size_t QuotedRunLength(std::string_view text, std::size_t start);

inline bool IsQuote(char c) {
    return c == '\'' || c == '"';
}

}  // namespace zeno::calc
