/*
 * Converts between a form and its readable source. readTemplateSource runs a SourceReader that
 * converts and checks each line. The reader collects the header values and common items into a
 * TNYRec and a position list, and rejoins the element groups into a Windows-1250 text body with
 * CRLF line ends. The form is cleared and built with TemplateLoader only after every line has
 * passed, exactly as for a template's text body. writeTemplateSource goes the other way: it writes
 * the header keys, the known common items and every property of every element, then turns the text
 * into UTF-8 with LF line ends.
 */
#include "form/template_source.h"

#include <utility>
#include <vector>

#include "form/common_items.h"
#include "form/element_properties.h"
#include "form/template_loader.h"
#include "form/template_writer.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

using text::W;

// Splits at LF and drops one CR before it, so CRLF and LF sources read alike. A final line break
// adds no empty line, while blank lines inside are kept for read to skip: "a\r\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Element kinds are stored as their letters, so the letter converts directly.
ElementKind kindOf(char letter) {
    return static_cast<ElementKind>(letter);
}

// The same seven letters the loader handles; the '\0' from a bare ':' is not among them.
bool knownKind(char letter) {
    return std::string_view("PBDTISA").find(letter) != std::string_view::npos;
}

std::optional<std::uint16_t> word(std::string_view text) {
    const auto value = num::parseInt(text);
    // Only 0 to 65535 fits the 16-bit header values and identifiers.
    if (!value || *value < 0 || *value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

// "major.minor" → major × 256 + minor.
std::optional<std::uint16_t> version(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const auto major = num::parseInt(text.substr(0, dot));
    const auto minor = num::parseInt(text.substr(dot + 1));
    if (!major || !minor || *major < 0 || *major > 255 || *minor < 0 || *minor > 255)
        return std::nullopt;
    // For example "1.10" gives 266, while "1", "1.256" and "-1.0" are refused.
    return static_cast<std::uint16_t>(*major * 256 + *minor);
}

class SourceReader {
  public:
    SourceReader(TNY& form) : form_(form) {}

    // The form is touched only after every line has been converted, checked and sorted into header
    // values or body lines.
    bool read(std::string_view utf8, std::string* error) {
        const std::vector<std::string_view> lines = splitLines(utf8);
        std::vector<std::uint16_t> items;
        std::string body;
        char kind = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // One-based, for messages.
            line_ = i + 1;
            // Each line is converted to Windows-1250 before it is checked, and a character that
            // code page cannot hold refuses the source.
            const text::EncodeResult converted = text::fromUtf8(lines[i]);
            if (!converted.ok())
                return fail(W("Windows-1250 kódlapon nem ábrázolható karakter"), error);
            const std::string& line = converted.bytes;
            // Comment lines are recognised only by ';' as the very first byte.
            if (line.empty() || line.front() == ';') continue;
            if (line.front() == ':') {
                // Header keys are accepted only before the first group line. After it, every
                // NAME=value line is checked against the current kind's properties, so a header
                // key there is refused unless the kind has a property of that name.
                kind = line.size() > 1 ? line[1] : '\0';
                if (!knownKind(kind)) return fail(W("ismeretlen elemfajta: ") + line, error);
                // Group lines and accepted property lines are rejoined with CRLF for readTextBody.
                body += line + "\r\n";
                continue;
            }
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos) return fail(W("hiányzik az \"=\" jel"), error);
            const std::string_view name = std::string_view(line).substr(0, equals);
            const std::string_view value = std::string_view(line).substr(equals + 1);
            if (kind == 0) {
                if (!header(name, value, items, error)) return false;
            } else if (findTemplateProperty(kindOf(kind), name) == nullptr) {
                return fail(W("ismeretlen tulajdonság: ") + std::string(name), error);
            } else {
                body += line + "\r\n";
            }
        }
        // Reset so that errors from the loader carry no line number.
        line_ = 0;
        try {
            form_.Clear();
            // Loading is set and reset here by hand on both exits.
            form_.Loading = true;
            TemplateLoader loader(form_);
            loader.applyHeader(record_, items);
            loader.readTextBody(body);
            loader.finish();
            form_.Loading = false;
            return true;
        } catch (const TemplateError& e) {
            form_.Clear();
            form_.Loading = false;
            return fail(e.what(), error);
        }
    }

  private:
    bool header(std::string_view name, std::string_view value, std::vector<std::uint16_t>& items,
                std::string* error) {
        // Header keys match regardless of case.
        const auto is = [&](std::string_view key) { return text::equalsIgnoreCase(name, key); };
        if (is("FormId")) {
            record_.FormId = value;
        } else if (is("FormVersion")) {
            const auto v = version(value);
            if (!v) return fail(W("hibás verziószám (major.minor): ") + std::string(value), error);
            record_.FormVersion = *v;
        } else if (is("TemplateNumber")) {
            record_.TemplateNumber = value;
        } else if (is("Remark")) {
            record_.Remark = value;
        } else if (is("HeaderWord") || is("NextDataId")) {
            const auto v = word(value);
            if (!v) return fail(W("hibás szám: ") + std::string(value), error);
            (is("HeaderWord") ? record_.HeaderWord : record_.NextDataId) = *v;
        } else if (is("CreatedAt")) {
            // Taken when it is a time in the header's form; another text is read past.
            createdAt_ = parseCreationTime(value);
        } else if (is("CommonItem")) {
            // The name and the _DID are split at the last ';', so a name may itself contain ';'.
            // Without any ';' the _DID is missing and the line is refused.
            const std::size_t semicolon = value.rfind(';');
            const auto position = commonItemPosition(value.substr(0, semicolon));
            const auto did = semicolon == std::string_view::npos
                                 ? std::nullopt
                                 : word(value.substr(semicolon + 1));
            // kNoCommonItem marks an unused position in the list, so it cannot be given as an
            // identifier.
            if (!position || !did || *did == kNoCommonItem) {
                return fail(W("hibás közös adat (név;azonosító): ") + std::string(value), error);
            }
            // The list is padded with unused markers up to the position, and a repeated name
            // overwrites the earlier line. An item at position 5 alone gives six entries, five of
            // them kNoCommonItem.
            if (items.size() <= *position) items.resize(*position + 1, kNoCommonItem);
            items[*position] = *did;
        } else {
            return fail(W("ismeretlen fejléc-kulcs: ") + std::string(name), error);
        }
        return true;
    }

    // Puts the line number in front when one is set, and always returns false so callers can
    // return its result directly.
    bool fail(const std::string& message, std::string* error) const {
        if (error != nullptr) {
            *error = line_ > 0
                         ? num::formatInt(static_cast<long long>(line_)) + W(". sor: ") + message
                         : message;
        }
        return false;
    }

  public:
    const std::optional<LocalDateTime>& createdAt() const { return createdAt_; }

  private:
    TNY& form_;
    TNYRec record_;
    std::optional<LocalDateTime> createdAt_;
    std::size_t line_ = 0;
};

}  // namespace

TemplateSourceRead readTemplateSource(TNY& form, std::string_view utf8) {
    std::string error;
    SourceReader reader(form);
    TemplateSourceRead result;
    result.ok = reader.read(utf8, &error);
    if (!result.ok) {
        // On refusal the message moves into the result and createdAt stays empty.
        result.message = std::move(error);
        return result;
    }
    result.createdAt = reader.createdAt();
    return result;
}

std::string writeTemplateSource(TNY& form, std::string_view createdAt) {
    // Lines are built with CRLF like the template body; at the end the whole text becomes UTF-8
    // and every CR is dropped, leaving LF line ends.
    std::string source = W("; Zeno nyomtatványsablon forrása\r\n");
    const auto line = [&](std::string_view key, const std::string& value) {
        source += key;
        source += '=';
        source += value;
        source += "\r\n";
    };
    line("FormId", form.FormId);
    line("FormVersion", form.formVersionText());
    line("TemplateNumber", num::formatInt(form.TemplateNumber));
    line("Remark", templateRemark(form));
    line("HeaderWord", num::formatInt(form.HeaderWord));
    line("NextDataId", num::formatInt(form.NextDataId));
    // CreatedAt is written only when one is given.
    if (!createdAt.empty()) line("CreatedAt", std::string(createdAt));
    for (const auto& item : form.CommonItems()) {
        // Only items with a known name are written, since the source reader refuses any other
        // name.
        if (isKnownCommonItem(item->props().Name)) {
            line("CommonItem", item->props().Name + ";" + num::formatInt(item->props().DataEdit));
        }
    }
    // The body lists every property, not only the changes from the previous element.
    source += templateBodyLines(form, true);
    std::string lf;
    lf.reserve(source.size());
    for (const char c : text::toUtf8(source)) {
        if (c != '\r') lf += c;
    }
    return lf;
}

}  // namespace zeno::form
