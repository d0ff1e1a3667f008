/*
 * Reads and writes the fixed sequence of template header fields, with the writer emitting the same
 * order the reader expects. It also computes a CRC-32 over the file with the checksum's own four
 * bytes taken as zero. readTemplateHeaderFile parses only the first 64 KiB. It rereads the whole
 * file only when that prefix was full yet still ended inside the header.
 */
#include "form/template_header.h"

#include <optional>

#include "platform/checksum.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

// Enough for every ordinary header; a longer one is read with the whole file.
constexpr std::size_t kHeaderPrefix = 64 * 1024;

std::optional<TemplateHeader> parse(std::string_view bytes) {
    try {
        ByteReader in(bytes);
        // A header cut off inside the given bytes turns into nullopt rather than an exception.
        return readTemplateHeader(in);
    } catch (const TemplateError&) {
        return std::nullopt;
    }
}

// The header of a file whose first bytes are `prefix`; nullopt when it is empty or cut off.
std::optional<TemplateHeader> headerOfFile(const std::filesystem::path& file,
                                           std::string_view prefix) {
    if (prefix.empty()) return std::nullopt;
    if (auto header = parse(prefix)) return header;
    // A prefix shorter than the limit is already the whole file, so rereading could not help.
    if (prefix.size() < kHeaderPrefix) return std::nullopt;
    const ReadValue<std::string> whole = files::readFile(file);
    return whole.ok ? parse(whole.value) : std::nullopt;
}

}  // namespace

TemplateHeader readTemplateHeader(ByteReader& in) {
    TemplateHeader header;
    // A first byte other than "N" is only recorded; the rest is still parsed.
    header.marker = in.u8() == kTemplateMarker;
    TNYRec& r = header.record;
    r.CreatedAt = in.chunkedText();
    r.HeaderWord = in.u16();
    r.NextDataId = in.u16();
    // The offset is taken before the checksum is read, pointing at its first byte.
    header.checksumOffset = in.position();
    r.Checksum = in.u32();
    r.TemplateNumber = in.chunkedText();
    r.FormVersion = in.u16();
    r.Remark = in.chunkedText();
    r.FormId = in.chunkedText();
    const std::uint8_t count = in.u8();
    // The count byte allows at most 255 common items.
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
    // When the offset lies beyond the data, the plain CRC of all bytes is answered.
    if (checksumOffset + 4 > file.size()) return checksum::crc32(file);
    std::uint32_t crc = checksum::crc32(file.substr(0, checksumOffset));
    // Zero bytes stand in for the stored checksum, so the result does not depend on it and a file
    // verifies after storeTemplateChecksum.
    crc = checksum::crc32(std::string_view("\0\0\0\0", 4), crc);
    return checksum::crc32(file.substr(checksumOffset + 4), crc);
}

void storeTemplateChecksum(std::string& file, std::size_t checksumOffset) {
    if (checksumOffset + 4 > file.size()) return;
    const std::uint32_t crc = templateChecksum(file, checksumOffset);
    // Most significant byte first: i = 0 writes bits 31..24.
    for (int i = 0; i < 4; ++i)
        file[checksumOffset + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
}

TemplateHeaderRead readTemplateHeaderFile(const std::filesystem::path& file) {
    TemplateHeaderRead read;
    const ReadValue<std::string> start = files::readFileStart(file, kHeaderPrefix);
    if (!start.ok) {
        std::error_code ec;
        // The "not found" text is used only when the file is absent, or when its existence cannot
        // be checked; other read failures keep the reader's own message.
        read.message =
            std::filesystem::exists(file, ec) ? start.message : text::W("A file nem található!");
        return read;
    }
    const std::optional<TemplateHeader> header = headerOfFile(file, start.value);
    if (!header) {
        read.message = truncatedTemplateMessage();
        return read;
    }
    read.ok = true;
    read.value = header->record;
    read.beganWithN = header->marker;
    return read;
}

}  // namespace zeno::form
