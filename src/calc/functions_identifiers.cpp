// Identifier checks: tax numbers and identifiers, bank accounts, excise and registration numbers,
// barcodes. Every check answers a logical; remainders are taken in 0..9 (mathematical modulo)
// even when a weighted sum comes out negative.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "calc/expression_value.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/function_results.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
int digit(std::string_view text, std::size_t position) {
    return text[position - 1] - '0';
}  // from 1

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isDigit);
}
bool digitsOfLength(std::string_view text, std::size_t length) {
    return text.size() == length && allDigits(text);
}
bool allZeros(std::string_view text) {
    return text.find_first_not_of('0') == std::string_view::npos;
}

int remainder10(long value) {
    return static_cast<int>(((value % 10) + 10) % 10);
}

// Σ weight·digit over the characters from `from` (from 1), the weights repeating.
long weightedSum(std::string_view text, std::size_t from, std::size_t count,
                 std::initializer_list<int> weights) {
    long sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += static_cast<long>(weights.begin()[i % weights.size()]) * digit(text, from + i);
    }
    return sum;
}

// The checks whose empty argument passes: a text whose bare text is empty or a number "0".
bool passesAsEmpty(const FunctionCall& call) {
    return call.Bare(1).empty() || call.Raw(1) == "0";
}

// The number argument in the shortest general form.
std::string numberDigits(const FunctionCall& call) {
    return FormatNumberText(call.Number(1));
}

bool taxIdentifierValid(std::string_view id) {
    if (!digitsOfLength(id, 10) || id[0] != '8') return false;
    long sum = 0;
    for (std::size_t i = 1; i <= 9; ++i) sum += static_cast<long>(i) * digit(id, i);
    return sum % 11 == digit(id, 10);
}

// Tax number and group identifier: eleven digits; `kinds` holds the allowed ninth digits.
bool taxNumberValid(std::string_view number, std::string_view kinds) {
    if (!digitsOfLength(number, 11)) return false;
    if (kinds.find(number[8]) == std::string_view::npos) return false;
    if (number[0] == '0' || number[0] == '8' || number[0] == '9') return false;
    const int county = digit(number, 10) * 10 + digit(number, 11);
    if (!((county >= 2 && county <= 20) || (county >= 22 && county <= 44) || county == 51))
        return false;
    return (10 - remainder10(weightedSum(number, 1, 7, {9, 7, 3, 1}))) % 10 == digit(number, 8);
}

// Bank account parts: the last digit checks the ones before it with weights 9, 7, 3, 1.
bool accountValid(std::string_view number) {
    if (!allDigits(number) || allZeros(number)) return false;
    const std::size_t length = number.size();
    return (10 - remainder10(weightedSum(number, 1, length - 1, {9, 7, 3, 1}))) % 10 ==
           digit(number, length);
}

bool vpopValid(std::string_view number) {
    const std::size_t length = number.size();
    if ((length != 13 && length != 14) || allZeros(number) || !isDigit(number.back())) return false;
    constexpr int kWeights[] = {9, 3, 1, 7};
    long sum = 0;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        const auto c = static_cast<unsigned char>(number[i]);
        int value = 0;
        if (isDigit(number[i])) {
            value = c - '0';
        } else if (length == 14 && i == 5) {
            value = c % 10 - 5;
        } else {
            return false;
        }
        sum += kWeights[i % 4] * value;
    }
    return remainder10(sum) == digit(number, length);
}

bool newVpopValid(std::string_view upper) {
    if (upper.size() != 14 || std::string_view("AKLTUVX").find(upper[7]) == std::string_view::npos)
        return false;
    std::string rest(upper);
    rest.erase(7, 1);
    rest.erase(5, 1);
    if (!allDigits(rest)) return false;
    const char sixth = upper[5];
    int value = 0;
    if (isDigit(sixth)) {
        value = sixth - '0';
    } else if (sixth >= 'A' && sixth <= 'Z') {
        value = sixth - 55;
    } else {
        return false;
    }
    long sum = 3L * value + 7L * static_cast<unsigned char>(upper[7]) - 385;
    sum += weightedSum(rest, 1, 11, {9, 3, 1, 7, 9, 1, 9, 3, 1, 7, 9});
    return remainder10(sum) == digit(rest, 12);
}

bool barcodeValid(std::string_view code) {
    return digitsOfLength(code, 10) &&
           (10 - remainder10(weightedSum(code, 1, 9, {9, 7, 3, 1}))) % 10 == digit(code, 10);
}

bool tajValid(std::string_view number) {
    if (!digitsOfLength(number, 9) || allZeros(number)) return false;
    const long odd = digit(number, 1) + digit(number, 3) + digit(number, 5) + digit(number, 7);
    const long even = digit(number, 2) + digit(number, 4) + digit(number, 6) + digit(number, 8);
    return remainder10(3 * odd + 7 * even) == digit(number, 9);
}

// Producer identifiers and registration numbers: ten digits, the last 9 − (s mod 10).
bool nineMinusValid(std::string_view number) {
    return digitsOfLength(number, 10) &&
           9 - remainder10(weightedSum(number, 1, 9, {9, 7, 3, 1})) == digit(number, 10);
}

bool vpidValid(std::string_view upper) {
    if (upper.size() != 12 || !upper.starts_with("HU0") || !allDigits(upper.substr(3)))
        return false;
    return remainder10(weightedSum(upper, 4, 8, {1, 3, 7, 9})) == digit(upper, 12);
}

bool glnValid(std::string_view number) {
    return digitsOfLength(number, 13) &&
           (10 - remainder10(weightedSum(number, 1, 12, {1, 3}))) % 10 == digit(number, 13);
}

ResultType joadoazonosito(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(passesAsEmpty(call) || taxIdentifierValid(call.Bare(1)), result);
}

ResultType joadoszam(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(passesAsEmpty(call) || taxNumberValid(call.Bare(1), "1234"), result);
}

ResultType jocsoportazonosito(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(passesAsEmpty(call) || taxNumberValid(call.Bare(1), "5"), result);
}

ResultType joszamlaszam(EvalContext&, const FunctionCall& call, std::string& result) {
    const std::string_view number = call.Bare(1);
    return LogicalResult(passesAsEmpty(call) || (number.size() == 8 && accountValid(number)),
                         result);
}

ResultType joalszamlaszam(EvalContext&, const FunctionCall& call, std::string& result) {
    const std::string_view number = call.Bare(1);
    return LogicalResult(passesAsEmpty(call) ||
                             ((number.size() == 8 || number.size() == 16) && accountValid(number)),
                         result);
}

ResultType johatarozatszam(EvalContext&, const FunctionCall&, std::string& result) {
    return LogicalResult(true, result);
}

ResultType jovpopszam(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(call.Bare(1).empty() || vpopValid(call.Bare(1)), result);
}

ResultType ujVpopszam(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(newVpopValid(text::toUpper(call.Bare(1))), result);
}

ResultType jobarkod(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(barcodeValid(call.Bare(1)), result);
}

ResultType jotajszam(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(tajValid(call.Bare(1)), result);
}

ResultType joostermelo(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(nineMinusValid(call.Bare(1)), result);
}

ResultType jovpid(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(vpidValid(text::toUpper(call.Bare(1))), result);
}

ResultType joregszam(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(nineMinusValid(numberDigits(call)), result);
}

ResultType jogln(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(glnValid(numberDigits(call)), result);
}

}  // namespace

void RegisterIdentifierFunctions(FunctionDispatcher& functions) {
    const std::string either = "(string1/num1)";
    functions.Register(W("jóadóazonosító"), either, "[SN]", joadoazonosito);
    functions.Register(W("jóadószám"), either, "[SN]", joadoszam);
    functions.Register(W("jócsoportazonosító"), either, "[SN]", jocsoportazonosito);
    functions.Register(W("jószámlaszám"), either, "[SN]", joszamlaszam);
    functions.Register(W("jóalszámlaszám"), either, "[SN]", joalszamlaszam);
    functions.Register(W("jóhatározatszám"), either, "[SN]", johatarozatszam);
    functions.Register(W("jóvpopszám"), either, "[SN]", jovpopszam);
    functions.Register(W("új_vpopszám"), "(string1)", "S", ujVpopszam);
    functions.Register(W("jóbárkód"), either, "[SN]", jobarkod);
    functions.Register(W("jótajszám"), either, "[SN]", jotajszam);
    functions.Register(W("jóőstermelő"), either, "[SN]", joostermelo);
    functions.Register(W("jóvpid"), "(string1)", "S", jovpid);
    functions.Register(W("jóregszám"), "(num1)", "N", joregszam);
    functions.Register(W("jógln"), "(num1)", "N", jogln);
}

}  // namespace zeno::calc
