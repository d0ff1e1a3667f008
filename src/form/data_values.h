// The stored values of a data file's image read without a form, for the walks that need no
// form: the pairing's folder scan and its totals. The reader is the data-file reader's own
// (data_file.cpp), bounds-checked the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form/data_file.h"

namespace zeno::form {

// The stored values of an image read without a form (the pairing's scan and totals): the header,
// the fixed pages' pairs and, when asked for, every pair of every page block in file order.
struct DataValues {
    BEVREC header;
    std::vector<std::pair<std::uint16_t, std::string>> statics;
    std::vector<std::pair<std::uint16_t, std::string>> pageValues;
};
// nullopt unless the marker is "D3" or "D4" and the image holds whole what is read (a cut image,
// or counts beyond its end, give nullopt). Nothing past the static values is read without
// `withPages`.
std::optional<DataValues> readDataValues(std::string_view image, bool withPages);

}  // namespace zeno::form
