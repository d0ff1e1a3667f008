#include "calc/expression_value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace zeno::calc {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Powers of ten that the extended type holds exactly (5^27 still fits 64 mantissa bits).
constexpr int kExactPowers = 27;
constexpr std::array<long double, kExactPowers + 1> kPowersOfTen = [] {
    std::array<long double, kExactPowers + 1> powers{};
    long double p = 1.0L;
    for (auto& power : powers) {
        power = p;
        p *= 10.0L;
    }
    return powers;
}();

constexpr int kMaxMantissaDigits = 19;  // every 19-digit decimal fits a uint64_t
constexpr long exponentLimit = 100000;  // far beyond the range of the extended type

// Reads the exponent digits after "e", saturating far outside the representable range.
long readExponent(std::string_view digits, bool negative) {
    long value = 0;
    for (const char c : digits) value = std::min(value * 10 + (c - '0'), exponentLimit);
    return negative ? -value : value;
}

// Rounds to the nearest whole number (ties to even) for magnitudes below 2^62, by the rounding
// of an addition: no change of the x87 control word, which conversions to integers need.
long double roundToNearest(long double value) {
    static constexpr long double kShift = 0x1.8p63L;
    return (value + kShift) - kShift;
}

// A whole number below 2^53 in magnitude, converted through double (exact, and fast).
int64_t wholeToInt(long double whole) {
    return static_cast<int64_t>(static_cast<double>(whole));
}

void appendInteger(std::string& out, int64_t value) {
    std::array<char, 24> buffer;
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)ec;  // an int64_t always fits
    out.append(buffer.data(), end);
}

// The fixed-notation text of a decimal digit sequence (first digit not zero, no trailing zeros)
// whose first digit stands for 10^exponent.
void appendFixed(std::string& out, bool negative, std::string_view digits, int exponent) {
    if (negative) out += '-';
    const auto count = static_cast<int>(digits.size());
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return;
    }
    const int integerDigits = exponent + 1;
    if (count <= integerDigits) {
        out += digits;
        out.append(static_cast<std::size_t>(integerDigits - count), '0');
        return;
    }
    out += digits.substr(0, static_cast<std::size_t>(integerDigits));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(integerDigits));
}

struct Scientific {
    std::string digits;  // significant digits, trailing zeros removed
    int exponent = 0;    // decimal exponent of the first digit
};

// |value| (not zero) rounded to `significant` digits.
Scientific scientific(long double magnitude, int significant) {
    std::array<char, 64> buffer;
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                         std::chars_format::scientific, significant - 1);
    Scientific result;
    if (ec != std::errc()) return result;
    const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') result.digits += text[i];
    }
    while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    result.exponent = exponent;
    return result;
}

// The 15 significant digits of a magnitude between 10^-5 and 10^15 by one exact scaling, where
// the rounding of the 15th digit is certain; trailing zeros are dropped. Returns the number of
// digits (0 where the caller must take the exact conversion: a near tie, or outside the range)
// and sets the decimal exponent of the first digit.
int fifteenDigits(long double magnitude, std::array<char, 16>& digits, int& exponent) {
    static constexpr long double kLow = 1e14L;  // 15-digit integers lie in [10^14, 10^15)
    static constexpr long double kHigh = 1e15L;
    if (magnitude < 1e-5L || magnitude >= kHigh) return 0;
    int e = 0;
    if (magnitude >= 1.0L) {
        while (e < 14 && magnitude >= kPowersOfTen[static_cast<std::size_t>(e + 1)]) ++e;
    } else {
        e = -1;
        while (e > -5 && magnitude * kPowersOfTen[static_cast<std::size_t>(-e)] < 1.0L) --e;
    }
    long double scaled = 0.0L;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 3 || e < -5 || e > 14) return 0;
        scaled = magnitude * kPowersOfTen[static_cast<std::size_t>(14 - e)];  // one rounding
        if (scaled < kLow) {
            --e;
        } else if (scaled >= kHigh) {
            ++e;
        } else {
            break;
        }
    }
    // Only ties round differently to nearest than half away from zero, and near ties go the
    // exact way: the scaling errs by at most half a unit in the last place (below 10^-4 here).
    const long double nearest = roundToNearest(scaled);
    const long double fraction = scaled - nearest;
    if (std::fabs(std::fabs(fraction) - 0.5L) < 1e-3L) return 0;
    auto mantissa = static_cast<uint64_t>(wholeToInt(nearest));
    if (mantissa == 1000000000000000ULL) {
        if (e == 14) return 0;
        mantissa /= 10;
        ++e;
    }
    for (int i = 14; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + mantissa % 10);
        mantissa /= 10;
    }
    int count = 15;
    while (count > 1 && digits[static_cast<std::size_t>(count - 1)] == '0') --count;
    exponent = e;
    return count;
}

}  // namespace

std::optional<long double> ParseNumberText(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t numberStart = i;

    uint64_t mantissa = 0;
    int significant = 0;
    long droppedZeros = 0;  // zero digits beyond the mantissa's 19 digits
    bool exact = true;      // every digit fits the mantissa
    auto takeDigit = [&](char c) {
        const int digit = c - '0';
        if (significant == 0 && digit == 0) return;  // leading zero
        if (significant < kMaxMantissaDigits) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(digit);
            ++significant;
        } else if (digit == 0) {
            ++droppedZeros;
        } else {
            exact = false;
        }
    };

    std::size_t digitCount = 0;
    for (; i < n && isDigit(text[i]); ++i) {
        takeDigit(text[i]);
        ++digitCount;
    }
    long fractionDigits = 0;
    if (i < n && text[i] == '.') {
        for (++i; i < n && isDigit(text[i]); ++i) {
            takeDigit(text[i]);
            ++fractionDigits;
        }
    }
    if (digitCount == 0 && fractionDigits == 0) return std::nullopt;
    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        const std::size_t exponentStart = i;
        while (i < n && isDigit(text[i])) ++i;
        if (i == exponentStart) return std::nullopt;
        exponent = readExponent(text.substr(exponentStart, i - exponentStart), exponentNegative);
    }
    if (i != n) return std::nullopt;

    if (mantissa == 0 && exact) return negative ? -0.0L : 0.0L;
    const long scale = exponent - fractionDigits + droppedZeros;
    if (exact && scale >= -kExactPowers && scale <= kExactPowers) {
        // One correctly rounded operation on exact operands.
        const auto m = static_cast<long double>(mantissa);
        const long double value = scale < 0 ? m / kPowersOfTen[static_cast<std::size_t>(-scale)]
                                            : m * kPowersOfTen[static_cast<std::size_t>(scale)];
        return negative ? -value : value;
    }
    long double value = 0.0L;
    const auto [end, ec] = std::from_chars(text.data() + numberStart, text.data() + n, value);
    if (ec != std::errc() || end != text.data() + n || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

bool IsNumberText(std::string_view text) {
    return ParseNumberText(text).has_value();
}

long double NumberOperand(std::string_view text) {
    if (text.empty()) return 0.0L;
    return ParseNumberText(text).value_or(0.0L);
}

void AppendNumberText(long double value, std::string& out) {
    if (!std::isfinite(value) || value == 0.0L) {
        out += '0';
        return;
    }
    const bool negative = value < 0.0L;
    const long double magnitude = std::fabs(value);
    if (magnitude < 1e15L) {
        // Whole numbers below 10^15 are exactly their integer digits.
        if (roundToNearest(value) == value) {
            appendInteger(out, wholeToInt(value));
            return;
        }
        std::array<char, 16> digits;
        int exponent = 0;
        if (const int count = fifteenDigits(magnitude, digits, exponent); count > 0) {
            appendFixed(out, negative,
                        std::string_view(digits.data(), static_cast<std::size_t>(count)), exponent);
            return;
        }
    }
    const Scientific general = scientific(magnitude, 15);
    if (general.exponent >= -5 && general.exponent < 15) {
        appendFixed(out, negative, general.digits, general.exponent);
        return;
    }
    // The general form would use an exponent: plain digits, at most 10 decimals.
    if (general.exponent >= 15) {
        const Scientific wide = scientific(magnitude, 18);
        appendFixed(out, negative, wide.digits, wide.exponent);
        return;
    }
    std::array<char, 32> buffer;
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                         std::chars_format::fixed, 10);
    std::string_view fixed;
    if (ec == std::errc())
        fixed = std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    while (!fixed.empty() && fixed.back() == '0') fixed.remove_suffix(1);
    if (!fixed.empty() && fixed.back() == '.') fixed.remove_suffix(1);
    if (fixed.empty() || fixed == "0") {
        out += '0';  // too small for 10 decimals; never "-0"
        return;
    }
    if (negative) out += '-';
    out += fixed;
}

std::string FormatNumberText(long double value) {
    std::string out;
    AppendNumberText(value, out);
    return out;
}

bool IsExactWholeNumber(long double value) {
    return std::fabs(value) < 1e15L && roundToNearest(value) == value;
}

ResultType ResultCodeOfText(std::string_view text) {
    if (text == kTrue || text == kFalse) return ResultType::Logical;
    if (!text.empty() && text.front() == kTextMarker) return ResultType::Text;
    return ResultType::Number;
}

bool IsEmptyValue(ValueType type, std::string_view text) {
    switch (type) {
        case ValueType::Text:
            return text.size() == 1 && text.front() == kTextMarker;
        case ValueType::Number:
            return text.empty();
        case ValueType::Logical:
            return text == kFalse;
        case ValueType::Unusable:
        case ValueType::NotEvaluated:
            break;
    }
    return true;
}

}  // namespace zeno::calc
