// Groups of fields named by page and column or row, and the intervals that select members.
//
// A column group is "[" + page id + "]_" + column letters, a row group "[" + page id + "]_" + the
// row number with at least three digits ("_005"). The page id is the page's `_PID` with each of
// ( ) * + - / [ ] replaced by "_". Column letters: 1..26 are A..Z; above, the letter of
// ((column-1) mod 26) followed by (column-1) div 26 (27 is A1, 53 is A2). Column or row 0 belongs
// to no group. Names compare case-insensitively. A group name may be followed by an interval in
// square brackets: "[01_02]_a[1..3;5]" selects rows 1, 2, 3 and 5 of column A.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calc/form_access.h"

namespace zeno::calc {

enum class GroupKind { Column, Row };

// Intervals select rows and columns, which are field identifiers: values beyond this range are
// refused, and so is an interval with more items than the range holds.
inline constexpr int kMaxIntervalValue = 65535;
inline constexpr std::size_t kMaxIntervalItems = 65536;

std::string PageGroupId(std::string_view pid);
std::string ColumnLetters(int column);
// The group a field belongs to, as written ("[01_02]_A1", "[01_02]_005"); empty for column or
// row 0.
std::string GroupName(std::string_view pid, GroupKind kind, int rowOrColumn);

struct IntervalResult {
    std::vector<int> items;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
    // The items delimited by commas ("1,2,3,5").
    std::string Joined() const;
};

// Parses the text after the opening bracket of an interval: items separated by ";", each an
// integer or a range "a..b" with a < b, closed by "]".
IntervalResult ParseInterval(std::string_view text);

struct GroupMember {
    std::string reference;  // "m" + `_ID`
    FieldIndex field = 0;
    int key = 0;  // the row (column group) or column (row group)
};

struct GroupResult {
    std::vector<GroupMember> members;  // ordered by key
    std::string error;                 // empty on success
    bool ok() const { return error.empty(); }
};

// The members of a column or row group. For a column group a leading "$" is ignored and, with
// `stripSeparators`, "/" and "-" are removed from the names before comparing. With an interval
// the number of members must equal the number of interval items.
GroupResult ResolveGroup(const FormAccess& form, std::string_view name, GroupKind kind,
                         bool stripSeparators = false);

}  // namespace zeno::calc
