/*
 * Builds a form's field-definition CSV text and saves it through a save dialog. fieldDefinitionCsv
 * writes the header, then one line per field from AllFields, using the helpers to derive the kind
 * letter, the length and the code column. saveFieldDefinitionFile asks for a file name, adds
 * ".CSV" when it has none, writes the text in one call and shows a failure through ui.error.
 */
#include "shell/field_definition_csv.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "form/form_model.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using form::TDataType;

const char* kindLetter(TDataType type) {
    if (type == TDataType::dtLogical) return "L";
    // The range test relies on the enumerator order: every type from dtAll to dtCode counts as
    // text.
    if (type >= TDataType::dtAll && type <= TDataType::dtCode) return "S";
    return "N";
}

// The characters a date mask shows as they are: those before a "!" that hold no digit place
// and are no separator the value itself carries.
int literalCharacters(std::string_view mask) {
    // With no "!" the find gives npos and the whole mask is kept. The count then includes blanks:
    // a mask "####. ##. ##." has two literal blanks, so a _ML of 8 becomes a length of 10.
    mask = mask.substr(0, mask.find('!'));
    return static_cast<int>(std::count_if(mask.begin(), mask.end(), [](char c) {
        return std::string_view("#%,-./").find(c) == std::string_view::npos;
    }));
}

int maxLength(const form::FieldProps& field) {
    int length = field.ML;
    if (field.DT == TDataType::dtDate) length += literalCharacters(field.F);
    return length;
}

std::string codeColumn(const std::string& cid) {
    // A _CID of 10 characters or fewer gives an empty column. A longer one keeps its first two
    // characters, puts "0001" in place of characters 3 to 6 and keeps everything from character 7
    // on, so its length is unchanged.
    if (cid.size() <= 10) return {};
    return cid.substr(0, 2) + "0001" + cid.substr(6);
}

}  // namespace

std::string fieldDefinitionCsv(const form::TNY& form) {
    std::string out = std::string(kFieldDefinitionHeader) + "\r\n";
    for (const form::TDE* field : form.AllFields()) {
        const form::FieldProps& p = field->props();
        const form::TPG* page = field->page();
        // A field with no page gets an empty _PID column and "F".
        const bool dynamic = page != nullptr && page->Dynamic();
        out += form.FormId + ',' + std::to_string(p.DID) + ',' + p.VID + ',' + kindLetter(p.DT) +
               ',' + std::to_string(maxLength(p)) + ',' + (page ? page->props().PID : "") + ',' +
               std::to_string(p.ROW) + ',' + std::to_string(p.COL) + ',' + (dynamic ? "T" : "F") +
               ',' + codeColumn(p.CID) + "\r\n";
    }
    return out;
}

std::string fieldDefinitionDialogTitle() {
    return text::W("CSV állomány mentése");
}

std::vector<FileFilter> fieldDefinitionFilters() {
    return {{"CSV file", {"*.csv"}}};
}

std::filesystem::path withCsvExtension(const std::filesystem::path& chosen) {
    // A name with any extension is kept as it is, so "list.txt" does not become "list.txt.CSV".
    if (chosen.has_extension()) return chosen;
    std::filesystem::path named = chosen;
    named += ".CSV";
    return named;
}

bool saveFieldDefinitionFile(const form::TNY& form, Interaction& ui,
                             const std::filesystem::path& startFolder) {
    const std::optional<std::string> chosen = ui.chooseSaveFile(
        fieldDefinitionDialogTitle(), startFolder.string(), fieldDefinitionFilters());
    // A cancelled dialog or an empty name returns false without writing anything.
    if (!chosen || chosen->empty()) return false;
    const std::filesystem::path file = withCsvExtension(*chosen);
    std::string error;
    if (!files::writeTextForPeople(file, fieldDefinitionCsv(form), &error)) {
        ui.error(text::W("Hiba a(z) ") + files::textFromPath(file) + text::W(" mentésekor !\r") +
                 error);
        return false;
    }
    return true;
}

}  // namespace zeno::shell
