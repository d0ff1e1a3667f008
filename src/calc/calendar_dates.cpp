/*
 * Converts between eight-digit yyyymmdd texts, civil dates and day counts from 1 January 1970, and
 * answers whether a date is a working day. Calendar rows come from an included table keyed by a
 * year followed by "igen" or "nem", each holding a comma list of month-day pairs; IsWorkingDay
 * consults those lists before falling back to the weekday computed from the day count.
 */
#include "calc/calendar_dates.h"

#include <cstdio>
#include <string>

namespace zeno::calc {
namespace {

struct CalendarRow {
    std::string_view key;   // year + "igen" or "nem"
    std::string_view days;  // comma list of mmdd
};

constexpr CalendarRow kCalendar[] = {
#include "calc/working_day_calendar.inc"
};

// A linear search over every row; a year with no row gives an empty list, in which any search
// fails, so that year falls back to the weekday rule.
std::string_view calendarList(std::string_view key) {
    for (const CalendarRow& row : kCalendar) {
        if (row.key == key) return row.days;
    }
    return {};
}

}  // namespace

std::optional<num::Date> ParseCompactDate(std::string_view text) {
    // Any length but eight and any non-digit, a sign or blank included, refuse the text; whether
    // the fields form a real date is left to num::isValidDate.
    if (text.size() != 8) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const auto digits = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const num::Date date{digits(0, 4), digits(4, 2), digits(6, 2)};
    if (!num::isValidDate(date)) return std::nullopt;
    return date;
}

std::string FormatCompactDate(const num::Date& date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.year, date.month, date.day);
    return buffer;
}

// Days from the civil calendar (the proleptic Gregorian algorithm of H. Hinnant).
int64_t DayNumber(const num::Date& date) {
    // March counts as the first month so the leap day ends the year; 1970-01-01 gives year 1969,
    // era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear =
        (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

num::Date DateOfDayNumber(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), month, day};
}

int Weekday(const num::Date& date) {
    const int64_t days = DayNumber(date);  // 1970-01-01 was a Thursday
    // Adding 7 lifts a negative remainder before the shift of 3 aligns day 0 with Thursday; day -1
    // gives (-1 + 7 + 3) % 7 = 2, Wednesday.
    return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

bool IsWorkingDay(std::string_view text) {
    const auto date = ParseCompactDate(text);
    if (!date) return false;
    const std::string year(text.substr(0, 4));
    const std::string_view monthDay = text.substr(4, 4);
    // Extra working days are searched first, so a date listed under both keys counts as a working
    // day.
    if (calendarList(year + "igen").find(monthDay) != std::string_view::npos) return true;
    if (calendarList(year + "nem").find(monthDay) != std::string_view::npos) return false;
    return Weekday(*date) < 5;
}

}  // namespace zeno::calc
