/*
 * Keeps the taxpayer, site and tax-adviser registers in memory and moves them to and from three
 * INI-style files in MasterData's folder. The textFields and addressFields tables fix each field's
 * key and file order; the *From functions read sections, and the *FileBytes functions write them
 * back as CR LF lines. normalised trims and derives fields, and the validate functions return the
 * first problem found as a ValidationIssue. MasterData records each file's time stamp and size so
 * refresh rereads only changed files, and it sets a damaged file aside before overwriting it.
 * lockRegisters guards editing with a lock file.
 */
#include "shell/master_data.h"

#include <algorithm>
#include <array>
#include <map>
#include <system_error>
#include <type_traits>
#include <utility>

#include "calc/identifier_rules.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using text::W;
namespace fs = std::filesystem;

// addressFields returns the members in this same order and every loop pairs the two by index, so
// both must change together.
constexpr std::array<const char*, 9> kAddressKeys = {
    "irszam", "varos", "utca", "kozt", "hazszam", "epulet", "lepcsohaz", "emelet", "ajto"};

template <class Address>
auto addressFields(Address& a) {
    using Text = std::conditional_t<std::is_const_v<Address>, const std::string, std::string>;
    return std::array<Text*, 9>{&a.irszam, &a.varos,     &a.utca,   &a.kozt, &a.hazszam,
                                &a.epulet, &a.lepcsohaz, &a.emelet, &a.ajto};
}

// The text fields of a taxpayer with their torzs.dtt keys, in the file's order.
template <class Taxpayer, class Text = std::conditional_t<std::is_const_v<Taxpayer>,
                                                          const std::string, std::string>>
std::vector<std::pair<std::string, Text*>> textFields(Taxpayer& t) {
    // The table has 32 entries: three names, nine seat-address keys, the same nine with "1"
    // appended for the mailing address, and eleven more; this is the key order of torzs.dtt.
    std::vector<std::pair<std::string, Text*>> fields = {
        {"nev", &t.nev}, {"vnev", &t.vnev}, {"knev", &t.knev}};
    const auto seat = addressFields(t.cim);
    const auto mail = addressFields(t.levelezesi);
    for (std::size_t i = 0; i < kAddressKeys.size(); ++i)
        fields.emplace_back(kAddressKeys[i], seat[i]);
    for (std::size_t i = 0; i < kAddressKeys.size(); ++i)
        fields.emplace_back(std::string(kAddressKeys[i]) + "1", mail[i]);
    fields.insert(fields.end(), {{"adoszam", &t.adoszam},
                                 {"adoazonosito", &t.adoazonosito},
                                 {"ugyi", &t.ugyi},
                                 {"ugyitel", &t.ugyitel},
                                 {"szamlaszam", &t.szamlaszam},
                                 {"bankneve", &t.bankneve},
                                 {"homebank", &t.homebank},
                                 {"vpid", &t.vpid},
                                 {"regisztraciosSzam", &t.regisztraciosSzam},
                                 {"engedelyszam", &t.engedelyszam},
                                 {"bejelentoadoazon", &t.bejelentoadoazon}});
    return fields;
}

std::string trimmed(std::string_view s) {
    // Only spaces and tabs are trimmed; other whitespace stays.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

std::string without(std::string_view s, std::string_view drop) {
    std::string out;
    for (char c : s)
        if (drop.find(c) == std::string_view::npos) out += c;
    return out;
}

// Empty after removing every "-" and blank.
bool isBlank(std::string_view s) {
    // "-        -", the account number's empty mask, counts as blank.
    return without(s, "- \t").empty();
}

// A masked edit left as its empty mask: "HU" of the VPID and the licence number, ten blanks.
bool isEmptyMask(std::string_view s) {
    const std::string t = trimmed(s);
    return t.empty() || t == "HU";
}

// The omission rules of torzs.dtt.
bool leftOut(std::string_view key, std::string_view value) {
    // An empty value is never written. The listed fields are also dropped when they hold exactly
    // their empty mask: ten blanks, or "HU" followed by ten or six blanks.
    if (value.empty()) return true;
    const std::string tenBlanks(10, ' ');
    if (key == "szamlaszam" || key == "regisztraciosSzam" || key == "bejelentoadoazon")
        return value == tenBlanks;
    if (key == "vpid") return value == "HU" || value == "HU" + tenBlanks;
    if (key == "engedelyszam") return value == "HU" || value == "HU" + std::string(6, ' ');
    return false;
}

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and above are not control characters, so accented Windows-1250 letters pass.
    return byte < 0x20 || byte == 0x7F;
}

// A value breaks its file line when it holds a control character; a section name also when it
// holds a bracket.
bool breaksFile(std::string_view value, bool sectionName) {
    return std::any_of(value.begin(), value.end(), [&](char c) {
        return isControl(c) || (sectionName && (c == '[' || c == ']'));
    });
}

std::string forbiddenCharacterMessage() {
    return W("A mező nem tartalmazhat szögletes zárójelet, sortörést vagy vezérlőkaraktert !");
}

std::optional<ValidationIssue> issue(std::string message, std::string field,
                                     ValidationIssue::Kind kind = ValidationIssue::Error) {
    // An index of -1 marks an issue that belongs to no site panel.
    return ValidationIssue{std::move(message), std::move(field), kind, -1};
}

bool sameKey(std::string_view a, std::string_view b) {
    // An empty key never matches, not even another empty key.
    return !a.empty() && text::equalsIgnoreCase(a, b);
}

void line(std::string& out, std::string_view text) {
    out += text;
    out += "\r\n";
}

void keyLine(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += '=';
    line(out, value);
}

std::string siteSortText(const TTelephelyTorzsAdat& site) {
    return site.OwnerKey + '\xA7' + site.azonosito;
}

std::string pathText(const fs::path& path) {
    return files::textFromPath(path);
}

std::string loadFailure(const fs::path& path) {
    return W("Hibás a(z) ") + pathText(path) + W(" betöltése !!!");
}

}  // namespace

std::string TTorzsAdat::key() const {
    // Type 2 is keyed by the tax identifier and every other type by the tax number; the key
    // becomes the taxpayer's section name and the owner key of its sites.
    return tipus == 2 ? adoazonosito : adoszam;
}

bool TTorzsAdat::owns(std::string_view ownerKey) const {
    // Matching either number, not only key(), keeps sites attached whichever field they were keyed
    // by; an empty owner key belongs to no one.
    return !ownerKey.empty() && (ownerKey == adoszam || ownerKey == adoazonosito);
}

std::vector<std::pair<std::string, std::string>> taxpayerFields(const TTorzsAdat& t) {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"tipus", std::to_string(t.tipus)}, {"atipus", std::to_string(t.atipus)}};
    for (const auto& [key, value] : textFields(t)) fields.emplace_back(key, *value);
    return fields;
}

bool setTaxpayerField(TTorzsAdat& t, std::string_view key, const std::string& value) {
    if (key == "tipus" || key == "atipus") {
        int& number = key == "tipus" ? t.tipus : t.atipus;
        // The number goes through a one-line INI text so it is parsed by the same rules as a file
        // read; an unparsable value becomes 0.
        number = static_cast<int>(IniFile::parse("[s]\r\nk=" + value).readInteger("s", "k", 0));
        return true;
    }
    for (const auto& [name, field] : textFields(t)) {
        if (name != key) continue;
        *field = value;
        return true;
    }
    // An unknown key leaves the record untouched.
    return false;
}

bool setSiteField(TTelephelyTorzsAdat& site, std::string_view key, const std::string& value) {
    if (key == "telephely azonosito") {
        site.azonosito = value;
        return true;
    }
    const auto address = addressFields(site.cim);
    for (std::size_t i = 0; i < kAddressKeys.size(); ++i) {
        if (key != kAddressKeys[i]) continue;
        *address[i] = value;
        return true;
    }
    return false;
}

std::string taxpayerFileBytes(const std::vector<TTorzsAdat>& taxpayers) {
    std::string out;
    for (const TTorzsAdat& t : taxpayers) {
        // Each taxpayer becomes a section named by its key; tipus and atipus are always written,
        // and the text fields only when leftOut allows.
        line(out, '[' + t.key() + ']');
        keyLine(out, "tipus", std::to_string(t.tipus));
        keyLine(out, "atipus", std::to_string(t.atipus));
        for (const auto& [key, value] : textFields(t))
            if (!leftOut(key, *value)) keyLine(out, key, *value);
    }
    return out;
}

void sortSites(std::vector<TTelephelyTorzsAdat>& sites) {
    // stable_sort keeps sites with equal sort texts in their incoming order.
    std::stable_sort(sites.begin(), sites.end(), [](const auto& a, const auto& b) {
        return siteSortText(a) < siteSortText(b);
    });
}

std::string siteFileBytes(const std::vector<TTelephelyTorzsAdat>& sites) {
    // A sorted copy is written, so the caller's order is left as it is.
    std::vector<TTelephelyTorzsAdat> sorted = sites;
    sortSites(sorted);
    std::map<std::string, int> positions;
    std::string out;
    for (const TTelephelyTorzsAdat& site : sorted) {
        // Sections are named by the owner key, "=" and a running number per owner from 1: two
        // sites of owner K give [K=1] and [K=2]. All nine address keys are written, even empty
        // ones.
        line(out, '[' + site.OwnerKey + '=' + std::to_string(++positions[site.OwnerKey]) + ']');
        keyLine(out, "telephely azonosito", site.azonosito);
        const auto address = addressFields(site.cim);
        for (std::size_t i = 0; i < kAddressKeys.size(); ++i)
            keyLine(out, kAddressKeys[i], *address[i]);
    }
    return out;
}

std::string adviserFileBytes(const std::vector<TAdoTanacsado>& advisers) {
    std::string out;
    for (const TAdoTanacsado& adviser : advisers) {
        line(out, '[' + adviser.azonosito + ']');
        keyLine(out, "neve", adviser.neve);
        keyLine(out, "azonosito", adviser.azonosito);
        keyLine(out, "bizonyitvany", adviser.bizonyitvany);
        line(out, "");
    }
    return out;
}

std::vector<TTorzsAdat> taxpayersFrom(const IniFile& ini) {
    std::vector<TTorzsAdat> taxpayers;
    for (const IniFile::Section& section : ini.sectionWalk()) {
        TTorzsAdat t;
        t.tipus = static_cast<int>(section.readInteger("tipus", 0));
        t.atipus = static_cast<int>(section.readInteger("atipus", 0));
        for (const auto& [key, value] : textFields(t)) *value = section.readString(key);
        // The account number's empty mask read from the file is cleared.
        if (t.szamlaszam == "-        -") t.szamlaszam.clear();
        // The section name is the key; it stands in for a key field the section lacks.
        std::string& keyField = t.tipus == 2 ? t.adoazonosito : t.adoszam;
        if (keyField.empty()) keyField = section.name;
        taxpayers.push_back(std::move(t));
    }
    return taxpayers;
}

std::vector<TTelephelyTorzsAdat> sitesFrom(const IniFile& ini) {
    std::vector<TTelephelyTorzsAdat> sites;
    for (const IniFile::Section& section : ini.sectionWalk()) {
        TTelephelyTorzsAdat site;
        // Split at the last "=": an owner key may hold one, a site number never does.
        const std::size_t split = section.name.rfind('=');
        // Without "=" the whole name is the owner key and SiteNumber stays empty; "A=B=3" gives
        // owner "A=B" and number "3".
        site.OwnerKey = section.name.substr(0, split);
        if (split != std::string::npos) site.SiteNumber = section.name.substr(split + 1);
        site.azonosito = section.readString("telephely azonosito");
        const auto address = addressFields(site.cim);
        for (std::size_t i = 0; i < kAddressKeys.size(); ++i)
            *address[i] = section.readString(kAddressKeys[i]);
        sites.push_back(std::move(site));
    }
    sortSites(sites);
    return sites;
}

std::vector<TAdoTanacsado> advisersFrom(const IniFile& ini) {
    std::vector<TAdoTanacsado> advisers;
    for (const IniFile::Section& section : ini.sectionWalk()) {
        TAdoTanacsado adviser{section.readString("neve"), section.readString("azonosito"),
                              section.readString("bizonyitvany")};
        // As with taxpayers, the section name fills a missing id.
        if (adviser.azonosito.empty()) adviser.azonosito = section.name;
        advisers.push_back(std::move(adviser));
    }
    return advisers;
}

TTorzsAdat normalised(TTorzsAdat t) {
    // Trimming comes first, so the combined name below is built from trimmed parts.
    for (const auto& [key, value] : textFields(t)) *value = trimmed(*value);
    // For every type but 0, the name is rebuilt from the two parts with one space: "A" and "B"
    // give "A B".
    if (t.tipus != 0) t.nev = t.vnev + ' ' + t.knev;
    // Type 0 keeps only the tax number and type 2 only the tax identifier; other types keep both.
    if (t.tipus == 0) t.adoazonosito.clear();
    if (t.tipus == 2) t.adoszam.clear();
    // Empty masks become empty strings, which taxpayerFileBytes then leaves out.
    if (isBlank(t.szamlaszam)) t.szamlaszam.clear();
    if (isEmptyMask(t.vpid)) t.vpid.clear();
    if (isEmptyMask(t.engedelyszam)) t.engedelyszam.clear();
    return t;
}

TAdoTanacsado normalised(TAdoTanacsado adviser) {
    for (std::string* value : {&adviser.neve, &adviser.azonosito, &adviser.bizonyitvany})
        *value = trimmed(*value);
    return adviser;
}

std::optional<ValidationIssue> validateTaxpayer(const TTorzsAdat& t, const TaxpayerCheck& check) {
    // Any type other than 0 and 2 is checked as neither, so it needs both name parts and a tax
    // number.
    const bool company = t.tipus == 0;
    const bool person = t.tipus == 2;
    // Checks run in a fixed order and the first failure is returned; brackets are forbidden only
    // in the two fields that can become a section name.
    for (const auto& [key, value] : textFields(t))
        if (breaksFile(*value, key == "adoszam" || key == "adoazonosito"))
            return issue(forbiddenCharacterMessage(), key);

    if (company && isBlank(t.nev)) return issue(W("A cég nevét ki kell töltenie !"), "nev");
    // The reported field is vnev when that is blank, else knev.
    if (!company && (isBlank(t.vnev) || isBlank(t.knev)))
        return issue(W("A kereszt és a vezetéknevet ki kell töltenie !"),
                     isBlank(t.vnev) ? "vnev" : "knev");
    if (!person) {
        if (isBlank(t.adoszam)) return issue(W("Az adószámot ki kell töltenie !"), "adoszam");
        // Dashes are stripped before the number is checked.
        if (!calc::isValidTaxNumber(without(t.adoszam, "-")))
            return issue(W("Nem jó az adószám !"), "adoszam");
    }
    if (person && isBlank(t.adoazonosito))
        return issue(W("Az adóazonosító jelet ki kell töltenie !"), "adoazonosito");
    // An invalid tax identifier gives a Question rather than an Error; once
    // check.taxIdentifierAccepted is set, the same value passes.
    if (!company && !isBlank(t.adoazonosito) && !check.taxIdentifierAccepted &&
        !calc::isValidTaxIdentifier(t.adoazonosito))
        return issue(W("Figyelem !\rA beírt érték nem adóazonosító jel !\rKi kivánja javítani ?"),
                     "adoazonosito", ValidationIssue::Question);

    // Another taxpayer with the same number, or whose key folds to this one's key: two sections
    // of one name would merge in the file.
    if (check.others != nullptr) {
        const auto& others = *check.others;
        for (std::size_t i = 0; i < others.size(); ++i) {
            // The edited record is skipped so that it does not clash with itself.
            if (check.editedIndex == i) continue;
            const TTorzsAdat& other = others[i];
            // sameKey ignores case, so keys that differ only in letter case count as one section
            // name.
            if (!person && (other.adoszam == t.adoszam || sameKey(other.key(), t.key())))
                return issue(
                    W("A(z) ") + other.nev +
                        W("-nél is ez az adószám szerepel, kérem írja be a jó adószámot !"),
                    "adoszam");
        }
        for (std::size_t i = 0; i < others.size(); ++i) {
            if (check.editedIndex == i || company) continue;
            const TTorzsAdat& other = others[i];
            // A blank tax identifier never counts as a duplicate; for a person, a key equal
            // regardless of case does.
            if ((!isBlank(t.adoazonosito) && other.adoazonosito == t.adoazonosito) ||
                (person && sameKey(other.key(), t.key())))
                return issue(W("A(z) ") + other.nev +
                                 W("-nél is ez adóazonosító szerepel, kérem írja be a jó "
                                   "adóazonosítót !"),
                             "adoazonosito");
        }
    }

    if (!isBlank(t.szamlaszam)) {
        const std::string digits = trimmed(without(t.szamlaszam, "-"));
        // With dashes and edge blanks removed, 16 or 24 digits are accepted when the first eight
        // and all the rest each pass isValidAccountGroup.
        const bool valid = (digits.size() == 16 || digits.size() == 24) &&
                           calc::isValidAccountGroup(std::string_view(digits).substr(0, 8)) &&
                           calc::isValidAccountGroup(std::string_view(digits).substr(8));
        if (!valid) return issue(W("Nem jó a számlaszám !"), "szamlaszam");
    }

    // These fields are checked only in general mode.
    if (check.generalMode) {
        if (!isEmptyMask(t.vpid) && !calc::isValidVpid(text::toUpper(trimmed(t.vpid))))
            return issue(W("A VPID hibás!"), "vpid");
        if (!isBlank(t.regisztraciosSzam) &&
            !calc::isValidRegistrationNumber(trimmed(t.regisztraciosSzam)))
            return issue(W("A Regisztrációs szám hibás!"), "regisztraciosSzam");
        const std::string licence = trimmed(t.engedelyszam);
        // The licence passes when it is its empty mask, or exactly eight characters: "HU" and six
        // digits.
        if (!isEmptyMask(licence) && !(licence.size() == 8 && licence.starts_with("HU") &&
                                       without(licence.substr(2), "0123456789").empty()))
            return issue(W("Az Engedélyszám hibás!"), "engedelyszam");
        if (!isBlank(t.bejelentoadoazon) &&
            !calc::isValidTaxIdentifier(trimmed(t.bejelentoadoazon)))
            return issue(W("Hibás a Bejelentő adóazonosító jele!"), "bejelentoadoazon");
    }
    return std::nullopt;
}

std::optional<ValidationIssue> validateSites(const std::vector<TTelephelyTorzsAdat>& panels) {
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const TTelephelyTorzsAdat& site = panels[i];
        auto siteIssue = [&](std::string message, std::string field = "telephely azonosito") {
            return ValidationIssue{std::move(message), std::move(field), ValidationIssue::Error,
                                   static_cast<int>(i)};
        };
        const std::string id = trimmed(site.azonosito);
        // Brackets are allowed in the id because site sections are named by owner key and number,
        // not by id.
        if (breaksFile(site.azonosito, false)) return siteIssue(forbiddenCharacterMessage());
        const auto address = addressFields(site.cim);
        for (std::size_t k = 0; k < address.size(); ++k)
            if (breaksFile(*address[k], false))
                return siteIssue(forbiddenCharacterMessage(), kAddressKeys[k]);
        if (id.empty()) return siteIssue(W("Kérjük, töltse ki a telephely azonosítót!"));
        // Each id is compared only with earlier panels, so the later of two equal ids is the one
        // reported.
        for (std::size_t j = 0; j < i; ++j)
            if (trimmed(panels[j].azonosito) == id)
                return siteIssue(W("A telephely már szerepel a listában! (") + id + ")");
        // A site needs at least one non-blank address field.
        if (std::all_of(address.begin(), address.end(),
                        [](const std::string* v) { return trimmed(*v).empty(); }))
            return siteIssue(W("Kérjük, töltsön ki legalább egy mezőt a ") + id +
                             W(" telephelynél!"));
    }
    return std::nullopt;
}

std::optional<ValidationIssue> validateAdviser(const TAdoTanacsado& adviser,
                                               const std::vector<TAdoTanacsado>& advisers,
                                               std::optional<std::size_t> editedIndex) {
    if (breaksFile(adviser.neve, false)) return issue(forbiddenCharacterMessage(), "neve");
    // Only the id is checked for brackets, because it can become the section name.
    if (breaksFile(adviser.azonosito, true)) return issue(forbiddenCharacterMessage(), "azonosito");
    if (breaksFile(adviser.bizonyitvany, false))
        return issue(forbiddenCharacterMessage(), "bizonyitvany");
    if (trimmed(adviser.neve).empty()) return issue(W("A név NEM lehet üres !"), "neve");
    const std::string id = trimmed(adviser.azonosito);
    if (id.empty()) return issue(W("Az azonosító NEM lehet üres !"), "azonosito");
    // Duplicates are compared regardless of case, skipping the edited entry.
    for (std::size_t i = 0; i < advisers.size(); ++i)
        if (editedIndex != i && sameKey(trimmed(advisers[i].azonosito), id))
            return issue(W("Ilyen azonosítószám már van !"), "azonosito");
    return std::nullopt;
}

// --- MasterData ---

MasterData::MasterData(fs::path folder) : folder_(std::move(folder)) {
    // Only the paths are set here; nothing is read until load.
    taxpayerFile_.path = folder_ / kTaxpayerFile;
    siteFile_.path = folder_ / kSiteFile;
    adviserFile_.path = folder_ / kAdviserFile;
}

bool MasterData::changed(const FileState& state) {
    std::error_code ec;
    const auto stamp = fs::last_write_time(state.path, ec);
    // A file that cannot be stat'ed counts as changed only if a stamp was recorded before, that
    // is, it vanished.
    if (ec) return state.stamp.has_value();
    const std::uintmax_t size = fs::file_size(state.path, ec);
    // A size difference counts only when the size could be read.
    return !state.stamp || *state.stamp != stamp || (!ec && size != state.size);
}

bool MasterData::readFile(FileState& state, IniFile& ini, std::vector<std::string>& messages) {
    std::error_code ec;
    state.stamp.reset();
    // Stamp and size are recorded before the load, so after a failed load an unchanged damaged
    // file is not reread on each refresh.
    if (const auto stamp = fs::last_write_time(state.path, ec); !ec) {
        state.stamp = stamp;
        state.size = fs::file_size(state.path, ec);
    }
    ReadValue<IniFile> read = IniFile::load(state.path);
    // damaged makes the next write move this file aside instead of overwriting it.
    state.damaged = !read.ok;
    if (!read.ok) {
        messages.push_back(loadFailure(state.path));
        return false;
    }
    ini = std::move(read.value);
    return true;
}

MasterData::LoadResult MasterData::load() {
    return read(true);
}

MasterData::LoadResult MasterData::refresh() {
    return read(false);
}

MasterData::LoadResult MasterData::read(bool all) {
    LoadResult result;
    // Taxpayers and sites are reread together when either file changed, since sites are tied to
    // taxpayers by owner key.
    if (all || changed(taxpayerFile_) || changed(siteFile_)) {
        IniFile taxpayerIni, siteIni;
        const bool taxpayersRead = readFile(taxpayerFile_, taxpayerIni, result.messages);
        const bool sitesRead = readFile(siteFile_, siteIni, result.messages);
        // A file that fails to load leaves its list empty, and its error is added to
        // result.messages.
        taxpayers_ = taxpayersRead ? taxpayersFrom(taxpayerIni) : std::vector<TTorzsAdat>{};
        sites_ = sitesRead ? sitesFrom(siteIni) : std::vector<TTelephelyTorzsAdat>{};
    }
    if (all || changed(adviserFile_)) {
        IniFile adviserIni;
        const bool read = readFile(adviserFile_, adviserIni, result.messages);
        advisers_ = read ? advisersFrom(adviserIni) : std::vector<TAdoTanacsado>{};
    }
    // ok only when no file failed; message holds the first error.
    result.ok = result.messages.empty();
    if (!result.ok) result.message = result.messages.front();
    return result;
}

std::vector<TTelephelyTorzsAdat> MasterData::sitesOf(const TTorzsAdat& taxpayer) const {
    std::vector<TTelephelyTorzsAdat> own;
    // The returned sites keep the sites_ order, which reading and saving keep sorted.
    for (const TTelephelyTorzsAdat& site : sites_)
        if (taxpayer.owns(site.OwnerKey)) own.push_back(site);
    return own;
}

bool MasterData::electronicTaxpayer(std::string_view key) const {
    return std::any_of(taxpayers_.begin(), taxpayers_.end(),
                       [&](const TTorzsAdat& t) { return t.atipus == 2 && t.owns(key); });
}

MasterData::WriteResult MasterData::write(FileState& state, const std::string& bytes) {
    WriteResult result;
    std::string error;
    if (state.damaged) {
        fs::path aside = state.path;
        aside += ".hibas";
        // The damaged file gets ".hibas" appended without replacing an existing file; if that
        // fails, nothing is written.
        if (!files::renameNoReplace(state.path, aside, &error)) {
            result.message = loadFailure(state.path) + '\r' +
                             W("A hibás állomány nem tehető félre: ") + pathText(aside);
            return result;
        }
        state.damaged = false;
        // The notice says where the damaged file went; it is set even if the write below then
        // fails.
        result.notice = W("A hibás ") + pathText(state.path) + W(" új neve: ") + pathText(aside);
    }
    if (!files::writeFileAtomic(state.path, bytes, &error)) {
        result.message = error;
        return result;
    }
    std::error_code ec;
    // Recording the new stamp and size keeps refresh from taking this write for an outside change.
    state.stamp = fs::last_write_time(state.path, ec);
    state.size = bytes.size();
    result.ok = true;
    return result;
}

MasterData::WriteResult MasterData::saveTaxpayers() {
    return write(taxpayerFile_, taxpayerFileBytes(taxpayers_));
}

MasterData::WriteResult MasterData::saveSites() {
    // Sorting and renumbering sites_ makes each in-memory SiteNumber match the section number
    // siteFileBytes writes.
    sortSites(sites_);
    std::map<std::string, int> positions;
    for (TTelephelyTorzsAdat& site : sites_)
        site.SiteNumber = std::to_string(++positions[site.OwnerKey]);
    return write(siteFile_, siteFileBytes(sites_));
}

MasterData::WriteResult MasterData::saveAdvisers() {
    return write(adviserFile_, adviserFileBytes(advisers_));
}

MasterData::WriteResult MasterData::storeTaxpayer(const TTorzsAdat& taxpayer,
                                                  std::optional<std::size_t> editedIndex,
                                                  std::vector<TTelephelyTorzsAdat> panels) {
    // The old list is kept so that a failed save can restore it.
    const std::vector<TTelephelyTorzsAdat> before = sites_;
    if (editedIndex) {
        const TTorzsAdat& old = taxpayers_.at(*editedIndex);
        // The old sites are found by the old record's numbers and re-added under the new key, so a
        // changed key carries them along.
        std::erase_if(sites_, [&](const TTelephelyTorzsAdat& s) { return old.owns(s.OwnerKey); });
    }
    for (TTelephelyTorzsAdat& panel : panels) {
        panel.OwnerKey = taxpayer.key();
        panel.azonosito = trimmed(panel.azonosito);
        for (std::string* value : addressFields(panel.cim)) *value = trimmed(*value);
        sites_.push_back(std::move(panel));
    }
    // Only the site file is written here; taxpayers_ changes only after that write succeeds.
    WriteResult written = saveSites();
    if (!written.ok) {
        sites_ = before;
        return written;
    }
    if (editedIndex)
        taxpayers_[*editedIndex] = taxpayer;
    else
        taxpayers_.push_back(taxpayer);
    return written;
}

MasterData::WriteResult MasterData::deleteTaxpayer(std::size_t index) {
    const std::vector<TTelephelyTorzsAdat> before = sites_;
    const TTorzsAdat& gone = taxpayers_.at(index);
    // On a failed write, both lists are left as they were.
    std::erase_if(sites_, [&](const TTelephelyTorzsAdat& s) { return gone.owns(s.OwnerKey); });
    WriteResult written = saveSites();
    if (!written.ok) {
        sites_ = before;
        return written;
    }
    taxpayers_.erase(taxpayers_.begin() + static_cast<std::ptrdiff_t>(index));
    return written;
}

RegisterLock lockRegisters(const fs::path& folder, const LockHolder& holder) {
    RegisterLock result;
    LockHolder current;
    // -1 shows whether acquire filled in a holder: if it did, the message names that user,
    // otherwise the error text is used.
    current.pid = -1;
    std::string error;
    result.lock = LockFile::acquire(folder / kRegisterLockFile, holder, &current, &error);
    result.ok = result.lock.has_value();
    if (!result.ok)
        result.message = current.pid != -1 ? W("A törzsadatok nem módosíthatók, mert ") +
                                                 current.user + W(" használja !!!")
                                           : error;
    return result;
}

}  // namespace zeno::shell
