/*
 * Gives the program's version without a trailing ".0" and compares versions by padding each part
 * to four characters, so plain text comparison orders them.
 */
#include "shell/program_version.h"

#include <vector>

#ifndef ZENO_FILE_VERSION
#error "ZENO_FILE_VERSION must be defined by the build"
#endif

namespace zeno::shell {

std::string programVersion() {
    std::string version = ZENO_FILE_VERSION;
    constexpr std::string_view suffix = ".0";
    // Only one ".0" is removed, and a version that is only ".0" is kept as it is.
    if (version.size() > suffix.size() && version.ends_with(suffix))
        version.resize(version.size() - suffix.size());
    return version;
}

std::string normaliseVersion(std::string_view version) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : version) {
        if (c == '.') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    while (parts.size() < 4) parts.emplace_back();
    std::string result;
    for (const std::string& p : parts) {
        // Padding lets text comparison follow the numbers: "2.10" gives "0002001000000000", which
        // is greater than "0002000900000000" from "2.9".
        if (p.size() < 4) result.append(4 - p.size(), '0');
        result += p;
    }
    return result;
}

bool isNewerVersion(std::string_view configured, std::string_view program) {
    return normaliseVersion(configured) > normaliseVersion(program);
}

}  // namespace zeno::shell
