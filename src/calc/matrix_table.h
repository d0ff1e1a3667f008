// The matrices of the loaded algorithm (named tables of text rows) and the lookups of the
// keresés_mátrixban family.
//
// A lookup takes the matrix name, a case-sensitivity flag, the result column (from 1), a default,
// a field separator (variants 2 and 3; variant 1 uses ","), a match mode (variant 3), then pairs
// of (column number, expected value). A row matches when it has at least as many fields as the
// result column and, for every pair, the field of that column equals the value (variant 3 with
// match mode "false": starts with it; any other mode: contains it). The first matching row in
// file order gives the result; otherwise the default does. Without the case flag "true" rows and
// values are compared lower-cased; the result keeps the case of the matrix.
//
// The fast variant (keresés_mátrixban2_gyors) answers like variant 2 from indexes prepared when
// the algorithm is loaded: per matrix and case mode, every column as a sorted list of
// (value, row). Where the indexes could not be prepared it answers by the plain scan.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/function_dispatcher.h"

namespace zeno::calc {

class TKif;

class MatrixTable {
  public:
    enum class Variant {
        Plain,
        Separator,
        SeparatorFast,
        MatchMode
    };  // keresés_mátrixban, 2, 2_gyors, 3

    void Clear();
    // Adds (or replaces) a matrix; names compare case-insensitively.
    void Add(std::string_view name, std::vector<std::string> rows);
    // The rows of a matrix, or null (LookupMatrix).
    const std::vector<std::string>* Find(std::string_view name) const;

    // Runs a lookup on the arguments of a call; returns the result type code.
    ResultType Lookup(Variant variant, const FunctionCall& call, std::string& result) const;

    // Prepares the indexes of the fast lookup for every call of keresés_mátrixban2_gyors in the
    // trees. Nothing is prepared when some call names its matrix, case flag or separator with a
    // non-constant argument, names an unknown matrix, or one matrix is used with two separators.
    void PrepareFastIndexes(std::span<TKif* const> trees);
    bool HasFastIndexes() const { return !indexes_.empty(); }

  private:
    struct Matrix {
        std::vector<std::string> rows;
        std::vector<std::string> lowerRows;
    };
    struct Index {
        char separator = ',';
        // Per column (from 0): (value, row) sorted.
        std::vector<std::vector<std::pair<std::string, std::size_t>>> columns;
    };
    using IndexKey = std::pair<std::string, bool>;  // lower-cased matrix name, case-sensitive

    const Matrix* FindMatrix(std::string_view name) const;
    // The first matching row by the plain scan, or -1.
    long ScanRows(const Matrix& matrix, const FunctionCall& call, Variant variant, char separator,
                  bool caseSensitive, long resultColumn, std::size_t firstPair) const;
    long IndexedRow(const Matrix& matrix, const Index& index, const FunctionCall& call,
                    bool caseSensitive, long resultColumn, std::size_t firstPair) const;

    std::map<std::string, Matrix, std::less<>> matrices_;  // by lower-cased name
    std::map<IndexKey, Index> indexes_;
};

}  // namespace zeno::calc
