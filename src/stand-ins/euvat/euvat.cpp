// eu_vat: tidies the two texts (case, separators, a repeated country code) and applies the
// country's rule.
#include "euvat.h"

#include "vat_rules.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kMaxText = 1024;

// Upper-cased ASCII with spaces, "-" and "." left out; nullopt for a text over kMaxText bytes.
std::optional<std::string> tidy(const char* text) {
    const std::size_t length = ::strnlen(text, kMaxText + 1);
    if (length > kMaxText) return std::nullopt;
    std::string out;
    for (const char c : std::string_view(text, length)) {
        if (c == ' ' || c == '-' || c == '.') continue;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

// Greece's VAT code is EL; its ISO code GR is taken for it.
std::string_view canonicalCountry(std::string_view code) {
    return code == "GR" ? "EL" : code;
}

// The number as given, or with the country's code in front removed.
bool validWithOrWithoutCode(std::string_view country, std::string_view number) {
    if (zeno::euvat::validNumber(country, number)) return true;
    if (number.size() < 2) return false;
    return canonicalCountry(number.substr(0, 2)) == country &&
           zeno::euvat::validNumber(country, number.substr(2));
}

}  // namespace

extern "C" EUVAT_API int eu_vat(const char* country, const char* number) {
    if (country == nullptr || number == nullptr) return 0;
    try {
        const auto code = tidy(country);
        const auto digits = tidy(number);
        if (!code || !digits) return 0;
        if (code->empty()) {
            // The number carries its country code.
            if (digits->size() < 2) return 0;
            const std::string_view inner = canonicalCountry(std::string_view(*digits).substr(0, 2));
            return zeno::euvat::validNumber(inner, std::string_view(*digits).substr(2)) ? 1 : 0;
        }
        const std::string_view countryCode = canonicalCountry(*code);
        if (!zeno::euvat::knownCountry(countryCode)) return 0;
        return validWithOrWithoutCode(countryCode, *digits) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
