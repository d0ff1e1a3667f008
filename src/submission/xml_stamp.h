// The submission control block of a checked form-data XML file: the `zeno` block after the root
// start tag with the error count, the digest and the program version. The digest is SHA-1 over
// the file as rewritten (every line followed by CR LF, a byte-order mark kept) with the ten
// characters of kStampPlaceholder standing in the `hash` element; line 5 then carries it in 40
// upper-case hexadecimal digits. The file is read once and replaced in one step: a failure
// leaves it as it was, and no side file remains.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/read_result.h"

namespace zeno::submission {

struct XmlCheckResult;

// The text the receiving side puts back in place of the digest before computing it again.
inline constexpr std::string_view kStampPlaceholder = "ZENO_HASH_";

// The `hibakszama` of a checked file: in general-organisation mode the error lines of the last
// erroneous form; for the monthly employer families the number of erroneous forms; otherwise
// the number of error lines.
int stampErrorCount(const XmlCheckResult& check, bool generalMode);

// Rewrites `file` with a fresh control block (an earlier one on line 3 dropped); the value is
// the digest as line 5 shows it.
ReadValue<std::string> StampXmlFile(const std::filesystem::path& file, int errorCount,
                                    const std::string& programVersion);

}  // namespace zeno::submission
