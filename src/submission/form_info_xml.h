// The form-information XML of the test-mode posting command: the open form's identity, every
// instance of every page with its visible non-empty values (by `_ID`, `_VID` and value), and the
// template image itself in Base64, written through the XML document model in readable format.
#pragma once

#include <filesystem>
#include <string>

#include "platform/system_context.h"

namespace zeno::form {
class TNY;
}

namespace zeno::submission {

struct FormInfo {
    std::string note;          // the form's note, written whole
    std::string dataFileName;  // the data file's name without folder
    std::string programVersion;
    LocalDateTime now;  // the template image's creation time
};

// Writes the file (a temporary file renamed over the target); false with `error` set when it
// cannot be written.
bool WriteFormInfoXml(form::TNY& form, const FormInfo& info, const std::filesystem::path& target,
                      std::string* error = nullptr);

}  // namespace zeno::submission
