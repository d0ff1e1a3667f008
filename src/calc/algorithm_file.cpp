/*
 * Turns the bytes of an algorithm file into an AlgorithmFile and back. HeadReader walks the binary
 * head in file order: header B, total size, CRC, form identifier, header A and payload length.
 * parsePayload then splits the payload into lines, and PayloadParser consumes them in a fixed
 * order: the version-4 info lines, the special-matrix block, the matrix block, then records until
 * the lines run out. WriteAlgorithmFile gathers the same lines as string views into the content
 * and into strings it owns, joins them with CR LF, and puts the head in front with the sizes and
 * CRC computed from that payload.
 */
#include "calc/algorithm_file.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/checksum.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// Reads the little-endian fields of the file head, never past the end.
class HeadReader {
  public:
    explicit HeadReader(std::string_view bytes) : bytes_(bytes) {}

    // The value is built from the highest byte index down, so the first byte is the lowest: bytes
    // 01 02 00 00 give 0x201 = 513. The size check cannot underflow because pos_ never passes the
    // end.
    std::optional<std::uint32_t> u32() {
        if (bytes_.size() - pos_ < 4) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) |
                    static_cast<unsigned char>(bytes_[pos_ + static_cast<std::size_t>(i)]);
        pos_ += 4;
        return value;
    }
    // The length is two little-endian bytes. When the text is cut short, nullopt is returned with
    // pos_ already past those two bytes.
    std::optional<std::string> shortText() {
        if (bytes_.size() - pos_ < 2) return std::nullopt;
        const std::size_t length =
            static_cast<unsigned char>(bytes_[pos_]) |
            (static_cast<std::size_t>(static_cast<unsigned char>(bytes_[pos_ + 1])) << 8);
        pos_ += 2;
        if (bytes_.size() - pos_ < length) return std::nullopt;
        std::string text(bytes_.substr(pos_, length));
        pos_ += length;
        return text;
    }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    std::string_view rest() const { return bytes_.substr(pos_); }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// This is the writer's mirror of HeadReader::u32: the lowest byte goes first.
void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Only the low 16 bits of the size are written, so WriteAlgorithmFile refuses longer header texts
// before calling this.
void putShortText(std::string& out, std::string_view text) {
    out.push_back(static_cast<char>(text.size() & 0xFF));
    out.push_back(static_cast<char>((text.size() >> 8) & 0xFF));
    out.append(text);
}

// The payload's lines: split at LF, a CR before it dropped; a final line break ends the last
// line rather than starting an empty one.
std::vector<std::string_view> splitLines(std::string_view payload) {
    std::vector<std::string_view> lines;
    // For example, "a\r\nb\n" gives "a" and "b", and an empty payload gives no lines at all.
    while (!payload.empty()) {
        const std::size_t end = payload.find('\n');
        std::string_view line = payload.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        payload.remove_prefix(end + 1);
    }
    return lines;
}

// The prefixes are compared literally and case-sensitively; the reader uses this test to decide
// where a rules record ends.
bool isHeaderLine(std::string_view line) {
    return line.starts_with("mc$") || line.starts_with("vv$") || line.starts_with("mv$") ||
           line.starts_with("lv$") || line.starts_with("bev$");
}

// Walks the payload lines; every read that runs past the end makes the file damaged.
class PayloadParser {
  public:
    explicit PayloadParser(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}

    bool atEnd() const { return pos_ >= lines_.size(); }
    std::optional<std::string_view> next() {
        if (atEnd()) return std::nullopt;
        return lines_[pos_++];
    }
    std::optional<std::string_view> peek() const {
        if (atEnd()) return std::nullopt;
        return lines_[pos_];
    }
    // A block of lines: a count line and that many lines.
    bool block(std::vector<std::string>& out) {
        const auto countLine = next();
        if (!countLine) return false;
        // The count is checked against the lines still left, so the loop's *next() always has a
        // line. A count of 5 with 3 lines left, a negative count or a count that does not parse
        // all make the block fail.
        const auto count = num::parseInt(*countLine);
        if (!count || *count < 0 || static_cast<std::uint64_t>(*count) > lines_.size() - pos_)
            return false;
        for (std::int64_t i = 0; i < *count; ++i) out.emplace_back(*next());
        return true;
    }

  private:
    std::vector<std::string_view> lines_;
    std::size_t pos_ = 0;
};

enum class ParseResult { Ok, Damaged, NewerProgram };

ParseResult parsePayload(std::string_view payload, AlgorithmFile& content) {
    PayloadParser in(splitLines(payload));
    // Version 4 must open with exactly "infodb=2". Any other first line, including none at all,
    // means a newer program is needed rather than a damaged file.
    if (content.version == '4') {
        const auto info = in.next();
        if (!info || *info != "infodb=2") return ParseResult::NewerProgram;
        const auto special = in.next();
        const auto matrix = in.next();
        if (!special || !matrix) return ParseResult::Damaged;
        content.hasSpecialMatrix = *special == "specmatrix=1";
        content.hasMatrices = *matrix == "matrix=1";
    } else {
        // Versions 2 and 3 announce nothing: version 3 always carries the special matrix, and
        // neither version has a matrix block.
        content.hasSpecialMatrix = content.version == '3';
    }
    if (content.hasSpecialMatrix && !in.block(content.specialMatrix)) return ParseResult::Damaged;
    if (content.hasMatrices) {
        // This count is not bounded by the lines left. Instead, each matrix's name or block read
        // fails once the lines run out, which stops a huge count early.
        const auto countLine = in.next();
        const auto count = countLine ? num::parseInt(*countLine) : std::nullopt;
        if (!count || *count < 0) return ParseResult::Damaged;
        for (std::int64_t i = 0; i < *count; ++i) {
            const auto name = in.next();
            if (!name) return ParseResult::Damaged;
            AlgorithmMatrix& matrix = content.matrices.emplace_back();
            matrix.name = *name;
            if (!in.block(matrix.rows)) return ParseResult::Damaged;
        }
    }
    while (!in.atEnd()) {
        // Dereferencing is fine here because the loop condition guarantees a line.
        const std::string_view header = *in.next();
        if (!isHeaderLine(header)) return ParseResult::Damaged;
        AlgorithmRecord& record = content.records.emplace_back();
        // Every header line contains '$' because of its prefix, so nameStart is valid, and "bev$"
        // gives an empty name.
        const std::size_t nameStart = header.find('$') + 1;
        record.name = header.substr(nameStart);
        if (header.starts_with("mc$") || header.starts_with("vv$")) {
            record.kind = header.starts_with("mc$") ? AlgorithmRecord::Kind::Calculated
                                                    : AlgorithmRecord::Kind::Variable;
            // A variable's type line comes before its formula and companion.
            if (record.kind == AlgorithmRecord::Kind::Variable) {
                const auto type = in.next();
                if (!type) return ParseResult::Damaged;
                record.typeCode = *type;
            }
            const auto formula = in.next();
            const auto companion = in.next();
            if (!formula || !companion) return ParseResult::Damaged;
            record.pairs.emplace_back(*formula, *companion);
            continue;
        }
        record.kind = header.starts_with("mv$")   ? AlgorithmRecord::Kind::FieldRules
                      : header.starts_with("lv$") ? AlgorithmRecord::Kind::PageRules
                                                  : AlgorithmRecord::Kind::FormChecks;
        if (record.kind == AlgorithmRecord::Kind::FormChecks) record.name.clear();
        // Pairs are taken until the next header line or the end, so a rules record with no pairs
        // is accepted. A condition with no message line after it makes the file damaged.
        while (in.peek() && !isHeaderLine(*in.peek())) {
            const auto condition = in.next();
            const auto message = in.next();
            if (!message) return ParseResult::Damaged;
            record.pairs.emplace_back(*condition, *message);
        }
    }
    return ParseResult::Ok;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string WrongFormMessage(std::string_view formId) {
    return W("Figyelem , az algoritmusok a(z) ") + std::string(formId) +
           W(" nyomtatványhoz tartoznak !!!");
}

std::string DamagedFileMessage(std::string_view fileName) {
    return W("A(z) ") + std::string(fileName) + W(" file valószínűleg sérült !!!") + "\r" +
           W("Az algoritmusokat nem lehet használni !!!");
}

std::string NewerProgramMessage() {
    return W("Az algoritmusok betöltéséhez újabb kitöltő szükséges !!!");
}

// Form checks always give a bare "bev$" header, whatever their name holds.
std::string RecordHeader(const AlgorithmRecord& record) {
    switch (record.kind) {
        case AlgorithmRecord::Kind::Calculated:
            return "mc$" + record.name;
        case AlgorithmRecord::Kind::Variable:
            return "vv$" + record.name;
        case AlgorithmRecord::Kind::FieldRules:
            return "mv$" + record.name;
        case AlgorithmRecord::Kind::PageRules:
            return "lv$" + record.name;
        case AlgorithmRecord::Kind::FormChecks:
            break;
    }
    return "bev$";
}

ReadValue<AlgorithmFile> ReadAlgorithmFile(std::string_view bytes, std::string_view expectedFormId,
                                           std::string_view fileName) {
    using Result = ReadValue<AlgorithmFile>;
    const auto refuse = [](std::string text) { return Result::failure(std::move(text)); };
    AlgorithmFile content;
    // The first byte must be 'M' and the second a version digit from '2' to '4'. Anything shorter
    // than two bytes is damaged.
    if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] < '2' || bytes[1] > '4') {
        return refuse(DamagedFileMessage(fileName));
    }
    content.version = bytes[1];
    HeadReader in(bytes.substr(2));
    const auto headerB = in.shortText();
    // Each read is made only if the earlier one succeeded, so a short head ends up as nullopt. The
    // total size counts the whole file, including "M" and the version byte.
    const auto totalSize = headerB ? in.u32() : std::nullopt;
    if (!totalSize || *totalSize != bytes.size()) return refuse(DamagedFileMessage(fileName));
    const auto crc = in.u32();
    const auto formId = crc ? in.shortText() : std::nullopt;
    if (!formId) return refuse(DamagedFileMessage(fileName));
    // The form check comes before the payload checks, and its message names the identifier found
    // in the file.
    if (!expectedFormId.empty() && *formId != expectedFormId)
        return refuse(WrongFormMessage(*formId));
    const auto headerA = in.shortText();
    const auto payloadLength = headerA ? in.u32() : std::nullopt;
    // The payload must fill exactly the bytes that are left, so trailing or missing bytes both
    // count as damage.
    if (!payloadLength || *payloadLength != in.remaining())
        return refuse(DamagedFileMessage(fileName));
    content.headerA = *headerA;
    content.headerB = *headerB;
    content.formId = *formId;
    // An empty payload is neither checksummed nor parsed, and the content has no records.
    if (*payloadLength == 0) {
        content.hasSpecialMatrix = content.version == '3';  // an empty special matrix
        return Result::success(std::move(content));
    }
    const std::string_view payload = in.rest();
    // The CRC covers only the payload, not the head.
    if (checksum::crc32(payload) != *crc) return refuse(DamagedFileMessage(fileName));
    switch (parsePayload(payload, content)) {
        case ParseResult::Ok:
            return Result::success(std::move(content));
        case ParseResult::NewerProgram:
            return refuse(NewerProgramMessage());
        case ParseResult::Damaged:
            break;
    }
    return refuse(DamagedFileMessage(fileName));
}

bool WriteAlgorithmFile(const AlgorithmFile& content, std::string& bytes, std::string& problem) {
    if (content.version < '2' || content.version > '4') {
        problem = W("Ismeretlen algoritmus-változat: ") + std::string(1, content.version);
        return false;
    }
    // These are the combinations the reader could never produce for these versions, because it
    // derives the flags from the version.
    if ((content.version == '2' && (content.hasSpecialMatrix || content.hasMatrices)) ||
        (content.version == '3' && content.hasMatrices)) {
        problem = W("A(z) ") + std::string(1, content.version) +
                  W(". változatú algoritmusban nem lehet ilyen mátrix.");
        return false;
    }
    std::vector<std::string_view> lines;
    // Version 3 always writes the special-matrix block, since its reader always expects one.
    const bool specialBlock =
        content.version == '3' || (content.version == '4' && content.hasSpecialMatrix);
    if (content.version == '4') {
        lines.insert(lines.end(),
                     {"infodb=2", content.hasSpecialMatrix ? "specmatrix=1" : "specmatrix=0",
                      content.hasMatrices ? "matrix=1" : "matrix=0"});
    }
    // The lines vector keeps string_views into these strings. Reserving 2 + matrices.size() up
    // front, one for the special count, one for the matrix count and one per matrix, prevents
    // reallocation, which would move short strings out of their inline buffers and leave those
    // views dangling.
    std::vector<std::string> counts;  // owns the count lines
    counts.reserve(2 + content.matrices.size());
    if (specialBlock) {
        lines.push_back(counts.emplace_back(
            num::formatInt(static_cast<std::int64_t>(content.specialMatrix.size()))));
        lines.insert(lines.end(), content.specialMatrix.begin(), content.specialMatrix.end());
    }
    if (content.hasMatrices) {
        lines.push_back(counts.emplace_back(
            num::formatInt(static_cast<std::int64_t>(content.matrices.size()))));
        for (const AlgorithmMatrix& matrix : content.matrices) {
            lines.push_back(matrix.name);
            lines.push_back(
                counts.emplace_back(num::formatInt(static_cast<std::int64_t>(matrix.rows.size()))));
            lines.insert(lines.end(), matrix.rows.begin(), matrix.rows.end());
        }
    }
    // The header strings are reserved for the same reason: their views go into lines.
    std::vector<std::string> headers;
    headers.reserve(content.records.size());
    for (const AlgorithmRecord& record : content.records) {
        lines.push_back(headers.emplace_back(RecordHeader(record)));
        const bool single = record.kind == AlgorithmRecord::Kind::Calculated ||
                            record.kind == AlgorithmRecord::Kind::Variable;
        // The reader takes exactly one formula and companion pair after a "mc$" or "vv$" header,
        // so any other count could not round-trip.
        if (single && record.pairs.size() != 1) {
            problem = headers.back() + W(": pontosan egy képlet kell.");
            return false;
        }
        if (record.kind == AlgorithmRecord::Kind::Variable) lines.push_back(record.typeCode);
        for (const auto& [formula, companion] : record.pairs) {
            // A rule's condition that looks like a header would open a new record when read.
            if (!single && isHeaderLine(formula)) {
                problem = headers.back() + W(": a feltétel nem kezdődhet rekordfejjel: ") + formula;
                return false;
            }
            lines.push_back(formula);
            lines.push_back(companion);
        }
    }
    std::string payload;
    for (const std::string_view line : lines) {
        // The reader splits at LF and drops a CR before it, so a break inside a line would change
        // where lines begin.
        if (hasLineBreak(line)) {
            problem = W("Sortörés egy sorban: ") + std::string(line);
            return false;
        }
        payload.append(line);
        payload.append("\r\n");
    }
    // Each of these texts is written as a short text, which has a 16-bit length.
    for (const std::string* header : {&content.headerA, &content.headerB, &content.formId}) {
        if (header->size() > 0xFFFF) {
            problem = W("Túl hosszú fejszöveg.");
            return false;
        }
    }
    std::string head;
    head.push_back('M');
    head.push_back(content.version);
    putShortText(head, content.headerB);
    // The head so far is 2 + 2 + headerB.size() bytes. Then come 8 bytes for the total and the
    // CRC, 2 plus the form identifier, 2 plus header A, 4 for the payload length, and the payload.
    // With empty texts and a 10-byte payload, the total is 4 + 8 + 2 + 2 + 4 + 10 = 30.
    const std::size_t total = head.size() + 8 + 2 + content.formId.size() + 2 +
                              content.headerA.size() + 4 + payload.size();
    // The total must fit the 32-bit size field that ReadAlgorithmFile compares with the byte
    // count.
    if (total > 0xFFFFFFFFu) {
        problem = W("Túl nagy algoritmusállomány.");
        return false;
    }
    // The fields are written in the order HeadReader reads them: total, CRC, form identifier,
    // header A, payload length.
    putU32(head, static_cast<std::uint32_t>(total));
    putU32(head, checksum::crc32(payload));
    putShortText(head, content.formId);
    putShortText(head, content.headerA);
    putU32(head, static_cast<std::uint32_t>(payload.size()));
    bytes = std::move(head);
    bytes.append(payload);
    return true;
}

}  // namespace zeno::calc
