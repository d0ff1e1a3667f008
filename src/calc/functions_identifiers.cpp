// The built-in identifier checks (jóadószám, jószámlaszám, jóvpid, …): each answers a logical by
// the rule of calc/identifier_rules.h, some letting an empty argument pass.
#include <string>
#include <string_view>

#include "calc/expression_value.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/function_results.h"
#include "calc/identifier_rules.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// The checks whose empty argument passes: a text whose bare text is empty or a number "0".
bool passesAsEmpty(const FunctionCall& call) {
    // Raw keeps the text marker, so only an unmarked "0", the number zero, passes here; a text "0"
    // passes only if its bare text is empty.
    return call.Bare(1).empty() || call.Raw(1) == "0";
}

// The number argument in the shortest general form.
std::string numberDigits(const FunctionCall& call) {
    return FormatNumberText(call.Number(1));
}

ResultType joadoazonosito(EvalContext&, const FunctionCall& call, std::string& result) {
    // The empty case is tested first, so an empty argument answers true without reaching the
    // ten-digit rule.
    return LogicalResult(passesAsEmpty(call) || isValidTaxIdentifier(call.Bare(1)), result);
}

ResultType joadoszam(EvalContext&, const FunctionCall& call, std::string& result) {
    // Passes eleven digits whose ninth is 1 to 4; a group identifier (ninth digit 5) fails here
    // and passes jócsoportazonosító instead.
    return LogicalResult(passesAsEmpty(call) || isValidTaxNumber(call.Bare(1)), result);
}

ResultType jocsoportazonosito(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(passesAsEmpty(call) || isValidGroupIdentifier(call.Bare(1)), result);
}

ResultType joszamlaszam(EvalContext&, const FunctionCall& call, std::string& result) {
    const std::string_view number = call.Bare(1);
    // isValidAccountGroup takes any length, so the size test is what limits this check to a single
    // 8-digit group.
    return LogicalResult(passesAsEmpty(call) || (number.size() == 8 && isValidAccountGroup(number)),
                         result);
}

ResultType joalszamlaszam(EvalContext&, const FunctionCall& call, std::string& result) {
    const std::string_view number = call.Bare(1);
    // A 16-digit text is checked as one group, its last digit weighing the 15 before it, not as
    // two groups of 8.
    return LogicalResult(passesAsEmpty(call) || ((number.size() == 8 || number.size() == 16) &&
                                                 isValidAccountGroup(number)),
                         result);
}

ResultType johatarozatszam(EvalContext&, const FunctionCall&, std::string& result) {
    return LogicalResult(true, result);
}

ResultType jovpopszam(EvalContext&, const FunctionCall& call, std::string& result) {
    // Unlike the checks above, only an empty bare text passes; the number 0 goes to the rule and
    // fails its length test.
    return LogicalResult(call.Bare(1).empty() || isValidVpopNumber(call.Bare(1)), result);
}

ResultType ujVpopszam(EvalContext&, const FunctionCall& call, std::string& result) {
    // Upper-casing first lets lower-case letters pass, since the rule accepts only A to Z at
    // character 6 and the letters AKLTUVX at character 8.
    return LogicalResult(isValidNewVpopNumber(text::toUpper(call.Bare(1))), result);
}

ResultType jobarkod(EvalContext&, const FunctionCall& call, std::string& result) {
    // No empty exception: an empty argument fails the ten-digit length test.
    return LogicalResult(isValidBarcode(call.Bare(1)), result);
}

ResultType jotajszam(EvalContext&, const FunctionCall& call, std::string& result) {
    return LogicalResult(isValidTaj(call.Bare(1)), result);
}

ResultType joostermelo(EvalContext&, const FunctionCall& call, std::string& result) {
    // The producer identifier uses the same rule as jóregszám but reads the argument's bare text
    // rather than its number.
    return LogicalResult(isValidRegistrationNumber(call.Bare(1)), result);
}

ResultType jovpid(EvalContext&, const FunctionCall& call, std::string& result) {
    // Upper-casing makes a leading "hu0" pass like "HU0".
    return LogicalResult(isValidVpid(text::toUpper(call.Bare(1))), result);
}

ResultType joregszam(EvalContext&, const FunctionCall& call, std::string& result) {
    // The argument is read as a number and formatted again, so leading zeros are gone: a
    // registration number written with a leading 0 has fewer than ten digits and fails.
    return LogicalResult(isValidRegistrationNumber(numberDigits(call)), result);
}

ResultType jogln(EvalContext&, const FunctionCall& call, std::string& result) {
    // GLNs have thirteen digits, so the number is formatted back to digit text before the check.
    return LogicalResult(isValidGln(numberDigits(call)), result);
}

}  // namespace

void RegisterIdentifierFunctions(FunctionDispatcher& functions) {
    // The checks that read call.Bare accept a text or a number. Those reading call.Number
    // (jóregszám, jógln) are registered for a number only, and új_vpopszám and jóvpid for a text
    // only.
    const std::string either = "(string1/num1)";
    functions.Register(W("jóadóazonosító"), either, "[SN]", joadoazonosito);
    functions.Register(W("jóadószám"), either, "[SN]", joadoszam);
    functions.Register(W("jócsoportazonosító"), either, "[SN]", jocsoportazonosito);
    functions.Register(W("jószámlaszám"), either, "[SN]", joszamlaszam);
    functions.Register(W("jóalszámlaszám"), either, "[SN]", joalszamlaszam);
    functions.Register(W("jóhatározatszám"), either, "[SN]", johatarozatszam);
    functions.Register(W("jóvpopszám"), either, "[SN]", jovpopszam);
    functions.Register(W("új_vpopszám"), "(string1)", "S", ujVpopszam);
    functions.Register(W("jóbárkód"), either, "[SN]", jobarkod);
    functions.Register(W("jótajszám"), either, "[SN]", jotajszam);
    functions.Register(W("jóőstermelő"), either, "[SN]", joostermelo);
    functions.Register(W("jóvpid"), "(string1)", "S", jovpid);
    functions.Register(W("jóregszám"), "(num1)", "N", joregszam);
    functions.Register(W("jógln"), "(num1)", "N", jogln);
}

}  // namespace zeno::calc
