// What the pairing window shows and decides, without its widgets: the main form's key values as
// shown, the error text or the candidate rows with their check marks, the count, the sorting by a
// header section, "M&indet"/"&Egyet sem", "&OK" and the rule for closing the window. Saving the
// pairing is the caller's (the form session's "&OK"), handed in as a function; boxes go through
// the interaction.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "submission/pairing.h"

namespace zeno {
class Interaction;
namespace form {
class TNY;
}
}  // namespace zeno

namespace zeno::submission {

class PairingChoice {
  public:
    // Saves the checked rows (in row order) as the pairing; false keeps the window open.
    using Confirm = std::function<bool(const std::vector<Candidate>&)>;
    // The header sections of the list; only the two middle ones sort.
    enum class Column { Check, TaxId, Name, Remark };

    struct Header {
        std::string taxNumber;  // "12345678-2-12"
        std::string name;
        std::string taxId;
        std::string period;  // "2006.01.01 - 2006.01.31"
        bool correction = false;
    };

    // Reads the open main form of a family (its data file saved as `dataFile`) and scans the
    // data file's folder for candidates, as the window does when it is shown.
    PairingChoice(const form::TNY& mainForm, const std::filesystem::path& dataFile, bool editable,
                  const std::vector<std::string>& pairingList, Interaction& ui, Confirm confirm);

    // The box about previously paired files that are no longer candidates, once, after the
    // window has been shown (nothing when there is none).
    void reportChanged();

    const Header& header() const { return header_; }
    // The text of the error label; empty when the list is shown.
    const std::string& errorText() const { return error_; }
    const std::vector<Candidate>& rows() const { return rows_; }
    bool isChecked(std::size_t row) const { return checked_.at(row); }
    // The rows can be checked only when the main form is Editable.
    bool rowsEnabled() const { return editable_; }
    // The number shown after "Összerendelésre kijelölve : ".
    std::string countText() const;

    void setChecked(std::size_t row, bool on);
    // "M&indet" (on) and "&Egyet sem": every row, only when the main form is Editable.
    void checkAll(bool on);
    // A click on a header section: "Adóazonosító" and "Név" sort, keeping each row's mark.
    void sortBy(Column column);

    // "&OK": true when the window closes (saved, or nothing to save on a read-only form).
    bool confirm();
    // Closing the window any other way than "&Mégsem": refused after a failed "&OK" until one
    // passes, and when two checked rows share an employee tax identifier (its box shown).
    bool mayClose();

  private:
    std::vector<Candidate> checkedRows() const;

    Interaction& ui_;
    Confirm confirm_;
    bool editable_;
    Header header_;
    std::string error_;
    std::vector<Candidate> rows_;
    std::vector<bool> checked_;
    int changed_ = 0;
    bool confirmFailed_ = false;
};

}  // namespace zeno::submission
