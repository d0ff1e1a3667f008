/*
 * Turns a whole number into Hungarian words by zero-padding its magnitude to twelve digits and
 * reading four three-digit groups. The units group is read first, and each non-empty higher group
 * is prepended with its suffix and, from 2001 on, a hyphen.
 */
#include "calc/number_words.h"

#include <array>
#include <string_view>

#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

constexpr std::array<std::string_view, 10> kHundreds = {
    "",       "egyszáz", "kétszáz", "háromszáz", "négyszáz",
    "ötszáz", "hatszáz", "hétszáz", "nyolcszáz", "kilencszáz"};
constexpr std::array<std::string_view, 10> kTens = {"",         "tizen",    "huszon", "harminc",
                                                    "negyven",  "ötven",    "hatvan", "hetven",
                                                    "nyolcvan", "kilencven"};
constexpr std::array<std::string_view, 10> kUnits = {"",   "egy", "kettő", "három", "négy",
                                                     "öt", "hat", "hét",   "nyolc", "kilenc"};
// From the highest group down; the units group has no suffix.
constexpr std::array<std::string_view, 4> kGroupSuffixes = {"milliárd", "millió", "ezer", ""};

// The UTF-8 words of three digits.
std::string groupWords(std::string_view digits) {
    // The digits are assumed to be '0'..'9'. Ten and twenty have their own standalone words, while
    // 11-19 and 21-29 use the prefixes "tizen" and "huszon". For example "015" gives "tizen" +
    // "öt".
    const int hundreds = digits[0] - '0';
    const int tens = digits[1] - '0';
    const int units = digits[2] - '0';
    std::string words(kHundreds[hundreds]);
    if (units == 0 && tens == 1) {
        words += "tíz";
    } else if (units == 0 && tens == 2) {
        words += "húsz";
    } else {
        words += kTens[tens];
    }
    words += kUnits[units];
    return words;
}

}  // namespace

std::string NumberInWords(int64_t whole) {
    // The magnitude is negated in unsigned arithmetic, so even the most negative int64_t gets its
    // magnitude.
    const uint64_t magnitude =
        whole < 0 ? 0 - static_cast<uint64_t>(whole) : static_cast<uint64_t>(whole);
    // Padding with 13 zeros and keeping the last 12 digits gives 2001 as "000000002001": the
    // groups are "000", "000", "002" and "001", giving "kettőezer-egy".
    std::string digits = "0000000000000" + std::to_string(magnitude);
    digits.erase(0, digits.size() - 12);
    const std::string_view separator = magnitude >= 2001 ? "-" : "";
    std::string words = groupWords(std::string_view(digits).substr(9, 3));
    for (int group = 2; group >= 0; --group) {
        const std::string higher =
            groupWords(std::string_view(digits).substr(static_cast<std::size_t>(group) * 3, 3));
        if (!higher.empty())
            words = higher + std::string(kGroupSuffixes[static_cast<std::size_t>(group)]) +
                    std::string(separator) + words;
    }
    if (words.empty()) words = "nulla";
    if (whole < 0) words = "mínusz " + words;
    return text::W(words);
}

}  // namespace zeno::calc
