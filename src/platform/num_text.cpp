/*
 * Converts numbers, dates and times to and from text without any locale-dependent call: doubles go
 * through std::to_chars and std::from_chars in fixed notation, and fixed-decimal output rounds the
 * shortest decimal text digit by digit. Parsing checks the exact shape of the text by hand before
 * any conversion, so a partial or padded number never slips through. The sign is always handled
 * apart from the digits, which lets a negative zero, or a negative value that rounds to zero, come
 * out without a "-". Dates are checked against Gregorian month lengths before a parse returns
 * them.
 */
#include "platform/num_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace zeno::num {
namespace {

// Enough for every double in fixed notation: 309 integer digits or 324 decimals, sign, point.
constexpr std::size_t kFixedBufferSize = 400;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The shortest fixed-notation text of |value| that reads back as the same double.
std::string shortestMagnitude(double value) {
    // to_chars in fixed format without a precision gives the shortest digits that read back as the
    // same double; the magnitude is formatted so callers add the sign themselves.
    std::array<char, kFixedBufferSize> buffer;
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                         std::fabs(value), std::chars_format::fixed);
    // If the buffer were ever too small, the result is "0" rather than a partial text.
    if (ec != std::errc()) return "0";
    return std::string(buffer.data(), end);
}

// Rounds a decimal digit text ("123.4567") to `decimals` places, half away from zero.
std::string roundDecimalText(const std::string& digits, int decimals) {
    // Without a point the whole text is the integer part and the fraction starts empty.
    const std::size_t point = digits.find('.');
    std::string integerPart = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    const auto places = static_cast<std::size_t>(decimals);

    bool roundUp = false;
    // Only the first dropped digit decides: "2.675" with 2 decimals keeps "67", sees '5' and
    // rounds up.
    if (fraction.size() > places) {
        roundUp = fraction[places] >= '5';
        fraction.resize(places);
    }
    // Pads short fractions with zeros, so "2.5" with 2 decimals becomes "2.50".
    fraction.append(places - fraction.size(), '0');

    std::string all = integerPart + fraction;
    // The carry runs from the last digit leftwards over integer and fraction together; "9.99" to 1
    // decimal gives "99", carries to "00", then a leading "1" is inserted to make "100" and so
    // "10.0".
    if (roundUp) {
        std::size_t i = all.size();
        while (i > 0) {
            --i;
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                ++all[i];
                break;
            }
            if (i == 0) all.insert(all.begin(), '1');
        }
    }
    // The fraction always has exactly `places` digits here, so the rest is the integer part, which
    // grows by one on a carry past the first digit.
    const std::size_t integerDigits = all.size() - places;
    std::string out = all.substr(0, integerDigits);
    if (places > 0) out += '.' + all.substr(integerDigits);
    return out;
}

// Skips the point, so "0.00" counts as zero; an empty text also counts as zero.
bool allZeroDigits(const std::string& text) {
    for (const char c : text) {
        if (isDigit(c) && c != '0') return false;
    }
    return true;
}

// Zero-padded decimal of a non-negative field; a negative one keeps its sign in front.
std::string padded(int value, int width) {
    std::array<char, 16> buffer;
    // Widening to long before negating keeps the most negative int from overflowing.
    const long magnitude = value < 0 ? -static_cast<long>(value) : value;
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
    (void)ec;  // a long always fits
    std::string digits(buffer.data(), end);
    // The width counts digits only, so -5 with width 2 gives "-05"; longer values are never cut,
    // so 12345 with width 4 stays "12345".
    if (digits.size() < static_cast<std::size_t>(width)) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    }
    return value < 0 ? '-' + digits : digits;
}

// Reads exactly `count` digits at `pos` as a number.
std::optional<int> fixedDigits(std::string_view text, std::size_t pos, std::size_t count) {
    // There is no bounds check: callers must make sure pos + count fits, as parseDate does by
    // requiring exactly 10 characters.
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (!isDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string formatNumber(double value) {
    if (!std::isfinite(value)) return "0";
    std::string magnitude = shortestMagnitude(value);
    // Negative zero is written "0".
    if (std::signbit(value) && !allZeroDigits(magnitude)) return '-' + magnitude;
    return magnitude;
}

std::string formatFixed(double value, int decimals) {
    // A negative decimal count is treated as zero decimals.
    if (decimals < 0) decimals = 0;
    // NaN and infinities are formatted as zero.
    if (!std::isfinite(value)) value = 0.0;
    // Rounding the shortest decimal text (not the binary value) makes 2.675 give "2.68", as
    // the user reads the number.
    std::string rounded = roundDecimalText(shortestMagnitude(value), decimals);
    // For example -0.004 with 2 decimals rounds to "0.00" and is written without a sign.
    if (std::signbit(value) && !allZeroDigits(rounded)) return '-' + rounded;
    return rounded;
}

std::string formatInt(int64_t value) {
    std::array<char, 24> buffer;
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)ec;  // an int64_t always fits
    return std::string(buffer.data(), end);
}

std::optional<double> parseNumber(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    // At most one sign; its effect is applied after conversion because from_chars does not accept
    // "+".
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t start = pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    // At least one integer digit is required, so ".5" is refused.
    if (pos == start) return std::nullopt;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fractionStart = ++pos;
        while (pos < text.size() && isDigit(text[pos])) ++pos;
        // A point must be followed by digits, so "1." is refused.
        if (pos == fractionStart) return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;

    double value = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    // A value whose magnitude is out of double's range makes from_chars fail, and the parse yields
    // nullopt.
    if (ec != std::errc() || end != last) return std::nullopt;
    // "-0" yields negative zero.
    return negative ? -value : value;
}

std::optional<int64_t> parseInt(std::string_view text) {
    const bool hasSign = !text.empty() && (text[0] == '+' || text[0] == '-');
    const std::size_t digitsAt = hasSign ? 1 : 0;
    // Refuses both an empty text and a lone sign.
    if (digitsAt == text.size()) return std::nullopt;
    for (std::size_t i = digitsAt; i < text.size(); ++i) {
        if (!isDigit(text[i])) return std::nullopt;
    }
    // from_chars reads a "-" itself (so the most negative value fits) but not a "+".
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Digits beyond the int64_t range make from_chars report an error, giving nullopt.
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

bool isValidDate(const Date& date) {
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years divisible by 100 are leap years only when also divisible by 400: 1900 is not, 2000 is.
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    const int days = date.month == 2 && leap ? 29 : kDays[date.month - 1];
    return date.day >= 1 && date.day <= days;
}

std::string formatDate(const Date& date) {
    // Fields are not validated; an out-of-range month is simply printed with its digits.
    return padded(date.year, 4) + '.' + padded(date.month, 2) + '.' + padded(date.day, 2);
}

std::optional<Date> parseDate(std::string_view text) {
    // The layout is fixed: four year digits, a point, two month digits, a point, two day digits.
    if (text.size() != 10 || text[4] != '.' || text[7] != '.') return std::nullopt;
    const auto year = fixedDigits(text, 0, 4);
    const auto month = fixedDigits(text, 5, 2);
    const auto day = fixedDigits(text, 8, 2);
    if (!year || !month || !day) return std::nullopt;
    const Date date{*year, *month, *day};
    if (!isValidDate(date)) return std::nullopt;
    return date;
}

std::string formatTime(const Time& time) {
    // Fields are not range-checked; each is padded to at least two digits.
    return padded(time.hour, 2) + ':' + padded(time.minute, 2) + ':' + padded(time.second, 2);
}

}  // namespace zeno::num
