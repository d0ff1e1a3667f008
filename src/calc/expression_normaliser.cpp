/*
 * Normalises a formula's text before parsing, copying quoted runs unchanged. Outside them, it
 * spaces parentheses, turns line breaks and tabs into spaces, and replaces the word operators with
 * "||" and "&&" and the arrows with single bytes. It then drops every blank and lower-cases the
 * rest. ParenthesesBalanced checks the nesting of the result.
 */
#include "calc/expression_normaliser.h"

#include <array>
#include <utility>

#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool matchesIgnoreCase(std::string_view text, std::size_t at, std::string_view lowerPattern) {
    // The length check is written as a difference so it cannot overflow; callers keep at below
    // text.size().
    if (text.size() - at < lowerPattern.size()) return false;
    for (std::size_t i = 0; i < lowerPattern.size(); ++i) {
        if (text::toLower(static_cast<unsigned char>(text[at + i])) !=
            static_cast<unsigned char>(lowerPattern[i])) {
            return false;
        }
    }
    return true;
}

// Replaces every occurrence, left to right and without overlap, as the word operators need.
std::string replaceAll(const std::string& text, std::string_view lowerPattern,
                       std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (matchesIgnoreCase(text, i, lowerPattern)) {
            out += replacement;
            i += lowerPattern.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Step 1 on one stretch of text outside quoted runs.
std::string replaceOperators(std::string text) {
    static const std::string kAnd = " " + text::W("és") + " ";
    // Order matters: parentheses are spaced first, so "(a)or(b)" becomes " (a) or (b) " and " or "
    // then matches; "<=>" is replaced before "=>" so its tail is not read as an implication.
    const std::array<std::pair<std::string_view, std::string_view>, 11> replacements = {{
        {"(", " ("},
        {")", ") "},
        {"\n", " "},
        {"\r", " "},
        {"\t", " "},
        {" vagy ", " || "},
        {" or ", " || "},
        {kAnd, " && "},
        {" and ", " && "},
        {"<=>", "\xD7"},
        {"=>", "\xBB"},
    }};
    for (const auto& [pattern, replacement] : replacements)
        text = replaceAll(text, pattern, replacement);
    return text;
}

// Step 2 on one stretch of text outside quoted runs.
void appendCompacted(std::string& out, std::string_view text) {
    for (const char c : text) {
        // Every blank is dropped, so word operators must already have been replaced in step 1.
        if (!isBlank(c)) out += static_cast<char>(text::toLower(static_cast<unsigned char>(c)));
    }
}

}  // namespace

// Covers the opening quote through the next character of the same kind, or to the end of the text
// if unclosed; in `x"ab"y` from index 1 the length is 4.
std::size_t QuotedRunLength(std::string_view text, std::size_t start) {
    const std::size_t close = text.find(text[start], start + 1);
    return close == std::string_view::npos ? text.size() - start : close - start + 1;
}

std::string NormaliseFormula(std::string_view formula) {
    std::string out;
    out.reserve(formula.size());
    std::size_t i = 0;
    while (i < formula.size()) {
        std::size_t quote = i;
        while (quote < formula.size() && !IsQuote(formula[quote])) ++quote;
        appendCompacted(out, replaceOperators(std::string(formula.substr(i, quote - i))));
        if (quote == formula.size()) break;
        const std::size_t length = QuotedRunLength(formula, quote);
        out += formula.substr(quote, length);
        i = quote + length;
    }
    return out;
}

bool ParenthesesBalanced(std::string_view normalised) {
    long depth = 0;
    for (const char c : normalised) {
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // Fails as soon as a closing parenthesis has no opener, so ")(" is unbalanced even
            // though its counts match.
            if (--depth < 0) return false;
        }
    }
    return depth == 0;
}

}  // namespace zeno::calc
