/*
 * Builds the rows of the open dialog from one folder's data files. DataFileHeaderCache lists the
 * files with the wanted extensions, optionally only those of one owner account, and reads a file's
 * summary header only when the file is new or its modification stamp changed.
 * OpenDialogModel::refresh turns the cached headers into text cells in the order of columns(),
 * keeps the marks of files still listed and reapplies the current sort. Filtering, marking and
 * visibleRows all work on those rows, so they show nothing until refresh has run. decide checks a
 * chosen row's template and lock before the file may be opened.
 */
#include "shell/open_dialog_model.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "form/data_file_lock.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::shell {

namespace fs = std::filesystem;

namespace {

// The file name within its folder: the text after the last separator.
std::string_view nameOf(const fs::path& file) {
    const std::string_view text = file.native();
    const std::size_t slash = text.rfind(fs::path::preferred_separator);
    // With no separator in the text, the whole text is taken as the name.
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

// The extension of a file name as std::filesystem gives it: from the last "." that does not
// start the name.
bool hasExtension(std::string_view name, const std::vector<std::string>& extensions) {
    const std::size_t dot = name.rfind('.');
    const std::string_view ext =
        dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
    return std::any_of(extensions.begin(), extensions.end(), [ext](const std::string& wanted) {
        return text::equalsIgnoreCase(ext, wanted);
    });
}

// The account that owns the file; nullopt when it cannot be told.
std::optional<std::string> ownerOf(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // A failed lookup, including one whose entry does not fit the 4096-byte buffer, gives nullopt.
    if (::getpwuid_r(info.st_uid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_name);
}

bool isDigits(const std::string& s) {
    // An empty string counts as digits, but formatHeaderDate also requires eight characters.
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void DataFileHeaderCache::refresh(const fs::path& folder,
                                  const std::vector<std::string>& extensions,
                                  const std::optional<std::string>& ownerAccount) {
    // The entries kept are those of the same folder, by file name.
    std::vector<TCacheItem> previous = std::move(items_);
    // After the move items_ is valid but unspecified, and clear makes it surely empty before it is
    // rebuilt.
    items_.clear();
    // In another folder nothing from before is reused, so every file is read again. Paths are
    // compared as native strings, so "a/" and "a" count as different folders.
    if (folder.native() != folder_.native()) {
        previous.clear();
        folder_ = folder;
    }

    // The folder's files by name with their stamps, sorted by name.
    struct Listed {
        std::string name;
        fs::file_time_type stamp;
    };
    std::vector<Listed> listed;
    listed.reserve(previous.size());
    std::error_code ec;
    // With the error_code overload, a missing or unreadable folder yields no entries instead of
    // throwing, and the cache ends up empty.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code fileError;
        const std::string_view name = nameOf(entry.path());
        // An entry whose type cannot be told is treated as not a regular file and skipped.
        if (!entry.is_regular_file(fileError) || !hasExtension(name, extensions)) continue;
        if (ownerAccount) {
            const std::optional<std::string> owner = ownerOf(entry.path());
            // A file whose owner cannot be told is kept; only a known, different owner excludes
            // it.
            if (owner && *owner != *ownerAccount) continue;
        }
        const fs::file_time_type stamp = entry.last_write_time(fileError);
        // A file whose stamp cannot be read is skipped, since its entry could not be compared
        // later.
        if (fileError) continue;
        listed.push_back({std::string(name), stamp});
    }
    // The previous items were stored in this same name order, which the merge below depends on.
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.name < b.name; });

    // Both lists in name order: a file whose stamp is unchanged keeps its entry, any other is read.
    items_.reserve(listed.size());
    auto known = previous.begin();
    for (const Listed& file : listed) {
        while (known != previous.end() && nameOf(known->file) < file.name) ++known;
        // The same name with a new stamp falls through to a fresh read. The outdated entry is
        // skipped by the while loop on the next file.
        if (known != previous.end() && nameOf(known->file) == file.name &&
            known->stamp == file.stamp) {
            items_.push_back(std::move(*known));
            ++known;
            continue;
        }
        // This counts actual reads: refreshing an unchanged folder of three files twice gives 3
        // reads, then 0.
        ++headerReads_;
        fs::path path = folder / file.name;
        // The header may be nullopt for an unreadable file. Its entry is still stored, so the file
        // is not read again until its stamp changes.
        std::optional<form::BEVREC> header = form::readSummaryFile(path);
        items_.push_back({std::move(path), file.stamp, std::move(header)});
    }
}

// Comment, and any value outside the enumerators, selects the comment.
std::string& OpenFilterSettings::operator[](OpenFilter f) {
    switch (f) {
        case OpenFilter::FormId:
            return formId;
        case OpenFilter::Name:
            return name;
        case OpenFilter::Period:
            return period;
        case OpenFilter::Info:
            return info;
        case OpenFilter::Comment:
            break;
    }
    return comment;
}

const std::string& OpenFilterSettings::operator[](OpenFilter f) const {
    // The non-const overload only picks a member, so the const one reuses it and returns the
    // reference as const.
    return const_cast<OpenFilterSettings&>(*this)[f];
}

std::string formatTaxNumber(const std::string& stored) {
    // Shorter values are returned unchanged. "12345678901" becomes "12345678-9-01", and characters
    // after the eleventh are dropped.
    if (stored.size() < 11) return stored;
    return stored.substr(0, 8) + "-" + stored.substr(8, 1) + "-" + stored.substr(9, 2);
}

std::string formatHeaderDate(const std::string& stored) {
    // "12345678" becomes "1234.56.78". Anything that is not eight digits is returned as stored.
    if (stored.size() != 8 || !isDigits(stored)) return stored;
    return stored.substr(0, 4) + "." + stored.substr(4, 2) + "." + stored.substr(6, 2);
}

OpenDialogModel::OpenDialogModel(const InstalledForms& catalogue, bool generalMode,
                                 std::string orgPrefix)
    : catalogue_(catalogue), generalMode_(generalMode), orgPrefix_(std::move(orgPrefix)) {}

std::vector<OpenColumn> OpenDialogModel::columns() const {
    using C = OpenColumn;
    std::vector<C> out{C::FormId, C::TaxNumber, C::Name,  C::From,   C::To,
                       C::Info,   C::TaxId,     C::Saved, C::Comment};
    // Version appears only when the catalogue has a start-template filter, and File always comes
    // last. columnWidths builds its defaults in this same order.
    if (!catalogue_.startTemplateFilter.empty()) out.push_back(C::Version);
    out.push_back(C::File);
    return out;
}

std::vector<std::string> OpenDialogModel::columnTitles() const {
    std::vector<std::string> titles;
    for (OpenColumn c : columns()) {
        switch (c) {
            case OpenColumn::FormId:
                titles.push_back("Nyomt.");
                break;
            case OpenColumn::TaxNumber:
                titles.push_back(text::W("Adószám"));
                break;
            case OpenColumn::Name:
                titles.push_back(text::W("Név"));
                break;
            case OpenColumn::From:
                titles.push_back(text::W("Dátumtól"));
                break;
            case OpenColumn::To:
                titles.push_back(text::W("Dátumig"));
                break;
            case OpenColumn::Info:
                titles.push_back(text::W("Információ"));
                break;
            case OpenColumn::TaxId:
                titles.push_back(text::W("Adóazonosító jel"));
                break;
            case OpenColumn::Saved:
                titles.push_back("Elmentve");
                break;
            case OpenColumn::Comment:
                titles.push_back(text::W("Megjegyzés"));
                break;
            case OpenColumn::Version:
                titles.push_back("Verz.");
                break;
            case OpenColumn::File:
                titles.push_back("File");
                break;
        }
    }
    return titles;
}

std::vector<int> OpenDialogModel::columnWidths(const UserOptions& options) const {
    std::vector<int> widths{53, 81, 201, 59, 58, 120, 90, 60, 130};
    if (!catalogue_.startTemplateFilter.empty()) widths.push_back(60);
    widths.push_back(0);
    // Saved widths are used only when both their count and ColNum equal the current column count.
    // Gaining or losing the Version column (10 against 11) therefore falls back to the defaults.
    if (options.ColNum && static_cast<std::size_t>(*options.ColNum) == widths.size() &&
        options.ColumnWidths.size() == widths.size()) {
        return options.ColumnWidths;
    }
    return widths;
}

void OpenDialogModel::saveColumnWidths(UserOptions& options, const std::vector<int>& widths) const {
    // A width list of the wrong length is ignored, leaving the stored widths as they were.
    if (widths.size() != columns().size()) return;
    options.ColNum = static_cast<int>(widths.size());
    options.ColumnWidths = widths;
}

std::vector<std::string> statusChoiceTitles() {
    return {text::W("Módosítható"), text::W("Küldésre megjelölt"), text::W("Elküldött")};
}

std::vector<std::string> statusExtensions(StatusChoice choice) {
    switch (choice) {
        case StatusChoice::Modifiable:
            return {".dat"};
        case StatusChoice::MarkedForSending:
            return {".kat"};
        case StatusChoice::Sent:
            break;
    }
    // Sent, and any value outside the enumerators, lists three extensions.
    return {".elk", ".fog", ".hib"};
}

void OpenDialogModel::refresh(const fs::path& dataDir,
                              const std::optional<std::string>& ownerAccount) {
    // This shorthand lists only ".dat" files and sets no name-length limit.
    refresh(DataFileListing{dataDir, {".dat"}, std::nullopt, ownerAccount});
}

void OpenDialogModel::refresh(const DataFileListing& listing) {
    // A new folder drops all marks. In the same folder, marks are trimmed to the listed files
    // further down.
    if (listing.folder.native() != folder_.native()) marked_.clear();
    folder_ = listing.folder;
    cache_.refresh(listing.folder, listing.extensions, listing.ownerAccount);
    rows_.clear();
    rows_.reserve(cache_.items().size());
    const std::vector<OpenColumn> cols = columns();
    for (const TCacheItem& item : cache_.items()) {
        // Files without a readable header get no row. maxNameLength counts the bytes of the file
        // name.
        if (!item.header) continue;
        if (listing.maxNameLength && nameOf(item.file).size() > *listing.maxNameLength) continue;
        const form::BEVREC& h = *item.header;
        if (!catalogue_.shownInOpenDialog(h.FormId, generalMode_, orgPrefix_)) continue;
        // The row points at the header inside cache_'s item. The pointer stays valid only until
        // the next cache refresh rebuilds the items, and copies made by visibleRows carry it too.
        OpenRow row{item.file, h.FormId, {}, &h};
        row.cells.reserve(cols.size());
        for (OpenColumn c : cols) {
            switch (c) {
                case OpenColumn::FormId:
                    row.cells.push_back(h.FormId);
                    break;
                case OpenColumn::TaxNumber:
                    row.cells.push_back(formatTaxNumber(h.TaxNumber));
                    break;
                case OpenColumn::Name:
                    row.cells.push_back(h.Name);
                    break;
                case OpenColumn::From:
                    row.cells.push_back(formatHeaderDate(h.PeriodStart));
                    break;
                case OpenColumn::To:
                    row.cells.push_back(formatHeaderDate(h.PeriodEnd));
                    break;
                case OpenColumn::Info:
                    row.cells.push_back(h.Vonatkozik);
                    break;
                case OpenColumn::TaxId:
                    row.cells.push_back(h.TaxId);
                    break;
                case OpenColumn::Saved:
                    row.cells.push_back(formatHeaderDate(h.SavedOn));
                    break;
                case OpenColumn::Comment:
                    row.cells.push_back(h.DataRemark);
                    break;
                case OpenColumn::Version: {
                    char version[8];
                    // "%3d" right-aligns in three places, so 7 becomes "  7". snprintf cuts
                    // anything longer than the 8-byte buffer can hold.
                    std::snprintf(version, sizeof version, "%3d", h.Version);
                    row.cells.push_back(version);
                    break;
                }
                case OpenColumn::File:
                    row.cells.push_back(files::textFromPath(item.file.filename()));
                    break;
            }
        }
        rows_.push_back(std::move(row));
    }
    // Marks of files no longer listed go; the rows are still in name order, so the kept marks
    // stay sorted.
    std::vector<fs::path> kept;
    for (const OpenRow& row : rows_) {
        if (marked(row.file)) kept.push_back(row.file);
    }
    marked_ = std::move(kept);
    applySort();
}

bool OpenDialogModel::marked(const fs::path& file) const {
    // binary_search depends on marked_ staying sorted, which toggleMark keeps by inserting at
    // lower_bound.
    return std::binary_search(marked_.begin(), marked_.end(), file);
}

void OpenDialogModel::toggleMark(const fs::path& file) {
    const auto at = std::lower_bound(marked_.begin(), marked_.end(), file);
    if (at != marked_.end() && *at == file) {
        marked_.erase(at);
    } else {
        marked_.insert(at, file);
    }
}

void OpenDialogModel::markVisible(bool mark) {
    for (const OpenRow& row : rows_) {
        // Only rows that pass the filter change; hidden rows keep their marks.
        if (passes(row) && marked(row.file) != mark) toggleMark(row.file);
    }
}

std::vector<fs::path> OpenDialogModel::markedFiles() const {
    // Files come in the current row order and include rows hidden by the filter.
    std::vector<fs::path> out;
    for (const OpenRow& row : rows_) {
        if (marked(row.file)) out.push_back(row.file);
    }
    return out;
}

std::size_t OpenDialogModel::visibleMarkedCount() const {
    return static_cast<std::size_t>(
        std::count_if(rows_.begin(), rows_.end(),
                      [this](const OpenRow& r) { return passes(r) && marked(r.file); }));
}

std::string OpenDialogModel::filterValue(const OpenRow& row, OpenFilter list) const {
    const auto cell = [&](OpenColumn c) {
        // The column's position is looked up on each call because the Version column shifts
        // Comment. Every column used here is always present, so the find never reaches the end.
        const std::vector<OpenColumn> cols = columns();
        return row
            .cells[static_cast<std::size_t>(std::find(cols.begin(), cols.end(), c) - cols.begin())];
    };
    switch (list) {
        case OpenFilter::FormId:
            return cell(OpenColumn::FormId);
        case OpenFilter::Name:
            return cell(OpenColumn::Name);
        case OpenFilter::Period:
            // The period is the two formatted dates joined by "-", so two empty dates give "-".
            return cell(OpenColumn::From) + "-" + cell(OpenColumn::To);
        case OpenFilter::Info:
            return cell(OpenColumn::Info);
        case OpenFilter::Comment:
            break;
    }
    return cell(OpenColumn::Comment);
}

std::vector<std::string> OpenDialogModel::filterValues(OpenFilter list) const {
    // The set makes the values distinct and sorted.
    std::set<std::string> values;
    for (const OpenRow& row : rows_) {
        std::string value = filterValue(row, list);
        // A period of two empty dates is no value.
        if (!value.empty() && !(list == OpenFilter::Period && value == "-"))
            values.insert(std::move(value));
    }
    return {values.begin(), values.end()};
}

bool OpenDialogModel::passes(const OpenRow& row) const {
    // With the filter on, each non-empty choice must equal the row's value exactly; an empty
    // choice accepts any row.
    if (!filter_.enabled) return true;
    for (OpenFilter list : {OpenFilter::FormId, OpenFilter::Name, OpenFilter::Period,
                            OpenFilter::Info, OpenFilter::Comment}) {
        const std::string& chosen = filter_[list];
        if (!chosen.empty() && chosen != filterValue(row, list)) return false;
    }
    return true;
}

std::vector<OpenRow> OpenDialogModel::visibleRows() const {
    std::vector<OpenRow> out;
    for (const OpenRow& row : rows_) {
        if (passes(row)) out.push_back(row);
    }
    return out;
}

void OpenDialogModel::sortBy(std::size_t column) {
    // An out-of-range column is ignored. The same column again flips the direction, and a new
    // column starts ascending.
    if (column >= columns().size()) return;
    if (sortColumn_ == column) {
        descending_ = !descending_;
    } else {
        sortColumn_ = column;
        descending_ = false;
    }
    applySort();
}

void OpenDialogModel::applySort() {
    // With no column chosen, the rows keep the name order refresh built.
    if (!sortColumn_) return;
    const std::size_t c = *sortColumn_;
    // Plain text, byte by byte (unsigned), as the values are stored.
    const auto less = [c](const OpenRow& a, const OpenRow& b) {
        return std::lexicographical_compare(
            a.cells[c].begin(), a.cells[c].end(), b.cells[c].begin(), b.cells[c].end(),
            [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    };
    // stable_sort keeps the previous order among equal cells in both directions, because
    // descending only swaps the comparison's arguments.
    if (descending_) {
        std::stable_sort(rows_.begin(), rows_.end(),
                         [&less](const OpenRow& a, const OpenRow& b) { return less(b, a); });
    } else {
        std::stable_sort(rows_.begin(), rows_.end(), less);
    }
}

OpenDecision OpenDialogModel::decide(const OpenRow& row) const {
    OpenDecision d;
    const std::optional<fs::path> templatePath = catalogue_.templatePath(row.formId);
    // A form that is not installed is refused with a message, and its lock is not checked.
    if (!templatePath) {
        d.message = text::W("                        A(z) ") + row.formId +
                    text::W(" nincs telepítve !!!                 \r") +
                    text::W(
                        "                            A mentés NEM betölthető !!!                   "
                        "       ");
        return d;
    }
    // A file locked by someone is refused with a message naming the holder.
    if (const std::optional<std::string> holder = form::lockHolderOf(row.file)) {
        d.message =
            text::W("A nyomtatvány nem nyitható meg, mert ") + *holder + text::W(" használja !!!");
        return d;
    }
    // Only an installed, unlocked form reaches here and is allowed.
    d.allowed = true;
    d.templatePath = *templatePath;
    return d;
}

}  // namespace zeno::shell
