#include "form/template_header.h"

#include <fstream>
#include <optional>

#include "platform/checksum.h"
#include "platform/files.h"

namespace zeno::form {
namespace {

// Enough for every ordinary header; a longer one is read with the whole file.
constexpr std::size_t kHeaderPrefix = 64 * 1024;

std::optional<TemplateHeader> parse(std::string_view bytes) {
    try {
        ByteReader in(bytes);
        return readTemplateHeader(in);
    } catch (const TemplateError&) {
        return std::nullopt;
    }
}

// The header of a file; nullopt when the file is missing, empty or its header is cut off.
std::optional<TemplateHeader> headerOfFile(const std::filesystem::path& file) {
    const ReadValue<std::string> start = files::readFileStart(file, kHeaderPrefix);
    if (!start.ok) return std::nullopt;
    const std::string& prefix = start.value;
    if (prefix.empty()) return std::nullopt;
    if (auto header = parse(prefix)) return header;
    if (prefix.size() < kHeaderPrefix) return std::nullopt;
    const ReadValue<std::string> whole = files::readFile(file);
    return whole.ok ? parse(whole.value) : std::nullopt;
}

}  // namespace

TemplateHeader readTemplateHeader(ByteReader& in) {
    TemplateHeader header;
    header.marker = in.u8() == kTemplateMarker;
    TNYRec& r = header.record;
    r.CreatedAt = in.chunkedText();
    r.HeaderWord = in.u16();
    r.NextDataId = in.u16();
    header.checksumOffset = in.position();
    r.Checksum = in.u32();
    r.TemplateNumber = in.chunkedText();
    r.FormVersion = in.u16();
    r.Remark = in.chunkedText();
    r.FormId = in.chunkedText();
    const std::uint8_t count = in.u8();
    for (std::uint8_t i = 0; i < count; ++i) header.commonItems.push_back(in.u16());
    header.bodyOffset = in.position();
    return header;
}

std::size_t writeTemplateHeader(ByteWriter& out, const TNYRec& record,
                                std::span<const std::uint16_t> commonItems) {
    out.u8(kTemplateMarker);
    out.chunkedText(record.CreatedAt);
    out.u16(record.HeaderWord);
    out.u16(record.NextDataId);
    const std::size_t checksumOffset = out.bytes().size();
    out.u32(0);
    out.chunkedText(record.TemplateNumber);
    out.u16(record.FormVersion);
    out.chunkedText(record.Remark);
    out.chunkedText(record.FormId);
    out.u8(static_cast<std::uint8_t>(commonItems.size()));
    for (const std::uint16_t did : commonItems) out.u16(did);
    return checksumOffset;
}

std::uint32_t templateChecksum(std::string_view file, std::size_t checksumOffset) {
    if (checksumOffset + 4 > file.size()) return checksum::crc32(file);
    std::uint32_t crc = checksum::crc32(file.substr(0, checksumOffset));
    crc = checksum::crc32(std::string_view("\0\0\0\0", 4), crc);
    return checksum::crc32(file.substr(checksumOffset + 4), crc);
}

void storeTemplateChecksum(std::string& file, std::size_t checksumOffset) {
    if (checksumOffset + 4 > file.size()) return;
    const std::uint32_t crc = templateChecksum(file, checksumOffset);
    for (int i = 0; i < 4; ++i)
        file[checksumOffset + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
}

bool readTemplateHeaderForListing(const std::filesystem::path& file, TNYRec& record) {
    const std::optional<TemplateHeader> header = headerOfFile(file);
    if (!header || !header->marker) return false;
    record = header->record;
    return true;
}

bool readTemplateHeaderForLookup(const std::filesystem::path& file, TNYRec& record) {
    const std::optional<TemplateHeader> header = headerOfFile(file);
    if (!header) return false;
    record = header->record;
    return header->marker;
}

}  // namespace zeno::form
