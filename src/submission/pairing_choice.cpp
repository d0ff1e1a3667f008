/*
 * The pairing window's model without widgets: the constructor reads the main form's keys through
 * its family, formats them for the header, and then either sets an error text or scans the data
 * file's folder for candidates. It sorts those candidates by tax identifier and marks the ones the
 * pairing list names. checked_ runs parallel to rows_ by index, so every reordering must carry the
 * marks along. confirm hands the checked rows to the caller's function, and a failure there blocks
 * mayClose until a later confirm passes; mayClose also refuses checked rows that share an employee
 * tax identifier.
 */
#include "submission/pairing_choice.h"

#include <algorithm>
#include <set>

#include "form/form_model.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::submission {
namespace {

using text::W;

// Characters `from`..`from + count - 1` (counted from 1) as far as the text reaches.
std::string part(const std::string& text, std::size_t from, std::size_t count) {
    // `from` is counted from 1, so from - 1 is the start index; substr clips `count` at the end.
    // Example: part("20060131", 5, 2) gives "01", and part("123", 9, 1) gives "".
    return from - 1 < text.size() ? text.substr(from - 1, count) : std::string();
}

std::string shownTaxNumber(const std::string& stored) {
    if (stored.empty()) return {};
    // Example: "12345678212" becomes "12345678-2-12". An empty stored value stays empty instead of
    // becoming "--".
    return part(stored, 1, 8) + "-" + part(stored, 9, 1) + "-" + part(stored, 10, 2);
}

std::string shownDate(const std::string& stored) {
    // Example: "20060101" becomes "2006.01.01"; an empty value gives "..".
    return part(stored, 1, 4) + "." + part(stored, 5, 2) + "." + part(stored, 7, 2);
}

}  // namespace

PairingChoice::PairingChoice(const form::TNY& mainForm, const std::filesystem::path& dataFile,
                             bool editable, const std::vector<std::string>& pairingList,
                             Interaction& ui, Confirm confirm)
    : ui_(ui), confirm_(std::move(confirm)), editable_(editable) {
    const FormFamily* family = familyOf(mainForm.FormId);
    // A form of no family leaves the header at its defaults, with no error text and no rows.
    if (family == nullptr) return;
    const MainKeys keys = readMainKeys(mainForm, *family);
    header_.taxNumber = shownTaxNumber(keys.taxNumber);
    header_.name = keys.name;
    header_.taxId = keys.taxId;
    header_.period = shownDate(keys.periodStart) + " - " + shownDate(keys.periodEnd);
    header_.correction = !keys.correction.empty();
    error_ = pairingErrorText(*family, keys);
    if (!error_.empty()) return;
    // Only files with the main data file's own extension are scanned.
    rows_ = scanCandidates(dataFile.parent_path(), dataFile.extension().string(), *family, keys);
    if (rows_.empty()) {
        error_ = noCandidateText();
        return;
    }
    // The rows are sorted before the marks are set, so each index in checked_ matches its row.
    sortCandidates(rows_, false);
    checked_.assign(rows_.size(), false);
    // Lines are matched to file names with case ignored. A line with no row counts as changed, and
    // two lines naming the same row just mark it twice.
    for (const std::string& line : pairingList) {
        const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Candidate& row) {
            return text::equalsIgnoreCase(row.fileName, line);
        });
        if (found == rows_.end()) {
            ++changed_;
        } else {
            checked_[static_cast<std::size_t>(found - rows_.begin())] = true;
        }
    }
}

void PairingChoice::reportChanged() {
    if (changed_ == 0) return;
    ui_.error(W("A legutolsó kijelölés óta összesen ") + num::formatInt(changed_) +
              W(" darab bevallás megváltozott (törölve vagy archiválva lett)!"));
    // Reset so the box appears only once.
    changed_ = 0;
}

std::string PairingChoice::countText() const {
    return num::formatInt(
        static_cast<long long>(std::count(checked_.begin(), checked_.end(), true)));
}

void PairingChoice::setChecked(std::size_t row, bool on) {
    // Out-of-range rows and read-only forms change nothing.
    if (editable_ && row < checked_.size()) checked_[row] = on;
}

void PairingChoice::checkAll(bool on) {
    if (editable_) checked_.assign(rows_.size(), on);
}

void PairingChoice::sortBy(Column column) {
    if (column != Column::TaxId && column != Column::Name) return;
    // Rows move when sorted, so the marks are remembered by file name and reapplied afterwards.
    std::set<std::string> marked;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (checked_[i]) marked.insert(rows_[i].fileName);
    }
    sortCandidates(rows_, column == Column::Name);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        checked_[i] = marked.count(rows_[i].fileName) > 0;
}

std::vector<Candidate> PairingChoice::checkedRows() const {
    std::vector<Candidate> rows;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (checked_[i]) rows.push_back(rows_[i]);
    }
    return rows;
}

bool PairingChoice::confirm() {
    if (!editable_) return true;
    // Set on every call, so a later successful "&OK" clears an earlier failure. A read-only form
    // returns true without calling the function.
    confirmFailed_ = !confirm_(checkedRows());
    return !confirmFailed_;
}

bool PairingChoice::mayClose() {
    if (confirmFailed_) return false;
    std::vector<std::string> ids;
    for (const Candidate& row : checkedRows()) ids.push_back(row.employeeTaxId);
    if (const auto duplicate = firstDuplicate(ids)) {
        ui_.error(duplicateMessage(*duplicate));
        return false;
    }
    return true;
}

}  // namespace zeno::submission
