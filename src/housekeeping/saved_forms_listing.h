// The listing of saved forms ("Nyomtatványadatok listázása"): the rows of the shared data-file
// list arranged in the chosen columns ("ListCol1" … "ListCol9"), restricted on request to the
// returns paired with sub-forms (a main form followed by its sub-forms), sorted by their key as
// Windows-1250 bytes (equal keys keep the list's file-name order), and written as text lines or
// HTML lines (cells escaped). Texts are Windows-1250; the clock is passed in.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_context.h"

namespace zeno {
class Interaction;
}
namespace zeno::shell {
class OpenDialogModel;
}

namespace zeno::housekeeping {

inline constexpr std::size_t kListColumnCount = 9;
// Column names (Windows-1250), one per position; an empty name ends the choice.
using ListColumns = std::array<std::string, kListColumnCount>;

// "Nyomtatvány", "Adószám", "Név", … "Megjegyzés": the base order of a row's values.
const ListColumns& listColumnNames();
// "Nyomtatvány", "Név", "Adószám", "Adóazonosító jel", "Dátumtól", "Dátumig", "Információ",
// "Elmentve", "Megjegyzés".
const ListColumns& defaultListColumns();
// Puts the default choice in when the first name is empty; answers whether it did.
bool ensureListColumns(ListColumns& chosen);
// The number of shown columns: the position of the last non-empty name.
std::size_t shownColumnCount(const ListColumns& chosen);

struct ListingRow {
    std::filesystem::path file;
    ListColumns values;  // arranged: position p holds the value of the column chosen for p
    int group = 0;       // while the pairing restriction is on: 1, 2, … per main form
};

// The column editor "Listaszerkesztés": the available names on the left (in the default
// order), the shown names on the right, moves between them and within the right list, and
// which buttons are enabled. Selections are index lists of the list concerned.
class ListColumnEditor {
  public:
    explicit ListColumnEditor(const ListColumns& chosen);

    const std::vector<std::string>& left() const { return left_; }
    const std::vector<std::string>& right() const { return right_; }

    // ">": the selected left items to the end of the right list, in their order; "<" back.
    void moveRight(const std::vector<std::size_t>& selected);
    void moveLeft(const std::vector<std::size_t>& selected);
    // "Fel"/"Le": the one selected right item exchanged with its neighbour; its new index.
    std::size_t moveUp(std::size_t index);
    std::size_t moveDown(std::size_t index);
    // "&Alapértelmezett": the default choice on the right, nothing on the left.
    void reset();

    bool canMoveRight() const { return !left_.empty(); }
    bool canMoveLeft() const { return !right_.empty(); }
    bool canMoveUp(const std::vector<std::size_t>& selected) const;
    bool canMoveDown(const std::vector<std::size_t>& selected) const;

    // "&OK": the choice to store, or nullopt with the message shown when the right list is empty.
    std::optional<ListColumns> confirm(Interaction& ui) const;

  private:
    std::vector<std::string> left_;
    std::vector<std::string> right_;
};

// Whether "Csak az összerendelt nyomtatványok" may be ticked: the filters are on and the chosen
// form is a family main form.
bool pairingRestrictionAvailable(const shell::OpenDialogModel& model);

// The rows of the listing from the model's rows (its filters applied). With `pairedOnly` (and
// the restriction available) only main forms with a pairing file are kept, each followed by the
// rows of the files its pairing file names, whatever the filters; a pairing file that cannot be
// read shows "Belső hiba, AddSlaves" and leaves its row out.
std::vector<ListingRow> listingRows(const shell::OpenDialogModel& model, const ListColumns& chosen,
                                    bool pairedOnly, Interaction& ui);

// "Zeno 2006 - Nyomtatványok", the table with "|" cells padded to the column widths and a dash
// line under the header, then "Listagenerálás dátuma: " with the date and time. The separator
// lines are empty for a file and a single space for the printer.
std::vector<std::string> listingTextLines(const std::vector<ListingRow>& rows,
                                          const ListColumns& chosen, const LocalDateTime& now,
                                          bool forPrinter);
// The HTML page, one line each, its first line declaring the Windows-1250 character set; "&",
// "<" and ">" of cell texts escaped; an empty or single-space data cell written as "-".
std::vector<std::string> listingHtmlLines(const std::vector<ListingRow>& rows,
                                          const ListColumns& chosen, const LocalDateTime& now);

// The file a save writes: the chosen name with its own extension replaced by ".txt" or ".html"
// (a dot in a folder name is no extension).
std::filesystem::path listingFileName(const std::filesystem::path& chosen, bool html);
// The question before a save writes an existing file other than the one the save dialog
// confirmed (the extension rule changed the name); nullopt when none is needed.
std::optional<std::string> replaceQuestion(const std::filesystem::path& chosen,
                                           const std::filesystem::path& written);
// Writes the lines with CR LF ends through an atomic file: the text listing in UTF-8 (read by
// people), the HTML page in its declared Windows-1250. The platform's message on failure.
bool saveListing(const std::filesystem::path& file, const std::vector<std::string>& lines,
                 bool html, Interaction& ui);

}  // namespace zeno::housekeeping
