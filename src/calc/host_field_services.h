// The field look-ups an extension library asks the host for (services 1 to 4 of
// zeno_extension_abi.h), over the form the formulas see.
//
// A field is named by parts of its field code `_CID`: "code" is characters 1-2, "kind" character
// 7 and "number" the integer of characters 8-10; instances count from 1. Every service answers
// 0 when found, 1 when there is no such field, 2 when the field's page is dynamic and the
// instance is below 1 or above its instance count (3: a column text that is not one letter).
#pragma once

#include <string>
#include <string_view>

#include "calc/form_access.h"

namespace zeno::calc {

enum HostLookup { kHostFound = 0, kHostNoField = 1, kHostBadInstance = 2, kHostBadColumn = 3 };

// Service 1: the first field (in `_ID` order) with that code, kind and number.
int HostFieldValue(const FormAccess& form, std::string_view code, int instance,
                   std::string_view kind, int number, std::string& value);
// Service 2: as service 1, matching `_ROW` = row and the column letter ("A" is `_COL` 1).
int HostFieldValueAt(const FormAccess& form, std::string_view code, int instance,
                     std::string_view kind, int row, std::string_view column, std::string& value);
// Service 3: among the fields with that code and kind, the largest `_ROW` and the largest `_COL`
// of those holding a value on that instance, as decimal texts ("0" when none holds one).
int HostLastFilled(const FormAccess& form, std::string_view code, int instance,
                   std::string_view kind, std::string& row, std::string& column);
// Service 4: a full field code whose characters 3-6 carry the instance; the field whose code
// equals it once characters 3-6 are taken out of both.
int HostFieldValueByCid(const FormAccess& form, std::string_view fullCode, std::string& value);

}  // namespace zeno::calc
