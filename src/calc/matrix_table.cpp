/*
 * Keeps named matrices of text rows, each with a lower-cased copy of its rows, and answers lookups
 * that return one field of the first row whose chosen fields match the expected values. Lookup
 * reads the call's arguments and picks one of two searches: ScanRows splits every row, and
 * IndexedRow intersects sorted column indexes. It then converts the found field to the type set by
 * the default's form. PrepareFastIndexes walks the expression trees for fast-variant calls and
 * builds one index per (matrix, case mode), so the matrices must be added before it runs. Clear
 * drops both maps.
 */
#include "calc/matrix_table.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "calc/expression_tree.h"
#include "calc/expression_value.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// A pair column that is not an integer names no real column.
constexpr long kNoColumn = 1000;

// Cuts the row at every separator, so n separators give n+1 fields. For example "a,,b," gives "a",
// "", "b", "". An empty row gives one empty field, and a '\0' separator leaves the row whole.
std::vector<std::string_view> splitFields(std::string_view row, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = row.find(separator, start)) != std::string_view::npos;) {
        fields.push_back(row.substr(start, at - start));
        start = at + 1;
    }
    fields.push_back(row.substr(start));
    return fields;
}

// Strips one leading text marker, if there is one, so text arguments compare and split by their
// content.
std::string_view bare(std::string_view text) {
    if (!text.empty() && text.front() == kTextMarker) text.remove_prefix(1);
    return text;
}

// The separator is the first character after the marker, so a text argument ";x" gives ';'. An
// empty argument gives '\0', which splitFields never finds.
char separatorOf(std::string_view text) {
    const std::string_view separator = bare(text);
    return separator.empty() ? '\0' : separator.front();  // none: the row is one field
}

// Built once with W so tree nodes can be matched by name against the encoded form of the fast
// lookup's name.
std::string_view fastName() {
    static const std::string name = W("keresés_mátrixban2_gyors");
    return name;
}

// One match condition: a 1-based column number, or kNoColumn, and the value that field must hold.
struct Pair {
    long column;
    std::string expected;
};

// Reads (column, value) argument pairs from firstPair on. A column that is not an integer, or lies
// outside 0..999, becomes kNoColumn. Column 0 is kept, but no row can match it. Expected values
// are lower-cased in case-insensitive mode so they compare against lowerRows.
std::vector<Pair> pairsOf(const FunctionCall& call, std::size_t firstPair, bool caseSensitive) {
    std::vector<Pair> pairs;
    for (std::size_t k = firstPair; k + 1 <= call.Count(); k += 2) {
        const auto column = num::parseInt(bare(call.Text(k)));
        const long number =
            column && *column >= 0 && *column < kNoColumn ? static_cast<long>(*column) : kNoColumn;
        std::string expected(bare(call.Text(k + 1)));
        if (!caseSensitive) expected = text::toLower(expected);
        pairs.push_back({number, std::move(expected)});
    }
    return pairs;
}

// Only MatchMode looks at the mode. There, a mode equal to kFalse means prefix match and any other
// mode means substring match. Every other variant needs exact equality.
bool fieldMatches(MatrixTable::Variant variant, std::string_view mode, std::string_view field,
                  std::string_view expected) {
    if (variant != MatrixTable::Variant::MatchMode) return field == expected;
    if (mode == kFalse) return field.starts_with(expected);
    return field.find(expected) != std::string_view::npos;
}

// The argument position of the first pair's column. It follows the name, case flag, result column
// and default, then the separator (variants 2 and 2_gyors) and the mode (variant 3).
std::size_t firstPairOf(MatrixTable::Variant variant) {
    switch (variant) {
        case MatrixTable::Variant::Plain:
            return 5;
        case MatrixTable::Variant::Separator:
        case MatrixTable::Variant::SeparatorFast:
            return 6;
        case MatrixTable::Variant::MatchMode:
            break;
    }
    return 7;
}

}  // namespace

void MatrixTable::Clear() {
    matrices_.clear();
    indexes_.clear();
}

// Lowers each row once here, so case-insensitive lookups never lower rows per call. A repeated
// name, in any letter case, replaces the earlier matrix.
void MatrixTable::Add(std::string_view name, std::vector<std::string> rows) {
    Matrix matrix;
    matrix.lowerRows.reserve(rows.size());
    for (const std::string& row : rows) matrix.lowerRows.push_back(text::toLower(row));
    matrix.rows = std::move(rows);
    matrices_[text::toLower(name)] = std::move(matrix);
}

const MatrixTable::Matrix* MatrixTable::FindMatrix(std::string_view name) const {
    const auto found = matrices_.find(text::toLower(name));
    return found == matrices_.end() ? nullptr : &found->second;
}

const std::vector<std::string>* MatrixTable::Find(std::string_view name) const {
    const Matrix* matrix = FindMatrix(name);
    return matrix == nullptr ? nullptr : &matrix->rows;
}

// Splits each row of the chosen case mode with the given separator and returns the index of the
// first row, in file order, that satisfies every pair.
long MatrixTable::ScanRows(const Matrix& matrix, const FunctionCall& call, Variant variant,
                           char separator, bool caseSensitive, long resultColumn,
                           std::size_t firstPair) const {
    const std::vector<Pair> pairs = pairsOf(call, firstPair, caseSensitive);
    // A resultColumn of 0 marks an invalid result column from Lookup, so such a call, like one
    // without pairs, falls back to the default.
    if (pairs.empty() || resultColumn < 1) return -1;
    const std::string_view mode =
        variant == Variant::MatchMode ? bare(call.Text(6)) : std::string_view();
    // In case-insensitive mode the lower-cased rows are searched, but Lookup still reads the
    // result from the original rows by this index.
    const std::vector<std::string>& rows = caseSensitive ? matrix.rows : matrix.lowerRows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string_view> fields = splitFields(rows[r], separator);
        // A row too short to hold the result column is skipped even if its pairs would match.
        if (static_cast<long>(fields.size()) < resultColumn) continue;
        const bool matches = std::all_of(pairs.begin(), pairs.end(), [&](const Pair& pair) {
            return pair.column >= 1 && static_cast<long>(fields.size()) >= pair.column &&
                   fieldMatches(variant, mode, fields[static_cast<std::size_t>(pair.column - 1)],
                                pair.expected);
        });
        if (matches) return static_cast<long>(r);
    }
    return -1;
}

// Gives the same answer as ScanRows from an Index. For each pair it collects the rows whose field
// equals the value, and it keeps only rows found for every pair so far.
long MatrixTable::IndexedRow(const Matrix& matrix, const Index& index, const FunctionCall& call,
                             bool caseSensitive, long resultColumn, std::size_t firstPair) const {
    const std::vector<Pair> pairs = pairsOf(call, firstPair, caseSensitive);
    if (pairs.empty() || resultColumn < 1) return -1;
    std::vector<std::size_t> candidates;
    bool first = true;
    for (const Pair& pair : pairs) {
        // A column beyond the widest indexed row exists in no row, so no row can match.
        if (pair.column < 1 || static_cast<std::size_t>(pair.column) > index.columns.size())
            return -1;
        const auto& column = index.columns[static_cast<std::size_t>(pair.column - 1)];
        // Sorted by (value, row): the equal values hold their rows in ascending order.
        std::vector<std::size_t> rows;
        // The column is sorted by (value, row), so lower_bound on the value finds the first equal
        // entry and the loop collects its rows in ascending order.
        auto it = std::lower_bound(
            column.begin(), column.end(), pair.expected,
            [](const auto& entry, const std::string& value) { return entry.first < value; });
        for (; it != column.end() && it->first == pair.expected; ++it) rows.push_back(it->second);
        if (first) {
            candidates = std::move(rows);
            first = false;
        } else {
            std::vector<std::size_t> both;
            // Both lists are ascending, as set_intersection requires, so the result stays
            // ascending for the next pair.
            std::set_intersection(candidates.begin(), candidates.end(), rows.begin(), rows.end(),
                                  std::back_inserter(both));
            candidates = std::move(both);
        }
        if (candidates.empty()) return -1;
    }
    // Candidates are ascending, so the first one long enough for the result column is the row
    // ScanRows would find first.
    for (const std::size_t row : candidates) {
        if (static_cast<long>(splitFields(matrix.rows[row], index.separator).size()) >=
            resultColumn) {
            return static_cast<long>(row);
        }
    }
    return -1;
}

// Returns Error with a message when the matrix is missing or the found field does not fit the
// default's type. Otherwise it returns Text, Logical or Number with the value in result.
ResultType MatrixTable::Lookup(Variant variant, const FunctionCall& call,
                               std::string& result) const {
    const std::string_view name = bare(call.Text(1));
    const Matrix* matrix = FindMatrix(name);
    if (matrix == nullptr) {
        result = W(variant == Variant::Plain ? "A(z) alg file nem tartalmazz a(z) "
                                             : "A(z) alg file nem tartalmazza a(z) ") +
                 std::string(name) + W(" mátrixadatot !");
        return ResultType::Error;
    }
    // Only the exact kTrue text turns case sensitivity on.
    const bool caseSensitive = call.Text(2) == kTrue;
    // The result column is truncated toward zero, so "2.7" gives 2. Text that does not parse gives
    // 0, and any value outside 1..kNoColumn becomes 0, which makes both searches return -1.
    const long double column = std::trunc(ParseNumberText(bare(call.Text(3))).value_or(0.0L));
    const long resultColumn = column >= 1 && column <= kNoColumn ? static_cast<long>(column) : 0;
    const char separator = variant == Variant::Plain ? ',' : separatorOf(call.Text(5));
    const std::size_t firstPair = firstPairOf(variant);

    long row = -1;
    const Index* index = nullptr;
    // An index is used only when it was built with the separator this call names. Otherwise the
    // call is answered by the scan.
    if (variant == Variant::SeparatorFast) {
        const auto found = indexes_.find({text::toLower(name), caseSensitive});
        if (found != indexes_.end() && found->second.separator == separator) index = &found->second;
    }
    if (index != nullptr) {
        row = IndexedRow(*matrix, *index, call, caseSensitive, resultColumn, firstPair);
    } else {
        row = ScanRows(*matrix, call, variant, separator, caseSensitive, resultColumn, firstPair);
    }

    const std::string_view defaultValue = call.Text(4);
    std::string value;
    // The search checked that the row has at least resultColumn fields, so resultColumn - 1
    // indexes a real field.
    if (row >= 0) {
        const auto fields = splitFields(matrix->rows[static_cast<std::size_t>(row)], separator);
        value = fields[static_cast<std::size_t>(resultColumn - 1)];
    } else {
        value = bare(defaultValue);
    }
    // The default's form decides the type of the result.
    if (!defaultValue.empty() && defaultValue.front() == kTextMarker) {
        if (value.empty() || value.front() != kTextMarker) value.insert(value.begin(), kTextMarker);
        result = std::move(value);
        return ResultType::Text;
    }
    // A logical default requires the found value to be exactly kTrue or kFalse. Otherwise the
    // value must parse as an integer.
    if (defaultValue == kTrue || defaultValue == kFalse) {
        if (value != kTrue && value != kFalse) {
            result = W("A kivalasztott oszlop nem logikai !!!");
            return ResultType::Error;
        }
        result = std::move(value);
        return ResultType::Logical;
    }
    if (!num::parseInt(value)) {
        result = W("A kivalasztott oszlop nem numerikus !!!");
        return ResultType::Error;
    }
    result = std::move(value);
    return ResultType::Number;
}

// Fast lookups rely on row numbers into the matrices present now, so the indexes are built from
// scratch on each call.
void MatrixTable::PrepareFastIndexes(std::span<TKif* const> trees) {
    // Cleared first, so a failed preparation leaves no indexes and every fast call falls back to
    // ScanRows.
    indexes_.clear();
    std::map<IndexKey, char> wanted;
    std::map<std::string, char> separators;
    bool usable = true;
    for (TKif* tree : trees) {
        if (tree == nullptr) continue;
        tree->Root().ForEachNode([&](TKifAtom& node) {
            const auto* call = dynamic_cast<const TKifFunction*>(&node);
            if (call == nullptr || call->name != fastName()) return;
            // Tree arguments count from 0, so arguments 0, 1 and 4 are the name, case flag and
            // separator that Lookup reads as Text(1), Text(2) and Text(5).
            const auto constant = [&](std::size_t i) -> const TKifConst* {
                if (i >= call->arguments.size()) return nullptr;
                const auto* c = dynamic_cast<const TKifConst*>(call->arguments[i].get());
                return c != nullptr && !c->errorFlag ? c : nullptr;
            };
            const TKifConst* name = constant(0);
            const TKifConst* caseFlag = constant(1);
            const TKifConst* separator = constant(4);
            // A name, case flag or separator that is not a constant, or a constant with an error,
            // is known only at evaluation time, so no index can be prepared.
            if (name == nullptr || caseFlag == nullptr || separator == nullptr) {
                usable = false;
                return;
            }
            const std::string matrixName = text::toLower(bare(name->value));
            const char sep = separatorOf(separator->value);
            if (FindMatrix(matrixName) == nullptr) usable = false;
            const auto [known, added] = separators.emplace(matrixName, sep);
            // One matrix seen with two separators, in either case mode, stops all preparation.
            if (!added && known->second != sep) usable = false;
            wanted[{matrixName, caseFlag->value == kTrue}] = sep;
        });
    }
    if (!usable) return;
    for (const auto& [key, separator] : wanted) {
        // Each key's matrix was found during the walk, since otherwise usable would be false.
        const Matrix& matrix = *FindMatrix(key.first);
        const std::vector<std::string>& rows = key.second ? matrix.rows : matrix.lowerRows;
        Index index;
        index.separator = separator;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto fields = splitFields(rows[r], separator);
            // The index gets as many columns as the widest row. Shorter rows simply add no entry
            // to the extra columns.
            if (index.columns.size() < fields.size()) index.columns.resize(fields.size());
            for (std::size_t c = 0; c < fields.size(); ++c)
                index.columns[c].emplace_back(fields[c], r);
        }
        // Pairs sort by value and then by row, the order that IndexedRow's lower_bound and
        // set_intersection require.
        for (auto& column : index.columns) std::sort(column.begin(), column.end());
        indexes_[key] = std::move(index);
    }
}

}  // namespace zeno::calc
