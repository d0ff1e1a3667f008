/*
 * Loads one <nyomtatvany> instance of the XML check into the form and turns every problem into
 * report lines. load parses the chunk, screens the information block through InfoReader, and
 * returns early with the heading prepended as soon as any line exists. It then opens the form
 * through openForm, which reuses the loaded form and its code table when the identifier repeats.
 * Field values are collected first, dynamic pages are created up to the highest instance seen, and
 * only then are values written and read back. After recalculation a main form's items are kept in
 * main_ for comparing the later sub-forms, and the driver's silent check adds its items unless the
 * pass is Capture.
 */
#include "submission/xml_check_instance.h"

#include <array>
#include <exception>
#include <optional>
#include <unordered_set>

#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"
#include "submission/form_data_xml_reader.h"
#include "submission/form_families.h"
#include "submission/pairing.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_node.h"

namespace zeno::submission {
namespace {

using text::W;

// An element's path as the messages name it ("<idoszak><tol>") with its article.
std::string withArticle(std::string_view path, bool capital) {
    // path[1] is the first letter after the leading '<'. For "<idoszak><tol>" it is 'i', a vowel,
    // so the result is "Az <idoszak><tol>", or "az ..." when capital is false. A path of one
    // character or less counts as starting with a consonant.
    const char first = path.size() > 1 ? static_cast<char>(text::toLower(path[1])) : ' ';
    const bool vowel = std::string_view("aeiou").find(first) != std::string_view::npos;
    return std::string(capital ? (vowel ? "Az " : "A ") : (vowel ? "az " : "a ")) +
           std::string(path);
}

// What a receiver reads as text: "&" only as one of the five references, no "<".
bool charactersValid(std::string_view encoded) {
    // Any '<' fails at once. Each '&' must begin one of the five listed references: "a&amp;b"
    // passes, while "a&b" and numeric forms such as "&#38;" fail because they are not in the list.
    if (encoded.find('<') != std::string_view::npos) return false;
    for (std::size_t at = encoded.find('&'); at != std::string_view::npos;
         at = encoded.find('&', at + 1)) {
        const std::string_view rest = encoded.substr(at);
        bool known = false;
        for (const std::string_view reference : {"&amp;", "&lt;", "&gt;", "&apos;", "&quot;"})
            known = known || rest.starts_with(reference);
        if (!known) return false;
    }
    return true;
}

// Both element kinds count, so <x/> and <x>...</x> are treated alike.
bool isElement(const xml::TXmlNode& node) {
    return node.Kind() == xml::TXmlNodeKind::Element ||
           node.Kind() == xml::TXmlNodeKind::EmptyElement;
}

// Accepts a null parent, so nested lookups yield null instead of dereferencing a missing element.
const xml::TXmlNode* childOf(const xml::TXmlNode* node, std::string_view name) {
    return node != nullptr ? node->NodeByName(name) : nullptr;
}

// The text of a leaf of the information block, checked; none when it is missing or fails.
class InfoReader {
  public:
    // Problems are appended to the caller's list through a reference, so that list must outlive
    // the reader.
    explicit InfoReader(std::vector<std::string>& lines) : lines_(lines) {}

    std::optional<std::string> leaf(const xml::TXmlNode* parent, std::string_view name,
                                    std::string_view path) {
        // A missing element is not reported here; each caller decides whether absence is a fault.
        const xml::TXmlNode* node = childOf(parent, name);
        if (node == nullptr) return std::nullopt;
        // A node with child nodes is not a plain text leaf and is rejected.
        if (node->NodeCount() > 0) {
            lines_.push_back(W("Súlyos hiba! ") + withArticle(path, true) +
                             W(" elem nem egyszerű szöveg!"));
            return std::nullopt;
        }
        // The raw Value() is screened, while the text handed back is ValueAsString().
        if (!charactersValid(node->Value())) {
            lines_.push_back(W("Súlyos hiba! Érvénytelen karakter (\"&\" vagy \"<\") ") +
                             withArticle(path, false) + W(" elemben"));
            return std::nullopt;
        }
        return node->ValueAsString();
    }

    // A required leaf: the missing and the empty messages.
    std::optional<std::string> required(const xml::TXmlNode* parent, std::string_view name,
                                        std::string_view path, const std::string& emptyText) {
        // Comparing the line count before and after shows whether leaf already reported a fault,
        // so no second message is added for the same element.
        const std::size_t before = lines_.size();
        std::optional<std::string> value = leaf(parent, name, path);
        if (lines_.size() != before) return std::nullopt;
        // Absence adds the missing-element message and returns the empty optional. Empty text adds
        // the caller's emptyText instead.
        if (!value) {
            lines_.push_back(W("Súlyos hiba! Az XML nem tartalmazza ") + withArticle(path, false) +
                             W(" elemet!"));
        } else if (value->empty()) {
            lines_.push_back(emptyText);
            return std::nullopt;
        }
        return value;
    }

  private:
    std::vector<std::string>& lines_;
};

// The information block's values.
struct InfoValues {
    // A value stays empty when its element was absent or rejected, and the later comparisons then
    // treat it as an empty string.
    std::optional<std::string> name, taxNumber, taxId, periodStart, periodEnd;
    std::optional<std::string> employeeName, employeeTaxId;
};

// An item names one identity field and points to its member in IdentityFields, so one table reads
// the main, sub and XML key sets.
struct Item {
    const char* name;
    std::uint16_t IdentityFields::*field;
};

// The order fixes the indices: kTaxNumber to kPeriodEnd name the first four entries, and index 4
// is the correction. Every items vector, main_.items included, follows this order.
constexpr std::array<Item, 5> kItems{{{"adószám", &IdentityFields::taxNumber},
                                      {"adóazonosító jel", &IdentityFields::taxId},
                                      {"időszak -tól", &IdentityFields::periodStart},
                                      {"időszak -ig", &IdentityFields::periodEnd},
                                      {"helyesbítés", &IdentityFields::correction}}};
constexpr std::size_t kTaxNumber = 0, kTaxId = 1, kPeriodStart = 2, kPeriodEnd = 3;

// An identifier of zero means the family has no such field. It yields an empty string, and so does
// an identifier the form does not know.
std::string fieldText(form::TNY& form, std::uint16_t did) {
    const form::TDE* field = did != 0 ? form.fieldById(did) : nullptr;
    return field != nullptr ? form.fieldValue(*field) : std::string();
}

// Follows the same zero rule as fieldText and gives the field's code for messages.
std::string codeOf(form::TNY& form, std::uint16_t did) {
    const form::TDE* field = did != 0 ? form.fieldById(did) : nullptr;
    return field != nullptr ? field->props().CID : std::string();
}

// Which item identifies the taxpayer and which must be filled on the main form.
struct ItemRules {
    // By default the tax identifier identifies the taxpayer, and only the two period items must be
    // filled.
    std::size_t identity = kTaxId;
    bool eitherNumberOrId = false;
    std::array<bool, 5> required{false, false, true, true, false};
};

// flagSet matters only under TaxNumberRule::None, where a marked private-employer box makes the
// tax identifier the identity item and otherwise the tax number. Under TaxNumberOrTaxId the
// identity stays kTaxId and neither number is marked required, because the either-or test replaces
// that.
ItemRules itemRules(const FormFamily& family, bool flagSet) {
    ItemRules rules;
    switch (family.taxNumberRule) {
        case TaxNumberRule::TaxNumberOrTaxId:
            rules.eitherNumberOrId = true;
            break;
        case TaxNumberRule::TaxNumber:
            rules.identity = kTaxNumber;
            rules.required[kTaxNumber] = true;
            break;
        case TaxNumberRule::None:
            rules.identity = flagSet ? kTaxId : kTaxNumber;
            rules.required[rules.identity] = true;
            break;
    }
    return rules;
}

// Gives the severe-error prefix or nothing, so one message text serves both severities.
std::string severity(bool severe) {
    return severe ? W("Súlyos hiba! ") : std::string();
}

// "D61" for a table cell, else the value.
std::string positionOf(const XmlCheckItem& item) {
    // A missing field, or one with row or column zero and so outside a table, is shown by its
    // value.
    if (item.field == nullptr || item.field->props().ROW == 0 || item.field->props().COL == 0)
        return item.value;
    const int column = item.field->props().COL;
    std::string letters;
    // Column letters run in bijective base 26. Column 4 gives "D", so row 61 gives "D61". Column
    // 28 gives 'B' at n=28 and then 'A' at n=1, so "AB".
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + num::formatInt(item.field->props().ROW);
}

std::string checkLine(const XmlCheckItem& item) {
    std::string textPart = item.text;
    // A "#x#" anywhere makes the line severe. Both three-character markers are removed at every
    // occurrence before the line is built.
    const bool severe = textPart.find("#x#") != std::string::npos;
    for (const char* marker : {"#x#", "#w#"}) {
        for (std::size_t at; (at = textPart.find(marker)) != std::string::npos;)
            textPart.erase(at, 3);
    }
    std::string line = severe ? W("Súlyos hiba: ") + textPart : textPart;
    if (item.field == nullptr) return line;
    // With a code, the line names the code and the position. Without one, the field's numeric
    // identifier is added so the field can still be found.
    if (!item.code.empty())
        return line + " EAZON=" + item.code + W(", Adóügyi_azonosító=") + positionOf(item);
    return line + W(" Nincs EAZON, Adóügyi_azonosító=") + positionOf(item) +
           ", ID=" + num::formatInt(item.field->DID());
}

}  // namespace

bool InstanceLoader::openForm(const std::string& formId, InstanceOutcome& outcome) {
    // Reopening the same form only clears its data, so codes_ stays valid.
    if (formId == loadedFormId_) {
        driver_.clearForm();
        return true;
    }
    // For any other identifier the table is dropped first, so a failed open leaves no stale field
    // pointers.
    loadedFormId_.clear();
    codes_.clear();
    if (!driver_.openForm(formId)) {
        outcome.lines.push_back(
            W("Súlyos hiba! A(z) ") + formId +
            W(" nyomtatvány nincs telepítve, vagy a kitöltő program indulásakor nem megfelelő "
              "szervezetet választott! Az állomány nem tölthető be !"));
        return false;
    }
    loadedFormId_ = formId;
    for (form::TDE* field : driver_.form().AllFields()) {
        // Only codes longer than ten characters are indexed. The key is fieldCodeKey, the same key
        // load looks up for each <mezo> code.
        if (field->props().CID.size() > 10) codes_.emplace(fieldCodeKey(field->props().CID), field);
    }
    return true;
}

InstanceOutcome InstanceLoader::load(std::string_view chunk, InstancePass pass) {
    InstanceOutcome out;
    std::vector<std::string>& lines = out.lines;
    xml::TXmlDocument document;
    try {
        document.ReadFromString(chunk);
    } catch (const std::exception& error) {
        // The message shows the chunk without its first line, which is the declaration line. A
        // chunk with no newline is shown whole.
        const std::size_t body = chunk.find('\n');
        lines = {W("Súlyos hiba! ") + error.what(), W("Hibás XML filerészlet:"),
                 std::string(chunk.substr(body == std::string_view::npos ? 0 : body + 1))};
        // A parse failure stops the whole run, while a wrong root only fails this instance.
        out.stop = true;
        return out;
    }
    const xml::TXmlNode* root = document.Root();
    if (root == nullptr || root->Name() != "nyomtatvany") {
        lines.push_back(W("Súlyos hiba! A gyökérelem nem <nyomtatvany> !!!"));
        return out;
    }
    // Capture and Main both read the first instance, so both count as first and both record
    // mainFormId_.
    const bool first = pass != InstancePass::Sub;
    InfoReader reader(lines);
    const xml::TXmlNode* info = childOf(root, "nyomtatvanyinformacio");
    const std::optional<std::string> id =
        reader.leaf(info, "nyomtatvanyazonosito", "<nyomtatvanyazonosito>");
    if (!id) {
        // If leaf already reported a fault, that message stands alone; only plain absence adds the
        // missing-element line. No heading is added because the form identifier is unknown.
        if (lines.empty())
            lines.push_back(
                W("Súlyos hiba! Az XML nem tartalmazza a <nyomtatvanyazonosito> elemet!"));
        return out;
    }
    const std::string& formId = *id;
    if (first) mainFormId_ = formId;
    // In general mode no family applies, so the taxpayer, period and comparison checks are
    // skipped. sub is true only for the family's sub-form identifier.
    const FormFamily* family = generalMode_ ? nullptr : familyOf(formId);
    const bool sub = family != nullptr && formId == family->subId;
    const xml::TXmlNode* employee = childOf(info, "munkavallalo");
    // Prepends the form identifier and, for sub-forms, each element under munkavallalo as "name =
    // value". It does this only when there is something to report.
    const auto heading = [&] {
        if (lines.empty()) return;
        std::vector<std::string> head{W("Nyomtatvány : ") + formId};
        for (int i = 0; sub && employee != nullptr && i < employee->NodeCount(); ++i) {
            const xml::TXmlNode& each = *employee->NodeByIndex(i);
            if (isElement(each)) head.push_back(each.Name() + " = " + each.ValueAsString());
        }
        lines.insert(lines.begin(), head.begin(), head.end());
    };

    // The family and the taxpayer.
    InfoValues values;
    if (!generalMode_) {
        // Outside general mode the first instance must be a pairing main form, and each later one
        // must be a sub-form of that same main form. Any failure ends the instance here.
        if (first && !IsPairingMainForm(formId)) {
            lines.push_back(
                W("Súlyos hiba! Az első nyomtatvány NEM 0608A, 06081KA, 06082A, "
                  "06083A, 06084A, 0708A vagy 0808A!"));
        } else if (!first && !IsPairingSubForm(formId)) {
            lines.push_back(
                W("Súlyos hiba! Az első kivételével csak alnyomtatványt tartalmazhat "
                  "az XML file!"));
        } else if (!first && MainFormIdOf(formId) != mainFormId_) {
            lines.push_back(W("Súlyos hiba! Az alnyomtatvány nem a főnyomtatványhoz tartozik!"));
        }
        if (!lines.empty()) {
            heading();
            return out;
        }
    }
    // Faults in the information block are gathered before returning, so one instance reports every
    // missing or empty leaf at once.
    if (family != nullptr) {
        const xml::TXmlNode* taxpayer = childOf(info, "adozo");
        if (taxpayer == nullptr) {
            lines.push_back(W("Súlyos hiba! Az XML nem tartalmazza az <adozo> elemet!"));
        } else {
            values.name =
                reader.required(taxpayer, "nev", "<nev>",
                                W("Súlyos hiba! Az XML-ben a <nev> elemet ki kell tölteni!"));
            values.taxNumber = reader.leaf(taxpayer, "adoszam", "<adoszam>");
            // The tax identifier is read only for families that carry it in the XML; otherwise
            // values.taxId stays empty.
            if (family->taxIdInXml)
                values.taxId = reader.leaf(taxpayer, "adoazonosito", "<adoazonosito>");
        }
        if (sub) {
            if (employee == nullptr) {
                lines.push_back(W("Súlyos hiba! Az XML nem tartalmazza a <munkavallalo> elemet!"));
            } else {
                values.employeeName = reader.required(
                    employee, "nev", "<munkavallalo>\\<nev>",
                    W("Súlyos hiba! A <munkavallalo>\\<nev> elemet ki kell tölteni!"));
                values.employeeTaxId = reader.required(
                    employee, "adoazonosito", "<munkavallalo>\\<adoazonosito>",
                    W("Súlyos hiba! A <munkavallalo>\\<adoazonosito> elemet ki kell tölteni!"));
            }
        }
        const xml::TXmlNode* period = childOf(info, "idoszak");
        if (period == nullptr) {
            lines.push_back(W("Súlyos hiba! Az XML nem tartalmazza az <idoszak> elemet!"));
        } else {
            values.periodStart =
                reader.required(period, "tol", "<idoszak><tol>",
                                W("Súlyos hiba! Az <idoszak><tol> elemet ki kell tölteni!"));
            values.periodEnd =
                reader.required(period, "ig", "<idoszak><ig>",
                                W("Súlyos hiba! Az <idoszak><ig> elemet ki kell tölteni!"));
        }
    }
    // The remark is read only to validate it; its text is not kept.
    reader.leaf(info, "megjegyzes", "<megjegyzes>");
    // This is set before the early return, so the caller gets the employee's identifier even when
    // other checks failed, as long as that leaf itself passed.
    if (sub && values.employeeTaxId) out.employeeTaxId = *values.employeeTaxId;
    if (!lines.empty()) {
        heading();
        return out;
    }

    // The fields.
    if (!openForm(formId, out)) {
        heading();
        return out;
    }
    form::TNY& form = driver_.form();
    const xml::TXmlNode* fields = childOf(root, "mezok");
    if (fields == nullptr) {
        lines.push_back(W("Súlyos hiba! Az XML nem tartalmazza a <mezok> elemet !!!"));
        heading();
        return out;
    }
    // Values are collected first and written only after every <mezo> has passed, so a bad element
    // rejects the instance before any value is written.
    struct Write {
        form::TDE* field;
        int instance;
        std::string code, value;
    };
    std::vector<Write> writes;
    std::unordered_set<std::string> seen;
    // Holds the highest instance number per dynamic page, which is the number of page copies to
    // create.
    std::unordered_map<form::TPG*, int> instances;
    // Appends the message, sets stop, adds the heading and returns a copy of out. stop true ends
    // the run; false fails only this instance.
    const auto fail = [&](std::string line, bool stop) {
        lines.push_back(std::move(line));
        out.stop = stop;
        heading();
        return out;
    };
    for (int i = 0; i < fields->NodeCount(); ++i) {
        const xml::TXmlNode& mezo = *fields->NodeByIndex(i);
        // Comments between fields are skipped. Any other node that is not a <mezo> element, text
        // included, fails.
        if (mezo.Kind() == xml::TXmlNodeKind::Comment) continue;
        if (!isElement(mezo) || mezo.Name() != "mezo")
            return fail(
                W("Súlyos hiba! A <mezok> alatti elem nem <mezo>, hanem '") + mezo.Name() + "'",
                false);
        const std::string code = mezo.AttributeByName("eazon");
        if (code.empty())
            return fail(W("Súlyos hiba! Nincs EAZON attributum, vagy üres értéket tartalmaz !"),
                        false);
        if (mezo.NodeCount() > 0)
            return fail(W("Súlyos hiba! A <mezo> elem nem egyszerű szöveg, EAZON=") + code, false);
        if (!charactersValid(mezo.Value()))
            return fail(W("Súlyos hiba! Érvénytelen karakter (\"&\" vagy \"<\") a <mezo> elemben "),
                        false);
        // The instance number read from the code is 1-based. A code without a readable number
        // yields none and is reported as having no field.
        const std::optional<int> instance = fieldCodeInstance(code);
        const auto found = codes_.find(fieldCodeKey(code));
        form::TDE* field = found != codes_.end() ? found->second : nullptr;
        const bool dynamic = field != nullptr && field->page()->Dynamic();
        // On a fixed page only instance 0001 exists; a dynamic page has at most _MPC.
        if (!instance || field == nullptr || (!dynamic && *instance != 1) ||
            (dynamic && *instance > field->page()->maxInstances()))
            return fail(
                W("Súlyos hiba! A kódhoz nem tartozik mező a nyomtatványban, EAZON=") + code, true);
        // Duplicates are detected on the full code, instance included, so the same field may
        // appear once on each of several instances.
        if (!seen.insert(code).second)
            return fail(W("Súlyos hiba! A mezőazonosító többször szerepel a nyomtatványon belül, "
                          "EAZON=") +
                            code,
                        true);
        std::string value = mezo.ValueAsString();
        // Empty values are neither written nor counted toward page copies, but they still take
        // part in the duplicate check.
        if (value.empty()) continue;
        if (dynamic) {
            int& count = instances[field->page()];
            count = std::max(count, *instance);
        }
        // The instance is stored 0-based, so code instance 1 goes to page copy 0.
        writes.push_back({field, *instance - 1, code, std::move(value)});
    }
    {
        // Page copies are created before any write so that every instance index exists. The
        // loading scope covers both steps.
        form::LoadingScope loading(form);
        for (const auto& [page, count] : instances) {
            if (!driver_.pages().ensureInstances(*page, count))
                return fail(W("Súlyos hiba! A dinamikus lap létrehozása nem sikerült, lapazon :") +
                                page->props().PID + W(", lapszám: ") + num::formatInt(count),
                            true);
        }
        for (const Write& write : writes) {
            // putFieldValue returns what the field holds afterwards. Any difference from the XML
            // text, such as a rejected or reformatted value, stops the run.
            if (putFieldValue(form, driver_.pages(), *write.field, write.instance, write.value) !=
                write.value)
                return fail(W("Súlyos hiba! A mezőbe NEM írható be a \"") + write.value +
                                W("\" érték, EAZON=") + write.code + W(", Adóügyi_azonosító=") +
                                write.value,
                            true);
        }
    }
    // The form is recalculated before the comparisons, so computed fields hold their values.
    driver_.recalculate();

    // The comparisons with the main form and with the information block.
    if (family != nullptr) {
        // A sub-form reads its own key fields, while mainKeys decides which items the family has
        // at all.
        const IdentityFields& keys = sub ? family->subKeys : family->mainKeys;
        const IdentityFields& mainKeys = family->mainKeys;
        std::vector<std::string> items;
        for (const Item& item : kItems) items.push_back(fieldText(form, keys.*item.field));
        // A main form stores its items and identity item in main_ for the later sub-forms, then
        // reports required items left empty.
        if (!sub) {
            const bool flagSet = family->privateEmployerFlag != 0 &&
                                 isBoxMarked(fieldText(form, family->privateEmployerFlag));
            const ItemRules rules = itemRules(*family, flagSet);
            main_.present = true;
            main_.items = items;
            main_.identity = rules.identity;
            for (std::size_t i = 0; i < kItems.size(); ++i) {
                const std::uint16_t did = mainKeys.*kItems[i].field;
                // Under TaxNumberOrTaxId, item 0 counts as empty only when both the tax number and
                // the tax identifier are empty, and every line in that mode is severe. Item 1 is
                // not required there, so it never adds a line of its own.
                bool empty = did != 0 && rules.required[i] && items[i].empty();
                if (i == kTaxNumber && rules.eitherNumberOrId)
                    empty = items[kTaxNumber].empty() && items[kTaxId].empty();
                if (empty)
                    lines.push_back(severity(i == rules.identity || rules.eitherNumberOrId) +
                                    W("A(z) ") + W(kItems[i].name) + W(" mező üres, EAZON=") +
                                    codeOf(form, did));
            }
            // The information block must agree with the rules. In either-or mode at least one of
            // <adoszam> and <adoazonosito> must exist and one must be non-empty; otherwise the
            // identity element must be present and filled.
            if (rules.eitherNumberOrId) {
                if (!values.taxNumber && !values.taxId)
                    lines.push_back(
                        W("Súlyos hiba! Az XML file-nak tartalmaznia kell <adoszam> "
                          "vagy <adoazonosito> elemet!"));
                else if (values.taxNumber.value_or("").empty() && values.taxId.value_or("").empty())
                    lines.push_back(
                        W("Súlyos hiba! Az <adoszam> vagy <adoazonosito> elemet "
                          "kötelező kitölteni!"));
            } else if (rules.identity == kTaxNumber) {
                if (!values.taxNumber)
                    lines.push_back(W("Súlyos hiba! Az XML nem tartalmazza az <adoszam> elemet!"));
                else if (values.taxNumber->empty())
                    lines.push_back(W("Súlyos hiba! Az <adoszam> elemet kötelező kitölteni!"));
            } else if (values.taxId.value_or("").empty()) {
                lines.push_back(W("Súlyos hiba! Az <adoazonosito> elemet kötelező kitölteni!"));
            }
        } else if (!main_.present) {
            lines.push_back(W("Súlyos hiba! Az első nyomtatvány nem főnyomtatvány (A)"));
        } else {
            // Tax number, tax identifier and correction must equal the main form's values. An item
            // missing from either key set is skipped, and a difference is severe only for the
            // identity item.
            for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{4}}) {
                const std::uint16_t did = keys.*kItems[i].field;
                if (did == 0 || mainKeys.*kItems[i].field == 0 || items[i] == main_.items[i])
                    continue;
                lines.push_back(severity(i == main_.identity) + W("A(z) ") + W(kItems[i].name) +
                                W(" mező értéke eltér a főnyomtatványon (A) szereplő értéktől, "
                                  "EAZON=") +
                                codeOf(form, did));
            }
            const std::string& mainStart = main_.items[kPeriodStart];
            const std::string& mainEnd = main_.items[kPeriodEnd];
            // Under Within the sub-form's period may lie inside the main form's. Otherwise both
            // ends must match exactly as text.
            const bool within = family->periodRule == PeriodRule::Within;
            const bool periodOk =
                within ? PeriodWithin(mainStart, mainEnd, items[kPeriodStart], items[kPeriodEnd])
                       : mainStart == items[kPeriodStart] && mainEnd == items[kPeriodEnd];
            if (!periodOk) {
                lines.push_back(W("Bevallási időszak hiba a következő mezőknél: EAZON=") +
                                codeOf(form, keys.periodStart) +
                                ", EAZON=" + codeOf(form, keys.periodEnd));
                lines.push_back(
                    within ? W("Az alnyomtatvány bevallási időszaka a főnyomtatványéval azonos, "
                               "vagy azon belüli időszak lehet.")
                           : W("Az alnyomtatvány bevallási időszaka a főnyomtatványéval azonos "
                               "időszak lehet."));
            }
        }
        // Each information-block value is compared with the form field the family maps it to. An
        // absent value compares as empty text, and an identifier of zero skips the check.
        const IdentityFields& xmlFields = sub ? family->subXml : family->mainXml;
        struct InfoCheck {
            const char* path;
            const std::optional<std::string>& value;
            std::uint16_t did;
            bool severe;
        };
        const InfoCheck checks[] = {
            {"<adozo><nev>", values.name, xmlFields.name, false},
            {"<adozo><adoszam>", values.taxNumber, xmlFields.taxNumber, true},
            {"<adozo><adoazonosito>", values.taxId, xmlFields.taxId, true},
            {"<idoszak><tol>", values.periodStart, xmlFields.periodStart, false},
            {"<idoszak><ig>", values.periodEnd, xmlFields.periodEnd, false},
            {"<munkavallalo><nev>", values.employeeName, xmlFields.employeeName, true},
            {"<munkavallalo><adoazonosito>", values.employeeTaxId, xmlFields.employeeTaxId, true}};
        for (const InfoCheck& check : checks) {
            if (check.did == 0 || check.value.value_or("") == fieldText(form, check.did)) continue;
            lines.push_back(severity(check.severe) + W("A <nyomtatvanyinformacio>") + check.path +
                            W(" és az EAZON=") + codeOf(form, check.did) +
                            W(" <mezo> értéke eltérő"));
        }
    } else if (first) {
        // Without a family the first instance still counts as a main form, so the silent check can
        // run.
        main_.present = true;
    }
    // Only sub-forms feed the totals that the Main pass checks the main form against.
    if (sub) driver_.totals().AddFormToTotals(form, false);

    // The Capture pass only records values. The check runs on Sub and Main passes, and only once a
    // main form is present.
    if (pass != InstancePass::Capture && main_.present) {
        std::vector<XmlCheckItem> items;
        // Items are reported only when the driver's result text is the faulty verdict.
        if (driver_.silentCheck(items) == W("Hibás")) {
            for (const XmlCheckItem& item : items) lines.push_back(checkLine(item));
        }
    }
    // Warnings from the comparisons get the heading too.
    heading();
    return out;
}

}  // namespace zeno::submission
