/*
 * Converts algorithm content to and from its line-based UTF-8 source text. ReadAlgorithmSource
 * splits the input into numbered lines and passes each one to SourceReader. SourceReader converts
 * the line to single-byte text and acts on its first character or its key. Key lines set header
 * values or open a matrix row list or a formula record; '|' lines add rows to the open list; '='
 * and '>' lines add a formula and its message to the open record. The first bad line stops reading
 * with a numbered message, and finish then checks the records as a whole. WriteAlgorithmSource
 * writes the same syntax back in a fixed order.
 */
#include "calc/algorithm_source.h"

#include <array>
#include <utility>

#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;
using Kind = AlgorithmRecord::Kind;

// Variable types are written as these words and stored as these codes; a word not in the table is
// stored unchanged.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kTypeNames{
    {{"logical", "1"}, {"number", "2"}, {"text", "3"}}};

// The text after a one-character marker, one blank skipped.
std::string_view markedText(std::string_view line) {
    // Example: "| a b" gives "a b", "|  a" gives " a", and "|" gives empty text.
    line.remove_prefix(1);
    if (line.starts_with(' ')) line.remove_prefix(1);
    return line;
}

// Inverse of markedText: empty text gives the marker alone, which reads back as empty.
std::string marked(char marker, std::string_view text) {
    std::string line(1, marker);
    if (!text.empty()) {
        line += ' ';
        line += text;
    }
    return line;
}

// rows_ points at the row list that the next '|' line fills, and record_ at the record that the
// next '=' or '>' line fills. Both are cleared on every key line before a new matrix or record is
// added, so neither can point into a vector that has since grown.
class SourceReader {
  public:
    explicit SourceReader(AlgorithmFile& content) : content_(content) {}

    bool line(int number, std::string_view utf8, std::string& problem) {
        const text::EncodeResult encoded = text::fromUtf8(utf8);
        if (!encoded.ok())
            return fail(number, W("a Windows-1250 kódlapon nem ábrázolható karakter"), problem);
        const std::string_view text = encoded.bytes;
        // Empty lines and lines starting with ';' are skipped without closing the open matrix or
        // record.
        if (text.empty() || text.front() == ';') return true;
        if (text.front() == '|') {
            if (rows_ == nullptr) return fail(number, W("sor mátrix nélkül"), problem);
            // Row lines do not reset rows_, so rows go to the same list until the next key line.
            rows_->emplace_back(markedText(text));
            return true;
        }
        if (text.front() == '=' || text.front() == '>') return pairLine(number, text, problem);
        rows_ = nullptr;
        record_ = nullptr;
        // The key runs to the first '=' and the value is everything after it, '=' signs included.
        // "Matrices=" counts as having a value and is rejected as an unknown key.
        const std::size_t equals = text.find('=');
        const std::string_view key = text.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
        const bool hasValue = equals != std::string_view::npos;
        if (key == "SpecialMatrix" && !hasValue) {
            content_.hasSpecialMatrix = true;
            rows_ = &content_.specialMatrix;
        } else if (key == "Matrices" && !hasValue) {
            content_.hasMatrices = true;
        } else if (key == "FormChecks" && !hasValue) {
            startRecord(Kind::FormChecks, {});
        } else if (!hasValue) {
            return fail(number, W("ismeretlen sor"), problem);
        } else if (key == "Version") {
            // The version must be exactly one character from '2' to '4'.
            if (value.size() != 1 || value[0] < '2' || value[0] > '4')
                return fail(number, W("a változat 2, 3 vagy 4"), problem);
            content_.version = value[0];
        } else if (key == "FormId") {
            content_.formId = value;
        } else if (key == "HeaderA") {
            content_.headerA = value;
        } else if (key == "HeaderB") {
            content_.headerB = value;
        } else if (key == "Matrix") {
            content_.hasMatrices = true;
            AlgorithmMatrix& matrix = content_.matrices.emplace_back();
            matrix.name = value;
            rows_ = &matrix.rows;
        } else if (key == "Calc" || key == "FieldRules" || key == "PageRules") {
            // Calc, FieldRules and PageRules need a non-empty name; FormChecks takes none.
            if (value.empty()) return fail(number, W("hiányzó név"), problem);
            startRecord(key == "Calc"         ? Kind::Calculated
                        : key == "FieldRules" ? Kind::FieldRules
                                              : Kind::PageRules,
                        value);
        } else if (key == "Var") {
            // The last ';' splits name from type, so a name may contain ';'. Example:
            // "Var=a;b;number" gives name "a;b" and code "2". An empty name or type is rejected.
            const std::size_t semicolon = value.rfind(';');
            if (semicolon == std::string_view::npos || semicolon == 0 ||
                semicolon + 1 == value.size()) {
                return fail(number, W("a változó alakja: Var=név;típus"), problem);
            }
            std::string_view type = value.substr(semicolon + 1);
            for (const auto& [name, code] : kTypeNames) {
                if (type == name) type = code;
            }
            startRecord(Kind::Variable, value.substr(0, semicolon)).typeCode = type;
        } else {
            return fail(number, W("ismeretlen kulcs: ") + std::string(key), problem);
        }
        return true;
    }

    bool finish(int lines, std::string& problem) {
        // Version '3' implies a special matrix even without a SpecialMatrix line.
        if (content_.version == '3') content_.hasSpecialMatrix = true;
        for (const AlgorithmRecord& record : content_.records) {
            const bool single = record.kind == Kind::Calculated || record.kind == Kind::Variable;
            // A calculated or variable record must end with exactly one pair; the error carries
            // the last line's number.
            if (single && record.pairs.size() != 1) {
                return fail(lines, RecordHeader(record) + W(": pontosan egy képlet kell"), problem);
            }
        }
        return true;
    }

  private:
    AlgorithmRecord& startRecord(Kind kind, std::string_view name) {
        record_ = &content_.records.emplace_back();
        record_->kind = kind;
        record_->name = name;
        // Reset so that a '>' directly after a record header is rejected.
        pairOpen_ = false;
        return *record_;
    }

    bool pairLine(int number, std::string_view text, std::string& problem) {
        if (record_ == nullptr) return fail(number, W("képlet rekord nélkül"), problem);
        if (text.front() == '=') {
            record_->pairs.emplace_back(std::string(markedText(text)), std::string());
            pairOpen_ = true;
            return true;
        }
        if (!pairOpen_) return fail(number, W("üzenet képlet nélkül"), problem);
        // A '>' fills the last pair's message and closes it, so a second '>' in a row fails.
        record_->pairs.back().second = markedText(text);
        pairOpen_ = false;
        return true;
    }

    static bool fail(int number, const std::string& what, std::string& problem) {
        // The line number is put before the reason.
        problem = num::formatInt(number) + W(". sor: ") + what;
        return false;
    }

    AlgorithmFile& content_;
    std::vector<std::string>* rows_ = nullptr;
    AlgorithmRecord* record_ = nullptr;
    bool pairOpen_ = false;
};

}  // namespace

ReadValue<AlgorithmFile> ReadAlgorithmSource(std::string_view utf8) {
    using Result = ReadValue<AlgorithmFile>;
    AlgorithmFile content;
    SourceReader reader(content);
    std::string problem;
    int number = 0;
    // Lines are numbered from 1; a final '\n' empties the input, so no extra empty line is read,
    // and a '\r' before it is dropped.
    while (!utf8.empty()) {
        const std::size_t end = utf8.find('\n');
        std::string_view line = utf8.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!reader.line(++number, line, problem)) return Result::failure(std::move(problem));
        if (end == std::string_view::npos) break;
        utf8.remove_prefix(end + 1);
    }
    if (!reader.finish(number, problem)) return Result::failure(std::move(problem));
    return Result::success(std::move(content));
}

std::string WriteAlgorithmSource(const AlgorithmFile& content) {
    std::string out;
    const auto put = [&out](std::string_view cp1250) {
        out += text::toUtf8(cp1250);
        out += '\n';
    };
    // Header keys come first, then the special matrix, then the matrices, then each record after a
    // blank line.
    put(W("; Zeno algoritmusforrás"));
    put(std::string("Version=") + content.version);
    put("FormId=" + content.formId);
    put("HeaderA=" + content.headerA);
    put("HeaderB=" + content.headerB);
    if (content.hasSpecialMatrix) {
        put("SpecialMatrix");
        for (const std::string& line : content.specialMatrix) put(marked('|', line));
    }
    // The Matrices marker is written only when flagged, while Matrix lines follow whenever
    // matrices exist.
    if (content.hasMatrices) put("Matrices");
    for (const AlgorithmMatrix& matrix : content.matrices) {
        put("Matrix=" + matrix.name);
        for (const std::string& row : matrix.rows) put(marked('|', row));
    }
    for (const AlgorithmRecord& record : content.records) {
        out += '\n';
        switch (record.kind) {
            case Kind::Calculated:
                put("Calc=" + record.name);
                break;
            case Kind::FieldRules:
                put("FieldRules=" + record.name);
                break;
            case Kind::PageRules:
                put("PageRules=" + record.name);
                break;
            case Kind::FormChecks:
                put("FormChecks");
                break;
            case Kind::Variable: {
                std::string type = record.typeCode;
                for (const auto& [name, code] : kTypeNames) {
                    // Codes go back to their words; an unknown code is written unchanged.
                    if (type == code) type = name;
                }
                put("Var=" + record.name + ";" + type);
                break;
            }
        }
        for (const auto& [formula, companion] : record.pairs) {
            put(marked('=', formula));
            // An empty message is not written; reading leaves it empty anyway.
            if (!companion.empty()) put(marked('>', companion));
        }
    }
    return out;
}

}  // namespace zeno::calc
