// What every built-in function shares: the emptiness test of an argument and the writers of its
// result (number, text, logical, failure), each returning the result type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/expression_value.h"

namespace zeno::calc {

// The longest result a function gives; a longer text result is cut to this length.
inline constexpr std::size_t kMaxResultLength = 64999;

// Whether an argument value text counts as filled: "true" is, "false" is not; a text ("§...")
// is unless it is the marker alone; the filled-zero marker "0.0000000" and any text starting with
// "00" are; anything else is when its number is not 0 (so "", "0" and a text that does not
// convert are empty).
bool IsFilledArgument(std::string_view text);

// The characters of `text` from position `from` (from 1; below 1 reads as 1), at most `count`.
std::string_view CopyOf(std::string_view text, int64_t from, int64_t count);

// The number by the number-text rule (a non-finite value gives "0").
ResultType NumberResult(long double value, std::string& result);
// A number result that is already a number text (digits the function built itself).
ResultType NumberTextResult(std::string_view digits, std::string& result);
// A text result exactly as given (the function adds the "§" marker where it belongs).
ResultType TextResult(std::string_view value, std::string& result);
ResultType LogicalResult(bool value, std::string& result);
// A failure with its message.
ResultType FailureResult(std::string_view message, std::string& result);

}  // namespace zeno::calc
