// The yearly personal income tax tables (évesadó + year).
#include <cmath>
#include <string>
#include <vector>

#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/function_results.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

// A bracket (previous limit, upper] taxed at `percent` above the previous limit plus `base`;
// the last bracket has no upper limit (0).
struct Bracket {
    long double upper;
    // The tax owed on everything up to the previous limit: in 1996 the second bracket's 30000 is
    // 20% of 150000.
    long double base;
    int percent;
};

struct TaxYear {
    // The year text appended to "évesadó" to form the function's name.
    const char* name;
    std::vector<Bracket> brackets;
};

const std::vector<TaxYear>& taxYears() {
    // A function-local static, built on first call and kept until the program ends, so pointers
    // into it stay valid.
    static const std::vector<TaxYear> years = {
        {"1996",
         {{150000, 0, 20},
          {220000, 30000, 25},
          {380000, 47500, 35},
          {550000, 103500, 40},
          {900000, 171500, 44},
          {0, 325000, 48}}},
        {"1997",
         {{250000, 0, 20},
          {300000, 50000, 22},
          {500000, 61000, 31},
          {700000, 123000, 35},
          {1100000, 193000, 39},
          {0, 349000, 42}}},
        {"1999", {{400000, 0, 20}, {1000000, 80000, 30}, {0, 260000, 40}}},
        {"2001", {{480000, 0, 20}, {1050000, 96000, 30}, {0, 267000, 40}}},
        {"2002", {{600000, 0, 20}, {1200000, 120000, 30}, {0, 300000, 40}}},
        {"2003", {{650000, 0, 20}, {1350000, 130000, 30}, {0, 340000, 40}}},
        {"2004", {{800000, 0, 18}, {1500000, 144000, 26}, {0, 326000, 38}}},
        {"2005", {{1500000, 0, 18}, {0, 270000, 38}}},
        {"2006", {{1550000, 0, 18}, {0, 279000, 36}}},
        {"2007", {{1700000, 0, 18}, {0, 306000, 36}}},
    };
    return years;
}

// The tax on a whole yearly income; an income of 0 or less owes no tax.
long double yearlyTax(const std::vector<Bracket>& brackets, long double income) {
    if (income <= 0) return 0;
    long double lower = 0;
    for (const Bracket& bracket : brackets) {
        // Brackets are walked in order with their limits rising; the first whose limit reaches the
        // income, or the open last one, gives the tax.
        if (bracket.upper == 0 || income <= bracket.upper) {
            // With the 2005 table an income of 2000000 passes 1500000 and gives 500000 × 38 / 100
            // + 270000 = 460000, while 1000000 gives 180000.
            return std::round((income - lower) * bracket.percent / 100 + bracket.base);
        }
        lower = bracket.upper;
    }
    // Reached only by a table with no open bracket when the income exceeds every limit; each table
    // shown ends with an open bracket.
    return 0;
}

}  // namespace

void RegisterTaxTableFunctions(FunctionDispatcher& functions) {
    for (const TaxYear& year : taxYears()) {
        // The lambda captures a pointer into the static table instead of a copy of the bracket
        // list.
        const std::vector<Bracket>* brackets = &year.brackets;
        // One function per listed year, such as évesadó1996; a year not in the table, such as
        // 1998, gets no function.
        functions.Register(text::W("évesadó") + year.name, "(num1)", "N",
                           [brackets](EvalContext&, const FunctionCall& call, std::string& result) {
                               // The income is truncated toward zero before the table is applied,
                               // so 150000.9 counts as 150000.
                               return NumberResult(yearlyTax(*brackets, std::trunc(call.Number(1))),
                                                   result);
                           });
    }
}

}  // namespace zeno::calc
