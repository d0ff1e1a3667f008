/*
 * Reads the first `nyomtatvany` block of a form-data XML into the open form. The root and block
 * are checked by name, the identifier and note go to the caller's check, and then every field of
 * the form is mapped by its code key so that each `mezo` finds its field in one lookup. Values are
 * written while a form::LoadingScope is alive. Instances of dynamic pages are added one by one up
 * to the instance a code names. Each value is read back, and a mismatch is collected while the
 * read goes on. Any structural fault stops the read with a message, before ok is set.
 */
#include "submission/form_data_xml_reader.h"

#include <map>
#include <optional>

#include "form/data_types.h"
#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"
#include "xmldoc/xml_document.h"

namespace zeno::submission {
namespace {

using text::W;

// Searches only the direct children, matching names in any letter case, and answers the first
// match or null.
const xml::TXmlNode* child(const xml::TXmlNode& node, std::string_view name) {
    for (int i = 0; i < node.NodeCount(); ++i) {
        const xml::TXmlNode* each = node.NodeByIndex(i);
        if (text::equalsIgnoreCase(each->Name(), name)) return each;
    }
    return nullptr;
}

std::string unknownCode(const std::string& code) {
    return W("A(z) ") + code + W(" kódhoz nem tartozik mező a nyomtatványban.");
}

}  // namespace

// Removes the four characters after the first two when the code has at least six, so "AB0003CD"
// gives "ABCD". A shorter code is kept whole.
std::string fieldCodeKey(std::string_view code) {
    std::string key(code);
    if (key.size() >= 6) key.erase(2, 4);
    return key;
}

// The four characters after the first two must all be ASCII digits and their value at least 1, so
// "AB0003CD" gives 3 while "AB0000CD" and "AB00x1" give none. The digit check runs before
// parseInt, so signs and blanks are refused.
std::optional<int> fieldCodeInstance(std::string_view code) {
    if (code.size() < 6) return std::nullopt;
    const std::string_view digits = code.substr(2, 4);
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const auto number = num::parseInt(digits);
    if (!number || *number < 1) return std::nullopt;
    return static_cast<int>(*number);
}

// A dynamic-page field is set and read per instance through `pages`, and an unset instance reads
// as "". A fixed-page field goes through assignValue and fieldValue, and `instance` is ignored for
// it.
std::string putFieldValue(form::TNY& form, form::DynamicPages& pages, form::TDE& field,
                          int instance, const std::string& value) {
    if (field.page()->Dynamic()) {
        pages.setInstanceValue(instance, field.DID(), value);
        return pages.instanceValue(instance, field.DID()).value_or("");
    }
    form::assignValue(form, field, value);
    return form.fieldValue(field);
}

FormDataXmlRead ReadFormDataXml(
    form::TNY& form, form::DynamicPages& pages, const std::filesystem::path& file,
    const std::function<bool(const std::string& formId, const std::string& note)>& accept) {
    FormDataXmlRead result;
    xml::TXmlDocument document;
    // A failed load and a document without a root give the same message, which names the file.
    if (!xml::loadXmlFile(document, file).ok || document.Root() == nullptr) {
        result.message = W("A(z) ") + files::textFromPath(file) + W(" nem valódi XML file !!!");
        return result;
    }
    const xml::TXmlNode& root = *document.Root();
    if (text::toLower(root.Name()) != "nyomtatvanyok") {
        result.message = W("A root nem nyomtatvanyok!");
        return result;
    }
    // Only the root's first child is looked at, and it must be the block itself: a leading node of
    // another kind fails, and any later blocks are never read.
    const xml::TXmlNode* block = root.NodeCount() > 0 ? root.NodeByIndex(0) : nullptr;
    if (block == nullptr || text::toLower(block->Name()) != "nyomtatvany") {
        result.message = W("Nincs nyomtatvanyok\\nyomtatvany!");
        return result;
    }
    const xml::TXmlNode* info = child(*block, "nyomtatvanyinformacio");
    const xml::TXmlNode* id = info != nullptr ? child(*info, "nyomtatvanyazonosito") : nullptr;
    if (id == nullptr) {
        result.message = W("Hibás az XML szerkezete!");
        return result;
    }
    result.formId = id->ValueAsString();
    if (const xml::TXmlNode* note = child(*info, "megjegyzes")) result.note = note->ValueAsString();
    // A refusal returns with formId and note filled but no message, so the caller can tell it
    // apart from a fault.
    if (accept && !accept(result.formId, result.note)) return result;

    const xml::TXmlNode* fields = child(*block, "mezok");
    if (fields == nullptr) {
        result.message = W("Az XML állományban nincs <mezok> tag !!!");
        return result;
    }
    // The map uses the same key function as the lookup. Because emplace keeps the first field met,
    // a later field with the same key is never reached.
    std::map<std::string, form::TDE*> byCode;
    for (form::TDE* field : form.AllFields())
        byCode.emplace(fieldCodeKey(field->props().CID), field);

    form::LoadingScope loading(form);
    for (int i = 0; i < fields->NodeCount(); ++i) {
        const xml::TXmlNode& mezo = *fields->NodeByIndex(i);
        // Text, comments and other node kinds between the `mezo` elements are skipped.
        if (mezo.Kind() != xml::TXmlNodeKind::Element &&
            mezo.Kind() != xml::TXmlNodeKind::EmptyElement)
            continue;
        const std::string code = mezo.AttributeByName("eazon");
        const std::optional<int> instance = fieldCodeInstance(code);
        const auto found = byCode.find(fieldCodeKey(code));
        form::TDE* field = found != byCode.end() ? found->second : nullptr;
        const bool dynamic = field != nullptr && field->page()->Dynamic();
        // On a fixed page only the first instance exists.
        if (!instance || field == nullptr || (!dynamic && *instance != 1)) {
            result.message = unknownCode(code);
            return result;
        }
        if (mezo.NodeCount() > 0) {
            result.message = W("A(z) ") + code + W(" kódú mező értéke nem egyszerű szöveg.");
            return result;
        }
        const std::string value = mezo.ValueAsString();
        if (dynamic) {
            form::TPG& page = *field->page();
            // On a page holding 2 instances, a code naming instance 5 creates instances 3 and 4
            // before 5. A failure names the page and the instance number that could not be made.
            while (page.InstanceCount < *instance) {
                if (!pages.ensureInstances(page, page.InstanceCount + 1)) {
                    result.message = W("A dinamikus lap létrehozása nem sikerült, lapazon :") +
                                     page.props().PID + W(", lapszám: ") +
                                     num::formatInt(page.InstanceCount + 1);
                    return result;
                }
            }
        }
        // The instance goes in counted from 0, so "0001" gives 0. A value that does not come back
        // is only noted, and the loop goes on.
        const std::string back = putFieldValue(form, pages, *field, *instance - 1, value);
        if (back != value) {
            result.mismatches += W("A(z) ") + code + W(" kódu mezöbe NEM írható be a \"") + value +
                                 W("\" érték !") + "\n";
        }
    }
    result.ok = true;
    return result;
}

}  // namespace zeno::submission
