#include "vat_rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace zeno::euvat {
namespace {

// ---- Helpers over digit texts ----

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
int digitAt(std::string_view text, std::size_t i) {
    return text[i] - '0';
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

bool digitsOfLength(std::string_view text, std::initializer_list<std::size_t> lengths) {
    return allDigits(text) &&
           std::find(lengths.begin(), lengths.end(), text.size()) != lengths.end();
}

// Value of a digit text of at most 18 digits.
std::int64_t numberOf(std::string_view digits) {
    std::int64_t value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Sum of weight × digit over the leading digits, one weight each.
int weightedSum(std::string_view digits, std::initializer_list<int> weights) {
    int sum = 0;
    std::size_t i = 0;
    for (const int weight : weights) sum += weight * digitAt(digits, i++);
    return sum;
}

// Digit sum of a number below 100 (the doubled digits of the Luhn-like rules).
int crossSum(int value) {
    return value / 10 + value % 10;
}

// Luhn: from the right, every second digit doubled and cross-summed; the total ends in 0.
bool luhnValid(std::string_view digits) {
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const int d = *it - '0';
        sum += doubled ? crossSum(2 * d) : d;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

// ISO 7064 MOD 11,10 over all digits, the last one being the check digit.
bool iso7064Mod11_10Valid(std::string_view digits) {
    int product = 10;
    for (std::size_t i = 0; i + 1 < digits.size(); ++i) {
        int sum = (digitAt(digits, i) + product) % 10;
        if (sum == 0) sum = 10;
        product = (2 * sum) % 11;
    }
    return (11 - product) % 10 == digitAt(digits, digits.size() - 1);
}

// Whether day.month.year is a calendar date.
bool validDate(int year, int month, int day) {
    static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

int twoDigits(std::string_view text, std::size_t at) {
    return digitAt(text, at) * 10 + digitAt(text, at + 1);
}

// ---- Member states ----

// ATU + 8 digits; digits 2, 4, 6 (of the first seven) doubled and cross-summed.
bool austria(std::string_view n) {
    if (n.size() != 9 || n[0] != 'U' || !allDigits(n.substr(1))) return false;
    const std::string_view d = n.substr(1);
    int sum = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        sum += i % 2 == 1 ? crossSum(2 * digitAt(d, i)) : digitAt(d, i);
    }
    return (10 - (sum + 4) % 10) % 10 == digitAt(d, 7);
}

// 10 digits starting 0 or 1 (the older 9-digit form gets a leading 0); the last two digits are
// 97 − (first eight mod 97).
bool belgium(std::string_view n) {
    if (!digitsOfLength(n, {9, 10})) return false;
    const std::string d = n.size() == 9 ? "0" + std::string(n) : std::string(n);
    if (d[0] != '0' && d[0] != '1') return false;
    return 97 - numberOf(d.substr(0, 8)) % 97 == numberOf(d.substr(8));
}

// Bulgarian personal number (EGN): a birth date YYMMDD (month + 20 for the 1800s, + 40 for
// the 2000s) and a mod-11 check digit.
bool bulgarianPersonal(std::string_view d) {
    int year = 1900 + twoDigits(d, 0);
    int month = twoDigits(d, 2);
    if (month > 40) {
        year += 100;
        month -= 40;
    } else if (month > 20) {
        year -= 100;
        month -= 20;
    }
    if (!validDate(year, month, twoDigits(d, 4))) return false;
    return weightedSum(d, {2, 4, 8, 5, 10, 9, 7, 3, 6}) % 11 % 10 == digitAt(d, 9);
}

// 9 digits (legal entities) or 10 digits (a personal number, a foreigner's number or another
// person's number, each with its own check digit).
bool bulgaria(std::string_view n) {
    if (!digitsOfLength(n, {9, 10})) return false;
    if (n.size() == 9) {
        int check = weightedSum(n, {1, 2, 3, 4, 5, 6, 7, 8}) % 11;
        if (check == 10) check = weightedSum(n, {3, 4, 5, 6, 7, 8, 9, 10}) % 11 % 10;
        return check == digitAt(n, 8);
    }
    const bool foreigner = weightedSum(n, {21, 19, 17, 13, 11, 9, 7, 3, 1}) % 10 == digitAt(n, 9);
    const int other = 11 - weightedSum(n, {4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11;
    const bool otherValid = other != 10 && other % 11 == digitAt(n, 9);
    return bulgarianPersonal(n) || foreigner || otherValid;
}

// 8 digits, not starting 12, + a check letter: digits in odd places are recoded, the rest added
// as they are; the sum mod 26 is the letter (A = 0).
bool cyprus(std::string_view n) {
    static constexpr std::array<int, 10> kOddPlace = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21};
    if (n.size() != 9 || !allDigits(n.substr(0, 8)) || !isUpper(n[8])) return false;
    if (n.substr(0, 2) == "12") return false;
    int sum = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        sum += i % 2 == 0 ? kOddPlace[digitAt(n, i)] : digitAt(n, i);
    }
    return n[8] == 'A' + sum % 26;
}

// Czech birth-number date: YYMMDD with month + 50 for women and, from 2004, + 20.
bool czechBirthDate(std::string_view d, int century) {
    int month = twoDigits(d, 2);
    if (month > 50) month -= 50;
    if (month > 20) month -= 20;
    return validDate(century + twoDigits(d, 0), month, twoDigits(d, 4));
}

// 8 digits (legal entities, mod 11), 9 digits (a birth number of someone born before 1954,
// YY 80–99 being the 1800s, or a number starting 6 with its own check digit) or 10 digits (a
// birth number divisible by 11; until 1984 a remainder of 10 was written as check digit 0).
bool czechia(std::string_view n) {
    if (!digitsOfLength(n, {8, 9, 10})) return false;
    if (n.size() == 8) {
        if (n[0] == '9') return false;
        const int check = 11 - weightedSum(n, {8, 7, 6, 5, 4, 3, 2}) % 11;
        return check % 10 == digitAt(n, 7);
    }
    if (n.size() == 9) {
        if (n[0] == '6') {
            const int a = 11 - weightedSum(n.substr(1), {8, 7, 6, 5, 4, 3, 2}) % 11;
            return (9 - a + 10) % 10 == digitAt(n, 8);
        }
        const int year = twoDigits(n, 0);
        if (year < 54) return czechBirthDate(n, 1900);
        return year >= 80 && czechBirthDate(n, 1800);
    }
    const int century = twoDigits(n, 0) < 54 ? 2000 : 1900;
    if (!czechBirthDate(n, century)) return false;
    const std::int64_t value = numberOf(n);
    const bool before1985 = century + twoDigits(n, 0) < 1985;
    return value % 11 == 0 || (before1985 && value / 10 % 11 == 10 && n[9] == '0');
}

// 9 digits, not starting 0; ISO 7064 MOD 11,10.
bool germany(std::string_view n) {
    return digitsOfLength(n, {9}) && n[0] != '0' && iso7064Mod11_10Valid(n);
}

// 8 digits, not starting 0; weighted sum divisible by 11.
bool denmark(std::string_view n) {
    return digitsOfLength(n, {8}) && n[0] != '0' &&
           weightedSum(n, {2, 7, 6, 5, 4, 3, 2, 1}) % 11 == 0;
}

// 9 digits; weights 3, 7, 1; check = (10 − sum mod 10) mod 10.
bool estonia(std::string_view n) {
    if (!digitsOfLength(n, {9})) return false;
    return (10 - weightedSum(n, {3, 7, 1, 3, 7, 1, 3, 7}) % 10) % 10 == digitAt(n, 8);
}

// 9 digits (the older 8-digit form gets a leading 0); weights 2^8 … 2^1; check = sum mod 11
// mod 10.
bool greece(std::string_view n) {
    if (!digitsOfLength(n, {8, 9})) return false;
    const std::string d = n.size() == 8 ? "0" + std::string(n) : std::string(n);
    return weightedSum(d, {256, 128, 64, 32, 16, 8, 4, 2}) % 11 % 10 == digitAt(d, 8);
}

// Spanish control letter of a personal number: the number mod 23 picks it.
char spanishLetter(std::int64_t number) {
    static constexpr std::string_view kLetters = "TRWAGMYFPDXBNJZSQVHLCKE";
    return kLetters[static_cast<std::size_t>(number % 23)];
}

// Nine characters: a Spanish citizen's number (8 digits + letter), a foreigner's number (X, Y
// or Z + 7 digits + letter, X/Y/Z counting as 0/1/2), a special personal number (K, L or M +
// 7 digits + letter), or a legal entity's number (a letter for the kind of entity + 7 digits +
// a check digit or its letter J, A … I).
bool spain(std::string_view n) {
    if (n.size() != 9) return false;
    const char first = n[0];
    const char last = n[8];
    const std::string_view middle = n.substr(1, 7);
    if (isDigit(first)) {
        return allDigits(n.substr(0, 8)) && last == spanishLetter(numberOf(n.substr(0, 8)));
    }
    if (!allDigits(middle)) return false;
    if (first == 'X' || first == 'Y' || first == 'Z') {
        const std::int64_t number = (first - 'X') * 10'000'000LL + numberOf(middle);
        return last == spanishLetter(number);
    }
    if (first == 'K' || first == 'L' || first == 'M') {
        return last == spanishLetter(numberOf(middle));
    }
    if (std::string_view("ABCDEFGHJNPQRSUVW").find(first) == std::string_view::npos) return false;
    int sum = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        sum += i % 2 == 0 ? crossSum(2 * digitAt(middle, i)) : digitAt(middle, i);
    }
    const int check = (10 - sum % 10) % 10;
    return last == '0' + check || last == "JABCDEFGHI"[check];
}

// 8 digits; weights 7, 9, 10, 5, 8, 4, 2; remainder 0 gives 0, remainder 1 is never issued,
// else 11 − remainder.
bool finland(std::string_view n) {
    if (!digitsOfLength(n, {8})) return false;
    const int remainder = weightedSum(n, {7, 9, 10, 5, 8, 4, 2}) % 11;
    if (remainder == 1) return false;
    return (remainder == 0 ? 0 : 11 - remainder) == digitAt(n, 7);
}

// A two-character key + the 9-digit company number (SIREN), which carries a Luhn check digit;
// Monaco's companies have no SIREN and a number starting 000 in its place. A key of two digits
// equals (12 + 3 × (SIREN mod 97)) mod 97; a key with a letter (issued when the digit keys ran
// out) is drawn from 0–9 and A–Z without I and O and has no published check.
bool france(std::string_view n) {
    static constexpr std::string_view kKeyCharacters = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    if (n.size() != 11 || !allDigits(n.substr(2))) return false;
    const std::string_view siren = n.substr(2);
    if (siren.substr(0, 3) != "000" && !luhnValid(siren)) return false;
    const std::string_view key = n.substr(0, 2);
    if (allDigits(key)) return numberOf(key) == (12 + 3 * (numberOf(siren) % 97)) % 97;
    return kKeyCharacters.find(key[0]) != std::string_view::npos &&
           kKeyCharacters.find(key[1]) != std::string_view::npos;
}

// 11 digits; ISO 7064 MOD 11,10.
bool croatia(std::string_view n) {
    return digitsOfLength(n, {11}) && iso7064Mod11_10Valid(n);
}

// 8 digits; weights 9, 7, 3, 1; check = (10 − sum mod 10) mod 10.
bool hungary(std::string_view n) {
    if (!digitsOfLength(n, {8})) return false;
    return (10 - weightedSum(n, {9, 7, 3, 1, 9, 7, 3}) % 10) % 10 == digitAt(n, 7);
}

// 7 digits + a check letter (+ a second letter A–I or W), or the older form digit, letter
// (or "+" or "*"), 5 digits, check letter, which reads as 0 + the 5 digits + the first digit +
// the check letter. Weights 8 … 2 and 9 for the second letter (A = 1 … I = 9, W = 0); the sum
// mod 23 picks the check letter (W = 0, A = 1 …).
bool ireland(std::string_view n) {
    static constexpr std::string_view kCheckLetters = "WABCDEFGHIJKLMNOPQRSTUV";
    std::string d(n);
    const bool oldForm = d.size() == 8 && isDigit(d[0]) &&
                         (isUpper(d[1]) || d[1] == '+' || d[1] == '*') &&
                         allDigits(n.substr(2, 5)) && isUpper(d[7]);
    if (oldForm) d = "0" + d.substr(2, 5) + d[0] + d[7];
    if ((d.size() != 8 && d.size() != 9) || !allDigits(std::string_view(d).substr(0, 7))) {
        return false;
    }
    int sum = weightedSum(d, {8, 7, 6, 5, 4, 3, 2});
    if (d.size() == 9) {
        const char second = d[8];
        if (second == 'W') {
            // counts 0
        } else if (second >= 'A' && second <= 'I') {
            sum += 9 * (second - 'A' + 1);
        } else {
            return false;
        }
    }
    return d[7] == kCheckLetters[static_cast<std::size_t>(sum % 23)];
}

// 11 digits: the company number (not all zeros), the office code (001–100, 120, 121, 888, 999)
// and a Luhn check digit.
bool italy(std::string_view n) {
    if (!digitsOfLength(n, {11}) || numberOf(n.substr(0, 7)) == 0) return false;
    const std::int64_t office = numberOf(n.substr(7, 3));
    const bool officeValid = (office >= 1 && office <= 100) || office == 120 || office == 121 ||
                             office == 888 || office == 999;
    return officeValid && luhnValid(n);
}

// 9 digits with 1 in the 8th place (legal entities) or 12 digits with 1 in the 11th place
// (temporary registrations). Weights 1 … 9, 1 …; remainder 10 → weights 3 … 9, 1 …;
// remainder 10 again gives 0.
bool lithuania(std::string_view n) {
    if (!digitsOfLength(n, {9, 12}) || n[n.size() - 2] != '1') return false;
    const std::size_t count = n.size() - 1;
    int first = 0;
    int second = 0;
    for (std::size_t i = 0; i < count; ++i) {
        first += static_cast<int>(1 + i % 9) * digitAt(n, i);
        second += static_cast<int>(1 + (i + 2) % 9) * digitAt(n, i);
    }
    int check = first % 11;
    if (check == 10) check = second % 11 % 10;
    return check == digitAt(n, count);
}

// 8 digits; the first six mod 89 are the last two.
bool luxembourg(std::string_view n) {
    return digitsOfLength(n, {8}) && numberOf(n.substr(0, 6)) % 89 == numberOf(n.substr(6));
}

// 11 digits. Legal entities (first digit above 3): weights 9, 1, 4, 8, 3, 10, 2, 5, 7, 6 and 1
// on the check digit give 3 mod 11. Personal codes "32…" (issued from 2017) carry no check.
// Older personal codes: birth date DDMMYY, the century digit (0 = 1800s, 1 = 1900s,
// 2 = 2000s) and check = (1101 − weighted sum) mod 11 with weights 1, 6, 3, 7, 9, 10, 5, 8, 4, 2.
bool latvia(std::string_view n) {
    if (!digitsOfLength(n, {11})) return false;
    if (n[0] > '3') {
        return (weightedSum(n, {9, 1, 4, 8, 3, 10, 2, 5, 7, 6}) + digitAt(n, 10)) % 11 == 3;
    }
    if (n.substr(0, 2) == "32") return true;
    const int century = digitAt(n, 6);
    if (century > 2) return false;
    if (!validDate(1800 + 100 * century + twoDigits(n, 4), twoDigits(n, 2), twoDigits(n, 0))) {
        return false;
    }
    return (1101 - weightedSum(n, {1, 6, 3, 7, 9, 10, 5, 8, 4, 2})) % 11 == digitAt(n, 10);
}

// 8 digits, not starting 0; weights 3, 4, 6, 7, 8, 9 on the first six plus the last two as a
// number give a multiple of 37.
bool malta(std::string_view n) {
    if (!digitsOfLength(n, {8}) || n[0] == '0') return false;
    return (weightedSum(n, {3, 4, 6, 7, 8, 9}) + numberOf(n.substr(6))) % 37 == 0;
}

// The ISO 7064 MOD 97-10 value of a text of digits and letters (A = 10 … Z = 35).
int mod97(std::string_view text) {
    int remainder = 0;
    for (const char c : text) {
        const int value = isDigit(c) ? c - '0' : c - 'A' + 10;
        remainder = (remainder * (value >= 10 ? 100 : 10) + value) % 97;
    }
    return remainder;
}

// 9 digits + B + 2 digits (not 00). Numbers of companies: the first nine digits pass mod 11
// (weights 9 … 2 and −1 on the ninth). Numbers of sole traders (from 2020): "NL" + the whole
// number, letters read as 10 … 35, is 1 mod 97.
bool netherlands(std::string_view n) {
    if (n.size() != 12 || !allDigits(n.substr(0, 9)) || n[9] != 'B' || !allDigits(n.substr(10)) ||
        n.substr(10) == "00") {
        return false;
    }
    const bool companyNumber = weightedSum(n, {9, 8, 7, 6, 5, 4, 3, 2}) % 11 == digitAt(n, 8);
    const bool soleTraderNumber = mod97("NL" + std::string(n)) == 1;
    return companyNumber || soleTraderNumber;
}

// 10 digits; weights 6, 5, 7, 2, 3, 4, 5, 6, 7; check = sum mod 11 (10 is never issued).
bool poland(std::string_view n) {
    return digitsOfLength(n, {10}) &&
           weightedSum(n, {6, 5, 7, 2, 3, 4, 5, 6, 7}) % 11 == digitAt(n, 9);
}

// 9 digits, not starting 0; weights 9 … 2; check = 11 − sum mod 11, 10 and 11 giving 0.
bool portugal(std::string_view n) {
    if (!digitsOfLength(n, {9}) || n[0] == '0') return false;
    const int check = 11 - weightedSum(n, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    return (check >= 10 ? 0 : check) == digitAt(n, 8);
}

// 2 to 10 digits, not starting 0. Padded with zeros in front to 10 digits: weights
// 7, 5, 3, 2, 1, 7, 5, 3, 2; check = sum × 10 mod 11 mod 10.
bool romania(std::string_view n) {
    if (!digitsOfLength(n, {2, 3, 4, 5, 6, 7, 8, 9, 10}) || n[0] == '0') return false;
    const std::string d = std::string(10 - n.size(), '0') + std::string(n);
    return weightedSum(d, {7, 5, 3, 2, 1, 7, 5, 3, 2}) * 10 % 11 % 10 == digitAt(d, 9);
}

// 12 digits: the 10-digit organisation or personal number (Luhn) and the suffix 01.
bool sweden(std::string_view n) {
    return digitsOfLength(n, {12}) && n.substr(10) == "01" && luhnValid(n.substr(0, 10));
}

// 8 digits, not starting 0; weights 8 … 2; check = 11 − sum mod 11, 10 giving 0 and 11 never
// issued.
bool slovenia(std::string_view n) {
    if (!digitsOfLength(n, {8}) || n[0] == '0') return false;
    const int check = 11 - weightedSum(n, {8, 7, 6, 5, 4, 3, 2}) % 11;
    return check != 11 && check % 10 == digitAt(n, 7);
}

// 10 digits, not starting 0, third digit 2, 3, 4, 7, 8 or 9; divisible by 11.
bool slovakia(std::string_view n) {
    if (!digitsOfLength(n, {10}) || n[0] == '0') return false;
    if (std::string_view("234789").find(n[2]) == std::string_view::npos) return false;
    return numberOf(n) % 11 == 0;
}

struct CountryRule {
    std::string_view code;
    bool (*valid)(std::string_view);
};

constexpr std::array<CountryRule, 27> kRules = {{
    {"AT", austria},     {"BE", belgium},   {"BG", bulgaria},   {"CY", cyprus},  {"CZ", czechia},
    {"DE", germany},     {"DK", denmark},   {"EE", estonia},    {"EL", greece},  {"ES", spain},
    {"FI", finland},     {"FR", france},    {"HR", croatia},    {"HU", hungary}, {"IE", ireland},
    {"IT", italy},       {"LT", lithuania}, {"LU", luxembourg}, {"LV", latvia},  {"MT", malta},
    {"NL", netherlands}, {"PL", poland},    {"PT", portugal},   {"RO", romania}, {"SE", sweden},
    {"SI", slovenia},    {"SK", slovakia},
}};

const CountryRule* ruleOf(std::string_view country) {
    const auto it = std::find_if(kRules.begin(), kRules.end(), [country](const CountryRule& rule) {
        return rule.code == country;
    });
    return it == kRules.end() ? nullptr : &*it;
}

}  // namespace

bool knownCountry(std::string_view country) {
    return ruleOf(country) != nullptr;
}

bool validNumber(std::string_view country, std::string_view number) {
    const CountryRule* rule = ruleOf(country);
    return rule != nullptr && rule->valid(number);
}

}  // namespace zeno::euvat
