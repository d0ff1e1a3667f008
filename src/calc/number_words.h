// A whole number in Hungarian words, as cheques and forms write amounts.
#pragma once

#include <cstdint>
#include <string>

namespace zeno::calc {

// The words of the whole number (Windows-1250): "mínusz " in front of a negative number; the last
// twelve digits of its magnitude in groups of three ("milliárd", "millió", "ezer"); a higher
// group is followed by "-" when the magnitude is 2001 or more, even when the lower groups are
// zero ("háromezer-"); the unit word stays "kettő" inside higher groups ("kettőezer"); no words
// give "nulla".
std::string NumberInWords(int64_t whole);

}  // namespace zeno::calc
