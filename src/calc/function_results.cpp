/*
 * Shared helpers of the built-in functions: a 1-based substring, the filled test for argument
 * texts, and writers that store a value text in `result` and return its type. Text and digit
 * results are cut to kMaxResultLength.
 */
#include "calc/function_results.h"

#include <algorithm>
#include <cmath>

#include "calc/expression_value.h"

namespace zeno::calc {

std::string_view CopyOf(std::string_view text, int64_t from, int64_t count) {
    from = std::max<int64_t>(from, 1);
    // A start past the end or a non-positive count gives an empty view, and substr clips the count
    // at the end; e.g. CopyOf("20240315", 7, 5) gives "15".
    if (count <= 0 || static_cast<uint64_t>(from) > text.size()) return {};
    return text.substr(static_cast<std::size_t>(from - 1), static_cast<uint64_t>(count));
}

bool IsFilledArgument(std::string_view text) {
    if (text == kTrue) return true;
    if (text == kFalse) return false;
    if (!text.empty() && text.front() == kTextMarker) return text.size() > 1;
    // These are checked before parsing, so such texts count as filled even when their number is
    // zero.
    if (text == "0.0000000" || text.starts_with("00")) return true;
    return ParseNumberText(text).value_or(0.0L) != 0.0L;
}

ResultType NumberResult(long double value, std::string& result) {
    result = std::isfinite(value) ? FormatNumberText(value) : std::string("0");
    return ResultType::Number;
}

ResultType NumberTextResult(std::string_view digits, std::string& result) {
    result = digits.substr(0, kMaxResultLength);
    return ResultType::Number;
}

ResultType TextResult(std::string_view value, std::string& result) {
    result = value.substr(0, kMaxResultLength);
    return ResultType::Text;
}

ResultType LogicalResult(bool value, std::string& result) {
    result = value ? kTrue : kFalse;
    return ResultType::Logical;
}

ResultType FailureResult(std::string_view message, std::string& result) {
    result = message;
    return ResultType::Error;
}

}  // namespace zeno::calc
