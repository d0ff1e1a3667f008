/*
 * Builds the form-information XML as an in-memory document. It starts with a header of identity
 * values, then adds one `lap` per page instance holding that page's visible non-empty values, and
 * ends with the template image and its size. A dynamic page yields one `lap` per instance and a
 * fixed page yields one. The serialised text goes to writeFileAtomic, whose result is returned.
 */
#include "submission/form_info_xml.h"

#include <algorithm>

#include "form/data_file.h"
#include "form/form_model.h"
#include "form/template_writer.h"
#include "platform/files.h"
#include "platform/num_text.h"
#include "xmldoc/xml_document.h"

namespace zeno::submission {
namespace {

// The order of a page's fields: _ORD, or minus _ORD for a field that copies another.
int orderKey(const form::TDE& field) {
    // Copying fields get negative keys and so sort before all plain fields. A copy with ORD 5
    // comes before a copy with ORD 3, and both come before a plain field with ORD 1.
    const int order = field.props().ORD;
    return field.props().COP.empty() ? order : -order;
}

void addLeaf(xml::TXmlNode& parent, std::string_view name, std::string_view value) {
    parent.NodeNew(name)->SetValueAsString(value);
}

}  // namespace

bool WriteFormInfoXml(form::TNY& form, const FormInfo& info, const std::filesystem::path& target,
                      std::string* error) {
    xml::TXmlDocument document("nyomtatvany");
    document.SetFormat(xml::TXmlFormat::Readable);
    xml::TXmlNode& root = *document.Root();
    xml::TXmlNode& header = *root.NodeNew("nyomtatvany_informacio");
    addLeaf(header, "nyomtatvany_azonosito", form.FormId);
    addLeaf(header, "nyomtatvany_verzio", form.formVersionText());
    addLeaf(header, "adoszam", form::commonItemValue(form, "Adózó adószáma"));
    addLeaf(header, "adoazonosito", form::commonItemValue(form, "Adózó adóazonosító jele"));
    addLeaf(header, "nev", form::taxpayerName(form));
    addLeaf(header, "idoszak_kezdete", form::commonItemValue(form, "Bevallási időszak kezdete"));
    addLeaf(header, "idoszak_vege", form::commonItemValue(form, "Bevallási időszak vége"));
    addLeaf(header, "megjegyzes", info.note);
    addLeaf(header, "datfile_neve", info.dataFileName);
    addLeaf(header, "program_verzio", info.programVersion);

    for (const auto& page : form.pages()) {
        std::vector<const form::TDE*> fields;
        for (const form::TDE* field : page->PageFields) {
            if (field->props().VIS) fields.push_back(field);
        }
        if (fields.empty()) continue;
        // Because the sort is stable, fields with equal keys keep their PageFields order.
        std::stable_sort(fields.begin(), fields.end(), [](const form::TDE* a, const form::TDE* b) {
            return orderKey(*a) < orderKey(*b);
        });
        // A dynamic page with no instances writes no `lap` at all.
        const int instances = page->Dynamic() ? page->InstanceCount : 1;
        for (int i = 0; i < instances; ++i) {
            xml::TXmlNode& lap = *root.NodeNew("lap");
            addLeaf(lap, "lapazonosito", page->props().PID);
            addLeaf(lap, "lapszam", num::formatInt(i + 1));
            for (const form::TDE* field : fields) {
                // On dynamic pages, fields flagged FPF or LPF read their single Value, and all
                // other fields read the per-instance store. A null instance value is skipped like
                // an empty one.
                const std::string* stored =
                    page->Dynamic() && !field->props().FPF && !field->props().LPF
                        ? page->InstanceValues.at(i, field->IndexInPage)
                        : &field->Value;
                if (stored == nullptr || stored->empty()) continue;
                xml::TXmlNode& mezo = *lap.NodeNew("mezo");
                addLeaf(mezo, "belso_azonosito", num::formatInt(field->DID()));
                addLeaf(mezo, "mezonev", field->VID());
                addLeaf(mezo, "ertek", *stored);
            }
        }
    }

    // `merete` holds the raw byte count of the image, and the same bytes are handed to the buffer
    // node.
    const std::string image = form::writeTemplate(form, info.now);
    xml::TXmlNode& file = *root.NodeNew("Bev_File");
    addLeaf(file, "merete", num::formatInt(static_cast<std::int64_t>(image.size())));
    file.NodeNew("adat")->BufferWrite(image.data(), static_cast<int>(image.size()));
    return files::writeFileAtomic(target, document.WriteToString(), error);
}

}  // namespace zeno::submission
