// The program's version and the comparison with the newest version known to the update service.
#pragma once

#include <string>
#include <string_view>

namespace zeno::shell {

// The program file's version with one trailing ".0" removed ("2.45.0.0" → "2.45.0").
std::string programVersion();

// Each "."-separated part left-padded with "0" to four characters (a longer part stays whole),
// missing parts up to four filled with "0000": "2.9" → "0002000900000000".
std::string normaliseVersion(std::string_view version);

// True when `configured` is newer than `program` (compared as normalised texts).
bool isNewerVersion(std::string_view configured, std::string_view program);

}  // namespace zeno::shell
