// The one list of saved data files behind every window that lists them: the open dialog
// ("Kitöltött nyomtatvány megnyitása"), the transfer, archive and listing windows. It decides the
// header cache of the listed folder, the rows and their column texts, the filters, the status
// choice, the marks (which belong to the files, so a row hidden by a filter stays marked), the
// sorting, the column widths kept in the user options, and whether a chosen row may be opened.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "form/data_file.h"
#include "shell/form_catalogue.h"
#include "shell/user_options.h"

namespace zeno::shell {

// One data file of the folder: its time stamp and parsed header, read again only when the
// time stamp changed.
struct TCacheItem {
    std::filesystem::path file;
    std::filesystem::file_time_type stamp{};
    std::optional<form::BEVREC> header;  // nullopt: not a loadable data file ("D3"/"D4")
};

// The headers of the data files of one folder, kept sorted by file name for the whole run.
class DataFileHeaderCache {
  public:
    // Rereads what changed among the files with these extensions (".dat"; the mailbox variant
    // adds the state extensions); entries of vanished files are dropped. With `ownerAccount`
    // set, files owned by another account are left out (a file whose owner cannot be told is
    // kept).
    void refresh(const std::filesystem::path& folder, const std::vector<std::string>& extensions,
                 const std::optional<std::string>& ownerAccount = std::nullopt);
    const std::vector<TCacheItem>& items() const { return items_; }
    // How many headers were read so far (a refresh of unchanged files reads none).
    std::size_t headerReads() const { return headerReads_; }

  private:
    std::filesystem::path folder_;  // the folder of items_
    std::vector<TCacheItem> items_;
    std::size_t headerReads_ = 0;
};

// The columns of the dialog, in order; "Verz." only when the program was started on a template.
enum class OpenColumn {
    FormId,
    TaxNumber,
    Name,
    From,
    To,
    Info,
    TaxId,
    Saved,
    Comment,
    Version,
    File
};

// The filter lists of the dialog.
enum class OpenFilter { FormId, Name, Period, Info, Comment };

// The filter settings: the "Feltételek megadása : " box and one choice per list (empty: none).
struct OpenFilterSettings {
    bool enabled = false;
    std::string formId, name, period, info, comment;  // Windows-1250
    std::string& operator[](OpenFilter f);
    const std::string& operator[](OpenFilter f) const;
};

struct OpenRow {
    std::filesystem::path file;
    std::string formId;                    // as stored in the header
    std::vector<std::string> cells;        // Windows-1250, one per column; the file name last
    const form::BEVREC* header = nullptr;  // the cached header (valid until the next refresh)
};

// The status choice of the windows that list files of every submission state ("Státusz : ").
enum class StatusChoice { Modifiable, MarkedForSending, Sent };
// "Módosítható", "Küldésre megjelölt", "Elküldött" (Windows-1250), in the list's order.
std::vector<std::string> statusChoiceTitles();
// The extensions a status choice lists: ".dat"; ".kat"; ".elk", ".fog" and ".hib" (sent,
// received and rejected returns are all past sending).
std::vector<std::string> statusExtensions(StatusChoice choice);

// What a refresh lists: the folder, the extensions of the files taken, the longest file name
// (extension included) taken, and the account whose files alone are listed.
struct DataFileListing {
    std::filesystem::path folder;
    std::vector<std::string> extensions{".dat"};
    std::optional<std::size_t> maxNameLength;
    std::optional<std::string> ownerAccount;
};

// "12345678-9-12" for an 11-character tax number; other lengths as stored.
std::string formatTaxNumber(const std::string& stored);
// "yyyy.mm.dd" for an 8-digit "yyyymmdd"; anything else as stored.
std::string formatHeaderDate(const std::string& stored);

// What opening a row needs or why it cannot be opened.
struct OpenDecision {
    bool allowed = false;
    std::string message;  // Windows-1250: the error shown when refused
    std::filesystem::path templatePath;
};

class OpenDialogModel {
  public:
    OpenDialogModel(const InstalledForms& catalogue, bool generalMode, std::string orgPrefix);

    // Rebuilds the rows from the folder's ".dat" files (the cache is kept between calls).
    void refresh(const std::filesystem::path& dataDir,
                 const std::optional<std::string>& ownerAccount = std::nullopt);
    // Rebuilds the rows from the files the listing names. Marks of files still listed stay.
    void refresh(const DataFileListing& listing);
    const std::filesystem::path& folder() const { return folder_; }

    std::vector<OpenColumn> columns() const;
    std::vector<std::string> columnTitles() const;  // Windows-1250
    // The default widths, or those saved in the options when their count matches.
    std::vector<int> columnWidths(const UserOptions& options) const;
    void saveColumnWidths(UserOptions& options, const std::vector<int>& widths) const;

    // The rows that pass the filters, in the current order.
    std::vector<OpenRow> visibleRows() const;
    // All rows the dialog may show (before the filters).
    const std::vector<OpenRow>& rows() const { return rows_; }

    // The distinct non-empty values of a filter list over all rows, sorted.
    std::vector<std::string> filterValues(OpenFilter list) const;
    OpenFilterSettings& filter() { return filter_; }
    const OpenFilterSettings& filter() const { return filter_; }

    // A click on a column heading: sorts by it; a second click on the same column reverses.
    void sortBy(std::size_t column);
    std::optional<std::size_t> sortColumn() const { return sortColumn_; }
    bool sortDescending() const { return descending_; }

    // Whether the row's form is installed and nobody else holds the file's lock.
    OpenDecision decide(const OpenRow& row) const;

    // Marks. A mark belongs to the file: hidden by a filter it stays, and it is acted upon.
    bool marked(const std::filesystem::path& file) const;
    void toggleMark(const std::filesystem::path& file);
    // Marks or unmarks every row that passes the filters.
    void markVisible(bool mark);
    // The marked files among all rows, in the current order.
    std::vector<std::filesystem::path> markedFiles() const;
    // How many rows that pass the filters are marked.
    std::size_t visibleMarkedCount() const;

  private:
    std::string filterValue(const OpenRow& row, OpenFilter list) const;
    bool passes(const OpenRow& row) const;
    void applySort();

    const InstalledForms& catalogue_;
    bool generalMode_;
    std::string orgPrefix_;
    std::filesystem::path folder_;
    DataFileHeaderCache cache_;
    std::vector<std::filesystem::path> marked_;  // sorted
    std::vector<OpenRow> rows_;
    OpenFilterSettings filter_;
    std::optional<std::size_t> sortColumn_;
    bool descending_ = false;
};

}  // namespace zeno::shell
