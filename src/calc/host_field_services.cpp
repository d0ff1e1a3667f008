/*
 * Answers the host's field look-ups by scanning the form's fields in index order and matching
 * parts of each field's code through part, numberPart and matches. The first matching field's
 * value is read through valueOn, which applies the instance only when the field's page is dynamic.
 * Every service clears its output texts first, so a miss or a bad instance leaves them empty. Each
 * reports one of the HostLookup codes.
 */
#include "calc/host_field_services.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/num_text.h"

namespace zeno::calc {
namespace {

// A start past the end gives an empty view instead of letting substr throw; a count reaching past
// the end is clipped by substr.
std::string_view part(std::string_view cid, std::size_t from, std::size_t count) {
    return from < cid.size() ? cid.substr(from, count) : std::string_view();
}

// Characters 8-10 sit at offsets 7..9. A code too short to reach them gives nullopt, which never
// equals the int it is compared with, so such a field never matches a number.
std::optional<std::int64_t> numberPart(std::string_view cid) {
    const std::string_view digits = part(cid, 7, 3);
    if (digits.empty()) return std::nullopt;
    return num::parseInt(digits);
}

bool matches(const FormAccess& form, FieldIndex field, std::string_view code,
             std::string_view kind) {
    const std::string_view cid = form.FieldCid(field);
    // The size check makes sure character 7 (offset 6), the kind, exists before the two parts are
    // compared.
    return cid.size() >= 7 && part(cid, 0, 2) == code && part(cid, 6, 1) == kind;
}

// The field's value on the instance (from 1) of its dynamic page, or the value shown.
int valueOn(const FormAccess& form, FieldIndex field, int instance, std::string& value) {
    const PageIndex page = form.FieldPage(field);
    // On a page that is not dynamic the instance argument is ignored and copy 0 is read.
    if (!form.IsDynamic(page)) {
        value = form.ReadFieldInstance(0, field);
        return kHostFound;
    }
    if (instance < 1 || instance > form.InstanceCount(page)) return kHostBadInstance;
    // Instances count from 1 for the caller but from 0 for ReadFieldInstance.
    value = form.ReadFieldInstance(instance - 1, field);
    return kHostFound;
}

}  // namespace

int HostFieldValue(const FormAccess& form, std::string_view code, int instance,
                   std::string_view kind, int number, std::string& value) {
    value.clear();
    for (FieldIndex field = 0; field < form.FieldCount(); ++field) {
        if (!matches(form, field, code, kind) || numberPart(form.FieldCid(field)) != number)
            continue;
        return valueOn(form, field, instance, value);
    }
    return kHostNoField;
}

int HostFieldValueAt(const FormAccess& form, std::string_view code, int instance,
                     std::string_view kind, int row, std::string_view column, std::string& value) {
    value.clear();
    if (column.size() != 1) return kHostBadColumn;
    // Turns the letter into its ordinal by ASCII code: "A" (65) gives 1 and "C" gives 3.
    const int columnNumber = static_cast<unsigned char>(column[0]) - 64;
    for (FieldIndex field = 0; field < form.FieldCount(); ++field) {
        if (!matches(form, field, code, kind) || form.FieldRow(field) != row ||
            form.FieldColumn(field) != columnNumber) {
            continue;
        }
        return valueOn(form, field, instance, value);
    }
    return kHostNoField;
}

int HostLastFilled(const FormAccess& form, std::string_view code, int instance,
                   std::string_view kind, std::string& row, std::string& column) {
    row.clear();
    column.clear();
    // Records that at least one field matched, so a matched form with every value empty answers
    // found with "0" and "0", not kHostNoField.
    bool any = false;
    int lastRow = 0;
    int lastColumn = 0;
    for (FieldIndex field = 0; field < form.FieldCount(); ++field) {
        if (!matches(form, field, code, kind)) continue;
        any = true;
        std::string value;
        // A bad instance on any matched field stops the whole scan.
        if (valueOn(form, field, instance, value) == kHostBadInstance) return kHostBadInstance;
        if (value.empty()) continue;
        // Row and column maxima are kept separately, so the answer can pair a row of one field
        // with the column of another.
        lastRow = std::max(lastRow, form.FieldRow(field));
        lastColumn = std::max(lastColumn, form.FieldColumn(field));
    }
    if (!any) return kHostNoField;
    row = num::formatInt(lastRow);
    column = num::formatInt(lastColumn);
    return kHostFound;
}

int HostFieldValueByCid(const FormAccess& form, std::string_view fullCode, std::string& value) {
    value.clear();
    if (fullCode.size() < 6) return kHostNoField;
    // Characters 3-6 (offset 2, length 4) carry the instance: "AB0002XY" gives instance 2 and the
    // key "ABXY". An instance that does not parse is passed as 0, which a dynamic page rejects and
    // any other page ignores.
    const std::optional<std::int64_t> instance = num::parseInt(fullCode.substr(2, 4));
    std::string wanted(fullCode);
    wanted.erase(2, 4);
    for (FieldIndex field = 0; field < form.FieldCount(); ++field) {
        const std::string_view cid = form.FieldCid(field);
        if (cid.size() < 6) continue;
        std::string key(cid);
        key.erase(2, 4);
        if (key != wanted) continue;
        return valueOn(form, field, instance ? static_cast<int>(*instance) : 0, value);
    }
    return kHostNoField;
}

}  // namespace zeno::calc
