// The messages of the expression language and its evaluation context, in Windows-1250.
#pragma once

#include <string>
#include <string_view>

namespace zeno::calc::msg {

// Compilation and evaluation.
const std::string& BadParentheses();              // "Rossz a kifejezés zárójelezése!"
std::string UnknownType(std::string_view piece);  // "Ismeretlen típus feldolgozáskor! (" piece ")"
const std::string& UnusableType();                // "Nem használható típus!"
const std::string& UnknownVariableDefault();      // "Ismeretlen változó!"
std::string UnknownVariable(std::string_view name);  // "Ismeretlen változó! (" name ")"
std::string NotNumeric(std::string_view value);      // "Nem numerikus típus!" value
std::string NotNumberResult(
    std::string_view name);  // "Nem szám típusú a fgv visszatérési értéke! (" name ")"
const std::string& DifferentParameterTypes();  // warning "Különböző paraméter típusok!"
const std::string& MismatchedTypes();          // warning "Nem egyező típusok!"
const std::string& TooDeep();                  // a formula or a chain of variables nested too deep
const std::string& Overflow();                 // a result beyond the range of numbers
const std::string& TooMuchWork();              // variables referring to others too many times
std::string WrongArgumentCount(std::string_view name);

// Variables.
const std::string& BadVariable();  // "Hibás változó!"
std::string SelfReference(std::string_view name);

}  // namespace zeno::calc::msg
