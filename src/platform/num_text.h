// Numbers and dates as text, the same under every locale: "." is the decimal separator, no
// grouping, dates are "yyyy.mm.dd" and times "hh:mm:ss". Never printf/strtod under a locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeno::num {

// Shortest text that reads back as the same double ("12.5", "-0.001", "100000000000"); never
// an exponent, never a locale separator. NaN and infinities give "0".
std::string formatNumber(double value);
// Fixed number of decimals, rounded half away from zero ("2.50" for 2.5 with 2 decimals).
std::string formatFixed(double value, int decimals);
std::string formatInt(int64_t value);

// Whole text must be a number: optional sign, digits, optional "." and digits. Leading and
// trailing blanks are not accepted; "," is not a decimal separator.
std::optional<double> parseNumber(std::string_view text);
std::optional<int64_t> parseInt(std::string_view text);

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

struct Time {
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const Time&, const Time&) = default;
};

bool isValidDate(const Date& date);                    // Gregorian calendar, years 1..9999
std::string formatDate(const Date& date);              // "yyyy.mm.dd"
std::optional<Date> parseDate(std::string_view text);  // "yyyy.mm.dd", validity checked
std::string formatTime(const Time& time);              // "hh:mm:ss"

}  // namespace zeno::num
