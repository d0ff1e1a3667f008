/*
 * Builds the Windows-1250 messages of the expression language and its evaluation context from
 * fixed Hungarian texts passed through text::W. Each converted text lives in a function-local
 * static, initialised on the first call and reused afterwards, so the fixed messages can be
 * returned by reference. Messages that name a piece, variable or function add that name in
 * parentheses through enclosed.
 */
#include "calc/calc_messages.h"

#include "platform/text_codec.h"

namespace zeno::calc::msg {
namespace {
using text::W;

// Joins a head, a blank and the name in parentheses: head "H" with name "x" gives "H (x)", and an
// empty name gives "H ()".
std::string enclosed(std::string_view head, std::string_view name) {
    std::string out(head);
    out += " (";
    out += name;
    out += ')';
    return out;
}
}  // namespace

const std::string& BadParentheses() {
    static const std::string text = W("Rossz a kifejezés zárójelezése!");
    return text;
}

std::string UnknownType(std::string_view piece) {
    static const std::string head = W("Ismeretlen típus feldolgozáskor!");
    return enclosed(head, piece);
}

const std::string& UnusableType() {
    static const std::string text = W("Nem használható típus!");
    return text;
}

const std::string& UnknownVariableDefault() {
    static const std::string text = W("Ismeretlen változó!");
    return text;
}

// Reuses the default message as its head, so both variants share one converted text.
std::string UnknownVariable(std::string_view name) {
    return enclosed(UnknownVariableDefault(), name);
}

// Unlike the other named messages, the value follows the head directly, with no blank and no
// parentheses.
std::string NotNumeric(std::string_view value) {
    static const std::string head = W("Nem numerikus típus!");
    return head + std::string(value);
}

std::string NotNumberResult(std::string_view name) {
    static const std::string head = W("Nem szám típusú a fgv visszatérési értéke!");
    return enclosed(head, name);
}

const std::string& DifferentParameterTypes() {
    static const std::string text = W("Különböző paraméter típusok!");
    return text;
}

const std::string& MismatchedTypes() {
    static const std::string text = W("Nem egyező típusok!");
    return text;
}

const std::string& TooDeep() {
    static const std::string text = W("Túl mélyen egymásba ágyazott kifejezés!");
    return text;
}

const std::string& Overflow() {
    static const std::string text = W("Túl nagy szám a számításban!");
    return text;
}

const std::string& TooMuchWork() {
    static const std::string text = W("Túl sok változó kiértékelése egy hivatkozáshoz!");
    return text;
}

std::string WrongArgumentCount(std::string_view name) {
    static const std::string head = W("Hibás a paraméterek száma!");
    return enclosed(head, name);
}

const std::string& BadVariable() {
    static const std::string text = W("Hibás változó!");
    return text;
}

std::string SelfReference(std::string_view name) {
    static const std::string head = W("A változó önmagára hivatkozik!");
    return enclosed(head, name);
}

}  // namespace zeno::calc::msg
