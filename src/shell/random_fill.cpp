/*
 * Fills every editable, visible field of a form with a random value its type accepts; the same
 * seed gives the same values. randomFill walks the fields and the instances of dynamic pages in
 * order. randomValue picks a value-list code, or builds a date, code, number or text whose length
 * lengthLimit caps by `_ML`, the picture positions and a per-kind maximum. seedOf turns a text
 * into a seed.
 */
#include "shell/random_fill.h"

#include <algorithm>
#include <cstdio>

#include "form/data_types.h"
#include "form/field_entry.h"

namespace zeno::shell {
namespace {

using form::TDataType;

constexpr int kDefaultLength = 8;  // for fields without `_ML`
constexpr int kMaxTextLength = 12;
constexpr int kMaxDigits = 9;

// The positions a fixed picture offers ("#" and "%" places); -1 for a free picture.
int picturePositions(const form::FieldProps& props) {
    const form::PictureParts parts = form::splitPicture(props.F);
    // A missing or free picture returns -1, so the picture sets no limit.
    if (parts.layout.empty() || parts.free()) return -1;
    return static_cast<int>(std::count_if(parts.layout.begin(), parts.layout.end(),
                                          [](char c) { return c == '#' || c == '%'; }));
}

// How many characters the field takes: `_ML`, the picture's positions, and `limit`.
int lengthLimit(const form::FieldProps& props, int limit) {
    // Example: `_ML` 20 with picture "##.##" gives 4 positions, capped at 12 for text, so the
    // result is 4; with `_ML` 0 the default of 8 applies.
    int length = props.ML > 0 ? props.ML : kDefaultLength;
    if (const int positions = picturePositions(props); positions >= 0)
        length = std::min(length, positions);
    return std::max(0, std::min(length, limit));
}

std::string digits(int count, RandomSource& random) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + random.below(10));
    // A number with more than one digit gets a first digit from 1 to 9, so it never starts with
    // zero.
    if (out.size() > 1 && out[0] == '0') out[0] = static_cast<char>('1' + random.below(9));
    return out;
}

std::string randomDate(int positions, RandomSource& random) {
    // Years from 2000 to 2026; days stop at 28 so every month is valid. With 6 positions only
    // "yyyymm" is returned.
    const int year = 2000 + random.below(27);
    const int month = 1 + random.below(12);
    const int day = 1 + random.below(28);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", year, month, day);
    return std::string(buffer).substr(0, static_cast<std::size_t>(std::max(0, positions)));
}

std::string randomNumber(const form::FieldProps& props, RandomSource& random) {
    const bool decimals = form::isDecimalPicture(props);
    const std::string layout(form::splitPicture(props.F).layout);
    // Decimal pictures take their integer positions; other numbers take lengthLimit capped at 9.
    const int integerPlaces =
        decimals ? form::integerPositions(layout) : lengthLimit(props, kMaxDigits);
    if (integerPlaces <= 0) return {};
    std::string out = digits(1 + random.below(std::min(integerPlaces, kMaxDigits)), random);
    if (decimals) {
        if (const int places = form::decimalPositions(layout); places > 0)
            out += "." + digits(places, random);
    }
    // Signed types get a minus sign one time in four.
    if (form::isSignedType(props.DT) && random.below(4) == 0) out.insert(0, "-");
    return out;
}

std::string randomText(const form::FieldProps& props, RandomSource& random) {
    static constexpr std::string_view kCandidates =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string accepted;
    // Only the characters the field's type accepts as keystrokes are kept; if none are accepted
    // the text is empty.
    for (const char c : kCandidates) {
        if (form::acceptsKey(props.DT, static_cast<unsigned char>(c))) accepted += c;
    }
    const int length = lengthLimit(props, kMaxTextLength);
    if (accepted.empty() || length <= 0) return {};
    std::string out;
    const int count = 1 + random.below(length);
    for (int i = 0; i < count; ++i)
        out += accepted[static_cast<std::size_t>(random.below(static_cast<int>(accepted.size())))];
    return out;
}

}  // namespace

RandomSource::RandomSource(std::uint32_t seed) : engine_(seed) {}

int RandomSource::below(int bound) {
    // A bound of zero or less returns 0, which avoids taking a remainder by zero.
    if (bound <= 0) return 0;
    return static_cast<int>(engine_() % static_cast<std::uint32_t>(bound));
}

std::uint32_t seedOf(std::string_view text) {
    // Each byte is XOR-ed in and then multiplied, so the same text always gives the same seed.
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

std::string randomValue(const form::FieldProps& props, RandomSource& random) {
    // A value list takes precedence; a list that parses to no entries falls through to the type.
    if (!props.VL.empty()) {
        const std::vector<form::ValueListEntry> entries = form::parseValueList(props.VL);
        if (!entries.empty())
            return entries[static_cast<std::size_t>(random.below(static_cast<int>(entries.size())))]
                .code;
    }
    switch (props.DT) {
        case TDataType::dtLogical:
            // A logical field is "X" or empty, each half of the time.
            return random.below(2) == 0 ? "X" : "";
        case TDataType::dtDate:
            return randomDate(lengthLimit(props, 8), random);
        case TDataType::dtCode: {
            const int places = lengthLimit(props, kMaxDigits);
            return places > 0 ? digits(1 + random.below(places), random) : "";
        }
        case TDataType::dtMoney:
        case TDataType::dtSMoney:
        case TDataType::dtNums:
        case TDataType::dtSNums:
            return randomNumber(props, random);
        default:
            return randomText(props, random);
    }
}

void randomFill(calc::FormModelAccess& form, std::uint32_t seed) {
    RandomSource random(seed);
    for (calc::FieldIndex field = 0; field < form.FieldCount(); ++field) {
        const form::FieldProps& props = form.Field(field).props();
        // Read-only and invisible fields keep their text.
        if (props.RO || !props.VIS) continue;
        const calc::PageIndex page = form.FieldPage(field);
        const int instances = form.IsDynamic(page) ? form.InstanceCount(page) : 1;
        for (int instance = 0; instance < instances; ++instance) {
            // One random stream serves all fields and instances in order, so adding a field
            // changes the values of the fields after it.
            form.PutFieldText(instance, field, randomValue(props, random));
        }
    }
}

}  // namespace zeno::shell
