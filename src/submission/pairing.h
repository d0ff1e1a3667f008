// The pairing of a main form with its sub-forms: the pairing file (".sel" beside the main data
// file: the paired sub-form files' plain names, Windows-1250, one a CR LF line), the scan of the
// main file's folder for sub-form data files whose key values agree with the main form's, the
// duplicate check, the per-field totals of the paired sub-forms that globsum reads, and the lock
// of the key fields while a form is paired. Data files are read bounds-checked through
// data_file; a listed name that is not plain, missing, cut or of another form counts as missing
// and is never followed outside the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/read_result.h"
#include "submission/form_families.h"

namespace zeno {
class Interaction;
namespace form {
class TNY;
}
}  // namespace zeno

namespace zeno::submission {

// The pairing file of a main data file: the same name with the extension ".sel".
std::filesystem::path pairingFileOf(const std::filesystem::path& dataFile);

// The lines of a pairing file (CR LF or LF ends, empty lines skipped); none when it is absent.
ReadValue<std::vector<std::string>> readPairingFile(const std::filesystem::path& file);
// Writes the names as the pairing file (through an atomic file), or removes the file when there
// are none.
bool writePairingFile(const std::filesystem::path& file, const std::vector<std::string>& names,
                      std::string* error = nullptr);
// The text of PairingList: every line followed by CR LF.
std::string pairingListText(const std::vector<std::string>& names);

// The key values of an open main form (texts as the fields hold them).
struct MainKeys {
    std::string name, taxNumber, taxId, periodStart, periodEnd, correction;
};
MainKeys readMainKeys(const form::TNY& form, const FormFamily& family);
// The error text of the window's checks (tax-number rule, both dates), "" when none.
std::string pairingErrorText(const FormFamily& family, const MainKeys& keys);
// The text shown when no sub-form agrees with the main form.
std::string noCandidateText();

// One sub-form data file that agrees with the main form.
struct Candidate {
    std::string fileName;  // name and extension, Windows-1250
    std::string employeeTaxId;
    std::string employeeName;
    std::string remark;
};

// Whether a sub-form data file's image agrees with the main form: a whole "D4" image of the
// family's sub-form whose tax number, tax identifier, period and correction match. The
// candidate's texts are filled from the image.
std::optional<Candidate> candidateOf(std::string_view image, const FormFamily& family,
                                     const MainKeys& keys);
// The files of `folder` with exactly `extension` (".dat") that agree with the main form, in
// name order.
std::vector<Candidate> scanCandidates(const std::filesystem::path& folder,
                                      const std::string& extension, const FormFamily& family,
                                      const MainKeys& keys);
// Sorts as a click on the header does: by employee tax identifier + name, or by name (case
// ignored, Windows-1250 order); stable.
void sortCandidates(std::vector<Candidate>& candidates, bool byName);

// The first employee tax identifier that appears twice among `ids` (case ignored), if any.
std::optional<std::string> firstDuplicate(const std::vector<std::string>& ids);
std::string duplicateMessage(const std::string& taxId);

// Per-field running totals: keys (a _DID in decimal) and number texts in insertion order, with a
// saved copy.
class SubFormTotals {
  public:
    void ClearTotals();
    // A value that is not a number, or zero, changes nothing; a new key takes the text exactly as
    // given; an existing one the number text of the sum.
    void AddToTotal(std::uint16_t did, std::string_view value);
    // The total of a key, "0" when there is none.
    std::string SubFormTotal(std::string_view key) const;
    void SaveTotals();
    void RestoreTotals();
    // The numeric fields of `form` (every instance of a dynamic page) added, or deducted.
    void AddFormToTotals(const form::TNY& form, bool subtract);
    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<std::string>& totals() const { return totals_; }

  private:
    void add(std::uint16_t did, long double value, bool exactText, std::string_view text);
    std::vector<std::string> keys_, totals_, savedKeys_, savedTotals_;
};

// Rebuilds the totals from the listed files of `folder`. A file that is not a plain name, is
// missing, cut, not of `subFormId` or unreadable adds nothing; the answer names each such file
// ("A(z) <path> file nem létezik !!!", one a line) and is ok only when there was none.
ReadResult SumPairedSubForms(SubFormTotals& totals, const std::filesystem::path& folder,
                             const std::vector<std::string>& names, const std::string& subFormId);

// The totals of the sub-forms paired with the main data file `dataFile` of form `mainFormId`
// (nothing for another form or without a pairing file), for the runs that calculate a saved
// main form without a session.
ReadResult SumPairingOf(SubFormTotals& totals, const std::string& mainFormId,
                        const std::filesystem::path& dataFile);

// LoadPairing: the pairing file of `dataFile` into `names` (empty without one). Every listed
// file that is not there (a name that is not plain included) is shown as an error box, and the
// answer is then false; `names` keeps every line.
bool LoadPairing(const std::filesystem::path& dataFile, std::vector<std::string>& names,
                 Interaction& ui);

// Whether the open main form is paired: a family main form with a data file whose pairing file
// exists.
bool IsPairedMainForm(const form::TNY& form, const std::filesystem::path& dataFile);
// Whether the open sub-form is listed in a pairing file of its folder (names compared without
// regard to case).
bool IsPairedSubForm(const form::TNY& form, const std::filesystem::path& dataFile);

// Unlocks the key fields of a family form, then, when it is paired, warns (warn, Editable) and
// locks them (lock). Other forms are left alone.
void ApplyPairingLock(form::TNY& form, const std::filesystem::path& dataFile, bool lock, bool warn,
                      Interaction& ui);

// The message of the pairing command without a saved data file.
std::string saveFirstMessage();

}  // namespace zeno::submission
