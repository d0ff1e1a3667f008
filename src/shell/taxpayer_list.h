// The list page of "Törzsadatok kezelése" as an engine model: the rows (key and "Név" text), their
// order by a column and direction with byte-by-byte comparison, the header click that sorts or
// reverses, and the selection kept across a re-sort; and the 172 street types the address lists
// offer. The dialog only shows what this decides.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/master_data.h"

namespace zeno::shell {

// The street types in their fixed order (UTF-8 source texts; text::W gives the stored bytes).
extern const std::array<const char*, 172> kStreetTypes;
// The index of a stored street type, compared without regard to case; none when it is no entry.
std::optional<std::size_t> streetTypeIndex(std::string_view cp1250);

class TaxpayerListModel {
  public:
    enum Column { KeyColumn = 0, NameColumn = 1 };

    // Rebuilds the rows from the register and sorts them by "Név" ascending, as each showing of
    // the dialog does.
    void reset(const std::vector<TTorzsAdat>& taxpayers);
    // A click on a header cell: sorts by that column, or reverses the column already sorted.
    // The selected taxpayer stays selected.
    void clickHeader(Column column);

    std::size_t rowCount() const { return order_.size(); }
    // The record index of a row, and a row's cell texts (Windows-1250).
    std::size_t record(std::size_t row) const { return order_[row]; }
    const std::string& cell(std::size_t row, Column column) const;
    Column sortColumn() const { return column_; }
    bool ascending() const { return ascending_; }

    std::optional<std::size_t> selectedRow() const;
    void selectRow(std::size_t row);
    void selectRecord(std::size_t record);

  private:
    void sort();

    std::vector<std::array<std::string, 2>> texts_;  // by record
    std::vector<std::size_t> order_;                 // row → record
    std::optional<std::size_t> selected_;            // a record
    Column column_ = NameColumn;
    bool ascending_ = true;
};

}  // namespace zeno::shell
