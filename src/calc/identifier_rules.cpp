// The identifier rules of identifier_rules.h.
#include "calc/identifier_rules.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace zeno::calc {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
int digit(std::string_view text, std::size_t position) {
    // Positions count from 1: digit("507", 1) is 5.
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
    // Brings a negative remainder into 0..9: -13 % 10 is -3, then (-3 + 10) % 10 gives 7.
    return static_cast<int>(((value % 10) + 10) % 10);
}

// Σ weight·digit over the characters from `from` (from 1), the weights repeating.
long weightedSum(std::string_view text, std::size_t from, std::size_t count,
                 std::initializer_list<int> weights) {
    // With weights 9, 7, 3, 1 the text "1234" from position 1 for 4 digits sums to 9 + 14 + 9 + 4
    // = 36.
    long sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += static_cast<long>(weights.begin()[i % weights.size()]) * digit(text, from + i);
    }
    return sum;
}

// Tax number and group identifier: eleven digits; `kinds` holds the allowed ninth digits.
bool taxNumberOfKind(std::string_view number, std::string_view kinds) {
    if (!digitsOfLength(number, 11)) return false;
    // The ninth digit sits at offset 8.
    if (kinds.find(number[8]) == std::string_view::npos) return false;
    if (number[0] == '0' || number[0] == '8' || number[0] == '9') return false;
    // Digits 10 and 11 form a two-digit code that must lie in 2-20, 22-44 or be 51.
    const int county = digit(number, 10) * 10 + digit(number, 11);
    if (!((county >= 2 && county <= 20) || (county >= 22 && county <= 44) || county == 51))
        return false;
    // The eighth digit checks the first seven: a weighted sum of 36 requires (10 - 6) % 10 = 4,
    // and a sum ending in 0 requires 0.
    return (10 - remainder10(weightedSum(number, 1, 7, {9, 7, 3, 1}))) % 10 == digit(number, 8);
}

}  // namespace

bool isValidTaxNumber(std::string_view number) {
    return taxNumberOfKind(number, "1234");
}

bool isValidGroupIdentifier(std::string_view number) {
    return taxNumberOfKind(number, "5");
}

bool isValidTaxIdentifier(std::string_view id) {
    if (!digitsOfLength(id, 10) || id[0] != '8') return false;
    long sum = 0;
    // Position i carries weight i; a remainder of 10 can match no digit, so such identifiers
    // always fail.
    for (std::size_t i = 1; i <= 9; ++i) sum += static_cast<long>(i) * digit(id, i);
    return sum % 11 == digit(id, 10);
}

// Bank account parts: the last digit checks the ones before it with weights 9, 7, 3, 1.
bool isValidAccountGroup(std::string_view number) {
    // An empty text is all digits and all zeros at once, so it fails here before length - 1 is
    // formed.
    if (!allDigits(number) || allZeros(number)) return false;
    const std::size_t length = number.size();
    return (10 - remainder10(weightedSum(number, 1, length - 1, {9, 7, 3, 1}))) % 10 ==
           digit(number, length);
}

bool isValidVpopNumber(std::string_view number) {
    const std::size_t length = number.size();
    // The last character must be a digit because it is compared as the check digit.
    if ((length != 13 && length != 14) || allZeros(number) || !isDigit(number.back())) return false;
    constexpr int kWeights[] = {9, 3, 1, 7};
    long sum = 0;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        const auto c = static_cast<unsigned char>(number[i]);
        int value = 0;
        if (isDigit(number[i])) {
            value = c - '0';
        } else if (length == 14 && i == 5) {
            // Only character 6 of the 14-character form may be a non-digit; it weighs as its byte
            // code mod 10 minus 5, which can be negative, hence remainder10 below.
            value = c % 10 - 5;
        } else {
            return false;
        }
        sum += kWeights[i % 4] * value;
    }
    // Unlike the tax number, the check digit is the sum mod 10 itself, not its complement.
    return remainder10(sum) == digit(number, length);
}

bool isValidNewVpopNumber(std::string_view upper) {
    if (upper.size() != 14 || std::string_view("AKLTUVX").find(upper[7]) == std::string_view::npos)
        return false;
    std::string rest(upper);
    // Offset 7 is erased before offset 5 so the first erase does not shift the second; the 12
    // digits left end with the check digit.
    rest.erase(7, 1);
    rest.erase(5, 1);
    if (!allDigits(rest)) return false;
    const char sixth = upper[5];
    int value = 0;
    if (isDigit(sixth)) {
        value = sixth - '0';
    } else if (sixth >= 'A' && sixth <= 'Z') {
        // Letters count from 10: 'A' (65) gives 10 and 'Z' gives 35.
        value = sixth - 55;
    } else {
        return false;
    }
    // Since 385 is 7 × 55, the letter at character 8 weighs 7 times the same A=10 value: 'K' gives
    // 7 × 75 - 385 = 140 = 7 × 20.
    long sum = 3L * value + 7L * static_cast<unsigned char>(upper[7]) - 385;
    sum += weightedSum(rest, 1, 11, {9, 3, 1, 7, 9, 1, 9, 3, 1, 7, 9});
    return remainder10(sum) == digit(rest, 12);
}

bool isValidBarcode(std::string_view code) {
    return digitsOfLength(code, 10) &&
           (10 - remainder10(weightedSum(code, 1, 9, {9, 7, 3, 1}))) % 10 == digit(code, 10);
}

bool isValidTaj(std::string_view number) {
    if (!digitsOfLength(number, 9) || allZeros(number)) return false;
    const long odd = digit(number, 1) + digit(number, 3) + digit(number, 5) + digit(number, 7);
    const long even = digit(number, 2) + digit(number, 4) + digit(number, 6) + digit(number, 8);
    // Odd positions 1-7 weigh 3 and even positions 2-8 weigh 7; the ninth digit is the total mod
    // 10.
    return remainder10(3 * odd + 7 * even) == digit(number, 9);
}

// Producer identifiers and registration numbers: ten digits, the last 9 − (s mod 10).
bool isValidRegistrationNumber(std::string_view number) {
    return digitsOfLength(number, 10) &&
           9 - remainder10(weightedSum(number, 1, 9, {9, 7, 3, 1})) == digit(number, 10);
}

bool isValidVpid(std::string_view upper) {
    if (upper.size() != 12 || !upper.starts_with("HU0") || !allDigits(upper.substr(3)))
        return false;
    // Positions 4 to 11 follow "HU0", weighted 1, 3, 7, 9; the twelfth digit is the sum mod 10.
    return remainder10(weightedSum(upper, 4, 8, {1, 3, 7, 9})) == digit(upper, 12);
}

bool isValidGln(std::string_view number) {
    return digitsOfLength(number, 13) &&
           (10 - remainder10(weightedSum(number, 1, 12, {1, 3}))) % 10 == digit(number, 13);
}

}  // namespace zeno::calc
