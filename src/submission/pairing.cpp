/*
 * Keeps the pairing between a family main form and its sub-forms. The pairing is a ".sel" list
 * beside the main form's data file, naming one paired sub-form data file per line. The file also
 * finds sub-form files whose identity values match the main form's, sorts candidates and checks
 * them for duplicates, sums the values of paired sub-forms, and locks identity fields of paired
 * forms. scanCandidates reads each file of a folder through candidateOf. SumPairingOf reads the
 * list and feeds SumPairedSubForms into SubFormTotals. ApplyPairingLock asks IsPairedMainForm or
 * IsPairedSubForm whether to lock.
 */
#include "submission/pairing.h"

#include <algorithm>
#include <locale>
#include <set>
#include <stdexcept>

#include "calc/expression_value.h"
#include "form/data_file.h"
#include "form/data_types.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::submission {
namespace {

using text::W;

// Size limit handed to readFile for a pairing list.
constexpr std::size_t kMaxPairingFile = 16 * 1024 * 1024;

// Id 0 means the family names no such field and yields empty text, as does an id the form does not
// have.
std::string valueOfId(const form::TNY& form, std::uint16_t did) {
    if (did == 0) return {};
    const form::TDE* field = form.fieldById(did);
    return field != nullptr ? form.fieldValue(*field) : std::string();
}

// Searches the static values in order, and the first entry with the id wins. Id 0 or an absent id
// gives empty text.
std::string staticValue(const form::DataValues& values, std::uint16_t did) {
    if (did == 0) return {};
    for (const auto& [id, value] : values.statics) {
        if (id == did) return std::string(value);
    }
    return {};
}

std::string missingMessage(const std::filesystem::path& folder, const std::string& name) {
    return W("A(z) ") + files::textFromPath(folder) + "/" + name + W(" file nem létezik !!!");
}

// The listed file, when its name is plain and it is in the folder.
std::optional<std::filesystem::path> listedFile(const std::filesystem::path& folder,
                                                const std::string& name) {
    // A name that is not plain is never looked up and counts as a missing file.
    if (!files::isPlainName(name)) return std::nullopt;
    return files::findCaseInsensitive(folder, name);
}

// Any form id other than the family's mainId gets the sub-form locks.
const std::vector<std::uint16_t>& locksOf(const FormFamily& family, std::string_view formId) {
    return formId == family.mainId ? family.mainLocks : family.subLocks;
}

}  // namespace

// Only the last extension is replaced, so a data file "a.b.xyz" gives "a.b.sel".
std::filesystem::path pairingFileOf(const std::filesystem::path& dataFile) {
    std::filesystem::path file = dataFile;
    file.replace_extension(".sel");
    return file;
}

// A list that does not exist, or whose existence cannot be checked, is an empty pairing rather
// than an error. Lines split at LF and lose one trailing CR, and empty lines are dropped, so
// "a\r\n\r\nb" gives {"a", "b"}.
ReadValue<std::vector<std::string>> readPairingFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return ReadValue<std::vector<std::string>>::success({});
    const ReadValue<std::string> read = files::readFile(file, kMaxPairingFile);
    if (!read.ok) return ReadValue<std::vector<std::string>>::failure(read.message);
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::string& bytes = read.value;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return ReadValue<std::vector<std::string>>::success(std::move(lines));
}

// Every name, the last included, is followed by CR LF.
std::string pairingListText(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + "\r\n";
    return text;
}

// An empty list removes the file instead of writing an empty one, so readers then see no pairing.
// A file already missing is no error for std::filesystem::remove.
bool writePairingFile(const std::filesystem::path& file, const std::vector<std::string>& names,
                      std::string* error) {
    if (names.empty()) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        if (ec && error != nullptr) *error = ec.message();
        return !ec;
    }
    return files::writeFileAtomic(file, pairingListText(names), error);
}

// The values follow MainKeys' order: name, tax number, tax id, period start, period end,
// correction.
MainKeys readMainKeys(const form::TNY& form, const FormFamily& family) {
    const IdentityFields& f = family.mainKeys;
    return {valueOfId(form, f.name),      valueOfId(form, f.taxNumber),
            valueOfId(form, f.taxId),     valueOfId(form, f.periodStart),
            valueOfId(form, f.periodEnd), valueOfId(form, f.correction)};
}

// Only one of the two tax rules can match the family's rule. The period check needs the two
// lengths to add up to 16: two 8-character dates pass, but one empty date gives 8 and appends the
// message after an extra "\r".
std::string pairingErrorText(const FormFamily& family, const MainKeys& keys) {
    std::string text;
    if (family.taxNumberRule == TaxNumberRule::TaxNumberOrTaxId && keys.taxNumber.empty() &&
        keys.taxId.empty())
        text = W("Az adószámot vagy az adóazonosítót meg kell adnia!\r");
    if (family.taxNumberRule == TaxNumberRule::TaxNumber && keys.taxNumber.empty())
        text = W("Az adószámot meg kell adnia!\r");
    if (keys.periodStart.size() + keys.periodEnd.size() != 16)
        text += W("\rA vonatkozási dátumot meg kell adnia!");
    return text;
}

std::string noCandidateText() {
    return W("Az adatok (adószám, adóazonosító jel, időszak, helyesbítés) ") +
           W("alapján egy alnyomtatvány (M) sem rendelhető hozzá ") +
           W("a most szerkesztett nyomtatványhoz!!!");
}

// A data image must start with "D4", parse, and name the family's subId. Tax number, tax id and
// correction must equal the main form's exactly. The period must be equal, or lie within the main
// period when the family's rule is Within. The returned candidate's fileName is left empty for the
// caller to fill.
std::optional<Candidate> candidateOf(std::string_view image, const FormFamily& family,
                                     const MainKeys& keys) {
    if (!image.starts_with("D4")) return std::nullopt;
    const form::DataValues read = form::readDataValues(image);
    if (!read.ok || read.header.FormId != family.subId) return std::nullopt;
    const form::DataValues* values = &read;
    const IdentityFields& f = family.subKeys;
    const std::string start = staticValue(*values, f.periodStart);
    const std::string end = staticValue(*values, f.periodEnd);
    const bool periodAgrees = family.periodRule == PeriodRule::Within
                                  ? PeriodWithin(keys.periodStart, keys.periodEnd, start, end)
                                  : start == keys.periodStart && end == keys.periodEnd;
    if (staticValue(*values, f.taxNumber) != keys.taxNumber ||
        staticValue(*values, f.taxId) != keys.taxId || !periodAgrees ||
        staticValue(*values, f.correction) != keys.correction)
        return std::nullopt;
    return Candidate{{},
                     staticValue(*values, f.employeeTaxId),
                     staticValue(*values, f.employeeName),
                     values->header.DataRemark};
}

// Only entries whose extension string equals `extension` exactly are taken, and names that do not
// convert exactly to text are skipped. Files are sorted by name before reading, so the result
// keeps that order. Unreadable or non-matching files are skipped silently, and an iteration error
// ends the listing with what was gathered.
std::vector<Candidate> scanCandidates(const std::filesystem::path& folder,
                                      const std::string& extension, const FormFamily& family,
                                      const MainKeys& keys) {
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        if (path.extension().string() != extension) continue;
        const std::optional<std::string> name = files::textFromPathExact(path.filename());
        if (!name) continue;
        files.emplace_back(*name, path);
    }
    std::sort(files.begin(), files.end());
    std::vector<Candidate> candidates;
    for (const auto& [name, path] : files) {
        const ReadValue<std::string> image = files::readFile(path, form::kMaxDataFileBytes);
        if (!image.ok) continue;
        if (std::optional<Candidate> candidate = candidateOf(image.value, family, keys)) {
            candidate->fileName = name;
            candidates.push_back(std::move(*candidate));
        }
    }
    return candidates;
}

namespace {

// The user's locale for sorting names; the classic one when the environment names none usable.
const std::locale& userLocale() {
    // Built once on first use. std::locale("") throws std::runtime_error when the environment
    // names an unusable locale, and the classic locale is used then.
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return locale;
}

// Case ignored, in the user's locale's order.
std::string sortKey(std::string_view cp1250) {
    // The text is upper-cased in Windows-1250 and converted to UTF-8 before collation. Comparing
    // the transformed strings bytewise gives the locale's order.
    const std::string upper = text::toUtf8(text::toUpper(cp1250));
    return std::use_facet<std::collate<char>>(userLocale())
        .transform(upper.data(), upper.data() + upper.size());
}

}  // namespace

// Each key is computed once per row. Sorting by tax id uses tax id plus name, so rows with equal
// tax ids fall back to name order. stable_sort keeps the scan order of rows whose keys are equal.
void sortCandidates(std::vector<Candidate>& candidates, bool byName) {
    std::vector<std::pair<std::string, Candidate>> keyed;
    keyed.reserve(candidates.size());
    for (Candidate& row : candidates) {
        keyed.emplace_back(
            sortKey(byName ? row.employeeName : row.employeeTaxId + row.employeeName),
            std::move(row));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The rows move back into the same vector, whose size is unchanged.
    for (std::size_t i = 0; i < keyed.size(); ++i) candidates[i] = std::move(keyed[i].second);
}

// Case is ignored through toUpper, and the later occurrence is returned as written: {"a1", "A1"}
// gives "A1".
std::optional<std::string> firstDuplicate(const std::vector<std::string>& ids) {
    std::set<std::string> seen;
    for (const std::string& id : ids) {
        if (!seen.insert(text::toUpper(id)).second) return id;
    }
    return std::nullopt;
}

std::string duplicateMessage(const std::string& taxId) {
    return W("A következő adóazonosító többször szerepel: ") + taxId;
}

// --- Totals ---

void SubFormTotals::ClearTotals() {
    // The saved copy is untouched, so RestoreTotals after ClearTotals brings back the last saved
    // totals.
    keys_.clear();
    totals_.clear();
}

// Totals are kept in two parallel vectors keyed by the decimal text of the field id. A zero value
// adds nothing, so a field whose values are all zero never gets a key and SubFormTotal reports "0"
// for it. The first value of a key keeps its exact text when `exactText`; each later value
// reformats the parsed sum.
void SubFormTotals::add(std::uint16_t did, long double value, bool exactText,
                        std::string_view text) {
    if (value == 0) return;
    const std::string key = num::formatInt(did);
    const auto at = std::find(keys_.begin(), keys_.end(), key);
    if (at == keys_.end()) {
        keys_.push_back(key);
        totals_.push_back(exactText ? std::string(text) : calc::FormatNumberText(value));
        return;
    }
    std::string& total = totals_[static_cast<std::size_t>(at - keys_.begin())];
    // A stored total that cannot be parsed counts as 0 before the value is added.
    total = calc::FormatNumberText(calc::ParseNumberText(total).value_or(0) + value);
}

// Text that cannot be parsed counts as zero and so adds nothing.
void SubFormTotals::AddToTotal(std::uint16_t did, std::string_view value) {
    add(did, calc::ParseNumberText(value).value_or(0), true, value);
}

// `key` must be the decimal text of the field id, as add stores it.
std::string SubFormTotals::SubFormTotal(std::string_view key) const {
    const auto at = std::find(keys_.begin(), keys_.end(), key);
    return at == keys_.end() ? "0" : totals_[static_cast<std::size_t>(at - keys_.begin())];
}

void SubFormTotals::SaveTotals() {
    savedKeys_ = keys_;
    savedTotals_ = totals_;
}

void SubFormTotals::RestoreTotals() {
    keys_ = savedKeys_;
    totals_ = savedTotals_;
}

// Only fields whose data type orders before dtDate are summed. A dynamic page adds each instance's
// stored value, and falls back to the field's Value when an instance stores none; a static page
// adds the field once. With `subtract` every value is negated.
void SubFormTotals::AddFormToTotals(const form::TNY& form, bool subtract) {
    for (const auto& page : form.pages()) {
        for (const form::TDE* field : page->PageFields) {
            if (field->props().DT >= form::TDataType::dtDate) continue;
            const int instances = page->Dynamic() ? page->InstanceCount : 1;
            for (int i = 0; i < instances; ++i) {
                const std::string* stored =
                    page->Dynamic() ? page->InstanceValues.at(i, field->IndexInPage) : nullptr;
                const std::string& text = stored != nullptr ? *stored : field->Value;
                const long double value = calc::ParseNumberText(text).value_or(0);
                add(field->DID(), subtract ? -value : value, false, {});
            }
        }
    }
}

// The totals are cleared first. Each listed name is looked up in `folder` ignoring case. A
// missing, unreadable or unparsable file, or one of another form, sets ok to false and appends its
// message, and the other files are still summed: static values first, then every instance of every
// page.
ReadResult SumPairedSubForms(SubFormTotals& totals, const std::filesystem::path& folder,
                             const std::vector<std::string>& names, const std::string& subFormId) {
    totals.ClearTotals();
    ReadResult result = ReadResult::success();
    for (const std::string& name : names) {
        ReadValue<std::string> image;  // the values below point into it
        form::DataValues values;
        if (const auto file = listedFile(folder, name)) {
            image = files::readFile(*file, form::kMaxDataFileBytes);
            if (image.ok) values = form::readDataValues(image.value);
        }
        // A cut file, or one of another form, adds nothing rather than unrelated values.
        if (!values.ok || values.header.FormId != subFormId) {
            result.ok = false;
            result.message += missingMessage(folder, name) + "\n";
            continue;
        }
        for (const auto& [did, value] : values.statics) totals.AddToTotal(did, value);
        for (const form::DataPageGroup& page : values.pages)
            for (const auto& instance : page.instances)
                for (const auto& [did, value] : instance) totals.AddToTotal(did, value);
    }
    return result;
}

ReadResult SumPairingOf(SubFormTotals& totals, const std::string& mainFormId,
                        const std::filesystem::path& dataFile) {
    totals.ClearTotals();
    // A form outside the families gets cleared totals and success.
    if (!IsPairingMainForm(mainFormId)) return ReadResult::success();
    const ReadValue<std::vector<std::string>> names = readPairingFile(pairingFileOf(dataFile));
    if (!names.ok) return ReadResult::failure(names.message);
    // Listed names are looked up in the data file's folder.
    return SumPairedSubForms(totals, dataFile.parent_path(), names.value, SubFormIdOf(mainFormId));
}

// `names` is cleared first, so a failed read leaves it empty. Each missing listed file gets its
// own message, while `names` keeps every listed name.
bool LoadPairing(const std::filesystem::path& dataFile, std::vector<std::string>& names,
                 Interaction& ui) {
    names.clear();
    const std::filesystem::path folder = dataFile.parent_path();
    const ReadValue<std::vector<std::string>> read = readPairingFile(pairingFileOf(dataFile));
    if (!read.ok) {
        ui.error(read.message);
        return false;
    }
    names = read.value;
    bool all = true;
    for (const std::string& name : names) {
        if (listedFile(folder, name)) continue;
        ui.error(missingMessage(folder, name));
        all = false;
    }
    return all;
}

// The form counts as paired as soon as its list file exists. writePairingFile removes the file
// rather than leave it empty.
bool IsPairedMainForm(const form::TNY& form, const std::filesystem::path& dataFile) {
    std::error_code ec;
    return IsPairingMainForm(form.FormId) && !dataFile.empty() &&
           std::filesystem::exists(pairingFileOf(dataFile), ec);
}

// Reads every ".sel" file of the data file's folder. The form is paired when any readable list
// names its file, ignoring case. Unreadable lists are skipped.
bool IsPairedSubForm(const form::TNY& form, const std::filesystem::path& dataFile) {
    if (!IsPairingSubForm(form.FormId) || dataFile.empty()) return false;
    const std::string name = files::textFromPath(dataFile.filename());
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dataFile.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().extension() != ".sel") continue;
        const ReadValue<std::vector<std::string>> lines = readPairingFile(it->path());
        if (!lines.ok) continue;
        for (const std::string& line : lines.value) {
            if (text::equalsIgnoreCase(line, name)) return true;
        }
    }
    return false;
}

// Locks are released first, so a form no longer paired becomes editable. The warning needs `warn`
// and an editable form, and re-locking needs `lock`, so `warn` without `lock` only warns.
void ApplyPairingLock(form::TNY& form, const std::filesystem::path& dataFile, bool lock, bool warn,
                      Interaction& ui) {
    const FormFamily* family = familyOf(form.FormId);
    if (family == nullptr) return;
    const bool main = form.FormId == family->mainId;
    const std::vector<std::uint16_t>& keys = locksOf(*family, form.FormId);
    const auto setLocks = [&](bool on) {
        for (const std::uint16_t did : keys) {
            if (form::TDE* field = form.fieldById(did)) field->setRO(on);
        }
    };
    setLocks(false);
    if (!(main ? IsPairedMainForm(form, dataFile) : IsPairedSubForm(form, dataFile))) return;
    if (warn && form.Editable) {
        const std::string& id = form.FormId;
        std::string text;
        if (!main) {
            text =
                W("A nyomtatvány már össze van rendelve egy főnyomtatvánnyal.\rHa módosítani "
                  "szeretné a cég adószám, adóazonosító, időszak, helyesbítés mezőit,\rakkor a "
                  "főnyomtatvány betöltése után a \"Nyomtatványok összerendelése\" "
                  "menüponttal\rtudja megszüntetni az összerendelést, és az alnyomtatvány "
                  "ezután módosítható!");
        } else if (id == "0608A" || id == "06081KA" || id == "06083A") {
            text =
                W("A nyomtatvány már össze van rendelve egy vagy több alnyomtatvánnyal.\rHa "
                  "módosítani szeretné a cég adószám, adóazonosító, időszak, helyesbítés "
                  "mezőit,\rakkor a \"Nyomtatványok összerendelése\" menüponttal meg kell "
                  "szüntetni az összerendelést!");
        } else {
            text =
                W("A nyomtatvány már össze van rendelve egy vagy több alnyomtatvánnyal.\rHa "
                  "módosítani szeretné a cég adószám, adóazonosító, időszak, helyesbítés és "
                  "Tbj. 56/A kódkocka mezőit,\rakkor a \"Nyomtatványok összerendelése\" "
                  "menüponttal meg kell szüntetni az összerendelést!");
        }
        ui.information(W("Figyelem !"), text);
    }
    if (lock) setLocks(true);
}

// Spaces pad the message on both sides.
std::string saveFirstMessage() {
    return W("         Kérem először mentse el a nyomtatványt!       ");
}

}  // namespace zeno::submission
