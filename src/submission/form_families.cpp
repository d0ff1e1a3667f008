/*
 * Holds the family table and the lookups over it. The table is built once, on first use. Each
 * family pairs a main-form identifier with a sub-form identifier and carries the pairing rules and
 * the field-number sets. familyOf scans the table in order, and the Is/Of helpers build on it.
 * PeriodWithin parses compact year-month-day texts and compares them as integer keys. isBoxMarked
 * trims spaces only.
 */
#include "submission/form_families.h"

#include <charconv>
#include <optional>
#include <utility>

#include "platform/num_text.h"

namespace zeno::submission {
namespace {

// The key values of the main forms and sub-forms that share the "7559" numbering.
constexpr IdentityFields kMain0608{7560, 7559, 8965, 7572, 7573, 7575, 0, 0};
// The sub-form key sets leave the taxpayer name at 0, so it reads as empty, and they fill the two
// employee slots that main-form sets leave at 0.
constexpr IdentityFields kSub0608{0, 7559, 8965, 7572, 7573, 9307, 9290, 9296};
constexpr IdentityFields kSub0708{0, 13841, 13842, 13856, 13857, 13858, 13851, 13844};

// The XML's taxpayer, employee and period fields of the two sub-form numberings.
constexpr IdentityFields kXmlSub0608{7560, 7559, 8965, 7572, 7573, 0, 9290, 9296};
// The XML sets of sub-forms leave the correction at 0. The 0708 set reads the taxpayer name from
// 13843, even though the 0708 key set has no name field.
constexpr IdentityFields kXmlSub0708{13843, 13841, 13842, 13856, 13857, 0, 13851, 13844};

// Each entry follows the member order of FormFamily: identifiers, period rule, tax-number rule,
// main and sub keys, main and sub locks, main and sub XML fields, private-employer flag and
// taxIdInXml. Because the entries are aggregate-initialised, a member inserted into FormFamily
// would shift every position after it.
std::vector<FormFamily> buildFamilies() {
    std::vector<FormFamily> all;
    all.push_back({"0608A",
                   "0608M",
                   PeriodRule::Within,
                   TaxNumberRule::TaxNumberOrTaxId,
                   kMain0608,
                   kSub0608,
                   {7559, 8965, 7572, 7573, 7575},
                   {7559, 8965, 7572, 7573, 9307},
                   {7560, 7559, 8965, 7572, 7573, 0, 0, 0},
                   kXmlSub0608,
                   0,
                   true});
    // This family has its own main-form numbers (5, 6 and 870–872) and no taxpayer tax-identifier
    // field on either side. Its sub-form keys and XML fields reuse the 0608 sub-form numbers.
    all.push_back({"06081KA",
                   "06081KM",
                   PeriodRule::Within,
                   TaxNumberRule::TaxNumber,
                   {6, 5, 0, 871, 872, 870, 0, 0},
                   {0, 7559, 0, 7572, 7573, 9307, 9290, 9296},
                   {5, 871, 872, 870},
                   {7559, 7572, 7573, 9307},
                   {6, 5, 0, 871, 872, 0, 0, 0},
                   {7560, 7559, 0, 7572, 7573, 0, 9290, 9296},
                   0,
                   false});
    // Unlike 0608, this family requires equal periods, has no tax-number rule, and has a
    // private-employer flag (12224) that is also locked.
    all.push_back({"06082A",
                   "06082M",
                   PeriodRule::Equal,
                   TaxNumberRule::None,
                   kMain0608,
                   kSub0608,
                   {7559, 8965, 7572, 7573, 7575, 12224},
                   {7559, 8965, 7572, 7573, 9307},
                   {7560, 7559, 8965, 7572, 7573, 0, 0, 0},
                   kXmlSub0608,
                   12224,
                   true});
    all.push_back({"06083A",
                   "06083M",
                   PeriodRule::Within,
                   TaxNumberRule::TaxNumberOrTaxId,
                   {10603, 10602, 10623, 10615, 10616, 10618, 0, 0},
                   kSub0608,
                   {10602, 10623, 10615, 10616, 10618},
                   {7559, 8965, 7572, 7573, 9307},
                   {10603, 10602, 10623, 10615, 10616, 0, 0, 0},
                   kXmlSub0608,
                   0,
                   true});
    all.push_back({"06084A",
                   "06084M",
                   PeriodRule::Equal,
                   TaxNumberRule::None,
                   {12880, 10602, 10623, 10615, 10616, 10618, 0, 0},
                   kSub0608,
                   {10602, 10623, 10615, 10616, 10618, 12629},
                   {7559, 8965, 7572, 7573, 9307},
                   {12880, 10602, 10623, 10615, 10616, 0, 0, 0},
                   kXmlSub0608,
                   12629,
                   true});
    // 0708 and 0808 share every value except their identifiers. Field 13099 is both locked and the
    // private-employer flag.
    for (const auto& [mainId, subId] : {std::pair{"0708A", "0708M"}, std::pair{"0808A", "0808M"}}) {
        all.push_back({mainId,
                       subId,
                       PeriodRule::Equal,
                       TaxNumberRule::None,
                       {7560, 7559, 8965, 7572, 7573, 13098, 0, 0},
                       kSub0708,
                       {7559, 8965, 7572, 7573, 13098, 13099},
                       {13841, 13842, 13856, 13857, 13858},
                       {7560, 7559, 8965, 7572, 7573, 0, 0, 0},
                       kXmlSub0708,
                       13099,
                       true});
    }
    return all;
}

// Characters 1-4, 5-6 and 7-8 as a date; nullopt unless they make a valid one.
std::optional<num::Date> compactDate(std::string_view text) {
    // Only the first eight characters are used, so "20080131xyz" gives 2008-01-31.
    if (text.size() < 8) return std::nullopt;
    const auto part = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        const char* first = text.data() + at;
        const char* last = first + length;
        for (const char* c = first; c != last; ++c) {
            // Digits are checked first, so from_chars only ever sees plain digit runs, and its
            // status is then not needed.
            if (*c < '0' || *c > '9') return std::nullopt;
        }
        std::from_chars(first, last, value);
        return value;
    };
    const auto year = part(0, 4), month = part(4, 2), day = part(6, 2);
    if (!year || !month || !day) return std::nullopt;
    const num::Date date{*year, *month, *day};
    // Impossible dates such as "20080230" give nullopt.
    if (!num::isValidDate(date)) return std::nullopt;
    return date;
}

// With month and day already validated, the integer order matches calendar order: 2008-01-31 gives
// 20080131, which is less than 20080201.
int dateKey(const num::Date& date) {
    return date.year * 10000 + date.month * 100 + date.day;
}

}  // namespace

const std::vector<FormFamily>& formFamilies() {
    // The static is initialised once, even across threads, so the pointers familyOf returns stay
    // valid for the rest of the program.
    static const std::vector<FormFamily> all = buildFamilies();
    return all;
}

// Matching is exact and case-sensitive, so "0608a" finds no family.
const FormFamily* familyOf(std::string_view formId) {
    for (const FormFamily& family : formFamilies()) {
        if (formId == family.mainId || formId == family.subId) return &family;
    }
    return nullptr;
}

bool IsPairingMainForm(std::string_view formId) {
    const FormFamily* family = familyOf(formId);
    return family != nullptr && formId == family->mainId;
}

bool IsPairingSubForm(std::string_view formId) {
    const FormFamily* family = familyOf(formId);
    return family != nullptr && formId == family->subId;
}

// This gives "" both for a sub-form identifier and for an unknown one.
std::string SubFormIdOf(std::string_view mainId) {
    return IsPairingMainForm(mainId) ? familyOf(mainId)->subId : "";
}

std::string MainFormIdOf(std::string_view subId) {
    return IsPairingSubForm(subId) ? familyOf(subId)->mainId : "";
}

// Any text that does not parse gives false. With a main period of 20080101–20081231, a sub-form
// period of 20080301–20080331 gives true, while one ending 20090105 gives false.
bool PeriodWithin(std::string_view mainStart, std::string_view mainEnd, std::string_view subStart,
                  std::string_view subEnd) {
    const auto a = compactDate(mainStart), b = compactDate(mainEnd), c = compactDate(subStart),
               d = compactDate(subEnd);
    if (!a || !b || !c || !d) return false;
    return dateKey(*a) <= dateKey(*c) && dateKey(*b) >= dateKey(*d);
}

// Only spaces are trimmed, so " x " gives true while "X\t" and "XX" give false.
bool isBoxMarked(std::string_view value) {
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    return value == "X" || value == "x";
}

}  // namespace zeno::submission
