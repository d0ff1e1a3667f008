/*
 * Keeps the taxpayer list's rows as an index permutation over per-record texts. reset() builds
 * texts_ in register order, order_ maps each shown row to a record, and sort() reorders only
 * order_, so texts_ and record indices never move. The selection is stored as a record index
 * rather than a row, which is why it survives the re-sorts of clickHeader(): selectedRow() looks
 * the record up in the current order. Alongside sits the fixed street-type table with its
 * case-insensitive lookup.
 */
#include "shell/taxpayer_list.h"

#include <algorithm>
#include <numeric>

#include "platform/text_codec.h"

namespace zeno::shell {

// Each entry's position is the index streetTypeIndex answers, so inserting or reordering entries
// changes the index every caller sees; the count must stay equal to the 172 the header declares.
const std::array<const char*, 172> kStreetTypes = {"utca",
                                                   "út",
                                                   "tér",
                                                   "útja",
                                                   "körtér",
                                                   "körút",
                                                   "köz",
                                                   "postafiók",
                                                   "akna",
                                                   "akna-alsó",
                                                   "akna-felső",
                                                   "alagút",
                                                   "alsórakpart",
                                                   "arborétum",
                                                   "autóút",
                                                   "állat és növ.kert",
                                                   "állomás",
                                                   "árnyék",
                                                   "árok",
                                                   "átjáró",
                                                   "barakképület",
                                                   "barlang",
                                                   "bánya",
                                                   "bányatelep",
                                                   "bástya",
                                                   "bástyája",
                                                   "bejáró",
                                                   "bekötőút",
                                                   "csárda",
                                                   "csónakházak",
                                                   "domb",
                                                   "dűlő",
                                                   "dűlősor",
                                                   "dűlőterület",
                                                   "dűlőút",
                                                   "egyetemváros",
                                                   "egyéb",
                                                   "elágazás",
                                                   "emlékút",
                                                   "erdészház",
                                                   "erdészlak",
                                                   "erdő",
                                                   "erdősor",
                                                   "fasor",
                                                   "fasora",
                                                   "felső",
                                                   "forduló",
                                                   "föld",
                                                   "főmérnökség",
                                                   "főtér",
                                                   "főút",
                                                   "gát",
                                                   "gátőrház",
                                                   "gátsor",
                                                   "gyár",
                                                   "gyártelep",
                                                   "gyárváros",
                                                   "gyümölcsös",
                                                   "határsor",
                                                   "határút",
                                                   "ház",
                                                   "hegy",
                                                   "hegyhát",
                                                   "hegyhát dűlő",
                                                   "hegyhát köz",
                                                   "hídfő",
                                                   "iskola",
                                                   "jav.alatt",
                                                   "játszótér",
                                                   "kapu",
                                                   "kastély",
                                                   "kert",
                                                   "kertsor",
                                                   "kilátó",
                                                   "kioszk",
                                                   "kocsiszín",
                                                   "kolónia",
                                                   "korzó",
                                                   "kör",
                                                   "körönd",
                                                   "körvasútsor",
                                                   "körzet",
                                                   "kultúrpark",
                                                   "kunyhó",
                                                   "kút",
                                                   "kültelek",
                                                   "lakóház",
                                                   "lakónegyed",
                                                   "lakótelep",
                                                   "lejáró",
                                                   "lejtő",
                                                   "lépcső",
                                                   "liget",
                                                   "major",
                                                   "malom",
                                                   "menedékház",
                                                   "mélyút",
                                                   "munkásszálló",
                                                   "műút",
                                                   "oldal",
                                                   "orom",
                                                   "őrház",
                                                   "őrházak",
                                                   "őrházlak",
                                                   "park",
                                                   "parkja",
                                                   "part",
                                                   "pálya",
                                                   "pályaudvar",
                                                   "piac",
                                                   "pihenő",
                                                   "pince",
                                                   "pincesor",
                                                   "puszta",
                                                   "rakpart",
                                                   "repülőtér",
                                                   "rész",
                                                   "rét",
                                                   "sarok",
                                                   "sánc",
                                                   "sávház",
                                                   "sétány",
                                                   "sor",
                                                   "sora",
                                                   "sportpálya",
                                                   "sporttelep",
                                                   "stadion",
                                                   "strandfürdő",
                                                   "sugárút",
                                                   "szállás",
                                                   "szállások",
                                                   "szer",
                                                   "szél",
                                                   "sziget",
                                                   "szivattyútelep",
                                                   "szőlő",
                                                   "szőlőhegy",
                                                   "szőlők",
                                                   "tag",
                                                   "tanya",
                                                   "tanyák",
                                                   "telep",
                                                   "temető",
                                                   "tere",
                                                   "tető",
                                                   "téli kikötő",
                                                   "tömb",
                                                   "turistaház",
                                                   "udvar",
                                                   "utak",
                                                   "utcája",
                                                   "útőrház",
                                                   "üdülő",
                                                   "üdülő-part",
                                                   "üdülő-sor",
                                                   "üdülő-telep",
                                                   "vadaskert",
                                                   "vadászház",
                                                   "vasútállomás",
                                                   "vasúti megálló",
                                                   "vasúti őrház",
                                                   "vasútsor",
                                                   "vágóhíd",
                                                   "vár",
                                                   "várköz",
                                                   "város",
                                                   "vezetőút",
                                                   "villasor",
                                                   "vízmű",
                                                   "völgy",
                                                   "zsilip",
                                                   "zug"};

std::optional<std::size_t> streetTypeIndex(std::string_view cp1250) {
    // A linear scan that converts each UTF-8 entry with text::W before comparing, since the
    // argument holds stored Windows-1250 bytes. The first match wins and only whole entries match,
    // so "UTCA" gives 0, while "útja" gives 3 and never matches "út" at index 1.
    for (std::size_t i = 0; i < kStreetTypes.size(); ++i)
        if (text::equalsIgnoreCase(text::W(kStreetTypes[i]), cp1250)) return i;
    // An empty or unknown text answers nothing rather than a default index.
    return std::nullopt;
}

namespace {

// "Név": the name and the seat address's first parts joined by single spaces.
std::string nameText(const TTorzsAdat& t) {
    // A space goes before a part only once the output holds something, so an empty name puts no
    // leading space before the postal code. For "Kis Kft", "7621", "Pécs", "Fő", "utca", "1" the
    // text is "Kis Kft 7621 Pécs Fő utca 1".
    std::string out;
    for (const std::string* part :
         {&t.nev, &t.cim.irszam, &t.cim.varos, &t.cim.utca, &t.cim.kozt, &t.cim.hazszam}) {
        if (!out.empty()) out += ' ';
        out += *part;
    }
    return out;
}

}  // namespace

void TaxpayerListModel::reset(const std::vector<TTorzsAdat>& taxpayers) {
    texts_.clear();
    // texts_[i] is {key, name} for taxpayers[i], so KeyColumn (0) and NameColumn (1) index
    // straight into it.
    for (const TTorzsAdat& t : taxpayers) texts_.push_back({t.key(), nameText(t)});
    order_.resize(texts_.size());
    // The identity order 0, 1, 2, … is the starting point, so with the stable sort, taxpayers with
    // equal names keep their register order.
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    // A selection that still fits the new record count is kept as the same record index; only one
    // at or past the end is dropped.
    if (selected_ && *selected_ >= texts_.size()) selected_.reset();
    // Every reset returns to "Név" ascending, whatever was sorted before.
    column_ = NameColumn;
    ascending_ = true;
    sort();
}

void TaxpayerListModel::clickHeader(Column column) {
    // Clicking the sorted column flips its direction, and any other column starts ascending: from
    // Név ascending, a click on Név gives Név descending, then a click on the key gives key
    // ascending.
    ascending_ = column == column_ ? !ascending_ : true;
    column_ = column;
    sort();
}

void TaxpayerListModel::sort() {
    // The sort is stable over the current order_, so tied rows keep the order the previous sort
    // left them in. This holds in both directions, because descending swaps the arguments instead
    // of negating the result.
    std::stable_sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
        const std::string& left = texts_[a][column_];
        const std::string& right = texts_[b][column_];
        // std::string's < compares bytes as unsigned values, so Windows-1250 accented letters sort
        // after all ASCII letters, and upper case sorts before lower case.
        return ascending_ ? left < right : right < left;
    });
}

const std::string& TaxpayerListModel::cell(std::size_t row, Column column) const {
    // row must be below rowCount(); it is mapped through order_ to its record's text.
    return texts_[order_[row]][column];
}

std::optional<std::size_t> TaxpayerListModel::selectedRow() const {
    if (!selected_) return std::nullopt;
    // reset() drops any selection beyond the records, selectRecord() checks its bound, and order_
    // is a permutation of all records, so the search always finds the selected record.
    const auto found = std::find(order_.begin(), order_.end(), *selected_);
    return static_cast<std::size_t>(found - order_.begin());
}

void TaxpayerListModel::selectRow(std::size_t row) {
    // Out-of-range rows are ignored and keep the earlier selection; a row is stored as its record,
    // so later sorts keep it.
    if (row < order_.size()) selected_ = order_[row];
}

void TaxpayerListModel::selectRecord(std::size_t record) {
    // Selects by register position, independent of the current order; out-of-range values are
    // ignored.
    if (record < texts_.size()) selected_ = record;
}

}  // namespace zeno::shell
