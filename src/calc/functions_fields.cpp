// Fields, groups and dynamic pages of the open form. A field value counts as filled when it is
// neither empty nor "0".
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/eval_context.h"
#include "calc/expression_value.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/function_results.h"
#include "calc/sub_form_totals.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// Besides "", only the exact text "0" is empty, so "0.00" is filled here, although
// IsFilledArgument treats it as empty.
bool filledValue(std::string_view value) {
    return !value.empty() && value != "0";
}

// Keeps each character of `value` that is not in `drop`, e.g. "A/1-2" with "/-" gives "A12"; used
// to build page keys without separators.
std::string withoutCharacters(std::string_view value, std::string_view drop) {
    std::string kept;
    for (const char c : value) {
        if (drop.find(c) == std::string_view::npos) kept += c;
    }
    return kept;
}

// The first page whose key (made by `key`) equals `wanted`.
template <typename Key>
std::optional<PageIndex> findPage(const FormAccess* form, std::string_view wanted, Key key) {
    if (form == nullptr) return std::nullopt;
    // Pages are scanned in index order, so with duplicate keys the lowest index wins; with no open
    // form the result is none.
    for (PageIndex page = 0; page < form->PageCount(); ++page) {
        if (key(page) == wanted) return page;
    }
    return std::nullopt;
}

// The values of a field: one per instance on a dynamic page, else the value read now.
std::vector<std::string> valuesOf(const FormAccess& form, FieldIndex field) {
    const PageIndex page = form.FieldPage(field);
    // A static page gives exactly one value; a dynamic page gives one per instance, so it gives
    // none when it has no instances.
    if (!form.IsDynamic(page)) return {form.ReadFieldValue(field)};
    std::vector<std::string> values;
    for (int instance = 0; instance < form.InstanceCount(page); ++instance) {
        values.push_back(form.ReadFieldInstance(instance, field));
    }
    return values;
}

// The members of a column group; fails with the group's message, or with `emptyMessage` (when
// given) for a group without members.
struct Column {
    // The resolved group, returned even when resolution failed.
    GroupResult group;
    // Empty when the column may be used; otherwise the message that the caller returns as its
    // failure.
    std::string failure;
};

Column columnGroup(const EvalContext& context, std::string_view name, std::string_view emptyMessage,
                   bool stripSeparators = false) {
    // stripSeparators goes straight to ResolveGroup; only oszlopunique sets it.
    Column column{context.ResolveGroup(name, GroupKind::Column, stripSeparators), {}};
    if (!column.group.ok()) {
        column.failure = column.group.error;
    } else if (column.group.members.empty() && !emptyMessage.empty()) {
        column.failure = emptyMessage;
    }
    return column;
}

// One "1" (filled) or "0" per member, instance by instance when the first member's page is
// dynamic.
std::string filledPattern(const FormAccess& form, const GroupResult& group) {
    std::string pattern;
    if (group.members.empty()) return pattern;
    // The first member's page decides for the whole group: if it is dynamic, every member is read
    // per instance of that page.
    const PageIndex page = form.FieldPage(group.members.front().field);
    const int instances = form.IsDynamic(page) ? form.InstanceCount(page) : 0;
    // A static page, and a dynamic page without instances, both give one character per member.
    // Otherwise instance 0's members come first, so 3 members over 2 instances give 6 characters.
    if (instances == 0) {
        for (const GroupMember& member : group.members)
            pattern += filledValue(form.ReadFieldValue(member.field)) ? '1' : '0';
        return pattern;
    }
    for (int instance = 0; instance < instances; ++instance) {
        for (const GroupMember& member : group.members) {
            pattern += filledValue(form.ReadFieldInstance(instance, member.field)) ? '1' : '0';
        }
    }
    return pattern;
}

ResultType lapokszama(EvalContext& context, const FunctionCall& call, std::string& result) {
    const FormAccess* form = context.Form();
    // Only lower-casing is applied to the argument, while captions are lower-cased and stripped of
    // "/" and "-"; an argument containing those separators therefore matches no page.
    const std::string wanted = text::toLower(call.Bare(1));
    const auto page = findPage(form, wanted, [form](PageIndex p) {
        return text::toLower(withoutCharacters(form->PageCaption(p), "/-"));
    });
    // A missing page and a static page give the same failure.
    if (!page || !form->IsDynamic(*page)) {
        return FailureResult(W("A(z) ") + std::string(call.Bare(1)) + W(" lap nem dinamikus !!!"),
                             result);
    }
    const auto field = context.FindFieldByVid(call.Bare(2));
    if (!field)
        return FailureResult(W("A(z) ") + std::string(call.Bare(2)) + W(" nem létezik !!!"),
                             result);
    const int instances = form->InstanceCount(*page);
    // With one instance, the answer is 1 or 0 depending on whether its field is filled, so a page
    // holding just an empty instance counts as 0. Otherwise the instance count is returned without
    // reading the field.
    if (instances == 1)
        return NumberResult(filledValue(form->ReadFieldInstance(0, *field)) ? 1 : 0, result);
    return NumberResult(instances, result);
}

ResultType utolsoLap(EvalContext& context, const FunctionCall& call, std::string& result) {
    const FormAccess* form = context.Form();
    // The argument and each page pid are keyed the same way: lower-cased, with "/", "." and "-"
    // removed.
    const auto key = [](std::string_view pid) {
        return text::toLower(withoutCharacters(pid, "/.-"));
    };
    const auto page =
        findPage(form, key(call.Bare(1)), [&](PageIndex p) { return key(form->PagePid(p)); });
    if (!page) return FailureResult(W("Nincs ilyen lap !"), result);
    if (!form->IsDynamic(*page)) return FailureResult(W("A lap nem dinamikus !"), result);
    const int evaluated = form->EvalInstance(*page);
    // The instance under evaluation takes precedence; a negative value means there is none, and
    // the page's current instance is used instead.
    const int instance = evaluated >= 0 ? evaluated : form->CurrentInstance(*page);
    // True only for the last instance, e.g. instance 2 of 3.
    return LogicalResult(instance == form->InstanceCount(*page) - 1, result);
}

// The key of the first (or last) member with a value, of a row or column group.
ResultType firstOrLastFilled(EvalContext& context, const FunctionCall& call, bool last,
                             std::string& result) {
    const std::string_view name = call.Bare(1);
    GroupResult group;
    // Only names starting with "[" are resolved, first as a column and then as a row when the
    // column fails or is empty; any other name leaves the group unresolved and fails below.
    if (name.starts_with("[")) {
        group = context.ResolveGroup(name, GroupKind::Column);
        if (!group.ok() || group.members.empty())
            group = context.ResolveGroup(name, GroupKind::Row);
    }
    if (!group.ok() || group.members.empty()) {
        return FailureResult(W("Nincs ilyen  sor vagy oszlop !!! ") + std::string(call.Bare(1)),
                             result);
    }
    int key = 0;
    // Members are read in group order through ReadFieldValue only, and any non-empty text counts,
    // "0" included. The first hit stops the loop unless `last` is set; no hit gives 0.
    for (const GroupMember& member : group.members) {
        if (context.Form()->ReadFieldValue(member.field).empty()) continue;
        key = member.key;
        if (!last) break;
    }
    return NumberResult(key, result);
}

ResultType elsoKitoltott(EvalContext& context, const FunctionCall& call, std::string& result) {
    return firstOrLastFilled(context, call, false, result);
}

ResultType utolsoKitoltott(EvalContext& context, const FunctionCall& call, std::string& result) {
    return firstOrLastFilled(context, call, true, result);
}

ResultType rowOrColumn(EvalContext& context, const FunctionCall& call, bool column,
                       std::string& result) {
    const std::string name = text::toLower(call.Bare(1));
    // The name is lower-cased before both the "self" test and the field look-up, and "self"
    // answers 1 without reading any field.
    if (name == "self") return NumberResult(1, result);
    const auto field = context.FindFieldByVid(name);
    if (!field) return FailureResult(W("A(z) ") + name + W(" mezö nem létezik !!!"), result);
    return NumberResult(
        column ? context.Form()->FieldColumn(*field) : context.Form()->FieldRow(*field), result);
}

ResultType sor(EvalContext& context, const FunctionCall& call, std::string& result) {
    return rowOrColumn(context, call, false, result);
}

ResultType oszlop(EvalContext& context, const FunctionCall& call, std::string& result) {
    return rowOrColumn(context, call, true, result);
}

ResultType dKitoltottekSzama(EvalContext& context, const FunctionCall& call, std::string& result) {
    // No message is passed, so an empty column answers 0 instead of failing.
    const Column column = columnGroup(context, call.Bare(1), {});
    if (!column.failure.empty()) return FailureResult(column.failure, result);
    if (column.group.members.empty()) return NumberResult(0, result);
    const std::string pattern = filledPattern(*context.Form(), column.group);
    // Counts filled values over all members and, on a dynamic page, over all their instances.
    return NumberResult(static_cast<long double>(std::count(pattern.begin(), pattern.end(), '1')),
                        result);
}

ResultType oszlopUnique(EvalContext& context, const FunctionCall& call, std::string& result) {
    const Column column = columnGroup(context, call.Bare(1), W("A nincs ilyen oszlop !!!"), true);
    if (!column.failure.empty()) return FailureResult(column.failure, result);
    // Without a second argument each value may occur once; with 2, the third equal value answers
    // false.
    const int64_t allowed = call.Count() == 2 ? call.Whole(2) : 1;
    std::map<std::string, int64_t> occurrences;
    for (const GroupMember& member : column.group.members) {
        for (const std::string& value : valuesOf(*context.Form(), member.field)) {
            // Values made only of zeros, such as "", "0" and "000", are skipped.
            if (withoutCharacters(value, "0").empty()) continue;
            // Values are compared as exact texts, so "5" and "05" are counted separately.
            if (++occurrences[value] > allowed) return LogicalResult(false, result);
        }
    }
    return LogicalResult(true, result);
}

ResultType oszlopFolytonos(EvalContext& context, const FunctionCall& call, std::string& result) {
    const Column column = columnGroup(context, call.Bare(1), W("A nincs ilyen oszlop !!!"));
    if (!column.failure.empty()) return FailureResult(column.failure, result);
    const std::string pattern = filledPattern(*context.Form(), column.group);
    const std::size_t lastFilled = pattern.rfind('1');
    // True when no empty entry comes before the last filled one: "1100" and "0000" pass, while
    // "1010" and "0110" fail.
    return LogicalResult(lastFilled == std::string::npos || pattern.find('0') > lastFilled, result);
}

ResultType oszlopSziget(EvalContext& context, const FunctionCall& call, std::string& result) {
    const Column column = columnGroup(context, call.Bare(1), {});
    if (!column.failure.empty()) return FailureResult(column.failure, result);
    std::string pattern;
    for (const GroupMember& member : column.group.members) {
        // Only the value read now is used, even when the member's page is dynamic.
        pattern += filledValue(context.Form()->ReadFieldValue(member.field)) ? '1' : '0';
    }
    const std::size_t first = pattern.find('1');
    if (first == std::string::npos) return LogicalResult(true, result);
    const std::string_view island =
        std::string_view(pattern).substr(first, pattern.rfind('1') - first + 1);
    // Empty entries before the first or after the last filled member are allowed; only a gap
    // between filled members fails, so "0110" passes and "1010" fails.
    return LogicalResult(island.find('0') == std::string_view::npos, result);
}

// The values of a field over the instances of its dynamic page, for d_érték_azonos and
// d_érték_különböző; none when the answer is "true" without comparing.
std::optional<std::vector<std::string>> instanceValues(EvalContext& context,
                                                       const FunctionCall& call) {
    const auto field = context.FindFieldByVid(call.Bare(1));
    // A missing field, and a field on a static page, answer true without comparing.
    if (!field) return std::nullopt;
    const FormAccess& form = *context.Form();
    const bool skipEmpty = call.Truth(2);
    // When the second argument is true, an empty current value answers true at once unless form
    // checks are running, and empty instance values are dropped before comparing.
    if (skipEmpty && form.ReadFieldValue(*field).empty() && !context.formChecksInProgress)
        return std::nullopt;
    if (!form.IsDynamic(form.FieldPage(*field))) return std::nullopt;
    std::vector<std::string> values = valuesOf(form, *field);
    if (skipEmpty) std::erase_if(values, [](const std::string& value) { return value.empty(); });
    return values;
}

ResultType dErtekAzonos(EvalContext& context, const FunctionCall& call, std::string& result) {
    const auto values = instanceValues(context, call);
    if (!values) return LogicalResult(true, result);
    // If no neighbouring pair differs, all values are equal; an empty or one-element list gives
    // true.
    return LogicalResult(
        std::adjacent_find(values->begin(), values->end(), std::not_equal_to<>()) == values->end(),
        result);
}

ResultType dErtekKulonbozo(EvalContext& context, const FunctionCall& call, std::string& result) {
    auto values = instanceValues(context, call);
    if (!values) return LogicalResult(true, result);
    // Sorting brings equal values together, so one adjacent_find finds any duplicate; e.g.
    // "b","a","b" sorts to "a","b","b" and answers false.
    std::sort(values->begin(), values->end());
    return LogicalResult(std::adjacent_find(values->begin(), values->end()) == values->end(),
                         result);
}

// The total of a key over the paired sub-forms of the open main form, from the source the form's
// opener registered; a key without one (and a form without pairing) answers 0.
ResultType globsum(const SubFormTotalSource& source, const FunctionCall& call,
                   std::string& result) {
    // An empty source, an empty answer or a text that is not a number all give 0; a number text
    // passes through unchanged.
    const std::string total = source ? source(call.Bare(1)) : std::string();
    if (total.empty() || !IsNumberText(total)) return NumberResult(0, result);
    return NumberTextResult(total, result);
}

}  // namespace

void RegisterFieldFunctions(FunctionDispatcher& functions) {
    // The source is empty here, so globsum registered this way always answers 0.
    RegisterFieldFunctions(functions, {});
}

void RegisterFieldFunctions(FunctionDispatcher& functions, SubFormTotalSource source) {
    functions.Register(W("lapokszáma"), "(string1,string2)", "SS", lapokszama);
    functions.Register("utolso_lap", "(string1)", "S", utolsoLap);
    functions.Register(W("első_kitöltött"), "(string1)", "S", elsoKitoltott);
    functions.Register(W("utolsó_kitöltött"), "(string1)", "S", utolsoKitoltott);
    functions.Register("sor", "(string1)", "S", sor);
    functions.Register("oszlop", "(string1)", "S", oszlop);
    functions.Register(W("d_kitöltöttekszáma"), "(string1)", "S", dKitoltottekSzama);
    functions.Register("oszlopunique", "(string1,num2)", "S,SN", oszlopUnique);
    functions.Register("oszlopfolytonos", "(string1)", "S", oszlopFolytonos);
    functions.Register("oszlop_sziget", "(string1)", "S", oszlopSziget);
    functions.Register(W("d_érték_azonos"), "(string1,log2)", "SL", dErtekAzonos);
    functions.Register(W("d_érték_különböző"), "(string1,log2)", "SL", dErtekKulonbozo);
    functions.Register(
        "globsum", "(string1)", "S",
        [source = std::move(source)](EvalContext&, const FunctionCall& call, std::string& result) {
            return globsum(source, call, result);
        });
}

}  // namespace zeno::calc
