// Dates of the expression language: numbers written as yyyymmdd, Gregorian, years 1..9999.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/num_text.h"

namespace zeno::calc {

// Exactly eight digits forming a valid date.
std::optional<num::Date> ParseCompactDate(std::string_view text);
// "yyyymmdd" (the year is written with four digits).
std::string FormatCompactDate(const num::Date& date);
// Days since 1 January 1970 (negative before), and back.
int64_t DayNumber(const num::Date& date);
num::Date DateOfDayNumber(int64_t days);
// 0 Monday .. 6 Sunday.
int Weekday(const num::Date& date);

// The working-day test of the calendar table: a listed extra working day is one, a listed day off
// is not, any other day is when it falls on Monday to Friday. `text` is yyyymmdd; an invalid date
// is not a working day.
bool IsWorkingDay(std::string_view text);

}  // namespace zeno::calc
