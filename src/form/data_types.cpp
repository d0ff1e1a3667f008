/*
 * Applies a field's entry rules. acceptsKey and normaliseRaw filter by data type, normalisedRaw
 * adds the decimal rounding, and the picture turns RawText into Value (valueFromRaw) and back
 * (rawFromValue). A picture starting with "%" is free and keeps its text after "%" as a fixed
 * prefix. Otherwise each "#" takes one RawText character, the separators "-", "." and "/" are
 * dropped and any other character is copied as a literal. assignValue and assignRaw run this path
 * and store both results in the field.
 */
#include "form/data_types.h"

#include <algorithm>
#include <cstddef>

#include "platform/text_codec.h"

namespace zeno::form {

namespace {

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}

// The accented capitals dtChUpHu keeps besides "A"–"Z".
bool isHungarianCapital(unsigned char c) {
    // Converted from UTF-8 once, and the search is byte by byte.
    static const std::string capitals = text::W("ÁÉÍÓÖŐÚÜŰ");
    return isAsciiUpper(c) || capitals.find(static_cast<char>(c)) != std::string::npos;
}

bool isSeparator(char c) {
    return c == '-' || c == '.' || c == '/';
}

// Digits, and the first "." when decimals are allowed.
std::string keepNumber(std::string_view raw, bool decimals) {
    std::string out;
    bool point = false;
    for (const char c : raw) {
        if (isDigit(static_cast<unsigned char>(c))) {
            out += c;
        } else if (c == '.' && decimals && !point) {
            out += c;
            point = true;
        }
    }
    return out;
}

// Leading zeros go, but a single "0" stays, and so does the "0" before ".".
void dropLeadingZeros(std::string& number) {
    // "007" gives "7", "000" gives "0" and "00.5" gives "0.5".
    std::size_t n = 0;
    while (n + 1 < number.size() && number[n] == '0' && number[n + 1] != '.') ++n;
    number.erase(0, n);
}

// Only a leading "-" counts, and keepNumber drops any later "-" or "+". Negative zeros are
// stripped to nothing, so "-0" gives "-" while "-00.5" gives "-0.5". Positive leading zeros stay
// only with keepPositiveZeros.
std::string normaliseSigned(std::string_view raw, bool decimals, bool keepPositiveZeros) {
    const bool negative = !raw.empty() && raw.front() == '-';
    std::string body = keepNumber(negative ? raw.substr(1) : raw, decimals);
    if (negative) {
        // Zeros right after the "-" go, except the one before ".".
        std::size_t n = 0;
        while (n < body.size() && body[n] == '0' && !(n + 1 < body.size() && body[n + 1] == '.'))
            ++n;
        body.erase(0, n);
        return "-" + body;
    }
    if (!keepPositiveZeros) dropLeadingZeros(body);
    return body;
}

// Adds one to a string of decimal digits ("" counts as 0).
std::string incremented(std::string digits) {
    // "199" gives "200", and "99" gives "100" through the final prefix.
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

}  // namespace

bool isNumberType(TDataType type) {
    return type == TDataType::dtMoney || type == TDataType::dtSMoney || type == TDataType::dtNums ||
           type == TDataType::dtSNums;
}

bool isSignedType(TDataType type) {
    return type == TDataType::dtSMoney || type == TDataType::dtSNums;
}

// Letters are tested in their upper-case form, so the capital-only types take lower-case keys too,
// and normaliseRaw upper-cases them later. Control keys below 32 are refused in every case.
bool acceptsKey(TDataType type, unsigned char key) {
    const unsigned char upper = text::toUpper(key);
    switch (type) {
        case TDataType::dtMoney:
        case TDataType::dtNums:
        case TDataType::dtDate:
        case TDataType::dtCode:
            return isDigit(key) || key == ',' || key == '.';
        case TDataType::dtSMoney:
        case TDataType::dtSNums:
            return isDigit(key) || key == '+' || key == ',' || key == '-' || key == '.';
        case TDataType::dtLogical:
        case TDataType::dtAll:
            return key >= 32;
        case TDataType::dtChNuUp:
            return isDigit(key) || isAsciiUpper(upper);
        case TDataType::dtAlNu:
            return key >= 32 && !isDigit(key);
        case TDataType::dtChUpEn:
            return isAsciiUpper(upper);
        case TDataType::dtChUpHu:
            return isHungarianCapital(upper);
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

// dtMoney drops leading zeros but dtNums keeps them. dtDate and dtCode keep digits only, even
// where decimals is true. dtLogical turns any non-empty text into "X", and dtAlNu removes digits.
std::string normaliseRaw(TDataType type, bool decimals, std::string_view raw) {
    std::string out;
    switch (type) {
        case TDataType::dtMoney:
            out = keepNumber(raw, decimals);
            dropLeadingZeros(out);
            return out;
        case TDataType::dtSMoney:
            return normaliseSigned(raw, decimals, false);
        case TDataType::dtNums:
            return keepNumber(raw, decimals);
        case TDataType::dtSNums:
            return normaliseSigned(raw, decimals, true);
        case TDataType::dtDate:
        case TDataType::dtCode:
            return keepNumber(raw, false);
        case TDataType::dtLogical:
            return raw.empty() ? std::string() : std::string("X");
        case TDataType::dtAll:
            return std::string(raw);
        case TDataType::dtChNuUp:
            for (const char c : text::toUpper(raw)) {
                if (isDigit(static_cast<unsigned char>(c)) ||
                    isAsciiUpper(static_cast<unsigned char>(c)))
                    out += c;
            }
            return out;
        case TDataType::dtAlNu:
            for (const char c : raw) {
                if (!isDigit(static_cast<unsigned char>(c))) out += c;
            }
            return out;
        case TDataType::dtChUpEn:
            for (const char c : text::toUpper(raw)) {
                if (isAsciiUpper(static_cast<unsigned char>(c))) out += c;
            }
            return out;
        case TDataType::dtChUpHu:
            for (const char c : text::toUpper(raw)) {
                if (isHungarianCapital(static_cast<unsigned char>(c))) out += c;
            }
            return out;
    }
    return out;
}

// Only the first "!" splits, so later ones belong to the remark; without "!" the whole text is the
// layout.
PictureParts splitPicture(std::string_view picture) {
    const std::size_t bang = picture.find('!');
    if (bang == std::string_view::npos) return {picture, {}};
    return {picture.substr(0, bang), picture.substr(bang + 1)};
}

bool isDecimalPicture(const FieldProps& props) {
    const PictureParts parts = splitPicture(props.F);
    // A free picture is never decimal, whatever its layout holds.
    return props.FLOAT && isNumberType(props.DT) && !parts.free() &&
           parts.layout.find(',') != std::string_view::npos;
}

int integerPositions(std::string_view layout) {
    // Without ",", find gives npos and every "#" counts. "###,##" gives 3 here and 2 in
    // decimalPositions.
    const std::string_view before = layout.substr(0, layout.find(','));
    return static_cast<int>(std::count(before.begin(), before.end(), '#'));
}

int decimalPositions(std::string_view layout) {
    const std::size_t comma = layout.find(',');
    if (comma == std::string_view::npos) return 0;
    const std::string_view after = layout.substr(comma + 1);
    return static_cast<int>(std::count(after.begin(), after.end(), '#'));
}

bool isThousandsPicture(std::string_view picture) {
    // Spaces around the remark are trimmed and case is ignored, so "!  EZER " matches.
    std::string_view remark = splitPicture(picture).remark;
    while (!remark.empty() && remark.front() == ' ') remark.remove_prefix(1);
    while (!remark.empty() && remark.back() == ' ') remark.remove_suffix(1);
    return text::equalsIgnoreCase(remark, "ezer");
}

// Rounds from the last digit back to the kept ones, each step carrying when digit plus carry
// reaches 5. "1.2449" to 2 decimals carries at 9, then at 4+1, giving "1.25". A carry into 9s
// removes them, so "1.295" gives "1.3".
std::string roundDecimals(std::string_view number, int decimals, int integerLimit) {
    const std::size_t point = number.find('.');
    if (point == std::string_view::npos) return std::string(number);
    const bool negative = !number.empty() && number.front() == '-';
    std::string integer(number.substr(negative ? 1 : 0, point - (negative ? 1 : 0)));
    std::string fraction(number.substr(point + 1));
    // A negative decimals keeps no fraction digits.
    const std::size_t keep = static_cast<std::size_t>(std::max(decimals, 0));

    if (fraction.size() > keep) {
        bool carry = false;
        for (std::size_t i = fraction.size(); i-- > keep;)
            carry = (fraction[i] - '0') + (carry ? 1 : 0) >= 5;
        fraction.resize(keep);
        if (carry) {
            while (!fraction.empty() && fraction.back() == '9') fraction.pop_back();
            if (fraction.empty()) {
                integer = incremented(integer);
            } else {
                ++fraction.back();
            }
        } else {
            while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        }
    }

    // The "-" is put back before the cut, so it counts toward integerLimit. Every call in this
    // file passes -1, which never cuts.
    if (negative) integer.insert(0, "-");
    if (integerLimit >= 0 && integer.size() > static_cast<std::size_t>(integerLimit)) {
        integer.erase(0, integer.size() - static_cast<std::size_t>(integerLimit));
    }
    return integer + "." + fraction;
}

// Rounding applies only to number types with FLOAT whose text holds ".". A decimal picture keeps
// its positions after ",", a field without ML keeps 10 decimals, and otherwise the decimals are
// what ML leaves after the integer part and the point. For example, with ML 6 and "123.4567",
// allowed is 6 - 4 = 2, giving "123.46".
std::string normalisedRaw(const FieldProps& props, std::string_view raw) {
    const bool decimals = props.FLOAT && isNumberType(props.DT);
    std::string out = normaliseRaw(props.DT, decimals, raw);
    const std::size_t point = out.find('.');
    if (!decimals || point == std::string::npos) return out;
    const PictureParts parts = splitPicture(props.F);
    if (isDecimalPicture(props)) return roundDecimals(out, decimalPositions(parts.layout), -1);
    if (props.ML == 0) return roundDecimals(out, 10, -1);
    const int allowed = static_cast<int>(props.ML) - static_cast<int>(point + 1);
    out = roundDecimals(out, allowed, -1);
    // Rounding can lengthen the integer part, so the result is still cut to ML from the end.
    if (out.size() > props.ML) out.resize(props.ML);
    return out;
}

// Three shapes: a free picture puts its prefix before RawText cut to ML; a decimal picture places
// the integer digits right-aligned in the "#" before "," and the decimals left-aligned after it;
// any other picture fills its "#" left to right. For example, layout "A-##" and RawText "5" give
// "A5".
std::string valueFromRaw(const FieldProps& props, std::string_view raw) {
    const PictureParts parts = splitPicture(props.F);
    if (parts.free()) {
        const std::string_view cut =
            props.ML != 0 && raw.size() > props.ML ? raw.substr(0, props.ML) : raw;
        return std::string(parts.prefix()) + std::string(cut);
    }
    std::string out;
    if (isDecimalPicture(props)) {
        const std::size_t point = raw.find('.');
        std::string_view integer = raw.substr(0, point);
        const std::string_view fraction =
            point == std::string_view::npos ? std::string_view() : raw.substr(point + 1);
        const std::size_t comma = parts.layout.find(',');
        const int positions = integerPositions(parts.layout);
        // Integer digits beyond the positions are dropped from the front.
        if (integer.size() > static_cast<std::size_t>(positions))
            integer.remove_prefix(integer.size() - static_cast<std::size_t>(positions));
        // Integer digits right-aligned, decimals left-aligned; unused positions are left out.
        int position = 0;
        // With layout "#.###,##" and RawText "12", positions is 4 and firstUsed 2, so the first
        // two "#" stay empty and the Value is "12". "1234.5" gives "1234.5".
        const int firstUsed = positions - static_cast<int>(integer.size());
        for (const char c : parts.layout.substr(0, comma)) {
            if (c == '#') {
                if (position >= firstUsed)
                    out += integer[static_cast<std::size_t>(position - firstUsed)];
                ++position;
            } else if (!isSeparator(c)) {
                out += c;
            }
        }
        // A RawText without "." gets no decimal point in the Value.
        if (point == std::string_view::npos) return out;
        out += '.';
        std::size_t next = 0;
        for (const char c : parts.layout.substr(comma + 1)) {
            if (c == '#') {
                if (next < fraction.size()) out += fraction[next++];
            } else if (!isSeparator(c)) {
                out += c;
            }
        }
        return out;
    }
    std::size_t next = 0;
    for (const char c : parts.layout) {
        if (c == '#') {
            if (next < raw.size()) out += raw[next++];
        } else if (!isSeparator(c)) {
            out += c;
        }
    }
    return out;
}

// Reverses valueFromRaw. A free picture loses its prefix when the text starts with it, and a
// decimal picture's Value passes unchanged to normalisedRaw. Other pictures are walked position by
// position.
std::string rawFromValue(const FieldProps& props, std::string_view value) {
    const PictureParts parts = splitPicture(props.F);
    std::string raw;
    if (parts.free()) {
        const std::string_view prefix = parts.prefix();
        raw = value.substr(0, prefix.size()) == prefix ? std::string(value.substr(prefix.size()))
                                                       : std::string(value);
    } else if (isDecimalPicture(props)) {
        raw = std::string(value);
    } else {
        // Every picture character the Value stores takes one character of it: the literals
        // always, the "#" positions as far as the RawText reached.
        std::size_t literals = 0;
        for (const char c : parts.layout) {
            if (c != '#' && !isSeparator(c)) ++literals;
        }
        // The literals take their share of the Value first. Layout "A-##" and Value "A5" count one
        // literal, so rawLength is 1 and the walk skips "A" and takes "5", giving "5" back.
        const std::size_t rawLength = value.size() > literals ? value.size() - literals : 0;
        std::size_t at = 0;
        for (const char c : parts.layout) {
            if (at >= value.size()) break;
            if (c == '#') {
                if (raw.size() < rawLength) raw += value[at++];
            } else if (!isSeparator(c)) {
                ++at;
            }
        }
    }
    // The type rules and rounding apply to every shape.
    return normalisedRaw(props, raw);
}

std::string formattedValue(const FieldProps& props, std::string_view text) {
    return valueFromRaw(props, rawFromValue(props, text));
}

// RawText is stored only after setFieldValue has been given the new Value.
void assignRaw(TNY& form, TDE& field, std::string_view raw) {
    std::string normalised = normalisedRaw(field.props(), raw);
    form.setFieldValue(field, valueFromRaw(field.props(), normalised));
    field.RawText = std::move(normalised);
}

void assignValue(TNY& form, TDE& field, std::string_view text) {
    assignRaw(form, field, rawFromValue(field.props(), text));
}

}  // namespace zeno::form
