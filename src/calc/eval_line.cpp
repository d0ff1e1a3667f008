/*
 * Builds the one-line report of an evaluated formula. EvalLine joins the result code, value, empty
 * flag, error and warning with tabs, and passes each text through EscapedField. EscapedField
 * escapes line breaks, tabs and backslashes, then converts the Windows-1250 text to UTF-8.
 */
#include "calc/eval_line.h"

#include "calc/expression_tree.h"
#include "platform/text_codec.h"

namespace zeno::calc {

std::string EscapedField(std::string_view cp1250) {
    std::string escaped;
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        const char c = cp1250[i];
        if (c == '\n' || c == '\r') {
            // A pair of different line-break characters is one line break.
            const char next = i + 1 < cp1250.size() ? cp1250[i + 1] : '\0';
            // Example: "a\r\nb" gives one "\n" escape, while "a\n\nb" gives two, because a
            // repeated identical break character starts a new line break.
            if ((next == '\n' || next == '\r') && next != c) ++i;
            escaped += "\\n";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c == '\\') {
            escaped += "\\\\";
        } else {
            escaped += c;
        }
    }
    return text::toUtf8(escaped);
}

std::string EvalLine(const TKif& kif) {
    std::string line = std::to_string(static_cast<int>(kif.ResultCode()));
    line += '\t';
    line += EscapedField(kif.Value());
    line += '\t';
    line += kif.Empty() ? '1' : '0';
    line += '\t';
    line += EscapedField(kif.Error());
    line += '\t';
    line += EscapedField(kif.Warning());
    return line;
}

}  // namespace zeno::calc
