// The function registry and the dispatcher behind the evaluator's CallFunction hook.
//
// A function is registered once under the lower-cased first item of its name list; the
// first registration of a name wins. A call finds the record by name and runs its callback with
// the argument value texts; a call from a formula binds its node to the record at its first call
// and later calls take the record from the node, until the registrations change; the callback
// writes its result text and returns its result type code (1 text, 2 number, 3 logical; 0 or -1
// failure with the message as result text).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calc/expression_value.h"

namespace zeno {
class Interaction;
}

namespace zeno::calc {

class EvalContext;
class TKifFunction;

// Hash of names that also looks up by std::string_view, without building a std::string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        return std::hash<std::string_view>{}(name);
    }
};

// One call: the function's name and its arguments as the built-ins read them.
struct FunctionCall {
    std::string_view name;
    std::span<const std::string_view> arguments;
    // The calling node, for functions that evaluate their argument themselves (din_lap_kapcsol);
    // null when the call does not come from a formula.
    const TKifFunction* node = nullptr;

    std::size_t Count() const { return arguments.size(); }
    // Argument i (from 1) as its value text; a missing argument reads as the empty text.
    std::string_view Text(std::size_t i) const;
    // The value text with the filled-zero marker "0.0000000" read as "0".
    std::string_view Raw(std::size_t i) const;
    // The value text without a leading "§".
    std::string_view Bare(std::size_t i) const;
    // The value text as a number with "." as the separator; 0 when it does not convert.
    long double Number(std::size_t i) const;
    // The number truncated toward zero (saturated at the ends of the 64-bit range).
    int64_t Whole(std::size_t i) const;
    // Whether the value text is exactly "true".
    bool Truth(std::size_t i) const;
};

using FunctionCallback =
    std::function<ResultType(EvalContext& context, const FunctionCall& call, std::string& result)>;

// One registered function.
struct TFunctionRecord {
    std::string name;                  // lower-cased registered name
    std::string nameSpecification;     // as given: a comma-separated list, the name first
    std::string parameterDescription;  // for display, e.g. "(num1,num2,...numx)"
    std::string typePattern;           // N number, S text, L logical; [..] one of; (..) repeated
    FunctionCallback callback;
    unsigned char flag = 1;  // stored; built-ins store 1
    bool perForm = false;    // came from the per-form extension library
};

// A process-wide unique number for one state of a dispatcher's records. A copied or moved
// dispatcher takes a fresh number, so a node bound to one dispatcher never takes a record
// from another.
class RecordsStamp {
  public:
    RecordsStamp() : value_(Next()) {}
    RecordsStamp(const RecordsStamp&) : value_(Next()) {}
    RecordsStamp& operator=(const RecordsStamp&) {
        value_ = Next();
        return *this;
    }
    ~RecordsStamp() = default;

    std::uint64_t Value() const { return value_; }
    void Renew() { value_ = Next(); }

  private:
    static std::uint64_t Next() {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }

    std::uint64_t value_;
};

class FunctionDispatcher {
  public:
    // Registration problems are shown through `messages` when given.
    explicit FunctionDispatcher(Interaction* messages = nullptr) : messages_(messages) {}

    // Registers a function; false (with the system's message) when the name list has no
    // name or the name is registered already.
    bool Register(std::string_view nameSpecification, std::string_view parameterDescription,
                  std::string_view typePattern, FunctionCallback callback, unsigned char flag = 1,
                  bool perForm = false);
    // Forgets every function of the per-form extension library.
    void UnregisterPerForm();

    bool IsFunctionName(std::string_view name) const { return Find(name) != nullptr; }
    const TFunctionRecord* Find(std::string_view name) const;
    // Every record, in registration order.
    const std::vector<TFunctionRecord>& Records() const { return records_; }

    // Runs the function. An unknown name gives code 0 and "A(z) " + name + " nem ismert
    // függvény!". A call without arguments hands the function one empty argument, as a call
    // whose joined argument text is empty always did. A call from a formula node looks the
    // name up once and keeps the record on the node while the registrations stay unchanged.
    ResultType Call(EvalContext& context, const FunctionCall& call, std::string& result) const;

  private:
    void RebuildIndex();
    // The record for the call: from the node's binding while it holds this dispatcher's stamp,
    // otherwise by name (and the node is bound to the answer, a missing record included).
    const TFunctionRecord* Resolve(const FunctionCall& call) const;

    Interaction* messages_;
    // Renewed by every change of `records_`, since a change may move or remove records.
    RecordsStamp stamp_;
    std::vector<TFunctionRecord> records_;
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>>
        index_;  // lower-cased name → record
};

}  // namespace zeno::calc
