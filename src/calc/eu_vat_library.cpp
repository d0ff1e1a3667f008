/*
 * Loads an outside VAT-number checker on first use and exposes it as a formula function. Check
 * opens the library and looks up eu_vat once, caching either the function pointer or an error
 * text, then calls it with terminated copies of the two texts. The registered callback turns a
 * missing library into a failure result and a verdict into a logical one, always through one
 * process-wide instance.
 */
#include "calc/eu_vat_library.h"

#include "calc/function_library.h"
#include "calc/function_results.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::calc {

std::optional<bool> EuVatLibrary::Check(std::string_view country, std::string_view number,
                                        std::string& error) {
    if (!tried_) {
        // The flag is set before the attempt, so a failed load is never retried and every later
        // call reports the same loadError_.
        tried_ = true;
        std::string loaderText;
        library_ = DynamicLibrary::open(path_, &loaderText);
        if (!library_) {
            loadError_ =
                text::W("Az EU adószám-ellenőrző könyvtár nem tölthető be: ") + path_.string();
        } else if ((euVat_ = library_->function<EuVat>("eu_vat")) == nullptr) {
            loadError_ = text::W("Az EU adószám-ellenőrző könyvtárban nincs eu_vat függvény: ") +
                         path_.string();
        }
    }
    if (euVat_ == nullptr) {
        error = loadError_;
        return std::nullopt;
    }
    // Over-long texts answer false rather than an error.
    if (country.size() > kMaxEuVatText || number.size() > kMaxEuVatText) return false;
    const std::string countryText(country);
    const std::string numberText(number);
    return euVat_(countryText.c_str(), numberText.c_str()) != 0;
}

EuVatLibrary& ProgramEuVatLibrary() {
    static EuVatLibrary library(files::programFolder() / "libeuvat.so");
    return library;
}

FunctionCallback EuVatCheckFunction(EuVatLibrary& library) {
    return [&library](EvalContext&, const FunctionCall& call, std::string& result) {
        std::string error;
        const auto valid =
            library.Check(text::toUpper(call.Bare(1)), text::toUpper(call.Bare(2)), error);
        if (!valid) return FailureResult(error, result);
        return LogicalResult(*valid, result);
    };
}

void RegisterEuVatFunction(FunctionDispatcher& functions) {
    functions.Register(text::W("eu_jóadószám"), "(string1,string2)", "SS",
                       EuVatCheckFunction(ProgramEuVatLibrary()));
}

}  // namespace zeno::calc
