// The commands "XML file ellenőrzés" and the check part of "XML file ellenőrzése és megjelölése
// beküldésre" without their windows: the chosen file refused when it lies in the work folder,
// copied there (its name with "ő", "ű" as "ö", "ü"), checked in place by the form session, and
// the cancel, severe and ordinary outcomes told and asked about as the commands do. The window
// only chooses the file and shows the check window (the progress given here).
#pragma once

#include <filesystem>
#include <string>

#include "submission/xml_check.h"

namespace zeno {
class Interaction;
}

namespace zeno::shell {

class FormSession;

struct XmlCheckCommandResult {
    // The copy in the work folder was checked (its result in `check`); false when the command
    // stopped before (refused, copy failed).
    bool checked = false;
    // The file may go on to be stamped: no error, or ordinary errors confirmed twice.
    bool submittable = false;
    std::filesystem::path copy;
    submission::XmlCheckResult check;
};

// The configured namespace of either kind of form-data XML (Windows-1250): [Zeno] Nevter of the
// program folder's zeno.ini, or Nevter1 for the general organisations' files.
std::string formDataNamespace(const std::filesystem::path& programFolder, bool generalMode);

// The check's settings from the program folder: the namespace and the installed schema.
submission::XmlCheckSettings xmlCheckSettings(const std::filesystem::path& programFolder,
                                              bool generalMode);

// The copy's name: "ő", "Ő", "ű", "Ű" as "ö", "Ö", "ü", "Ü", the extension ".xml".
std::filesystem::path xmlCheckCopyName(const std::filesystem::path& chosen);

// Steps 2 to 8 of the commands for `chosen`; `forSubmission` picks the refusal's wording.
XmlCheckCommandResult runXmlFileCheck(FormSession& session, Interaction& ui,
                                      const std::filesystem::path& workFolder,
                                      const std::filesystem::path& chosen,
                                      const submission::XmlCheckSettings& settings,
                                      submission::XmlCheckProgress* progress, bool forSubmission);

}  // namespace zeno::shell
