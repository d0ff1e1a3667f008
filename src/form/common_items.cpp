/*
 * Holds the fixed table of known common items and answers look-ups in both directions: from
 * position to name and category, and from exact name to position. Both views are built together on
 * first use from kItems, with each name converted from UTF-8. A name's position is therefore
 * always its index in kItems. The name look-up decides whether a form's capable common items are
 * all known to this program.
 */
#include "form/common_items.h"

#include <algorithm>
#include <array>
#include <vector>

#include "form/form_model.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

// Position, name and category of every known item (UTF-8 here; Windows-1250 in the table).
constexpr std::array<std::pair<const char*, const char*>, kCommonItemCount> kItems = {{
    {"Adózó adószáma", "Adózó főbb adatai"},
    {"Adózó neve", "Adózó főbb adatai"},
    {"Bevallási időszak kezdete", "Bevallási adatok"},
    {"Bevallási időszak vége", "Bevallási adatok"},
    {"Irányítószám", "Adózó székhelye/állandó lakcíme"},
    {"Település", "Adózó székhelye/állandó lakcíme"},
    {"Közterület neve", "Adózó székhelye/állandó lakcíme"},
    {"Házszám", "Adózó székhelye/állandó lakcíme"},
    {"Emelet", "Adózó székhelye/állandó lakcíme"},
    {"L Irányítószám", "Adózó levelezési címe"},
    {"L Település", "Adózó levelezési címe"},
    {"L Közterület neve", "Adózó levelezési címe"},
    {"L Házszám", "Adózó levelezési címe"},
    {"L Emelet", "Adózó levelezési címe"},
    {"Ügyintéző neve", "Ügyintéző adatai"},
    {"Ügyintéző telefonszáma", "Ügyintéző adatai"},
    {"Pénzintézet-azonosító", "Számla adatok"},
    {"Számla-azonosító", "Számla adatok"},
    {"Pénzintézet neve", "Számla adatok"},
    {"Adózó aláírása", "Adózó főbb adatai"},
    {"Vonalkód", "Egyéb"},
    {"Státusz", "Egyéb"},
    {"Adózó adóazonosító jele", "Adózó főbb adatai"},
    {"Vonatkozik", "Adózó főbb adatai"},
    {"Vezetékneve", "Adózó főbb adatai"},
    {"Keresztneve", "Adózó főbb adatai"},
    {"Közterület jellege", "Adózó székhelye/állandó lakcíme"},
    {"L Közterület jellege", "Adózó levelezési címe"},
    {"Adótanácsadó neve", "Adótanácsadó adatai"},
    {"Adótanácsadó azonosítószáma", "Adótanácsadó adatai"},
    {"Adótanácsadó bizonyítvány", "Adótanácsadó adatai"},
    {"Épület", "Adózó székhelye/állandó lakcíme"},
    {"Lépcsőház", "Adózó székhelye/állandó lakcíme"},
    {"Ajtó", "Adózó székhelye/állandó lakcíme"},
    {"L Épület", "Adózó levelezési címe"},
    {"L Lépcsőház", "Adózó levelezési címe"},
    {"L Ajtó", "Adózó levelezési címe"},
    {"VPID", "VPOP"},
    {"Regisztrációs szám", "VPOP"},
    {"Engedélyszám", "VPOP"},
    {"Bejelentő adóazonosító jele", "VPOP"},
    {"Munkavállaló adószáma", "Technikai adatok"},
    {"Munkavállaló adóazonosító jele", "Technikai adatok"},
    {"Munkavállaló neve", "Technikai adatok"},
    {"Javítani kívánt bevallás vonalkódja", "Egyéb"},
    {"Elektronikus feladás tiltása", "Egyéb"},
    {"T Irányítószám", "Telephely"},
    {"T Település", "Telephely"},
    {"T Közterület neve", "Telephely"},
    {"T Közterület jellege", "Telephely"},
    {"T Házszám", "Telephely"},
    {"T Épület", "Telephely"},
    {"T Lépcsőház", "Telephely"},
    {"T Emelet", "Telephely"},
    {"T Ajtó", "Telephely"},
    {"T Engedélyszám", "Telephely"},
}};

// The two views of kItems. byPosition keeps the kItems order. sortedNames pairs each converted
// name with its kItems index and is sorted by the converted bytes, so it can be binary-searched.
struct Known {
    std::vector<CommonItemInfo> byPosition;
    std::vector<std::pair<std::string, std::size_t>> sortedNames;
};

// Built once, on the first call of any look-up; C++ static initialisation guarantees a single
// build even with concurrent first callers. Sorting after the loop keeps each index attached to
// its own name, e.g. the name at index 1 stays paired with 1 wherever it lands in the sorted
// order.
const Known& known() {
    static const Known table = [] {
        Known k;
        for (std::size_t i = 0; i < kItems.size(); ++i) {
            k.byPosition.push_back({text::W(kItems[i].first), text::W(kItems[i].second)});
            k.sortedNames.emplace_back(k.byPosition.back().name, i);
        }
        std::sort(k.sortedNames.begin(), k.sortedNames.end());
        return k;
    }();
    return table;
}

}  // namespace

// at() checks the bound, so a position of 56 or more throws std::out_of_range instead of reading
// past the table.
const CommonItemInfo& commonItemAt(std::size_t position) {
    return known().byPosition.at(position);
}

// Compares bytes, so the name must already be in the converted encoding and match exactly, case
// included. lower_bound finds the first entry not less than the name, and only an equal one counts
// as found.
std::optional<std::size_t> commonItemPosition(std::string_view name) {
    const auto& names = known().sortedNames;
    const auto it =
        std::lower_bound(names.begin(), names.end(), name,
                         [](const auto& entry, std::string_view n) { return entry.first < n; });
    if (it == names.end() || it->first != name) return std::nullopt;
    return it->second;
}

bool isKnownCommonItem(std::string_view name) {
    return commonItemPosition(name).has_value();
}

std::string commonItemVersionMessage() {
    return text::W(
        "Az ZENO nyomtatványkitöltő verziója régi! A nyomtatvány betöltése nem lehetséges!");
}

const TAD* firstUnknownCapableItem(const TNY& form) {
    for (const auto& item : form.CommonItems()) {
        // Items without _Capability are passed over even when their name is unknown, and the
        // form's own item order decides which unknown item is reported first.
        if (item->props().Capability && !isKnownCommonItem(item->props().Name)) return item.get();
    }
    return nullptr;
}

}  // namespace zeno::form
