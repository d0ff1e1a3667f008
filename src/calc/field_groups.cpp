/*
 * Builds and resolves the group names and interval selections that the header describes.
 * ParseInterval turns the text after an opening bracket into a list of integers. ResolveGroup
 * lower-cases the requested name, splits off an interval into a 65536-entry selection table, then
 * scans every field, building its group name from its page's prefix and its column letters or row
 * suffix and keeping fields that match and are selected. Members are stable-sorted by their other
 * coordinate, and when an interval was given but the member count differs from its item count, the
 * result becomes an error.
 */
#include "calc/field_groups.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string withoutSeparators(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != '/' && c != '-') out += c;
    }
    return out;
}

std::string notANumber(std::string_view piece) {
    return W("A(z) ") + std::string(piece) + W(" nem szám az intevallumban  !");
}

// One integer of an interval, within the range of field identifiers.
std::optional<int> intervalValue(std::string_view piece, std::string& error) {
    const auto value = num::parseInt(piece);
    if (!value) {
        error = notANumber(piece);
        return std::nullopt;
    }
    if (*value < 0 || *value > kMaxIntervalValue) {
        error = W("A(z) ") + std::string(piece) +
                W(" kívül esik az intervallum megengedett tartományán (0..65535) !");
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// Always yields at least one part, and adjacent separators give empty parts: "1;;2" gives "1", "",
// "2".
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos;) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Pads to at least three digits: 5 gives "005" and 1234 stays "1234".
std::string rowSuffix(int row) {
    std::string digits = num::formatInt(row);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits;
}

}  // namespace

std::string PageGroupId(std::string_view pid) {
    std::string id(pid);
    for (char& c : id) {
        if (std::string_view("()*+-/[]").find(c) != std::string_view::npos) c = '_';
    }
    return id;
}

// Example: 52 gives the letter of 51 mod 26 = 25, "Z", then 51 div 26 = 1, so "Z1". Zero or a
// negative column gives the empty text.
std::string ColumnLetters(int column) {
    if (column <= 0) return {};
    std::string letters(1, static_cast<char>('A' + (column - 1) % 26));
    if (column > 26) letters += num::formatInt((column - 1) / 26);
    return letters;
}

// Example: pid "01/02", row 5, row kind gives "[01_02]_005"; zero or a negative number gives the
// empty text.
std::string GroupName(std::string_view pid, GroupKind kind, int rowOrColumn) {
    if (rowOrColumn <= 0) return {};
    return "[" + PageGroupId(pid) + "]_" +
           (kind == GroupKind::Column ? ColumnLetters(rowOrColumn) : rowSuffix(rowOrColumn));
}

std::string IntervalResult::Joined() const {
    std::string out;
    for (const int item : items) {
        if (!out.empty()) out += ',';
        out += num::formatInt(item);
    }
    return out;
}

// The text is trimmed of blanks and must end with "]"; blanks inside are removed. Items are split
// on ";", each either one number or "a..b". "1..3;5]" gives 1, 2, 3, 5. "1..2..3" and "3..3" are
// refused, and any error empties the item list.
IntervalResult ParseInterval(std::string_view text) {
    IntervalResult result;
    const std::string_view trimmed = trimBlanks(text);
    if (trimmed.empty() || trimmed.back() != ']') {
        result.error = W("Az intervallum NEM ]-vel végződik !");
        return result;
    }
    const std::string body = withoutBlanks(trimmed.substr(0, trimmed.size() - 1));
    for (const std::string_view item : split(body, ";")) {
        const std::vector<std::string_view> ends = split(item, "..");
        if (ends.size() > 2) {
            result.error = W("Az intervallum nem feldolgozható ") + std::string(item) + " !";
            break;
        }
        const auto first = intervalValue(ends.front(), result.error);
        if (!first) break;
        int last = *first;
        if (ends.size() == 2) {
            const auto second = intervalValue(ends.back(), result.error);
            if (!second) break;
            if (*first >= *second) {
                result.error = W("A(z) ") + std::string(item) + W(" rossz az intevallum határa !");
                break;
            }
            last = *second;
        }
        // Checked before pushing: the items so far plus last - first + 1 may not exceed 65536, so
        // "0..65535]" alone is accepted.
        if (result.items.size() + static_cast<std::size_t>(last - *first) + 1 > kMaxIntervalItems) {
            result.error = W("Az intervallum több mint 65536 elemet tartalmaz !");
            break;
        }
        for (int value = *first; value <= last; ++value) result.items.push_back(value);
    }
    if (!result.ok()) result.items.clear();
    return result;
}

GroupResult ResolveGroup(const FormAccess& form, std::string_view name, GroupKind kind,
                         bool stripSeparators) {
    GroupResult result;
    std::string wanted = text::toLower(name);
    if (kind == GroupKind::Column && !wanted.empty() && wanted.front() == '$') wanted.erase(0, 1);

    std::vector<char> selected;  // by row or column, when an interval is given
    std::size_t intervalItems = 0;
    // The interval begins at the second "[", because the group name itself starts with "[" + page
    // id; a name with one "[" has no interval. Cutting `wanted` at that bracket leaves only the
    // group name for the comparison.
    const std::size_t open = wanted.find('[');
    const std::size_t second = open == std::string::npos ? open : wanted.find('[', open + 1);
    if (second != std::string::npos) {
        const IntervalResult interval = ParseInterval(std::string_view(wanted).substr(second + 1));
        if (!interval.ok()) {
            result.error = interval.error;
            return result;
        }
        // One flag for each allowed value 0..65535, indexed by row for a column group or by column
        // for a row group.
        selected.assign(kMaxIntervalValue + 1, 0);
        for (const int item : interval.items) selected[static_cast<std::size_t>(item)] = 1;
        intervalItems = interval.items.size();
        wanted.resize(second);
    }
    const bool strip = stripSeparators && kind == GroupKind::Column;
    if (strip) wanted = withoutSeparators(wanted);

    // A negative page count counts as zero pages. Each page's prefix is built and lower-cased once
    // here, not once per field.
    std::vector<std::string> pagePrefixes(static_cast<std::size_t>(std::max(form.PageCount(), 0)));
    for (std::size_t p = 0; p < pagePrefixes.size(); ++p) {
        pagePrefixes[p] =
            text::toLower("[" + PageGroupId(form.PagePid(static_cast<PageIndex>(p))) + "]_");
    }
    for (FieldIndex field = 0; field < form.FieldCount(); ++field) {
        // A column group places fields by column and selects by row; a row group does the reverse.
        // A position of zero or less belongs to no group.
        const int position =
            kind == GroupKind::Column ? form.FieldColumn(field) : form.FieldRow(field);
        if (position <= 0) continue;
        const int key = kind == GroupKind::Column ? form.FieldRow(field) : form.FieldColumn(field);
        if (!selected.empty() &&
            (key < 0 || key > kMaxIntervalValue || !selected[static_cast<std::size_t>(key)])) {
            continue;
        }
        const auto page = static_cast<std::size_t>(form.FieldPage(field));
        // Fields whose page index falls outside the page count are skipped.
        if (page >= pagePrefixes.size()) continue;
        std::string candidate =
            pagePrefixes[page] + text::toLower(kind == GroupKind::Column ? ColumnLetters(position)
                                                                         : rowSuffix(position));
        // The candidate is stripped in the same way as `wanted`, so both sides compare in one
        // form.
        if (strip) candidate = withoutSeparators(candidate);
        if (candidate != wanted) continue;
        result.members.push_back({"m" + num::formatInt(form.FieldId(field)), field, key});
    }
    // With an interval, every selected row or column must yield exactly one member in total; any
    // other count clears the members and reports the name as it was given.
    if (!selected.empty() && result.members.size() != intervalItems) {
        result.members.clear();
        result.error = W("Intervallum megadási hiba : Ellenőrizze az intervallum határait ! ") +
                       std::string(name);
        return result;
    }
    // The stable sort keeps fields with equal keys in field-index order.
    std::stable_sort(result.members.begin(), result.members.end(),
                     [](const GroupMember& a, const GroupMember& b) { return a.key < b.key; });
    return result;
}

}  // namespace zeno::calc
