// Functions written for particular forms: they address the fields of a page by column and row
// (rows 1..20) or search the special matrix of the algorithm file.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "calc/eval_context.h"
#include "calc/expression_value.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/function_results.h"
#include "calc/special_matrix.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// columnRows keeps only rows 1..kLastRow; fields in other rows are ignored.
constexpr int kLastRow = 20;

bool filledValue(std::string_view value) {
    return !value.empty() && value != "0";
}

int64_t integerOf(std::string_view text) {
    // Text that parseInt rejects reads as 0.
    return num::parseInt(text).value_or(0);
}

std::optional<PageIndex> pageWithPid(const FormAccess* form, std::string_view pid) {
    if (form == nullptr) return std::nullopt;
    for (PageIndex page = 0; page < form->PageCount(); ++page) {
        // This is an exact pid match, unlike the lower-cased keys of the field functions; the
        // first match wins.
        if (form->PagePid(page) == pid) return page;
    }
    return std::nullopt;
}

// Rows 1..20 of a column on a page: row → value read now.
using ColumnRows = std::map<int, std::string>;

ColumnRows columnRows(const FormAccess* form, std::optional<PageIndex> page, int column) {
    ColumnRows rows;
    if (form == nullptr || !page) return rows;
    // Every field of the form is scanned; if two fields share a row in the column, emplace keeps
    // the one with the lower index.
    for (FieldIndex field = 0; field < form->FieldCount(); ++field) {
        const int row = form->FieldRow(field);
        if (form->FieldPage(field) == *page && form->FieldColumn(field) == column && row >= 1 &&
            row <= kLastRow) {
            rows.emplace(row, form->ReadFieldValue(field));
        }
    }
    return rows;
}

std::string_view valueAt(const ColumnRows& rows, int row) {
    const auto found = rows.find(row);
    // A row with no field reads as an empty value.
    return found == rows.end() ? std::string_view() : std::string_view(found->second);
}

// The kind letter of spec_fgv1 and spec_fgv2: "ö" reads as "o"; none for any other than o and p.
std::optional<char> kindLetter(const FunctionCall& call) {
    // The letter is lower-cased first, so "P" also counts as p.
    const std::string letter = text::toLower(call.Bare(3));
    if (letter == W("ö")) return 'o';
    if (letter == "p") return 'p';
    return std::nullopt;
}

ResultType specFgv1(EvalContext&, const FunctionCall& call, std::string& result) {
    const auto letter = kindLetter(call);
    // Years up to 1995, or any other kind letter, answer false before the matrix is searched.
    if (call.Whole(1) <= 1995 || !letter) return LogicalResult(false, result);
    const std::string prefix = std::string(call.Raw(1)) + *letter;
    for (const std::string& line : SpecialMatrix()) {
        // A line must start with the raw year and kind letter, and the text after its second comma
        // must equal the second argument exactly; e.g. "2001p,x,abc" matches year 2001, kind p and
        // "abc".
        if (!line.starts_with(prefix)) continue;
        const std::size_t first = line.find(',');
        const std::size_t second = first == std::string::npos ? first : line.find(',', first + 1);
        if (second != std::string::npos &&
            std::string_view(line).substr(second + 1) == call.Bare(2)) {
            return LogicalResult(true, result);
        }
    }
    return LogicalResult(false, result);
}

ResultType specFgv2(EvalContext&, const FunctionCall& call, std::string& result) {
    const auto letter = kindLetter(call);
    // Here the year is compared as text with "1995".
    if (!(call.Raw(1) > std::string_view("1995")) || !letter) return LogicalResult(false, result);
    // The whole line must equal the year and kind letter, the fourth argument and the second
    // argument, joined by commas, e.g. "2001o,7,abc".
    const std::string wanted = std::string(call.Raw(1)) + *letter + "," + std::string(call.Raw(4)) +
                               "," + std::string(call.Bare(2));
    const auto& lines = SpecialMatrix();
    return LogicalResult(std::find(lines.begin(), lines.end(), wanted) != lines.end(), result);
}

ResultType specFgv3(EvalContext&, const FunctionCall& call, std::string& result) {
    std::string digits;
    // All arguments are joined and their zeros dropped. The result is 1 when each remaining digit
    // is 1 or 4, else 2 when each is 2 or 4, else 3 when all are 3, else 4. E.g. 1 and 40 give 1;
    // 3 and 4 give 4; all zeros give 1.
    for (std::size_t i = 1; i <= call.Count(); ++i) digits += call.Raw(i);
    std::erase(digits, '0');
    const auto every = [&](std::string_view allowed) {
        return digits.find_first_not_of(allowed) == std::string::npos;
    };
    return NumberResult(every("14") ? 1 : every("24") ? 2 : every("3") ? 3 : 4, result);
}

ResultType specFgv4(EvalContext&, const FunctionCall& call, std::string& result) {
    const int64_t a = integerOf(call.Raw(1));
    const int64_t b = integerOf(call.Raw(2));
    // E.g. 6 and 3 give 20 (a is 2b), while 5 and 3 give 25; non-integers read as 0, so two of
    // them give 20.
    return NumberResult(a == b || a == 2 * b || a == 3 * b ? 20 : 25, result);
}

ResultType specFgv5(EvalContext& context, const FunctionCall& call, std::string& result) {
    const FormAccess* form = context.Form();
    std::optional<PageIndex> page;
    for (PageIndex p = 0; form != nullptr && p < form->PageCount() && !page; ++p) {
        // The first page whose pid ends in "170" is used.
        if (form->PagePid(p).ends_with("170")) page = p;
    }
    if (!page) return FailureResult(W("Nincs a nyomtatvanyon 170-es lap !!!!"), result);
    std::string_view key = call.Raw(1);
    // The argument's first character is dropped before it is compared with the codes.
    if (!key.empty()) key.remove_prefix(1);
    const ColumnRows codes = columnRows(form, page, 1);
    const ColumnRows amounts = columnRows(form, page, 4);
    int64_t sum = 0;
    // Sums column 4 over each row whose column-1 code equals the key; an amount that does not
    // parse adds 0.
    for (const auto& [row, code] : codes) {
        if (code == key) sum += integerOf(valueAt(amounts, row));
    }
    return NumberResult(static_cast<long double>(sum), result);
}

ResultType specFgv6(EvalContext& context, const FunctionCall&, std::string& result) {
    const auto page = pageWithPid(context.Form(), "02170");
    const ColumnRows first = columnRows(context.Form(), page, 1);
    const ColumnRows fifth = columnRows(context.Form(), page, 5);
    std::set<std::string> seen;
    // Rows 1..20 with both column 1 and column 5 filled form a pair joined by "#". A repeated pair
    // answers false, and a missing page gives empty columns and true.
    for (int row = 1; row <= kLastRow; ++row) {
        const std::string_view a = valueAt(first, row);
        const std::string_view b = valueAt(fifth, row);
        if (!filledValue(a) || !filledValue(b)) continue;
        if (!seen.insert(std::string(a) + "#" + std::string(b)).second)
            return LogicalResult(false, result);
    }
    return LogicalResult(true, result);
}

// spec_fgv7 and spec_fgv8: the codes in rows 17..20 of column 2 must be listed, and the value
// beside each must differ from the value in the row its code stands for.
bool codedRowsValid(const FormAccess* form, std::string_view pid, int valueColumn) {
    static constexpr std::array<std::string_view, 17> kCodes = {
        "397", "155", "381", "393", "394", "395", "162", "392", "396",
        "388", "389", "151", "304", "352", "356", "369", "370"};
    const auto page = pageWithPid(form, pid);
    const ColumnRows codes = columnRows(form, page, 2);
    const ColumnRows values = columnRows(form, page, valueColumn);
    // `index` advances only on rows holding a code, so the n-th coded row is compared with value
    // row 16+n.
    int index = 0;
    for (int row = 17; row <= kLastRow; ++row) {
        const std::string_view code = valueAt(codes, row);
        if (code.empty()) continue;
        const auto position = std::find(kCodes.begin(), kCodes.end(), code);
        if (position == kCodes.end()) return false;
        // A code must appear in kCodes, and its 1-based position names the value row it refers to;
        // e.g. "381" is third and reads row 3.
        const int k = static_cast<int>(position - kCodes.begin()) + 1;
        const std::string_view listed = valueAt(values, k);
        // Fails when that value is filled and equals the compared one.
        if (filledValue(listed) && listed == valueAt(values, 17 + index)) return false;
        ++index;
    }
    return true;
}

ResultType specFgv7(EvalContext& context, const FunctionCall&, std::string& result) {
    return LogicalResult(codedRowsValid(context.Form(), "0211-01", 5), result);
}

ResultType specFgv8(EvalContext& context, const FunctionCall&, std::string& result) {
    return LogicalResult(codedRowsValid(context.Form(), "02110-01", 3), result);
}

ResultType specFgv9(EvalContext& context, const FunctionCall&, std::string& result) {
    const auto page = pageWithPid(context.Form(), "02170");
    const ColumnRows first = columnRows(context.Form(), page, 1);
    const ColumnRows eighth = columnRows(context.Form(), page, 8);
    std::set<std::string_view> seen;
    // Each row whose column-8 value parses to a nonzero integer adds its column-1 value to the
    // set; a repeat answers false, including two empty values.
    for (const auto& [row, marker] : eighth) {
        if (integerOf(marker) == 0) continue;
        if (!seen.insert(valueAt(first, row)).second) return LogicalResult(false, result);
    }
    return LogicalResult(true, result);
}

ResultType specFgv10(EvalContext& context, const FunctionCall& call, std::string& result) {
    const ColumnRows first = columnRows(context.Form(), pageWithPid(context.Form(), "02170"), 1);
    for (const auto& [row, value] : first) {
        // The test is an exact text match on column 1; a missing page answers false.
        if (value == call.Bare(1)) return LogicalResult(true, result);
    }
    return LogicalResult(false, result);
}

}  // namespace

void RegisterFormSpecificFunctions(FunctionDispatcher& functions) {
    // spec_fgv6 to spec_fgv9 never read their argument, and spec_fgv10 reads only the first.
    const std::string any = "(string1/num1)";
    functions.Register("spec_fgv1", "(num1,string2,string3)", "NSS", specFgv1);
    functions.Register("spec_fgv2", "(num1,string2,string3,num4)", "NSSN", specFgv2);
    functions.Register("spec_fgv3", "(num1,num2,...numx)", "(N)", specFgv3);
    functions.Register("spec_fgv4", "(num1,num2)", "NN", specFgv4);
    functions.Register("spec_fgv5", "(string1)", "S", specFgv5);
    functions.Register("spec_fgv6", any, "[NLS]", specFgv6);
    functions.Register("spec_fgv7", any, "[NLS]", specFgv7);
    functions.Register("spec_fgv8", any, "[NLS]", specFgv8);
    functions.Register("spec_fgv9", any, "[NLS]", specFgv9);
    functions.Register("spec_fgv10", any, "[NLS]", specFgv10);
}

}  // namespace zeno::calc
