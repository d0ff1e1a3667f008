/*
 * Converts between texts and integers, reals, booleans and date-times. Each parser returns an
 * empty optional unless the whole expected text is read and in range. The formatters write with
 * to_chars, and XmlFromDateTime writes the fixed character positions that XmlToDateTime reads.
 */
#include "xmldoc/xml_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/text_codec.h"
#include "xmldoc/xml_text.h"

ZENO_XMLDOC_BEGIN

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A plain real: [sign] digits [. digits] [e [sign] digits], with at least one mantissa digit.
bool isPlainReal(std::string_view text) {
    // Digits after the point count as mantissa digits, so ".5" and "5." pass, while "." and "1e"
    // fail.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == text.size();
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12. The caller checks the month range before calling, relying on ||
    // short-circuiting.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Characters `first`..`first + count - 1` (1-based) of the text, as far as it reaches.
std::string_view part(std::string_view text, std::size_t first, std::size_t count) {
    // first is 1-based. A start beyond the text gives an empty view, which XmlToInteger rejects.
    if (first - 1 >= text.size()) return {};
    return text.substr(first - 1, count);
}

void appendPadded(std::string& out, int value, int width) {
    char digits[16];
    const auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
    const auto length = static_cast<int>(end - digits);
    if (value < 0) out += '-';
    if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
    out.append(digits, end);
}

}  // namespace

std::optional<int> XmlToInteger(std::string_view text) {
    bool negative = false;
    // The sign may also come before "$", so "-$1" is read.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    if (!text.empty() && text[0] == '$') {
        text.remove_prefix(1);
        // At most 8 hex digits, which is 32 bits.
        if (text.empty() || text.size() > 8) return std::nullopt;
        const auto [end, ec] =
            std::from_chars(text.data(), text.data() + text.size(), magnitude, 16);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        // Hexadecimal fills the 32 bits: "$FFFFFFFF" is -1.
        const auto bits = static_cast<std::uint32_t>(negative ? 0u - magnitude : magnitude);
        return static_cast<int>(static_cast<std::int32_t>(bits));
    }
    // A digit must follow the optional sign, so "", "+" and "+-1" fail.
    if (text.empty() || !isDigit(text[0])) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    // The magnitude test comes first because a huge magnitude wraps when cast to int64. Example:
    // "2147483648" fails, while "-2147483648" gives INT32_MIN.
    if (magnitude > 0x80000000ull || value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<double> XmlToFloat(std::string_view text) {
    std::string number(TrimXmlWhitespace(text));
    // Only the first comma becomes a point: " 1,5 " gives 1.5, while "1,5,0" then fails the
    // plain-real check.
    if (const auto comma = number.find(','); comma != std::string::npos) number[comma] = '.';
    if (!isPlainReal(number)) return std::nullopt;
    std::string_view digits = number;
    // from_chars does not accept a leading "+", so it is dropped here.
    if (digits[0] == '+') digits.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // "1e400" is out of range for from_chars, so it fails; non-finite results are rejected as
    // well.
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> XmlToBool(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string upper = text::toUpper(text);
    // The first letter decides: any text beginning with T or Y is true, and F or N is false, in
    // any case. "on" gives none.
    if (upper == "TRUE" || upper[0] == 'T' || upper[0] == 'Y') return true;
    if (upper == "FALSE" || upper[0] == 'F' || upper[0] == 'N') return false;
    return std::nullopt;
}

std::optional<XmlDateTime> XmlToDateTime(std::string_view text) {
    XmlDateTime value;
    // Fixed 1-based positions: year 1-4, month 6-7, day 9-10. The separator bytes between them are
    // not checked.
    const auto year = XmlToInteger(part(text, 1, 4));
    const auto month = XmlToInteger(part(text, 6, 2));
    const auto day = XmlToInteger(part(text, 9, 2));
    if (!year || !month || !day) return std::nullopt;
    value.year = *year;
    value.month = *month;
    value.day = *day;
    // The day is checked against the month's length, with 29 days for February in a leap year.
    if (value.year < 1 || value.year > 9999 || value.month < 1 || value.month > 12 ||
        value.day < 1 || value.day > daysInMonth(value.year, value.month)) {
        return std::nullopt;
    }
    // The time is read only when the text is longer than 16 characters: hour at 12-13 and minute
    // at 15-16. Seconds and milliseconds fall back to 0 when absent or unreadable.
    if (text.size() > 16) {
        const auto hour = XmlToInteger(part(text, 12, 2));
        const auto minute = XmlToInteger(part(text, 15, 2));
        if (!hour || !minute) return std::nullopt;
        value.hour = *hour;
        value.minute = *minute;
        value.second = XmlToInteger(part(text, 18, 2)).value_or(0);
        value.millisecond = XmlToInteger(part(text, 21, 3)).value_or(0);
        if (value.hour < 0 || value.hour > 23 || value.minute < 0 || value.minute > 59 ||
            value.second < 0 || value.second > 59 || value.millisecond < 0 ||
            value.millisecond > 999) {
            return std::nullopt;
        }
    }
    return value;
}

std::string XmlFromDateTime(const XmlDateTime& value) {
    std::string out;
    appendPadded(out, value.year, 4);
    out += '-';
    appendPadded(out, value.month, 2);
    out += '-';
    appendPadded(out, value.day, 2);
    // When HasTimeOfDay is false, only the date part is written.
    if (!value.HasTimeOfDay()) return out;
    out += 'T';
    appendPadded(out, value.hour, 2);
    out += ':';
    appendPadded(out, value.minute, 2);
    out += ':';
    appendPadded(out, value.second, 2);
    out += '.';
    appendPadded(out, value.millisecond, 3);
    out += 'Z';
    return out;
}

std::string XmlFromFloat(double value) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, end);
}

std::string XmlFromHex(int value, int digits) {
    char buffer[16];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(value), 16);
    std::string out = "$";
    const auto length = static_cast<int>(end - buffer);
    if (length < digits) out.append(static_cast<std::size_t>(digits - length), '0');
    for (const char* p = buffer; p != end; ++p) {
        // to_chars writes lowercase hex digits, and they are raised to uppercase here.
        out += static_cast<char>(*p >= 'a' && *p <= 'f' ? *p - 'a' + 'A' : *p);
    }
    return out;
}

ZENO_XMLDOC_END
