/*
 * Builds the new-form pick lists from the registers and turns the chosen records into item fills.
 * taxpayerRows, adviserRows and siteRows make display texts sorted for the user while keeping, per
 * row, the record's index in its register. chosenMasterData rebuilds those same sorted lists to
 * map the request's row numbers back to records, and masterDataFill lists the item names with
 * their values. A site row number is only meaningful against the taxpayer row it was listed under.
 */
#include "shell/master_data_fill.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using text::W;

// Drops every '-', so "12345678-1-12" becomes "12345678112".
std::string withoutDashes(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '-') out += c;
    return out;
}

// Postal code on its own, the other eight parts appended, under the item names with `prefix`.
void addAddress(std::vector<CommonItemFill>& fills, const std::string& prefix, const TCim& a,
                const std::string& extraItem = {}, const std::string& extraValue = {}) {
    fills.push_back({prefix + W("Irányítószám"), a.irszam, false});
    const std::array<std::pair<const char*, const std::string*>, 8> parts = {{
        {"Település", &a.varos},
        {"Közterület neve", &a.utca},
        {"Közterület jellege", &a.kozt},
        {"Házszám", &a.hazszam},
        {"Épület", &a.epulet},
        {"Lépcsőház", &a.lepcsohaz},
        {"Emelet", &a.emelet},
        {"Ajtó", &a.ajto},
    }};
    for (const auto& [item, value] : parts) fills.push_back({prefix + W(item), *value, true});
    // The extra item is added only when it is named; the site address uses it for "Engedélyszám"
    // with the site identifier.
    if (!extraItem.empty()) fills.push_back({prefix + W(extraItem), extraValue, true});
}

// Sorts positions instead of texts, so each text keeps its record index. The stable sort leaves
// equal texts in register order. The comparison is std::string's byte order.
MasterDataRows sortedRows(std::vector<std::string> texts, std::vector<std::size_t> records) {
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
    MasterDataRows sorted;
    for (std::size_t i : order) {
        sorted.rows.push_back(std::move(texts[i]));
        sorted.records.push_back(records[i]);
    }
    return sorted;
}

template <class T>
const T* recordOf(const std::vector<T>& records, const MasterDataRows& rows,
                  std::optional<std::size_t> row) {
    // No row, or a row past the list, gives null. at() throws if a stored index lies outside the
    // register.
    if (!row || *row >= rows.records.size()) return nullptr;
    return &records.at(rows.records[*row]);
}

bool isMask(const std::string& value, std::size_t blanks) {
    // An unfilled mask is "HU" alone or "HU" followed by exactly `blanks` spaces. For example,
    // VPID uses "HU" plus ten spaces.
    return value == "HU" || value == "HU" + std::string(blanks, ' ');
}

}  // namespace

std::vector<CommonItemFill> masterDataFill(const MasterDataChoice& choice) {
    std::vector<CommonItemFill> fills;
    if (const TTorzsAdat* t = choice.taxpayer) {
        fills.push_back({W("Adózó neve"), t->nev, false});
        fills.push_back({W("Vezetékneve"), t->vnev, false});
        fills.push_back({W("Keresztneve"), t->knev, false});
        fills.push_back({W("Adózó adószáma"), withoutDashes(t->adoszam), false});
        fills.push_back({W("Adózó adóazonosító jele"), t->adoazonosito, false});
        addAddress(fills, "", t->cim);
        addAddress(fills, "L ", t->levelezesi);
        fills.push_back({W("Ügyintéző neve"), t->ugyi, false});
        fills.push_back({W("Ügyintéző telefonszáma"), t->ugyitel, false});
        const std::string account = withoutDashes(t->szamlaszam);
        // An all-blank account fills nothing. Otherwise, "11773016-11111018" becomes
        // "1177301611111018", giving "11773016" as the bank identifier and "11111018" (at most 16
        // characters from position 8) as the account.
        if (account.find_first_not_of(' ') != std::string::npos) {
            fills.push_back({W("Pénzintézet-azonosító"), account.substr(0, 8), false});
            if (account.size() > 8)
                fills.push_back({W("Számla-azonosító"), account.substr(8, 16), false});
        }
        fills.push_back({W("Pénzintézet neve"), t->bankneve, false});
        // These four items and the site address are filled only in general mode.
        if (choice.generalMode) {
            if (!isMask(t->vpid, 10)) fills.push_back({"VPID", t->vpid, false});
            fills.push_back({W("Regisztrációs szám"), t->regisztraciosSzam, false});
            if (!isMask(t->engedelyszam, 6))
                fills.push_back({W("Engedélyszám"), t->engedelyszam, false});
            fills.push_back({W("Bejelentő adóazonosító jele"), t->bejelentoadoazon, false});
        }
    }
    if (const TAdoTanacsado* a = choice.adviser) {
        fills.push_back({W("Adótanácsadó neve"), a->neve, false});
        fills.push_back({W("Adótanácsadó azonosítószáma"), a->azonosito, false});
        fills.push_back({W("Adótanácsadó bizonyítvány"), a->bizonyitvany, false});
    }
    if (choice.generalMode && choice.site != nullptr)
        addAddress(fills, "T ", choice.site->cim, "Engedélyszám", choice.site->azonosito);
    return fills;
}

MasterDataRows taxpayerRows(const MasterData& registers) {
    std::vector<std::string> texts;
    std::vector<std::size_t> records;
    for (const TTorzsAdat& t : registers.taxpayers()) {
        // texts.size() equals the loop position here, so each row starts out pointing at its own
        // register index.
        records.push_back(texts.size());
        // Display text is the name, two spaces, then the key in parentheses. For a private
        // individual the key is the tax identifier.
        texts.push_back(t.nev + "  (" + t.key() + ")");
    }
    return sortedRows(std::move(texts), std::move(records));
}

MasterDataRows adviserRows(const MasterData& registers) {
    std::vector<std::string> texts;
    std::vector<std::size_t> records;
    for (const TAdoTanacsado& a : registers.advisers()) {
        records.push_back(texts.size());
        texts.push_back(a.neve);
    }
    return sortedRows(std::move(texts), std::move(records));
}

MasterDataRows siteRows(const MasterData& registers, std::size_t taxpayer) {
    std::vector<std::string> texts;
    std::vector<std::size_t> records;
    const MasterDataRows owners = taxpayerRows(registers);
    // `taxpayer` is a row of the sorted taxpayer list, not a register index. A row past its end
    // gives no sites.
    if (taxpayer >= owners.records.size()) return {};
    const TTorzsAdat& owner = registers.taxpayers()[owners.records[taxpayer]];
    for (std::size_t i = 0; i < registers.sites().size(); ++i) {
        // A site belongs to the owner when its owner key matches either the tax number or the tax
        // identifier.
        if (!owner.owns(registers.sites()[i].OwnerKey)) continue;
        records.push_back(i);
        texts.push_back(registers.sites()[i].azonosito);
    }
    return sortedRows(std::move(texts), std::move(records));
}

MasterDataChoice chosenMasterData(const MasterData& registers, const NewFormRequest& request,
                                  bool generalMode) {
    MasterDataChoice choice;
    choice.generalMode = generalMode;
    choice.taxpayer = recordOf(registers.taxpayers(), taxpayerRows(registers), request.taxpayer);
    // General mode picks a site, which needs a taxpayer row; otherwise it picks an adviser. Never
    // both.
    if (generalMode) {
        if (request.taxpayer)
            choice.site =
                recordOf(registers.sites(), siteRows(registers, *request.taxpayer), request.site);
    } else {
        choice.adviser = recordOf(registers.advisers(), adviserRows(registers), request.adviser);
    }
    return choice;
}

}  // namespace zeno::shell
