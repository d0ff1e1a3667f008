// The text a printed page carries in its barcodes, in Windows-1250 with CR LF line ends: for a
// page that starts the page list, "LAPOK=" with one entry per page of the form (internal pages
// left out); then "code=value" for every field that is printed with a value, blocks and fields
// in child order, the code as read on the shown instance. Reads the form only.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace zeno::calc {
class TAlgoritmus;
}

namespace zeno::form {
class TNY;
class TPG;
}  // namespace zeno::form

namespace zeno::print::barcode {

// The _DIDs of calculated fields whose formula, trimmed and lower-cased, begins with "$os": a
// read-only "1" such a formula wrote is not data of the page.
std::set<std::uint16_t> osFormulaFields(const calc::TAlgoritmus& algorithm);

// Whether one of the page's fields has a raw text: a copying field (_COP) only when the field
// it copies is not bound to a common item, a read-only "1" not when an "$os" formula wrote it.
bool pageHoldsData(const form::TNY& form, const form::TPG& page,
                   const std::set<std::uint16_t>& osFields);

// "LAPOK=" + the entries joined by "," (without the line end).
std::string pagesLine(const form::TNY& form, const std::set<std::uint16_t>& osFields);

// The page's text as it shows its current instance.
std::string pageText(const form::TNY& form, const form::TPG& page,
                     const std::set<std::uint16_t>& osFields);

}  // namespace zeno::print::barcode
