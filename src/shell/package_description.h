// The package description of an installed form (.nyk): an INI text beside the template, so the
// file itself is its readable source. It names the package's organisation, its update address,
// envelope parameters and attachment kinds, and in [HASH] the SHA-1 of the package files.
//
// The [HASH] check tells whether the files lie together as the package was built: it catches a
// package whose files were mixed or placed by hand. It is not a signature: anyone who changes a
// file can write the matching hash into the description.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"
#include "platform/read_result.h"

namespace zeno::shell {

// The package description of the open form; cleared before every open.
struct TNyKInfo {
    std::string Prefix;
    // The form's name ([Nyomtatvány] Nev), shown beside its identifier in the lists of forms.
    std::string FormName;
    std::string HNev;
    std::string RNev;
    std::string Hash;
    std::string KRcimzett;
    std::string UgyfelszolgalatURL;
    std::string UpdateDatum;
    std::string UpdateURL;
    bool VKPrint = false;
    bool Attachment = false;
    std::vector<std::string> BoritekParams;
    std::vector<std::string> BoritekValues;  // parallel to BoritekParams
    std::vector<std::string> Attachments;
    // "BEV=<hash>" lines for the [HASH] keys present and not empty, in the order BEV, ALG, KVF,
    // NYK.
    std::vector<std::string> Hashes;

    friend bool operator==(const TNyKInfo&, const TNyKInfo&) = default;
};

// The keys of [HASH], in their order; each names the package file of that extension.
inline constexpr std::string_view kHashKeys[] = {"BEV", "ALG", "KVF", "NYK"};

// Reads a description. In general mode every key is read; in authority mode only Prefix,
// Attachment, the "Csatol" list and the [HASH] keys.
TNyKInfo readPackageDescription(const IniFile& nyk, bool generalMode);

// A companion of a template: the file with the template's base name and `extension` (".nyk",
// ".asc", ...) in the template's folder, found without regard to case; nullopt when missing.
std::optional<std::filesystem::path> companionFile(const std::filesystem::path& templatePath,
                                                   std::string_view extension);

// The description beside a template. `found`: the template has a .nyk companion; a template
// without one reads ok with an empty description, since not every package brings one.
struct CompanionDescription : ReadValue<TNyKInfo> {
    bool found = false;

    // The description when there is one: what the package gate takes.
    std::optional<TNyKInfo> ifFound() const {
        return found ? std::optional<TNyKInfo>(value) : std::nullopt;
    }
};
CompanionDescription readCompanionDescription(const std::filesystem::path& templatePath,
                                              bool generalMode);

// The bytes a [HASH] key covers, taken from the file's bytes: for BEV the text up to its first
// zero byte; for NYK the description without its [HASH] section (every line from a [HASH]
// header up to the next section header); for ALG and KVF the whole file.
std::string hashedText(std::string_view key, std::string_view fileBytes);

// Upper-case hexadecimal SHA-1 of hashedText.
std::string packageHash(std::string_view key, std::string_view fileBytes);

// The [HASH] check of a package: the keys of `info.Hashes` whose file is missing, unreadable or
// whose hash differs (hexadecimal digits compared without regard to case). Empty: passed.
std::vector<std::string> mismatchedHashes(const TNyKInfo& info,
                                          const std::filesystem::path& templatePath);

}  // namespace zeno::shell
