// Control descriptions (".kvf"): how saved data files of one form type are turned into
// fixed-width record files for the authority. A description is Windows-1250 text with LF or
// CR LF line ends; its first line is a checksum over the rest, so an edited description is
// refused as damaged, and one of four lines or fewer is not a description at all.
//
// The reader parses and checks the whole file before it answers; nothing it reads can make an
// output longer than 65,535 bytes per field or read more than 100 output blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/read_result.h"

namespace zeno::housekeeping {

// The most outputs one description may have; a description with more is listed, but creating
// its control files gives the limit's message.
inline constexpr std::size_t kMaxControlOutputs = 100;
// The longest field a description may ask for.
inline constexpr std::size_t kMaxControlFieldLength = 65535;
// The longest description file the reader takes.
inline constexpr std::size_t kMaxControlDescriptionBytes = 4u * 1024 * 1024;

// One field of a record, by its type letter:
//   B text from form fields (left-aligned, space-padded), S number from form fields
//   (right-aligned, zero-padded, "X" written as "1"): `label`, `length` (default 10) and `ids`
//   (-1 for an id that is not a number);
//   K constant: `constant`, its length is the field's;
//   R record counter, H reference counter, T item counter: `length` (default 6).
struct ControlField {
    std::string name;  // Windows-1250, the text before "="
    char letter = 'K';
    std::string label;
    std::size_t length = 0;
    std::vector<int> ids;
    std::string constant;

    bool fromForm() const { return letter == 'B' || letter == 'S'; }
};

struct ControlOutput {
    std::string extension;  // "Kiterjesztés", Windows-1250, as written
    std::vector<ControlField> fields;
};

struct ControlDescription {
    std::string formType;     // "Nyomtatványtípus"
    bool oneDataFile = true;  // "EgyDATból" = 1
    std::size_t outputCount = 0;
    // The output blocks; none are read when outputCount is above kMaxControlOutputs.
    std::vector<ControlOutput> outputs;

    bool tooManyOutputs() const { return outputCount > kMaxControlOutputs; }
};

// The reader's answer. `ignored`: the file has four lines or fewer and is passed over without
// a message (ok is false then too). A damaged description answers "A(z) <file> állomány
// megsérült !!!".
struct ControlDescriptionRead : ReadValue<ControlDescription> {
    bool ignored = false;
};

// The lines of a text, split at LF with one CR before it dropped; a last line end adds no line.
std::vector<std::string_view> controlLines(std::string_view text);

// The checksum of the lines after the first: the unsigned sum of their bytes, with CR LF counted
// after every line.
std::uint64_t controlChecksum(const std::vector<std::string_view>& lines);

// `fileName` names the file in the damaged message (Windows-1250).
ControlDescriptionRead parseControlDescription(std::string_view bytes, std::string_view fileName);
ControlDescriptionRead readControlDescription(const std::filesystem::path& file);

// A description file from its lines (Windows-1250, without the checksum line): the checksum
// line, then every line, each with CR LF.
std::string writeControlDescription(const std::vector<std::string>& lines);

}  // namespace zeno::housekeeping
