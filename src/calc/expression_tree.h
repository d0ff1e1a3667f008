// The compiled form of a formula: a tree of nodes (TKifAtom and its kinds) inside an expression
// object (TKif). A formula is compiled once and evaluated many times; every evaluation
// overwrites the value, type, flags and texts of the nodes it visits. Evaluation never throws:
// a failure becomes an error text on the failing node, travels upwards unchanged and ends as
// the expression's error text with result type code -1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/expression_hooks.h"
#include "calc/expression_value.h"

namespace zeno::calc {

// Tree depth a formula may reach; a deeper piece becomes an error node ("too deep").
inline constexpr int kMaxFormulaDepth = 1000;

class TKifAtom;
struct TFunctionRecord;
using NodeVisitor = std::function<void(TKifAtom&)>;

// The base of every node. Its fields, in the order the system keeps them.
class TKifAtom {
  public:
    virtual ~TKifAtom() = default;
    TKifAtom(const TKifAtom&) = delete;
    TKifAtom& operator=(const TKifAtom&) = delete;

    // Calls the visitor with this node and then with every node of its subtree.
    virtual void ForEachNode(const NodeVisitor& visitor);
    // Computes the node's value; hands back the value text (empty when the node failed).
    virtual const std::string& Evaluate(KifHooks& hooks) = 0;
    // Adds every variable name the subtree references (duplicates kept).
    virtual void CollectVariables(std::vector<std::string>& names) const = 0;

    std::string_view source;  // the piece of the (normalised) formula the node was built from
    bool empty = true;
    std::string value;
    ValueType type = ValueType::NotEvaluated;
    std::string error;
    std::string warning;
    bool errorFlag = false;
    // For a number value, the number its value text stands for, when the node knows it without
    // reading the text (operators then skip that conversion).
    long double number = 0.0L;
    bool numberKnown = false;

  protected:
    explicit TKifAtom(std::string_view sourceText) : source(sourceText) {}
    // Marks the node failed with the given error text.
    void Fail(std::string_view errorText);
    // Takes over the failure of an operand.
    void FailFrom(const TKifAtom& operand);
    // Makes the value text (empty, or passing the number test) the node's number value; false
    // when the text is not a number.
    bool TakeNumberText();
};

// The binary operators, loosest binding first, and the sign of an operand (Negate).
enum class Muvelet : unsigned char {
    Imp,         // "»" (written "=>"), TKifImp
    Equ,         // "×" (written "<=>"), TKifEqu
    Or,          // "||", TKifOr
    Xor,         // "xor", TKifXor
    And,         // "&&", TKifAnd
    NotEqual,    // "<>", TKifNotEqual
    SmallEqual,  // "<=", TKifSmallEqual
    BigEqual,    // ">=", TKifBigEqual
    Small,       // "<", TKifSmall
    Equal,       // "=", TKifEqual
    Big,         // ">", TKifBig
    Sum,         // "+", TKifSum
    Sub,         // "-", TKifSub
    Mul,         // "*", TKifMul
    Div,         // "/", TKifDiv
    Negate,      // a leading "-": the negated number of the right operand (no left operand)
};

// An operator node with its operands.
class TKifMuvelet final : public TKifAtom {
  public:
    TKifMuvelet(std::string_view sourceText, Muvelet operation,
                std::unique_ptr<TKifAtom> leftOperand, std::unique_ptr<TKifAtom> rightOperand);

    void ForEachNode(const NodeVisitor& visitor) override;
    const std::string& Evaluate(KifHooks& hooks) override;
    void CollectVariables(std::vector<std::string>& names) const override;

    const Muvelet op;
    const std::unique_ptr<TKifAtom> left;  // null for Negate
    const std::unique_ptr<TKifAtom> right;

  private:
    void EvaluateLogical(const TKifAtom& l, const TKifAtom& r);
    void EvaluateComparison(const TKifAtom& l, const TKifAtom& r);
    void EvaluateArithmetic(const TKifAtom& l, const TKifAtom& r);
    void AppendOperandWarning(const TKifAtom& operand);
    // Writes a computed number by the number-text rule (an overflow fails the node).
    void SetNumber(long double result);
};

// The base of the leaves and calls.
class TKifOperandus : public TKifAtom {
  protected:
    using TKifAtom::TKifAtom;
};

// A constant: value text and type fixed when the formula is compiled.
class TKifConst final : public TKifOperandus {
  public:
    TKifConst(std::string_view sourceText, std::string valueText, ValueType valueType);
    // A constant that failed to compile (unusable, error flag set).
    static std::unique_ptr<TKifConst> Failed(std::string_view sourceText, std::string errorText);

    const std::string& Evaluate(KifHooks& hooks) override;
    void CollectVariables(std::vector<std::string>& names) const override;
};

// A variable: a field reference ("m" + _ID) or a named variable.
class TKifVariable final : public TKifOperandus {
  public:
    TKifVariable(std::string_view sourceText, std::string variableName);

    const std::string& Evaluate(KifHooks& hooks) override;
    void CollectVariables(std::vector<std::string>& names) const override;

    const std::string name;
    // For a name "m" + digits, that integer; otherwise -1.
    const int32_t fieldNumber;
};

// A function call with its argument nodes.
class TKifFunction final : public TKifOperandus {
  public:
    // The calls the evaluator treats itself.
    enum class Kind : unsigned char { Plain, Ha, HaN, DinLapKapcsol };

    TKifFunction(std::string_view sourceText, std::string functionName,
                 std::vector<std::unique_ptr<TKifAtom>> argumentNodes);

    void ForEachNode(const NodeVisitor& visitor) override;
    const std::string& Evaluate(KifHooks& hooks) override;
    void CollectVariables(std::vector<std::string>& names) const override;

    const std::string name;
    const std::vector<std::unique_ptr<TKifAtom>> arguments;
    const Kind kind;

    // The function dispatcher's record for this call, bound at the first call so that later
    // calls skip the name look-up. `stamp` is the dispatcher's stamp at binding time (0: never
    // bound); a dispatcher whose stamp differs binds again. Only the dispatcher touches it.
    struct Binding {
        std::uint64_t stamp = 0;
        const TFunctionRecord* record = nullptr;
    };
    mutable Binding binding;

  private:
    void Take(const TKifAtom& argument);
    void EvaluateHa(KifHooks& hooks);
    void EvaluateHaN(KifHooks& hooks);
    void EvaluateCall(KifHooks& hooks);
    void TakeResult(ResultType code, KifHooks& hooks);

    std::vector<std::string_view> argumentTexts_;  // reused by every call
    std::string result_;
};

// A compiled formula. Construction never fails: problems are recorded as error texts in the
// tree and in the expression's error text.
class TKif {
  public:
    TKif(std::string_view formula, KifHooks& hooks);
    TKif(const TKif&) = delete;
    TKif& operator=(const TKif&) = delete;

    // Evaluates the tree and takes over the root's value, flags and texts.
    const std::string& Evaluate(KifHooks& hooks);
    void CollectVariables(std::vector<std::string>& names) const;

    const std::string& Source() const { return source_; }
    const std::string& Normalised() const { return *normalised_; }
    bool Empty() const { return empty_; }
    const std::string& Value() const { return value_; }
    ResultType ResultCode() const { return resultCode_; }
    const std::string& Error() const { return error_; }
    const std::string& Warning() const { return warning_; }
    TKifAtom& Root() { return *root_; }
    const TKifAtom& Root() const { return *root_; }
    // The depth of the tree (a single node is 1).
    int Depth() const { return depth_; }

  private:
    std::string source_;                       // the formula as given
    std::unique_ptr<std::string> normalised_;  // nodes' source texts point into it
    bool empty_ = true;
    std::string value_;
    ResultType resultCode_ = ResultType::Error;
    std::string error_;
    std::string warning_;
    std::unique_ptr<TKifAtom> root_;
    int depth_ = 1;
};

}  // namespace zeno::calc
