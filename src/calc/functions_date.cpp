// Dates: numbers written as yyyymmdd.
#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "calc/calendar_dates.h"
#include "calc/expression_value.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/function_results.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// Day offsets beyond this many days leave the calendar's years 1..9999 in any case.
constexpr int64_t kMaxDayOffset = 4000000;

// Empty digits become "0", so an argument too short to hold the part answers 0.
ResultType digitsOrZero(std::string_view digits, std::string& result) {
    return NumberTextResult(digits.empty() ? std::string_view("0") : digits, result);
}

ResultType datumev(EvalContext&, const FunctionCall& call, std::string& result) {
    // Characters 1..4 of the raw text are passed on without conversion; e.g. "20240315" gives
    // "2024".
    return digitsOrZero(CopyOf(call.Raw(1), 1, 4), result);
}

ResultType datumho(EvalContext&, const FunctionCall& call, std::string& result) {
    // Characters 5..6 are kept as text, so "20240315" gives "03" with its leading zero.
    return digitsOrZero(CopyOf(call.Raw(1), 5, 2), result);
}

ResultType datumnap(EvalContext&, const FunctionCall& call, std::string& result) {
    return digitsOrZero(CopyOf(call.Raw(1), 7, 2), result);
}

ResultType datumnev(EvalContext&, const FunctionCall& call, std::string& result) {
    const std::string_view month = CopyOf(call.Raw(1), 5, 2);
    // An empty month gives "0", not quarter 1.
    if (month.empty()) return NumberTextResult("0", result);
    const long double value = ParseNumberText(month).value_or(0.0L);
    // A month outside 1..12, or one that does not parse, falls to quarter 1; e.g. "11" gives 4 and
    // "13" gives 1.
    const int quarter = value >= 4 && value <= 6     ? 2
                        : value >= 7 && value <= 9   ? 3
                        : value >= 10 && value <= 12 ? 4
                                                     : 1;
    return NumberResult(quarter, result);
}

ResultType datumokKulonbsege(EvalContext&, const FunctionCall& call, std::string& result) {
    const auto from = ParseCompactDate(call.Raw(1));
    const auto to = ParseCompactDate(call.Raw(2));
    // If either date fails to parse, the result is 0; otherwise it is the number of days from the
    // first date to the second, negative when the second is earlier.
    if (!from || !to) return NumberResult(0, result);
    return NumberResult(static_cast<long double>(DayNumber(*to) - DayNumber(*from)), result);
}

// A result date outside years 1..9999 gives "0", as an invalid start date does.
ResultType datumplusznap(EvalContext&, const FunctionCall& call, std::string& result) {
    const auto from = ParseCompactDate(call.Raw(1));
    const int64_t offset = call.Whole(2);
    // Bounding the offset before the addition keeps the day number small; the validity check below
    // catches results that still leave the calendar.
    if (!from || offset > kMaxDayOffset || offset < -kMaxDayOffset) return NumberResult(0, result);
    const num::Date date = DateOfDayNumber(DayNumber(*from) + offset);
    if (!num::isValidDate(date)) return NumberResult(0, result);
    return NumberTextResult(FormatCompactDate(date), result);
}

// The whole number a raw text holds, or none when it holds anything else.
std::optional<int64_t> wholeNumberOf(std::string_view raw) {
    const auto number = ParseNumberText(raw);
    // Fractions and magnitudes above 1e9 give none, so the later casts to int fit; e.g. "2.5"
    // gives none.
    if (!number || std::trunc(*number) != *number || *number > 1e9L || *number < -1e9L)
        return std::nullopt;
    return static_cast<int64_t>(*number);
}

ResultType lastDayOfMonth(std::optional<int64_t> year, std::optional<int64_t> month,
                          std::string& result) {
    if (!year || !month) return NumberResult(0, result);
    // Days 31 down to 25 are tried, and the first valid one is the month's last day; e.g. year
    // 2023, month 4 rejects 31 and gives 20230430. An invalid month or year finds no valid day and
    // gives 0.
    for (int day = 31; day >= 25; --day) {
        const num::Date date{static_cast<int>(*year), static_cast<int>(*month), day};
        if (num::isValidDate(date)) return NumberTextResult(FormatCompactDate(date), result);
    }
    return NumberResult(0, result);
}

ResultType honapUtolsoNapja(EvalContext&, const FunctionCall& call, std::string& result) {
    return lastDayOfMonth(wholeNumberOf(call.Raw(1)), wholeNumberOf(call.Raw(2)), result);
}

ResultType negyedevUtolsoNapja(EvalContext&, const FunctionCall& call, std::string& result) {
    const auto quarter = wholeNumberOf(call.Raw(2));
    if (!quarter || *quarter < 1 || *quarter > 4) return NumberResult(0, result);
    // Quarter q ends in month 3q, so quarter 2 gives the last day of month 6.
    return lastDayOfMonth(wholeNumberOf(call.Raw(1)), *quarter * 3, result);
}

ResultType mainap(EvalContext&, const FunctionCall&, std::string& result) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Gives the local calendar date through POSIX localtime_r; tm_year counts from 1900 and tm_mon
    // from 0, hence the corrections.
    localtime_r(&now, &local);
    return NumberTextResult(
        FormatCompactDate({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}), result);
}

ResultType munkanap(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(IsWorkingDay(call.Raw(1)), result);
}

ResultType jodatum(EvalContext&, const FunctionCall& call, std::string& result) {
    const std::string_view text = call.Bare(1);
    // An empty argument answers true; otherwise the text must parse as a compact date.
    return LogicalResult(text.empty() || ParseCompactDate(text).has_value(), result);
}

}  // namespace

void RegisterDateFunctions(FunctionDispatcher& functions) {
    functions.Register(W("dátumév"), "(num1)", "N", datumev);
    functions.Register(W("dátumhó"), "(num1)", "N", datumho);
    functions.Register(W("dátumnap"), "(num1)", "N", datumnap);
    functions.Register(W("dátumnév"), "(num1)", "N", datumnev);
    functions.Register(W("dátumok_különbsége"), "(num1,num2)", "NN", datumokKulonbsege);
    functions.Register(W("dátumplusznap"), "(num1,num2)", "NN", datumplusznap);
    functions.Register(W("hónaputolsónapja"), "(num1,num2)", "NN", honapUtolsoNapja);
    functions.Register(W("negyedévutolsónapja"), "(num1,num2)", "NN", negyedevUtolsoNapja);
    // mainap never reads its argument and answers today's date whatever it is given.
    functions.Register("mainap", "(string1/num1/log1)", "[SNL]", mainap);
    functions.Register("munkanap", "(num1)", "N", munkanap);
    functions.Register(W("jódátum"), "(num1)", "N", jodatum);
}

}  // namespace zeno::calc
