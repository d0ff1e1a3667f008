// Reading a form-data XML back into the open form: the first `nyomtatvany` of the file, its
// identifier and note handed to the caller's check, then every `mezo` put into the field its
// code names (instances of dynamic pages created as needed) and read back, each value that does
// not come back as written reported. A code names a field only where it can: on a fixed page
// the instance part must be "0001". A `mezo` with child nodes (CDATA, a comment) is refused,
// not read as empty.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/read_result.h"

namespace zeno::form {
class TNY;
class TDE;
class DynamicPages;
}  // namespace zeno::form

namespace zeno::submission {

struct FormDataXmlRead : ReadResult {
    std::string formId;  // the file's form identifier
    std::string note;    // its note, "" when it has none
    // The values that did not come back as written, one message a line (the reading went on).
    std::string mismatches;
};

// `accept` (when set) takes the file's identifier and note and answers whether to go on.
FormDataXmlRead ReadFormDataXml(
    form::TNY& form, form::DynamicPages& pages, const std::filesystem::path& file,
    const std::function<bool(const std::string& formId, const std::string& note)>& accept = {});

// The field code without its instance part (characters 3 to 6): the key a field's `_CID` is
// found by.
std::string fieldCodeKey(std::string_view code);
// The instance part of a field code (from 1); none unless it is four digits above "0000".
std::optional<int> fieldCodeInstance(std::string_view code);

// Puts `value` into the field in instance `instance` (from 0; the instance of a dynamic page
// must exist) and answers the value read back from it.
std::string putFieldValue(form::TNY& form, form::DynamicPages& pages, form::TDE& field,
                          int instance, const std::string& value);

}  // namespace zeno::submission
