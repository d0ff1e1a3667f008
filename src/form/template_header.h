// The header of a template file (.bev): format marker "N", creation time, header word, next
// data identifier, CRC-32, template number, form version, remark, form identifier and the list
// of common items. Parts that list installed forms read only this (TNYRec).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "form/template_bytes.h"
#include "platform/read_result.h"

namespace zeno::form {

struct TNYRec {
    std::string CreatedAt;
    std::uint16_t HeaderWord = 0;
    std::uint16_t NextDataId = 0;
    std::uint32_t Checksum = 0;
    std::string TemplateNumber;
    std::uint16_t FormVersion = 0;
    std::string Remark;
    std::string FormId;
    std::string Spare;  // never filled
};

// The header as read from the start of a template.
struct TemplateHeader {
    bool marker = false;  // the file began with "N"
    TNYRec record;
    std::vector<std::uint16_t> commonItems;  // entry i: the _DID that holds common item i
    std::size_t checksumOffset = 0;
    std::size_t bodyOffset = 0;  // where the body selector stands
};

inline constexpr char kTemplateMarker = 'N';
// In the header's common-item list: a position the form does not use.
inline constexpr std::uint16_t kNoCommonItem = 0xFFFF;
// The remark of a form that may be submitted electronically: the prefix and one character.
inline constexpr std::string_view kSubmissionPrefix = "eZeno:";

// Reads the header from the reader's position; throws TemplateError when the data ends inside it.
TemplateHeader readTemplateHeader(ByteReader& in);

// Writes a header with a zero checksum; answers the checksum's offset.
std::size_t writeTemplateHeader(ByteWriter& out, const TNYRec& record,
                                std::span<const std::uint16_t> commonItems);

// CRC-32 of the whole file with the four checksum bytes taken as zero.
std::uint32_t templateChecksum(std::string_view file, std::size_t checksumOffset);
// Puts the checksum of the file into it, big-endian.
void storeTemplateChecksum(std::string& file, std::size_t checksumOffset);

// The header of a template file, read without the body. `ok`: the file holds a whole header (a
// missing file is refused with "A file nem található!", an empty or cut one with the message of a
// template that ends early). `beganWithN`: the file began with "N"; the lists of installed forms
// and the lookup of a form identifier take only such files.
struct TemplateHeaderRead : ReadValue<TNYRec> {
    bool beganWithN = false;

    // Read, and marked as a template.
    bool isTemplate() const { return ok && beganWithN; }
};
TemplateHeaderRead readTemplateHeaderFile(const std::filesystem::path& file);

}  // namespace zeno::form
