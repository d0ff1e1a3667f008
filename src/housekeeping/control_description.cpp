/*
 * Reads, checks and writes control descriptions. controlLines splits the bytes, and
 * controlChecksum sums every line after the first. parseControlDescription compares that sum with
 * the number on the first line before parseBody reads the header keys and the "File" blocks. Every
 * failure inside is thrown as Damaged and turned into one message naming the file, so a caller
 * gets either a whole description or none. writeControlDescription sums the same lines with the
 * same CR LF weight, so lines without embedded line breaks read back with a matching checksum.
 */
#include "housekeeping/control_description.h"

#include <optional>

#include "platform/files.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::housekeeping {

namespace {

// Thrown inside the parser; the public function turns it into the damaged message.
struct Damaged {};

// The lengths used when a B or S field gives no length, or a length that is not digits (10), and
// when a counter field does the same (6).
constexpr std::size_t kDefaultFormFieldLength = 10;
constexpr std::size_t kDefaultCounterLength = 6;

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A number written with digits only (blanks around it allowed); nullopt otherwise. Values
// above kMaxControlFieldLength all answer kMaxControlFieldLength + 1.
std::optional<std::size_t> digitsValue(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // The clamp is applied after every digit, so a run of digits of any length cannot wrap
        // around std::size_t.
        value =
            std::min(value * 10 + static_cast<std::size_t>(c - '0'), kMaxControlFieldLength + 1);
    }
    return value;
}

// A missing or non-numeric length falls back silently, but a numeric one above the limit is
// damage. For a B field: "abc" gives 10, "70000" throws Damaged, and "0" is accepted as 0.
std::size_t lengthOf(std::string_view text, std::size_t fallback) {
    const std::optional<std::size_t> value = digitsValue(text);
    if (!value) return fallback;
    if (*value > kMaxControlFieldLength) throw Damaged{};
    return *value;
}

// "key=value" with the key matched without regard to case; nullopt for another key.
std::optional<std::string_view> valueOf(std::string_view line, std::string_view keyUtf8) {
    // The split is at the first '=', so the value may itself contain further '=' characters.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    if (!text::equalsIgnoreCase(trimmed(line.substr(0, eq)), text::W(keyUtf8))) return std::nullopt;
    return trimmed(line.substr(eq + 1));
}

// Always yields at least one part, and empty parts are kept. Example: "a,,b" gives "a", "", "b";
// "" gives one empty part. On the last part comma is npos, and substr clamps the length to the
// end.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t comma = text.find(',', at);
        parts.push_back(text.substr(at, comma - at));
        if (comma == std::string_view::npos) return parts;
        at = comma + 1;
    }
}

// A field line "name=<letter><settings>"; nullopt for a line that is none.
std::optional<ControlField> parseField(std::string_view line) {
    const std::size_t eq = line.find('=');
    // At least one character must follow '=' for the letter. The settings start right after the
    // letter.
    if (eq == std::string_view::npos || eq + 1 >= line.size()) return std::nullopt;
    ControlField field;
    field.name = std::string(trimmed(line.substr(0, eq)));
    field.letter = line[eq + 1];
    const std::string_view detail = line.substr(eq + 2);
    switch (field.letter) {
        case 'B':
        case 'S': {
            const std::vector<std::string_view> parts = splitAtCommas(detail);
            field.label = std::string(trimmed(parts[0]));
            field.length = parts.size() > 1 ? lengthOf(parts[1], kDefaultFormFieldLength)
                                            : kDefaultFormFieldLength;
            for (std::size_t i = 2; i < parts.size(); ++i) {
                const std::optional<std::size_t> id = digitsValue(parts[i]);
                // An id that is not digits, or that is above 0xFFFF, is stored as -1 rather than
                // dropped. Its position in the list is kept, which idForRow relies on.
                field.ids.push_back(id && *id <= 0xFFFF ? static_cast<int>(*id) : -1);
            }
            return field;
        }
        case 'K':
            // The constant is not trimmed, so any blanks in it are part of the record and of its
            // length.
            field.constant = std::string(detail);
            if (field.constant.size() > kMaxControlFieldLength) throw Damaged{};
            field.length = field.constant.size();
            return field;
        case 'R':
        case 'H':
        case 'T':
            field.length = lengthOf(detail, kDefaultCounterLength);
            return field;
        // A line with an unknown letter is skipped, not treated as damage.
        default:
            return std::nullopt;
    }
}

bool startsBlock(std::string_view line) {
    return line.starts_with("File");
}

ControlDescription parseBody(const std::vector<std::string_view>& lines) {
    ControlDescription description;
    bool haveType = false;
    bool haveCount = false;
    std::size_t at = 1;
    for (; at < lines.size() && !startsBlock(lines[at]); ++at) {
        if (const auto type = valueOf(lines[at], "Nyomtatványtípus")) {
            description.formType = std::string(*type);
            haveType = true;
        } else if (const auto one = valueOf(lines[at], "EgyDATból")) {
            // Only exactly "1" sets true; any other value sets false. A missing key keeps the
            // default, true.
            description.oneDataFile = *one == "1";
        } else if (const auto count = valueOf(lines[at], "KimenetekSzáma")) {
            const std::optional<std::size_t> n = digitsValue(*count);
            if (!n) throw Damaged{};
            description.outputCount = *n;
            haveCount = true;
        }
    }
    // The form type and the output count are required, and a count of zero is damage.
    if (!haveType || !haveCount || description.outputCount == 0) throw Damaged{};
    // With too many outputs the blocks are not read at all; the limit message comes later, when
    // the export is built.
    if (description.tooManyOutputs()) return description;

    // Exactly outputCount blocks are read; any blocks after them are ignored.
    while (description.outputs.size() < description.outputCount) {
        if (at >= lines.size()) throw Damaged{};  // fewer blocks than the count
        ControlOutput& output = description.outputs.emplace_back();
        bool haveExtension = false;
        // `at` sits on the "File" line here. The two lines after it are taken as settings and
        // never as fields, so an extension given on a third line is damage.
        ++at;  // the "File" line
        for (std::size_t settings = 0; settings < 2 && at < lines.size() && !startsBlock(lines[at]);
             ++settings, ++at) {
            if (const auto extension = valueOf(lines[at], "Kiterjesztés")) {
                output.extension = std::string(*extension);
                haveExtension = true;
            }
        }
        if (!haveExtension) throw Damaged{};
        // The remaining lines up to the next "File" line are fields. Lines that parseField refuses
        // are dropped.
        for (; at < lines.size() && !startsBlock(lines[at]); ++at) {
            if (std::optional<ControlField> field = parseField(lines[at]))
                output.fields.push_back(std::move(*field));
        }
    }
    return description;
}

}  // namespace

// Empty text gives no lines, and "a\r\nb\n" gives "a", "b". Only one CR before each LF is removed.
std::vector<std::string_view> controlLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

std::uint64_t controlChecksum(const std::vector<std::string_view>& lines) {
    std::uint64_t sum = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        for (const char c : lines[i]) sum += static_cast<unsigned char>(c);
        sum += '\r' + '\n';
    }
    return sum;
}

ControlDescriptionRead parseControlDescription(std::string_view bytes, std::string_view fileName) {
    ControlDescriptionRead read;
    const std::vector<std::string_view> lines = controlLines(bytes);
    // A file of four lines or fewer is flagged as ignored with no message and no checksum test.
    if (lines.size() <= 4) {
        read.ignored = true;
        return read;
    }
    try {
        // A first line that is not an integer, or is negative, is damage just like a wrong sum.
        const std::optional<std::int64_t> checksum = num::parseInt(trimmed(lines[0]));
        if (!checksum || *checksum < 0 ||
            static_cast<std::uint64_t>(*checksum) != controlChecksum(lines))
            throw Damaged{};
        read.value = parseBody(lines);
        read.ok = true;
    } catch (const Damaged&) {
        read.message =
            text::W("A(z) ") + std::string(fileName) + text::W(" állomány megsérült !!!");
    }
    return read;
}

ControlDescriptionRead readControlDescription(const std::filesystem::path& file) {
    const ReadValue<std::string> bytes = files::readFile(file, kMaxControlDescriptionBytes);
    // A read failure passes on the file layer's message; ignored stays false.
    if (!bytes.ok) {
        ControlDescriptionRead read;
        read.message = bytes.message;
        return read;
    }
    return parseControlDescription(bytes.value, files::textFromPath(file.filename()));
}

std::string writeControlDescription(const std::vector<std::string>& lines) {
    // An empty first entry takes the checksum line's position, so controlChecksum, which skips
    // index 0, sums exactly the given lines.
    std::vector<std::string_view> all{std::string_view()};
    all.insert(all.end(), lines.begin(), lines.end());
    std::string out = num::formatInt(static_cast<std::int64_t>(controlChecksum(all))) + "\r\n";
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

}  // namespace zeno::housekeeping
