// The VAT-number rules of the EU member states.
#pragma once

#include <string_view>

namespace zeno::euvat {

// Whether country ("HU", "EL", …; upper case) has rules here.
bool knownCountry(std::string_view country);

// Whether number (upper case, no separators, no country code) is a valid VAT number of
// country. An unknown country gives false.
bool validNumber(std::string_view country, std::string_view number);

}  // namespace zeno::euvat
