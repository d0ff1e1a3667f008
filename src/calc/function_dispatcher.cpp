/*
 * Keeps registered functions in a vector with a lower-cased name index of positions. Any change to
 * `records_` must rebuild or extend the index and renew the stamp, because node bindings hold
 * record pointers. Calls resolve through the calling node's cached binding while its stamp
 * matches, otherwise by name. The FunctionCall accessors turn argument value texts into the forms
 * the built-ins read, and Call passes one empty argument when there are none.
 */
#include "calc/function_dispatcher.h"

#include <cmath>
#include <utility>

#include "calc/expression_tree.h"
#include "calc/expression_value.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

constexpr std::string_view kFilledZero = "0.0000000";

// Lets Find skip building a lower-cased copy when the name has no byte that text::toLower would
// change.
bool hasUpperCase(std::string_view name) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (text::toLower(byte) != byte) return true;
    }
    return false;
}

}  // namespace

// ---- FunctionCall ----

std::string_view FunctionCall::Text(std::size_t i) const {
    // Index 0 and indices past the end read as empty, so built-ins can read optional arguments
    // without checking Count.
    if (i == 0 || i > arguments.size()) return {};
    return arguments[i - 1];
}

std::string_view FunctionCall::Raw(std::size_t i) const {
    const std::string_view text = Text(i);
    // Only the exact filled-zero text is mapped; other zero texts pass unchanged.
    return text == kFilledZero ? std::string_view("0") : text;
}

std::string_view FunctionCall::Bare(std::size_t i) const {
    std::string_view text = Text(i);
    // Strips at most one marker.
    if (!text.empty() && text.front() == kTextMarker) text.remove_prefix(1);
    return text;
}

long double FunctionCall::Number(std::size_t i) const {
    return ParseNumberText(Text(i)).value_or(0.0L);
}

int64_t FunctionCall::Whole(std::size_t i) const {
    const long double value = std::trunc(Number(i));
    // The bounds stay below the 64-bit limits so the cast cannot overflow: 1e19 gives INT64_MAX,
    // and -3.7 truncates to -3.
    if (value >= 9.2e18L) return INT64_MAX;
    if (value <= -9.2e18L) return INT64_MIN;
    return static_cast<int64_t>(value);
}

bool FunctionCall::Truth(std::size_t i) const {
    return Text(i) == kTrue;
}

// ---- FunctionDispatcher ----

bool FunctionDispatcher::Register(std::string_view nameSpecification,
                                  std::string_view parameterDescription,
                                  std::string_view typePattern, FunctionCallback callback,
                                  unsigned char flag, bool perForm) {
    // The name is the part before the first comma, lower-cased: "Abc,Def" registers "abc". A
    // specification starting with a comma gives an empty name.
    const std::string name =
        text::toLower(nameSpecification.substr(0, nameSpecification.find(',')));
    if (name.empty()) {
        if (messages_ != nullptr) messages_->error(text::W("Hibás a nyelvi beállítás !!!"));
        return false;
    }
    // A repeated name is refused, so the first registration stays.
    if (index_.count(name) != 0) {
        if (messages_ != nullptr) {
            messages_->error(text::W("A(z) ") + name +
                             text::W(" függvény többször van van definiálva !!!"));
        }
        return false;
    }
    TFunctionRecord record;
    record.name = name;
    record.nameSpecification = nameSpecification;
    // The one-argument N and S patterns replace the given description.
    if (typePattern == "N") {
        record.parameterDescription = "(num1)";
    } else if (typePattern == "S") {
        record.parameterDescription = "(string1)";
    } else {
        record.parameterDescription = parameterDescription;
    }
    record.typePattern = typePattern;
    record.callback = std::move(callback);
    record.flag = flag;
    record.perForm = perForm;
    // The index is taken before push_back, so it is the new record's position.
    index_.emplace(name, records_.size());
    records_.push_back(std::move(record));
    stamp_.Renew();
    return true;
}

void FunctionDispatcher::UnregisterPerForm() {
    // Erasing shifts positions, so the index is rebuilt and the stamp renewed to drop stale node
    // bindings.
    std::erase_if(records_, [](const TFunctionRecord& record) { return record.perForm; });
    RebuildIndex();
    stamp_.Renew();
}

void FunctionDispatcher::RebuildIndex() {
    index_.clear();
    for (std::size_t i = 0; i < records_.size(); ++i) index_.emplace(records_[i].name, i);
}

const TFunctionRecord* FunctionDispatcher::Find(std::string_view name) const {
    const auto found = hasUpperCase(name) ? index_.find(text::toLower(name)) : index_.find(name);
    return found == index_.end() ? nullptr : &records_[found->second];
}

const TFunctionRecord* FunctionDispatcher::Resolve(const FunctionCall& call) const {
    // The binding is the node's only when the call names the node's own function.
    const TKifFunction* node = call.node;
    // Compares the view's pointer and length, not its text, so a name from other storage is looked
    // up by name each time.
    if (node == nullptr || call.name.data() != node->name.data() ||
        call.name.size() != node->name.size()) {
        return Find(call.name);
    }
    TKifFunction::Binding& binding = node->binding;
    // A mismatch covers the first call, changed registrations and a node last bound by another
    // dispatcher. A null answer is cached too.
    if (binding.stamp != stamp_.Value()) {
        binding.record = Find(call.name);
        binding.stamp = stamp_.Value();
    }
    return binding.record;
}

ResultType FunctionDispatcher::Call(EvalContext& context, const FunctionCall& call,
                                    std::string& result) const {
    const TFunctionRecord* record = Resolve(call);
    if (record == nullptr || !record->callback) {
        result = text::W("A(z) ") + std::string(call.name) + text::W(" nem ismert függvény!");
        return ResultType::Unknown;
    }
    // Static, so the span in the copy points to storage that outlives this call; the caller's span
    // is left untouched.
    static constexpr std::string_view kOneEmptyArgument[1] = {std::string_view()};
    FunctionCall effective = call;
    if (effective.arguments.empty()) effective.arguments = kOneEmptyArgument;
    // Cleared so callbacks that append start from empty.
    result.clear();
    return record->callback(context, effective, result);
}

}  // namespace zeno::calc
