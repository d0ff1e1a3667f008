/*
 * Configures, builds, renders and saves the listing of saved forms. A ListColumns array holds
 * column names by position, and an empty name marks an unused slot. The editor moves names between
 * an unused list and the shown list, and confirm turns the result back into an array. listingRows
 * takes the open dialog's visible rows, optionally keeps only paired main forms followed by their
 * sub-forms, arranges the values by the chosen columns and sorts them. The text and HTML renderers
 * both build their table through tableOf, and saveListing writes either form with CRLF line ends.
 */
#include "housekeeping/saved_forms_listing.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "shell/open_dialog_model.h"
#include "submission/form_families.h"
#include "submission/pairing.h"

namespace zeno::housekeeping {

namespace fs = std::filesystem;
using text::W;

namespace {

// Each name is converted once with W, so comparisons against chosen names work in the same
// encoding.
ListColumns windows1250(const std::array<const char*, kListColumnCount>& utf8) {
    ListColumns out;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = W(utf8[i]);
    return out;
}

// "Zeno 200" and the last character of the edition's registry key ("Zeno6").
std::string productTitle() {
    return "Zeno 2006";
}

// Date and time come from the caller, so the footer matches the moment the listing was made.
std::string footer(const LocalDateTime& now) {
    return W("Listagenerálás dátuma: ") + num::formatDate(now.date) + " " +
           num::formatTime(now.time);
}

// Compares as unsigned bytes so accented letters at 0x80 and above sort after ASCII, not before
// it.
bool bytesLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// Escapes only &, < and >; quotes are left, which is enough for cell text.
std::string escapedHtml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

// The header row (the chosen names) and the data rows, `n` cells each.
std::vector<std::vector<std::string>> tableOf(const std::vector<ListingRow>& rows,
                                              const ListColumns& chosen, std::size_t n) {
    std::vector<std::vector<std::string>> table;
    // Takes the first n names and values; n comes from shownColumnCount, so trailing unused slots
    // are cut and empty slots inside the range stay.
    table.emplace_back(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(n));
    for (const ListingRow& row : rows)
        table.emplace_back(row.values.begin(), row.values.begin() + static_cast<std::ptrdiff_t>(n));
    return table;
}

}  // namespace

const ListColumns& listColumnNames() {
    // A static built once: the order in which the rows' cells arrive, used to look up each chosen
    // column.
    static const ListColumns names =
        windows1250({"Nyomtatvány", "Adószám", "Név", "Dátumtól", "Dátumig", "Információ",
                     "Adóazonosító jel", "Elmentve", "Megjegyzés"});
    return names;
}

const ListColumns& defaultListColumns() {
    // The same names in the order used when nothing has been chosen.
    static const ListColumns names =
        windows1250({"Nyomtatvány", "Név", "Adószám", "Adóazonosító jel", "Dátumtól", "Dátumig",
                     "Információ", "Elmentve", "Megjegyzés"});
    return names;
}

bool ensureListColumns(ListColumns& chosen) {
    // Only the first slot is checked; true means the defaults were put in and should be saved.
    if (!chosen[0].empty()) return false;
    chosen = defaultListColumns();
    return true;
}

std::size_t shownColumnCount(const ListColumns& chosen) {
    std::size_t n = 0;
    // Counts up to the last name that is set, so {"A", "", "B", ""...} gives 3 and keeps the gap.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (!chosen[i].empty()) n = i + 1;
    }
    return n;
}

namespace {

// Moves the selected items of `from` to the end of `to`, in list order.
void moveItems(std::vector<std::string>& from, std::vector<std::string>& to,
               std::vector<std::size_t> selected) {
    // Indices are sorted and deduplicated, so {3, 1, 3} moves items 1 then 3, in list order.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    for (std::size_t i : selected) {
        if (i < from.size()) to.push_back(from[i]);
    }
    // Erasing from the highest index down keeps the lower indices valid; an index past the end is
    // ignored in both loops.
    for (auto i = selected.rbegin(); i != selected.rend(); ++i) {
        if (*i < from.size()) from.erase(from.begin() + static_cast<std::ptrdiff_t>(*i));
    }
}

}  // namespace

// Shown names keep their chosen order; every default name not among them goes to the unused list
// in default order.
ListColumnEditor::ListColumnEditor(const ListColumns& chosen) {
    for (const std::string& name : chosen) {
        if (!name.empty()) right_.push_back(name);
    }
    for (const std::string& name : defaultListColumns()) {
        if (std::find(right_.begin(), right_.end(), name) == right_.end()) left_.push_back(name);
    }
}

void ListColumnEditor::moveRight(const std::vector<std::size_t>& selected) {
    moveItems(left_, right_, selected);
}

void ListColumnEditor::moveLeft(const std::vector<std::size_t>& selected) {
    moveItems(right_, left_, selected);
}

std::size_t ListColumnEditor::moveUp(std::size_t index) {
    // Returns the index the selection should take; a move that is not allowed leaves it where it
    // was.
    if (!canMoveUp({index})) return index;
    std::swap(right_[index], right_[index - 1]);
    return index - 1;
}

std::size_t ListColumnEditor::moveDown(std::size_t index) {
    if (!canMoveDown({index})) return index;
    std::swap(right_[index], right_[index + 1]);
    return index + 1;
}

void ListColumnEditor::reset() {
    const ListColumns& names = defaultListColumns();
    right_.assign(names.begin(), names.end());
    left_.clear();
}

bool ListColumnEditor::canMoveUp(const std::vector<std::size_t>& selected) const {
    // Needs exactly one selection that is not the first row and lies within the list.
    return right_.size() >= 2 && selected.size() == 1 && selected[0] > 0 &&
           selected[0] < right_.size();
}

bool ListColumnEditor::canMoveDown(const std::vector<std::size_t>& selected) const {
    // Needs exactly one selection that is not the last row.
    return right_.size() >= 2 && selected.size() == 1 && selected[0] + 1 < right_.size();
}

std::optional<ListColumns> ListColumnEditor::confirm(Interaction& ui) const {
    // An empty shown list would give no columns, so it is refused with a message and nothing is
    // returned.
    if (right_.empty()) {
        ui.information(W("Listaszerkesztés"),
                       W("Legalább egy oszlopnak szerepelnie kell a listában!"));
        return std::nullopt;
    }
    ListColumns out;
    // Shown names fill the slots in order, and the remaining slots stay empty.
    std::copy_n(right_.begin(), std::min(right_.size(), out.size()), out.begin());
    return out;
}

bool pairingRestrictionAvailable(const shell::OpenDialogModel& model) {
    // Pairing applies only with an active filter on one form that is a pairing main form.
    return model.filter().enabled && !model.filter().formId.empty() &&
           submission::IsPairingMainForm(model.filter().formId);
}

std::vector<ListingRow> listingRows(const shell::OpenDialogModel& model, const ListColumns& chosen,
                                    bool pairedOnly, Interaction& ui) {
    const auto base = [](const shell::OpenRow& row) {
        // Group 0 marks a row outside any pairing group.
        ListingRow out{row.file, {}, 0};
        std::copy_n(row.cells.begin(), kListColumnCount, out.values.begin());
        return out;
    };
    std::vector<ListingRow> rows;
    const bool pairing = pairedOnly && pairingRestrictionAvailable(model);
    for (const shell::OpenRow& row : model.visibleRows()) {
        if (!pairing) {
            rows.push_back(base(row));
            continue;
        }
        std::error_code ec;
        // With pairing on, a visible row without a pairing file is left out entirely.
        if (!fs::exists(submission::pairingFileOf(row.file), ec)) continue;
        const ReadValue<std::vector<std::string>> names =
            submission::readPairingFile(submission::pairingFileOf(row.file));
        if (!names.ok) {
            ui.error(W("Belső hiba, AddSlaves"));
            continue;
        }
        // Groups are numbered from 1 in the order main forms are met: a main row takes the
        // previous row's group plus one.
        const int group = rows.empty() ? 1 : rows.back().group + 1;
        rows.push_back(base(row));
        rows.back().group = group;
        for (const std::string& name : names.value) {
            // Sub-forms are looked up among all rows, not only the visible ones, by file name
            // without regard to case; a name with no row is skipped.
            const auto sub =
                std::find_if(model.rows().begin(), model.rows().end(), [&name](const auto& r) {
                    return text::equalsIgnoreCase(files::textFromPath(r.file.filename()), name);
                });
            if (sub == model.rows().end()) continue;
            rows.push_back(base(*sub));
            rows.back().group = group;
        }
    }

    // Arrange the values: position p takes the value of the column chosen for it.
    const ListColumns& names = listColumnNames();
    for (ListingRow& row : rows) {
        const ListColumns values = row.values;
        for (std::size_t p = 0; p < kListColumnCount; ++p) {
            // A slot whose chosen name is empty or unknown keeps the value it already had.
            const auto column = std::find(names.begin(), names.end(), chosen[p]);
            if (column != names.end()) row.values[p] = values[column - names.begin()];
        }
    }

    // The sort key: the arranged values; a sub-form's key follows its main form's.
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string key;
        for (const std::string& value : rows[i].values) key += value;
        // A row in the same group as the row before it is a sub-form: its key gets its main form's
        // key in front, so it sorts after that main form.
        if (i > 0 && rows[i].group != 0 && rows[i].group == rows[i - 1].group) {
            std::size_t first = i;
            while (first > 0 && rows[first - 1].group == rows[i].group) --first;
            key = keys[first] + key;
        }
        keys.push_back(std::move(key));
    }
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A stable sort keeps rows with equal keys in their gathered order.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return bytesLess(keys[a], keys[b]); });
    std::vector<ListingRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
    return sorted;
}

std::vector<std::string> listingTextLines(const std::vector<ListingRow>& rows,
                                          const ListColumns& chosen, const LocalDateTime& now,
                                          bool forPrinter) {
    const std::size_t n = shownColumnCount(chosen);
    const std::vector<std::vector<std::string>> table = tableOf(rows, chosen, n);
    std::vector<std::size_t> widths(n, 0);
    for (const auto& cells : table) {
        // Widths are in bytes, and the header row counts too, so a long column name widens its
        // column.
        for (std::size_t c = 0; c < n; ++c) widths[c] = std::max(widths[c], cells[c].size());
    }
    // The printer copy gets a line holding one blank in place of an empty line.
    const std::string separator = forPrinter ? " " : "";
    std::vector<std::string> lines{productTitle() + W(" - Nyomtatványok"), separator};
    for (std::size_t r = 0; r < table.size(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < n; ++c)
            line += "|" + table[r][c] + std::string(widths[c] - table[r][c].size(), ' ');
        line += "|";
        lines.push_back(line);
        // The dash rule under the header is as long as the header line.
        if (r == 0) lines.push_back(std::string(line.size(), '-'));
    }
    lines.push_back(separator);
    lines.push_back(footer(now));
    return lines;
}

std::vector<std::string> listingHtmlLines(const std::vector<ListingRow>& rows,
                                          const ListColumns& chosen, const LocalDateTime& now) {
    const std::size_t n = shownColumnCount(chosen);
    const std::string title = productTitle() + W(" - Nyomtatványok");
    // Each cell gets an equal whole percentage, 100 / n, so three columns give 33%; no columns
    // gives 0 and avoids dividing by zero.
    const std::string cellStart = "<TD width=\"" + std::to_string(n == 0 ? 0 : 100 / n) +
                                  "%\"><P align=center><FONT face=\"Arial Narrow\" size=1>";
    std::vector<std::string> lines{
        "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=windows-1250\"><TITLE>" +
            title + "</TITLE>",
        "<FONT face=Garamond><P align=left><FONT face=\"Arial Narrow\" size=1>" + title +
            "<BR><BR>",
        "<TABLE cellSpacing=0 borderColorDark=#999966 cellPadding=0 width=\"100%\" "
        "borderColorLight=#cccc99 border=5><TBODY>"};
    const std::vector<std::vector<std::string>> table = tableOf(rows, chosen, n);
    for (std::size_t r = 0; r < table.size(); ++r) {
        lines.push_back("<TR>");
        for (const std::string& cell : table[r]) {
            if (r == 0) {
                lines.push_back(cellStart + "<STRONG>" + escapedHtml(cell) +
                                "</STRONG></P></FONT></TD>");
            } else {
                // An empty or single-blank data cell shows "-" so the bordered cell is not left
                // empty.
                const bool blank = cell.empty() || cell == " ";
                lines.push_back(cellStart + (blank ? "-" : escapedHtml(cell)) + "</P></FONT></TD>");
            }
        }
        lines.push_back("</TR>");
    }
    lines.push_back("</TBODY></TABLE>");
    lines.push_back("<P align=left>" + footer(now) + "</FONT>");
    lines.push_back("</BODY></HTML>");
    return lines;
}

fs::path listingFileName(const fs::path& chosen, bool html) {
    fs::path out = chosen;
    // The extension follows the format, so "list" with HTML gives "list.html".
    out.replace_extension(html ? ".html" : ".txt");
    return out;
}

std::optional<std::string> replaceQuestion(const fs::path& chosen, const fs::path& written) {
    std::error_code ec;
    // The question arises only when the extension changed the chosen name and the resulting file
    // already exists.
    if (written == chosen || !fs::exists(fs::symlink_status(written, ec))) return std::nullopt;
    return W("A(z) ") + files::textFromPath(written) + W(" file már létezik.\rKívánja felülírni?");
}

bool saveListing(const fs::path& file, const std::vector<std::string>& lines, bool html,
                 Interaction& ui) {
    std::string bytes;
    // Every line, the last included, ends with CRLF.
    for (const std::string& line : lines) bytes += line + "\r\n";
    std::string error;
    // HTML goes through an atomic write; text goes through the writer for people, and either
    // failure shows its error text.
    const bool written = html ? files::writeFileAtomic(file, bytes, &error)
                              : files::writeTextForPeople(file, bytes, &error);
    if (!written) ui.error(error);
    return written;
}

}  // namespace zeno::housekeeping
