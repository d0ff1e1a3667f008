// Texts. Texts are Windows-1250 bytes; a text value starts with the "§" marker, which these
// functions keep, skip or add exactly as each one states.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "calc/expression_value.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/function_results.h"
#include "calc/number_words.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

std::string marked(std::string_view value) {
    // Puts the marker in front of the given characters.
    std::string text(1, kTextMarker);
    text += value;
    return text;
}

ResultType csakszamjegy(EvalContext&, const FunctionCall& call, std::string& result) {
    std::string kept;
    for (const char c : call.Raw(1)) {
        // The marker is kept along with the digits, so a marked text stays marked: "§12-34" gives
        // "§1234".
        if ((c >= '0' && c <= '9') || c == kTextMarker) kept += c;
    }
    return TextResult(kept, result);
}

ResultType kisbetus(EvalContext&, const FunctionCall& call, std::string& result) {
    return TextResult(text::toLower(call.Raw(1)), result);
}

ResultType nagybetus(EvalContext&, const FunctionCall& call, std::string& result) {
    return TextResult(text::toUpper(call.Raw(1)), result);
}

ResultType len(EvalContext&, const FunctionCall& call, std::string& result) {
    const std::string_view raw = call.Raw(1);
    // The marker is not counted; each Windows-1250 character is one byte, so "§alma" gives 4.
    const std::size_t length =
        !raw.empty() && raw.front() == kTextMarker ? raw.size() - 1 : raw.size();
    return NumberResult(static_cast<long double>(length), result);
}

ResultType pos(EvalContext&, const FunctionCall& call, std::string& result) {
    const std::string_view needle = call.Bare(1);
    // Positions count from 1, and 0 means not found or an empty needle: ("ma", "alma") gives 3.
    const std::size_t found = needle.empty() ? std::string_view::npos : call.Bare(2).find(needle);
    return NumberResult(found == std::string_view::npos ? 0 : static_cast<long double>(found + 1),
                        result);
}

ResultType rightstr(EvalContext&, const FunctionCall& call, std::string& result) {
    const std::string_view raw = call.Raw(1);
    const int64_t count = call.Whole(2);
    std::string_view tail;
    // A count of 0 or less gives a marked empty text; a larger count is clipped to the raw length.
    // With "§alma" and 2 the result is "§ma".
    if (count > 0)
        tail =
            raw.substr(raw.size() - std::min<uint64_t>(static_cast<uint64_t>(count), raw.size()));
    return TextResult(marked(tail), result);
}

ResultType substr(EvalContext&, const FunctionCall& call, std::string& result) {
    const int64_t from = call.Whole(2);
    // The start counts from 0 here, one less than CopyOf's, and INT64_MAX is passed unchanged so
    // adding 1 cannot overflow.
    const int64_t start = from == INT64_MAX ? from : from + 1;
    return TextResult(marked(CopyOf(call.Raw(1), start, call.Whole(3))), result);
}

ResultType string(EvalContext&, const FunctionCall& call, std::string& result) {
    // The number's raw text with the marker in front, making it a text.
    return TextResult(marked(call.Raw(1)), result);
}

// The words of the whole number the argument holds (a fraction is dropped before the words are
// formed, so 12.7 reads "tizenkettő").
ResultType num2str(EvalContext&, const FunctionCall& call, std::string& result) {
    return TextResult(marked(NumberInWords(call.Whole(1))), result);
}

ResultType szamString(EvalContext&, const FunctionCall& call, std::string& result) {
    const auto number = ParseNumberText(call.Raw(1));
    // True only when the raw text parses and has no fraction: "12" passes and "12.5" fails.
    return LogicalResult(number && std::trunc(*number) == *number, result);
}

}  // namespace

void RegisterTextFunctions(FunctionDispatcher& functions) {
    functions.Register(W("csakszámjegy"), "(string1)", "S", csakszamjegy);
    functions.Register(W("kisbetüs"), "(string1)", "S", kisbetus);
    functions.Register(W("nagybetüs"), "(string)", "S", nagybetus);
    functions.Register("len", "(string1/num1)", "[SN]", len);
    functions.Register("pos", "(substring1,string2)", "SS", pos);
    functions.Register("rightstr", "(string1,num2)", "SN", rightstr);
    functions.Register("substr", "(string1,num2,num3)", "SNN", substr);
    functions.Register("string", "(num1)", "N", string);
    functions.Register("num2str", "(num1)", "N", num2str);
    functions.Register(W("szám_string"), "(string1)", "S", szamString);
}

}  // namespace zeno::calc
