/*
 * Implements the formula built-ins that write into form fields. The conditional-value pair writes
 * a value into a target found by `_VID` or by group. Conditional assignment locks or unlocks the
 * field being computed and returns its value, typed by its data type. The other three disable and
 * clear a field, write instance 0, or hand counting to the context. Every shown-value write goes
 * through writeShown, so the instance on screen on a dynamic page stays in step. Arguments are
 * read through FunctionCall (from 1), and failures come back as result text with
 * ResultType::Error.
 */
#include "calc/field_writers.h"

#include <algorithm>

#include "calc/calc_messages.h"
#include "calc/eval_context.h"
#include "calc/expression_value.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// The value of the named variables nil and zérus as they reach a field.
std::string_view fieldValueOf(std::string_view value) {
    // Only exact texts match: eight decimals give the empty text, which clears the field, and nine
    // give "0". Anything else passes unchanged.
    if (value == "0.00000000") return {};
    if (value == "0.000000000") return "0";
    return value;
}

// Sets the value shown, and on a dynamic page also the instance shown.
void writeShown(FormAccess& form, FieldIndex field, std::string_view text) {
    form.WriteFieldValue(field, text);
    const PageIndex page = form.FieldPage(field);
    // On a fixed page the shown value is the only copy, so only a dynamic page needs the second
    // write, into the instance currently on screen.
    if (form.IsDynamic(page)) form.WriteFieldInstance(form.CurrentInstance(page), field, text);
}

// The target of a conditional value: a `_VID`, or "&" + a group name with interval (its first
// member).
std::optional<FieldIndex> findTarget(const EvalContext& context, std::string_view target) {
    if (target.starts_with('&')) {
        // Column grouping is tried before row grouping; the first that resolves with at least one
        // member supplies its first member.
        for (const GroupKind kind : {GroupKind::Column, GroupKind::Row}) {
            const GroupResult group = context.ResolveGroup(target.substr(1), kind);
            if (group.ok() && !group.members.empty()) return group.members.front().field;
        }
        return std::nullopt;
    }
    return context.FindFieldByVid(target);
}

ResultType conditionalValue(EvalContext& context, const FunctionCall& call, std::string& result,
                            bool bareValue) {
    result = kTrue;
    // A false condition or a check run writes nothing, and the call still answers true; only a
    // missing target gives an error.
    if (!call.Truth(1) || context.checkRunInProgress) return ResultType::Logical;
    const std::string_view target = call.Bare(3);
    const std::optional<FieldIndex> field = findTarget(context, target);
    if (!field) {
        // The error text names the target as given, with any leading "&".
        result = W("A(z) ") + std::string(target) +
                 W(bareValue ? " mező NEM létezik !!!" : " mezö NEM létezik !!!");
        return ResultType::Error;
    }
    FormAccess& form = *context.Form();
    // Recorded before the write, and set even when the value turns out unchanged.
    context.fieldToRecompute = field;
    // Copied because fieldValueOf returns a view into the argument or into a literal.
    const std::string value(fieldValueOf(bareValue ? call.Bare(2) : call.Raw(2)));
    // The old text is read first so the message appears only when the write actually changes the
    // text.
    const std::string old = form.ReadFieldValue(*field);
    writeShown(form, *field, value);
    const std::string_view message = call.Count() >= 4 ? call.Bare(4) : std::string_view();
    if (old != value && !message.empty() && context.Messages() != nullptr) {
        context.Messages()->information(W("Figyelmeztetés"), DecodeOemEscapes(message));
    }
    return ResultType::Logical;
}

}  // namespace

// Scans once; a "#" without three digits after it, or with a code above 255, is copied and its
// digits follow on later iterations.
std::string DecodeOemEscapes(std::string_view text) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && i + 3 < text.size() && isDigit(text[i + 1]) && isDigit(text[i + 2]) &&
            isDigit(text[i + 3])) {
            // For example "#065" gives 0*100 + 6*10 + 5 = 65.
            const int code =
                (text[i + 1] - '0') * 100 + (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
            if (code <= 255) {
                const text::EncodeResult decoded =
                    text::oem852ToCp1250(std::string(1, static_cast<char>(code)));
                // A failed conversion or a result that is not one byte falls through and keeps the
                // "#" as written.
                if (decoded.ok() && decoded.bytes.size() == 1) {
                    out += decoded.bytes;
                    // Skips the three digits; the loop's increment then moves past the last one.
                    i += 3;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

ResultType FeltetelesErtek(EvalContext& context, const FunctionCall& call, std::string& result) {
    // Reads the value raw: a filled-zero text reads as "0" and a leading text marker stays.
    return conditionalValue(context, call, result, false);
}

ResultType FeltetelesErtek2(EvalContext& context, const FunctionCall& call, std::string& result) {
    // Reads the value bare, with a leading text marker stripped.
    return conditionalValue(context, call, result, true);
}

ResultType FeltetelesErtekadas(EvalContext& context, const FunctionCall& call,
                               std::string& result) {
    const std::optional<FieldIndex> field = context.FieldBeingComputed();
    // Without a field being computed there is nothing to assign, so the error is both returned and
    // shown.
    if (!field || context.Form() == nullptr) {
        result = W("Hiba a feltételes értékadás visszakeresésénél !!!");
        if (context.Messages() != nullptr) context.Messages()->error(result);
        return ResultType::Error;
    }
    FormAccess& form = *context.Form();
    // A true condition locks the field and returns the value text, its type taken from the text
    // itself.
    if (call.Truth(1)) {
        form.SetReadOnly(*field, true);
        result = call.Raw(2);
        return ResultCodeOfText(result);
    }
    // The default (empty when omitted) is written only when the field was locked. Unlocking
    // therefore writes it once, and later false evaluations leave typed input alone.
    if (form.IsReadOnly(*field))
        writeShown(form, *field, call.Count() >= 3 ? call.Bare(3) : std::string_view());
    form.SetReadOnly(*field, false);
    const std::string current = form.ReadFieldValue(*field);
    const TDataType type = form.FieldDataType(*field);
    // Returns the field's current text typed by its data type: a logical is false only when empty,
    // text gets the marker prefix, and an empty number reads as a zero text.
    if (type == TDataType::dtLogical) {
        result = current.empty() ? kFalse : kTrue;
        return ResultType::Logical;
    }
    if (IsTextType(type)) {
        result.assign(1, kTextMarker);
        result += current;
        return ResultType::Text;
    }
    result = current.empty() ? "0.00000" : current;
    return ResultType::Number;
}

ResultType TiltesTorol(EvalContext& context, const FunctionCall& call, std::string& result) {
    // Exactly a condition and a target.
    if (call.Count() != 2) {
        result = msg::WrongArgumentCount(call.name);
        return ResultType::Error;
    }
    const std::optional<FieldIndex> field = context.FindFieldByVid(call.Bare(2));
    // An unknown target is a false answer, not an error.
    if (!field) {
        result = kFalse;
        return ResultType::Logical;
    }
    FormAccess& form = *context.Form();
    const bool disable = call.Truth(1);
    form.SetReadOnly(*field, disable);
    if (disable) {
        // With a collection list the field is queued once (the find prevents duplicates) instead
        // of being cleared at once. An unlocking call writes nothing.
        if (context.collectionList != nullptr) {
            if (std::find(context.collectionList->begin(), context.collectionList->end(), *field) ==
                context.collectionList->end()) {
                context.collectionList->push_back(*field);
            }
        } else {
            writeShown(form, *field, {});
        }
    }
    result = kTrue;
    return ResultType::Logical;
}

ResultType ElsoDlap(EvalContext& context, const FunctionCall& call, std::string& result) {
    const std::string_view target = call.Bare(3);
    const std::optional<FieldIndex> field = context.FindFieldByVid(target);
    if (!field) {
        result = W("Nincs ilyen ") + std::string(target) + W(" azónosítójú mezö !!!");
        return ResultType::Error;
    }
    // Always instance 0, whatever instance is shown.
    context.Form()->WriteFieldInstance(0, *field, call.Raw(1));
    // The flag is truncated, so "1.9" counts as 1; any other flag answers "0".
    result = call.Whole(2) == 1 ? std::string(call.Raw(1)) : std::string("0");
    return ResultType::Number;
}

ResultType DinLapKapcsol(EvalContext& context, const FunctionCall& call, std::string& result) {
    // The context evaluates the node's single argument subtree itself, so the value texts in
    // `call.arguments` go unused here.
    if (call.node == nullptr || call.node->arguments.size() != 1) {
        result = msg::WrongArgumentCount(call.name);
        return ResultType::Error;
    }
    return context.CountTrueCombinations(*call.node->arguments.front(), result);
}

}  // namespace zeno::calc
