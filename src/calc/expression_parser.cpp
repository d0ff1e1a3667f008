// Compiling a formula: normalisation, the parenthesis check and the recursive split of the
// normalised text into nodes.
//
// A piece of text becomes, in this order of trial:
//   1. (after its enclosing parentheses are stripped) an operator node, split at the rightmost
//      top-level occurrence of the loosest operator that occurs at top level at all;
//   2. a function call, when the name before the first "(" is registered;
//   3. a variable, when the hooks accept the piece as a variable name;
//   4. a constant: quoted text, "true"/"false", a number, or else an unusable constant.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/calc_messages.h"
#include "calc/expression_normaliser.h"
#include "calc/expression_tree.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

struct OperatorText {
    std::string_view text;
    Muvelet op;
};

// Loosest binding first; the first of them found anywhere at top level splits the piece.
constexpr std::array<OperatorText, 15> kOperators = {{
    {"\xBB", Muvelet::Imp},
    {"\xD7", Muvelet::Equ},
    {"||", Muvelet::Or},
    {"xor", Muvelet::Xor},
    {"&&", Muvelet::And},
    {"<>", Muvelet::NotEqual},
    {"<=", Muvelet::SmallEqual},
    {">=", Muvelet::BigEqual},
    {"<", Muvelet::Small},
    {"=", Muvelet::Equal},
    {">", Muvelet::Big},
    {"+", Muvelet::Sum},
    {"-", Muvelet::Sub},
    {"*", Muvelet::Mul},
    {"/", Muvelet::Div},
}};

// For every byte, the operators (as bits by their position in kOperators) that start with it.
constexpr std::array<uint16_t, 256> kOperatorsStartingWith = [] {
    std::array<uint16_t, 256> table{};
    for (std::size_t k = 0; k < kOperators.size(); ++k) {
        table[static_cast<unsigned char>(kOperators[k].text.front())] |=
            static_cast<uint16_t>(1u << k);
    }
    return table;
}();

// A "-" right after one of these is the sign of the operand, not an operator.
bool isOperatorBeforeSign(char c) {
    return c == kImplicationChar || c == kEquivalenceChar || c == '<' || c == '=' || c == '>' ||
           c == '+' || c == '-' || c == '*' || c == '/';
}

bool isNameCharacter(unsigned char c) {
    static const std::string accented = text::W("ÁÉÍÓÖŐÚÜŰáéíóöőúüű");
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           accented.find(static_cast<char>(c)) != std::string::npos;
}

bool isLogicalLiteral(std::string_view piece) {
    return piece == kTrue || piece == kFalse;
}

class Builder {
  public:
    Builder(std::string_view text, KifHooks& hooks, std::string& kifError)
        : text_(text), hooks_(hooks), kifError_(kifError), match_(text.size(), -1) {
        // The closing parenthesis of every "(" by plain counting (quotes included, as the
        // parenthesis check counts); the text is balanced.
        std::vector<int32_t> open;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '(') {
                open.push_back(static_cast<int32_t>(i));
            } else if (text[i] == ')' && !open.empty()) {
                match_[static_cast<std::size_t>(open.back())] = static_cast<int32_t>(i);
                open.pop_back();
            }
        }
    }

    int maxDepth = 1;

    std::unique_ptr<TKifAtom> Build(std::size_t begin, std::size_t end, int depth) {
        maxDepth = std::max(maxDepth, depth);
        StripParentheses(begin, end);
        const std::string_view piece = text_.substr(begin, end - begin);
        if (depth > kMaxFormulaDepth) return Failed(piece, msg::TooDeep());
        if (auto node = BuildOperator(begin, end, depth)) return node;
        if (auto node = BuildCall(begin, end, depth)) return node;
        if (!isLogicalLiteral(piece) && !piece.empty() && hooks_.IsVariableName(piece)) {
            return std::make_unique<TKifVariable>(piece, std::string(piece));
        }
        return BuildConstant(piece);
    }

  private:
    // While the piece is "(" ... ")" with the first parenthesis closed only by the last one,
    // removes the pair.
    void StripParentheses(std::size_t& begin, std::size_t& end) const {
        while (end - begin >= 2 && text_[begin] == '(' && text_[end - 1] == ')' &&
               static_cast<std::size_t>(match_[begin]) >= end - 1) {
            ++begin;
            --end;
        }
    }

    // The rightmost top-level occurrence of every operator, scanning from the right with a
    // quote state and a parenthesis depth.
    std::array<std::size_t, kOperators.size()> FindOperators(std::size_t begin,
                                                             std::size_t end) const {
        std::array<std::size_t, kOperators.size()> found;
        found.fill(kNone);
        long depth = 0;
        char quote = 0;
        for (std::size_t i = end; i-- > begin;) {
            const char c = text_[i];
            if (quote != 0) {
                if (c == quote) quote = 0;
                continue;
            }
            if (IsQuote(c)) {
                quote = c;
                continue;
            }
            if (c == ')') {
                ++depth;
                continue;
            }
            if (c == '(') {
                --depth;
                continue;
            }
            if (depth != 0) continue;
            const uint16_t candidates = kOperatorsStartingWith[static_cast<unsigned char>(c)];
            if (candidates == 0) continue;
            const std::string_view rest = text_.substr(i, end - i);
            for (std::size_t k = 0; k < kOperators.size(); ++k) {
                if ((candidates & (1u << k)) == 0 || found[k] != kNone ||
                    !rest.starts_with(kOperators[k].text)) {
                    continue;
                }
                const Muvelet op = kOperators[k].op;
                if (op == Muvelet::Sub && i > begin && isOperatorBeforeSign(text_[i - 1])) continue;
                if (op == Muvelet::Imp && i == begin) continue;  // nothing to imply from
                found[k] = i;
            }
        }
        return found;
    }

    std::unique_ptr<TKifAtom> BuildOperator(std::size_t begin, std::size_t end, int depth) {
        const auto found = FindOperators(begin, end);
        for (std::size_t k = 0; k < kOperators.size(); ++k) {
            const std::size_t at = found[k];
            if (at == kNone) continue;
            const std::string_view piece = text_.substr(begin, end - begin);
            const Muvelet op = kOperators[k].op;
            std::size_t rightBegin = at + kOperators[k].text.size();
            std::size_t rightEnd = end;
            StripParentheses(rightBegin, rightEnd);
            if (op == Muvelet::Sub && at == begin) {
                // A leading minus: the sign of the operand after it.
                return std::make_unique<TKifMuvelet>(piece, Muvelet::Negate, nullptr,
                                                     Build(rightBegin, rightEnd, depth + 1));
            }
            std::size_t leftBegin = begin;
            std::size_t leftEnd = at;
            StripParentheses(leftBegin, leftEnd);
            auto left = Build(leftBegin, leftEnd, depth + 1);
            auto right = Build(rightBegin, rightEnd, depth + 1);
            return std::make_unique<TKifMuvelet>(piece, op, std::move(left), std::move(right));
        }
        return nullptr;
    }

    std::unique_ptr<TKifAtom> BuildCall(std::size_t begin, std::size_t end, int depth) {
        const std::string_view piece = text_.substr(begin, end - begin);
        const std::size_t paren = piece.find('(');
        const std::string_view name = piece.substr(0, paren);
        if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return nullptr;
        if (!std::all_of(name.begin(), name.end(),
                         [](char c) { return isNameCharacter(static_cast<unsigned char>(c)); })) {
            return nullptr;
        }
        if (paren != kNone &&
            (piece.back() != ')' || static_cast<std::size_t>(match_[begin + paren]) != end - 1)) {
            return nullptr;
        }
        if (isLogicalLiteral(piece) || !hooks_.IsFunctionName(name)) return nullptr;

        std::vector<std::unique_ptr<TKifAtom>> arguments;
        if (paren != kNone && begin + paren + 1 < end - 1) {
            // Cut at every comma outside quotes and parentheses.
            const std::size_t argumentsEnd = end - 1;
            std::size_t start = begin + paren + 1;
            long nesting = 0;
            for (std::size_t i = start; i < argumentsEnd; ++i) {
                const char c = text_[i];
                if (IsQuote(c)) {
                    i += QuotedRunLength(text_.substr(0, argumentsEnd), i) - 1;
                } else if (c == '(') {
                    ++nesting;
                } else if (c == ')') {
                    --nesting;
                } else if (c == ',' && nesting == 0) {
                    arguments.push_back(Build(start, i, depth + 1));
                    start = i + 1;
                }
            }
            arguments.push_back(Build(start, argumentsEnd, depth + 1));
        }
        return std::make_unique<TKifFunction>(piece, std::string(name), std::move(arguments));
    }

    std::unique_ptr<TKifAtom> BuildConstant(std::string_view piece) {
        if (piece.size() >= 2 && IsQuote(piece.front()) && piece.back() == piece.front() &&
            piece.substr(1, piece.size() - 2).find(piece.front()) == kNone) {
            std::string value(1, kTextMarker);
            value += piece.substr(1, piece.size() - 2);
            return std::make_unique<TKifConst>(piece, std::move(value), ValueType::Text);
        }
        if (isLogicalLiteral(piece)) {
            return std::make_unique<TKifConst>(piece, std::string(piece), ValueType::Logical);
        }
        if (IsNumberText(piece)) {
            return std::make_unique<TKifConst>(piece, std::string(piece), ValueType::Number);
        }
        return Failed(piece, msg::UnknownType(piece));
    }

    std::unique_ptr<TKifAtom> Failed(std::string_view piece, std::string errorText) {
        kifError_ = errorText;
        return TKifConst::Failed(piece, std::move(errorText));
    }

    std::string_view text_;
    KifHooks& hooks_;
    std::string& kifError_;
    std::vector<int32_t> match_;
};

}  // namespace

TKif::TKif(std::string_view formula, KifHooks& hooks)
    : source_(formula), normalised_(std::make_unique<std::string>(NormaliseFormula(formula))) {
    const std::string_view text = *normalised_;
    if (!ParenthesesBalanced(text)) {
        root_ = std::make_unique<TKifConst>(text, std::string(), ValueType::NotEvaluated);
        root_->error = msg::BadParentheses();
        error_ = root_->error;
    } else {
        Builder builder(text, hooks, error_);
        root_ = builder.Build(0, text.size(), 1);
        depth_ = builder.maxDepth;
    }
    if (!root_->error.empty()) hooks.SwitchOffShortCircuit();
}

}  // namespace zeno::calc
