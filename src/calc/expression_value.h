// Values of the expression language. Every value travels as a text with a type:
//   number  - decimal text, "." as the separator, no grouping, optional leading "-";
//   text    - the marker "§" (0xA7) followed by the characters; the empty text is the marker alone;
//   logical - exactly "true" or "false".
// Numbers are converted from text at every operator and written back by the number-text rule,
// the same under every locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeno::calc {

// The text marker in front of every text value (Windows-1250 "§").
inline constexpr char kTextMarker = '\xA7';

// The value type of a tree node.
enum class ValueType : unsigned char {
    Text = 0,
    Number = 1,
    Logical = 2,
    Unusable = 3,      // the node failed
    NotEvaluated = 4,  // initial state
};

// The result type of the hooks, of functions and of a whole expression. The numbers are the
// codes the evaluation line prints; they carry no order.
enum class ResultType : int {
    Error = -1,   // the text is the error message
    Unknown = 0,  // unknown name / no result
    Text = 1,
    Number = 2,
    Logical = 3,
};

// Whether a result holds a value (a text, a number or a logical): not an error, not unknown.
constexpr bool holdsValue(ResultType type) {
    return type == ResultType::Text || type == ResultType::Number || type == ResultType::Logical;
}

inline constexpr std::string_view kTrue = "true";
inline constexpr std::string_view kFalse = "false";

// The number test: the whole text is a decimal number with "." as the separator (optional
// sign, digits with an optional fraction, optional exponent) within the range of the extended
// type. Blanks are not accepted.
bool IsNumberText(std::string_view text);

// The number a value text stands for: none when the text fails the number test.
std::optional<long double> ParseNumberText(std::string_view text);

// The operand of an arithmetic operator or comparison: the number of the text, the empty text
// counting as zero (so does a text that fails the number test, which a number node never holds).
long double NumberOperand(std::string_view text);

// The number-text rule: the shortest general form with at most 15 significant digits, written
// without an exponent. Where the general form would need an exponent (from 10^15 upwards and
// below 10^-5) the number is written in plain digits with at most 10 decimals. Trailing zeros
// and a bare decimal point are dropped; negative zero is "0". The value must be finite.
std::string FormatNumberText(long double value);
void AppendNumberText(long double value, std::string& out);

// Whether the number-text rule writes the value as exactly its integer digits (a whole number
// below 10^15 in magnitude), so that the text reads back as the same number.
bool IsExactWholeNumber(long double value);

// The type a value text tells by itself: "true"/"false" logical, a leading "§" text, anything
// else number. Used where a function passes one of its arguments through.
ResultType ResultCodeOfText(std::string_view text);

// The empty flag of a value of the given type: a text is empty when it is the marker alone, a
// number when its text is empty, a logical when it is "false"; anything else counts as empty.
bool IsEmptyValue(ValueType type, std::string_view text);

}  // namespace zeno::calc
