/*
 * Reads the XML check file line by line and prepares instances for loading. XmlLineReader pulls
 * blocks of one mebibyte and cuts them at line feeds, counting the lines returned and the bytes
 * consumed. checkFirstLine and checkSecondLine test the declaration and the root line and return
 * an empty string when a line passes. firstInstanceOf uses the reader to cut out the first
 * <nyomtatvany> block, puts a Windows-1250 declaration in front, and recodes UTF-8 files with
 * instanceToCp1250.
 */
#include "submission/xml_check_scan.h"

#include <cstring>

#include "platform/text_codec.h"
#include "submission/xml_check.h"

namespace zeno::submission {
namespace {

using text::W;

// One read fills up to 1 MiB, and a line may span several refills.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// The UTF-8 byte order mark is skipped before the first line is checked.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A trailing CR is dropped as well, for lines that end in CRLF.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Takes `word` (case-insensitive) from the front of `rest` after any blanks.
bool take(std::string_view& rest, std::string_view word) {
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    // On failure the word is not consumed, but the leading blanks have already been removed from
    // rest.
    if (rest.size() < word.size() || !text::equalsIgnoreCase(rest.substr(0, word.size()), word))
        return false;
    rest.remove_prefix(word.size());
    return true;
}

// A quoted value from the front of `rest` after any blanks.
std::optional<std::string_view> takeQuoted(std::string_view& rest) {
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    // Single or double quotes are accepted, and the value runs to the next matching quote and may
    // be empty. Without a closing quote, rest keeps the quote with its leading blanks already
    // stripped.
    if (rest.empty() || (rest.front() != '"' && rest.front() != '\'')) return std::nullopt;
    const char quote = rest.front();
    const std::size_t end = rest.find(quote, 1);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view value = rest.substr(1, end - 1);
    rest.remove_prefix(end + 1);
    return value;
}

bool containsIgnoreCase(std::string_view haystack, std::string_view needle) {
    // Only the haystack is lowered, so needle must be given in lower case.
    return text::toLower(haystack).find(needle) != std::string::npos;
}

// The name of the element whose text holds byte `at` of `chunk`.
std::string elementAt(std::string_view chunk, std::size_t at) {
    // Steps back over closing tags to the nearest opening tag, so text after "</nev>" inside
    // "<adozo><nev>x</nev>" is attributed to "nev".
    std::size_t open = chunk.rfind('<', at);
    while (open != std::string_view::npos && open + 1 < chunk.size() && chunk[open + 1] == '/')
        open = open == 0 ? std::string_view::npos : chunk.rfind('<', open - 1);
    if (open == std::string_view::npos) return {};
    const std::size_t end = chunk.find_first_of(" \t\r\n/>", open + 1);
    return std::string(chunk.substr(open + 1, end == std::string_view::npos ? 0 : end - open - 1));
}

}  // namespace

// If the file fails to open, file_ stays null and next reports End at once.
XmlLineReader::XmlLineReader(const std::filesystem::path& file)
    : file_(std::fopen(file.c_str(), "rb")), buffer_(kBufferSize) {}

XmlLineReader::~XmlLineReader() {
    if (file_ != nullptr) std::fclose(file_);
}

// Each fill overwrites the buffer from its start and resets at_, the read position inside it.
bool XmlLineReader::fill() {
    if (file_ == nullptr) return false;
    size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    at_ = 0;
    return size_ > 0;
}

XmlLineReader::Read XmlLineReader::next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        // The buffer is refilled only when it is used up. A failed refill ends the line, so a last
        // line without a line feed is still returned.
        if (at_ == size_ && !fill()) break;
        any = true;
        const char* start = buffer_.data() + at_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', size_ - at_));
        const std::size_t count =
            lf != nullptr ? static_cast<std::size_t>(lf - start) : size_ - at_;
        // The limit applies to the whole line so far and is checked before appending. On TooLong,
        // line holds only the earlier parts and the over-long block stays unconsumed.
        if (line.size() + count > kXmlCheckLineLimit) return Read::TooLong;
        line.append(start, count);
        at_ += count;
        position_ += count;
        if (lf != nullptr) {
            // The line feed is consumed and counted in position_ but not stored.
            ++at_;
            ++position_;
            break;
        }
    }
    // End is returned only when nothing at all was read; an empty line between two line feeds is
    // still a Line.
    if (!any) return Read::End;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineNumber_;
    return Read::Line;
}

// May refill the buffer, and next continues from the refilled block, so no data is lost.
bool XmlLineReader::atEnd() {
    return at_ == size_ && !fill();
}

// Decodes UTF-8 by hand and maps each code point to one Windows-1250 byte. Any malformed sequence
// or unmappable character sets error and returns none.
std::optional<std::string> instanceToCp1250(std::string_view utf8, std::string& error) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // Lead bytes 0x80 to 0xC1 are continuation bytes or overlong two-byte leads and get length
        // 0.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || i + length > utf8.size()) {
            error = W("Súlyos hiba! Érvénytelen UTF-8 kódolás");
            return std::nullopt;
        }
        // Keeps the lead byte's payload bits. For lead 0xC5, 0xFF >> 3 = 0x1F gives 0x05, and
        // continuation 0x91 then makes (0x05 << 6) | 0x11 = 0x151.
        char32_t code = lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                error = W("Súlyos hiba! Érvénytelen UTF-8 kódolás");
                return std::nullopt;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // The 0xC2 lower bound already excluded two-byte overlongs. Surrogates and values above
        // 0x10FFFF are rejected here.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            error = W("Súlyos hiba! Érvénytelen UTF-8 kódolás");
            return std::nullopt;
        }
        // Tilde and circumflex o and u are mapped to the double-acute letters before the code-page
        // lookup.
        switch (code) {
            case U'\u00F5':
                code = U'\u0151';
                break;  // õ → ő
            case U'\u00FB':
                code = U'\u0171';
                break;  // û → ű
            case U'\u00D5':
                code = U'\u0150';
                break;  // Õ → Ő
            case U'\u00DB':
                code = U'\u0170';
                break;  // Û → Ű
            default:
                break;
        }
        const int byte = text::fromUnicode(code);
        if (byte < 0) {
            // The message names the element around the offending byte, located in the UTF-8 text.
            error = W("Súlyos hiba! A(z) <") + elementAt(utf8, i) +
                    W("> elemben Windows-1250 kódlapon nem ábrázolható karakter van!");
            return std::nullopt;
        }
        out.push_back(static_cast<char>(byte));
        i += length;
    }
    return out;
}

// Returns none when the first line is not a valid declaration, when the instance grows past
// kXmlCheckInstanceLimit or never closes, or when UTF-8 recoding fails.
std::optional<std::string> firstInstanceOf(const std::filesystem::path& file) {
    XmlLineReader reader(file);
    std::string line, encoding;
    if (reader.next(line) != XmlLineReader::Read::Line || !checkFirstLine(line, &encoding).empty())
        return std::nullopt;
    // The chunk always carries a Windows-1250 declaration, which matches its content once any
    // recoding is done.
    std::string chunk = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n";
    bool inside = false;
    while (reader.next(line) == XmlLineReader::Read::Line) {
        // Lines before the first <nyomtatvany> are skipped. From there each line is kept, with a
        // line feed, up to the closing tag.
        inside = inside || line.find("<nyomtatvany>") != std::string::npos;
        if (!inside) continue;
        if (chunk.size() + line.size() > kXmlCheckInstanceLimit) return std::nullopt;
        chunk += line;
        chunk += '\n';
        if (line.find("</nyomtatvany>") == std::string::npos) continue;
        // encoding holds the lower-cased name, so only "utf-8" needs recoding.
        if (encoding != "utf-8") return chunk;
        std::string error;
        return instanceToCp1250(chunk, error);
    }
    return std::nullopt;
}

// Each failed step returns its message. An empty result means the declaration passed, and
// encoding, when given, receives the lower-cased name.
std::string checkFirstLine(std::string_view line, std::string* encoding) {
    const std::string prefix = W("Súlyos hiba! ") + W("Az XML file első sora formailag hibás! ");
    if (line.starts_with(kBom)) line.remove_prefix(kBom.size());
    if (line.empty() || line.front() != '<') return prefix + W("Nem a \"<\" áll a sor kezdetén!");
    if (containsIgnoreCase(line, "<!doctype"))
        return W("Súlyos hiba! Az XML file DOCTYPE deklarációt tartalmaz!");
    std::string_view rest = line;
    if (!take(rest, "<?xml ")) return prefix + W("A \"<?xml \" nem található!");
    if (!take(rest, "version=")) return prefix + W("A \"version=\" nem található!");
    // A version other than "1.0" gets the bare prefix with no detail.
    if (takeQuoted(rest) != std::optional<std::string_view>("1.0")) return prefix;
    if (!take(rest, "encoding=")) return prefix + W("Nincs megadva a kódolás!");
    const std::optional<std::string_view> name = takeQuoted(rest);
    const std::string lower = name ? text::toLower(*name) : std::string();
    if (lower != "windows-1250" && lower != "utf-8")
        return prefix + W("A kódolás csak \"windows-1250\" vagy \"utf-8\" lehet!");
    // The test covers the whole line, so anything may stand between the encoding value and the
    // closing "?>".
    if (!trimmed(line).ends_with("?>")) return prefix + W("A \"?>\" nem található!");
    if (encoding != nullptr) *encoding = lower;
    return {};
}

// The root line must open nyomtatvanyok with xmlns equal to formNamespace and end with only ">"
// after it. Keywords match case-insensitively, but the namespace must match exactly.
std::string checkSecondLine(std::string_view line, std::string_view formNamespace) {
    const std::string prefix = W("Súlyos hiba! Az XML file második sora formailag hibás! ");
    std::string_view rest = line;
    if (!take(rest, "<nyomtatvanyok ")) return prefix + W("A \"<nyomtatvanyok \" nem található!");
    if (!take(rest, "xmlns=")) return prefix + W("A \"xmlns=\" nem található!");
    if (takeQuoted(rest) != std::optional<std::string_view>(formNamespace))
        return prefix + W("A \"") + std::string(formNamespace) + W("\" nem található!");
    if (trimmed(rest) != ">") return prefix + W("A \">\" nem található!");
    return {};
}

}  // namespace zeno::submission
