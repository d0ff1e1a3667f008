/*
 * Keeps the two lists of the file-name mask dialog in step: each part 1..5 sits in exactly one of
 * available_ and chosen_. The constructor splits the parts from the mask's digits. choose and
 * unchoose move the selected rows between the lists through take, which first drops invalid and
 * repeated rows. moveUp and moveDown reorder only chosen_, and mask writes chosen_ back as digits.
 */
#include "form/file_mask.h"

#include <algorithm>
#include <array>

#include "platform/text_codec.h"

namespace zeno::form {

namespace {

constexpr int kParts = 5;

// Rows come from the dialog's selection, so negative or past-the-end rows are filtered here rather
// than trusted.
bool validRow(const std::vector<int>& list, int row) {
    return row >= 0 && row < static_cast<int>(list.size());
}

// The valid rows, each once, ascending.
std::vector<int> cleanRows(const std::vector<int>& list, std::vector<int> rows) {
    // std::unique removes only adjacent duplicates, so sorting comes first. Example: rows
    // {3,1,3,9} on a list of 4 become {1,3}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [&list](int row) { return !validRow(list, row); }),
        rows.end());
    return rows;
}

// Removes the rows from the list and answers their parts in list order.
std::vector<int> take(std::vector<int>& list, const std::vector<int>& rows) {
    std::vector<int> taken;
    const std::vector<int> clean = cleanRows(list, rows);
    // Erasing from the highest row down keeps the lower row numbers valid, and inserting at the
    // front restores list order. Example: list {2,4,5}, rows {2,0}: 5 is taken, then 2, giving
    // {2,5} and leaving {4}.
    for (auto it = clean.rbegin(); it != clean.rend(); ++it) {
        taken.insert(taken.begin(), list[static_cast<std::size_t>(*it)]);
        list.erase(list.begin() + *it);
    }
    return taken;
}

}  // namespace

FileMaskModel::FileMaskModel(std::string_view mask) {
    for (const char c : mask) {
        // Any character other than '1'..'5' falls outside 1..5 and is skipped, as is a part
        // already chosen. Example: "3a13" gives chosen {3,1} and available {2,4,5}.
        const int part = c - '0';
        if (part < 1 || part > kParts ||
            std::find(chosen_.begin(), chosen_.end(), part) != chosen_.end())
            continue;
        chosen_.push_back(part);
    }
    for (int part = 1; part <= kParts; ++part) {
        if (std::find(chosen_.begin(), chosen_.end(), part) == chosen_.end())
            available_.push_back(part);
    }
}

std::string FileMaskModel::partName(int part) {
    static const std::array<std::string, kParts> kNames = {
        text::W("nyomtatvány azonosító"), text::W("adószám vagy adóazonosítójel"),
        text::W("név (cégnév vagy személynév)"), text::W("bevallási időszak kezdete"),
        text::W("bevallási időszak vége")};
    // A part outside 1..5 gets an empty caption.
    return part >= 1 && part <= kParts ? kNames[static_cast<std::size_t>(part - 1)] : std::string();
}

void FileMaskModel::choose(const std::vector<int>& availableRows) {
    const std::vector<int> parts = take(available_, availableRows);
    chosen_.insert(chosen_.end(), parts.begin(), parts.end());
}

void FileMaskModel::unchoose(const std::vector<int>& chosenRows) {
    const std::vector<int> parts = take(chosen_, chosenRows);
    available_.insert(available_.end(), parts.begin(), parts.end());
    // Sorting keeps the available list in number order, as the constructor builds it, however the
    // parts were chosen.
    std::sort(available_.begin(), available_.end());
}

bool FileMaskModel::canMoveUp(const std::vector<int>& chosenRows) const {
    return chosenRows.size() == 1 && validRow(chosen_, chosenRows.front()) &&
           chosenRows.front() > 0;
}

bool FileMaskModel::canMoveDown(const std::vector<int>& chosenRows) const {
    return chosenRows.size() == 1 && validRow(chosen_, chosenRows.front()) &&
           chosenRows.front() < static_cast<int>(chosen_.size()) - 1;
}

int FileMaskModel::moveUp(int row) {
    // canMoveUp also checks that the row is valid, so a bad row is answered unchanged and nothing
    // is swapped.
    if (!canMoveUp({row})) return row;
    std::swap(chosen_[static_cast<std::size_t>(row)], chosen_[static_cast<std::size_t>(row - 1)]);
    return row - 1;
}

int FileMaskModel::moveDown(int row) {
    if (!canMoveDown({row})) return row;
    std::swap(chosen_[static_cast<std::size_t>(row)], chosen_[static_cast<std::size_t>(row + 1)]);
    return row + 1;
}

std::string FileMaskModel::mask() const {
    std::string out;
    // Parts are always 1..5, so each writes one digit.
    for (const int part : chosen_) out += static_cast<char>('0' + part);
    return out;
}

}  // namespace zeno::form
