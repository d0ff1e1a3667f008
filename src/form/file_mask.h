// The decisions of the file-name mask dialog (TfrmMaszk): the available parts on the left, the
// chosen parts of the mask in order on the right, moving parts across and up and down, when the
// buttons are enabled, and the mask that OK stores. Rows are list positions from 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeno::form {

class FileMaskModel {
  public:
    // The parts of the mask on the right in its order; the others on the left by number.
    // Digits that name no part and repeated digits are ignored.
    explicit FileMaskModel(std::string_view mask);

    // The caption of part 1..5 (Windows-1250), e.g. "nyomtatvány azonosító".
    static std::string partName(int part);

    const std::vector<int>& available() const { return available_; }
    const std::vector<int>& chosen() const { return chosen_; }

    // ">": the selected available rows go to the end of the mask, in list order.
    void choose(const std::vector<int>& availableRows);
    // "<": the selected chosen rows go back to the available list, which stays in number order.
    void unchoose(const std::vector<int>& chosenRows);
    bool canChoose(const std::vector<int>& availableRows) const { return !availableRows.empty(); }
    bool canUnchoose(const std::vector<int>& chosenRows) const { return !chosenRows.empty(); }

    // "Fel"/"Le": only one chosen row selected, not already first (last).
    bool canMoveUp(const std::vector<int>& chosenRows) const;
    bool canMoveDown(const std::vector<int>& chosenRows) const;
    // Moves the row; answers its new row (the same row when it cannot move).
    int moveUp(int row);
    int moveDown(int row);

    // The numbers of the chosen parts in order, e.g. "13".
    std::string mask() const;

  private:
    std::vector<int> available_;
    std::vector<int> chosen_;
};

}  // namespace zeno::form
