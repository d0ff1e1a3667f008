// Names of new data files: a prefix from the form's data chosen by the naming mask (FileMaszk),
// then a time code, in the data folder; a name is taken only when no data file of any
// submission state has it.
//
// Mask digits: 1 FormId, 2 tax number (else tax identifier), 3 taxpayer name, 4 period start,
// 5 period end; each part that is not empty is followed by "_".
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_context.h"

namespace zeno::form {

class TNY;

// The extensions of a data file through its submission states, state 0 ("Módosítható") first.
inline constexpr std::array<const char*, 5> kStateExtensions = {".dat", ".kat", ".elk", ".fog",
                                                                ".hib"};

// The taxpayer name as a name part: spaces, digits, A–Z, a–z and "ÁÉÍÓÖÚÜáéíóöúü" stay,
// "ŐŰőű" become "ÖÜöü", everything else is dropped; cut to 20 characters (Windows-1250).
std::string filterTaxpayerName(std::string_view name);

// The prefix for the mask; unknown digits are ignored. Characters that cannot stand in a file
// name ("*", "/", ":", "<", ">", "?", "\" and the quote and pipe) become spaces; control
// characters and bytes Windows-1250 leaves undefined are dropped.
std::string dataFileNamePrefix(const TNY& form, std::string_view mask);

// The time code: the date and time packed as a file date (32 bits), in base 36 ("0"–"9",
// "a"–"z", most significant first), then the milliseconds in base 36; the first 8 characters.
std::string timeCode(const LocalDateTime& when, int milliseconds);

// True when `base` (a path without extension) exists with any state extension.
bool dataFileNameTaken(const std::filesystem::path& base);

// A free name in `dataDir`: prefix + time code, without extension. A taken name is tried again
// with a later time (at most 1,000 times; nullopt then).
std::optional<std::filesystem::path> newDataFileName(const TNY& form, std::string_view mask,
                                                     const std::filesystem::path& dataDir,
                                                     const SystemContext& system);

}  // namespace zeno::form
