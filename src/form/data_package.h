// Data packages (".zdp"): a data-file image followed by the bytes of the form's template file
// and a 16-byte trailer (u64 size of the data part, u64 size of the template part, both
// little-endian). A package is whole when both sizes are below 2^32 and they add up, with the
// trailer, to the file's size.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "form/data_file.h"

namespace zeno::form {

class TNY;

inline constexpr std::size_t kPackageTrailer = 16;

std::string buildPackage(std::string_view dataImage, std::string_view templateBytes);

struct PackageParts {
    std::string_view data;
    std::string_view templateBytes;
};

// The answer of the package readers: the shared reader result (ok, message).
using PackageResult = ReadResult;

// Splits package bytes by the trailer: "Helytelen file formátum!" when it does not add up.
PackageResult splitPackage(std::string_view bytes, PackageParts& parts);

// The checks of reading up to the split, without loading: "A file nem található!", then as
// splitPackage ("Hibás file formátuma!" when the file cannot be read whole).
PackageResult checkPackage(const std::filesystem::path& file);

// Reads a package for viewing: the template part into the form (which it clears), the form made
// not Editable, the data part loaded; a template or data part that does not load gives
// "A file-on belül az adatok megsérültek!" and leaves the form empty.
PackageResult readPackageImage(TNY& form, std::string_view bytes, DataFileExtras* extras = nullptr);
PackageResult readPackage(TNY& form, const std::filesystem::path& file,
                          DataFileExtras* extras = nullptr);

}  // namespace zeno::form
