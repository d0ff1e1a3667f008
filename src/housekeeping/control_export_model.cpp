/*
 * Loads the control descriptions once, then narrows step by step: chooseFormType gathers the data
 * files of that form type and their distinct tax numbers, chooseTaxNumber keeps the rows of one
 * tax number, and request turns the chosen rows into an export request. Each choice clears the
 * choices after it, so chooseFormType must come before chooseTaxNumber, and a new form type drops
 * the chosen tax number. The text helpers answer empty or nullopt until a tax number is chosen.
 */
#include "housekeeping/control_export_model.h"

#include <algorithm>
#include <system_error>

#include "form/data_file.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::housekeeping {

namespace fs = std::filesystem;

namespace {

// Finds the regular files whose names end with `extension`, ignoring case, sorted by path. An
// error while listing ends the search and keeps what was found so far.
std::vector<fs::path> filesWithExtension(const fs::path& folder, std::string_view extension) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name must be longer than the extension, so a file named only ".dat" is skipped and
        // substr always starts inside the name.
        if (name.size() > extension.size() &&
            text::equalsIgnoreCase(name.substr(name.size() - extension.size()), extension) &&
            it->is_regular_file(ec))
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

// Keeps descriptions_ in the order of `descriptionFiles`, so a formTypes() index is also a
// descriptions_ index. A description that is ignored is dropped without a message.
ControlExportModel::ControlExportModel(std::vector<fs::path> descriptionFiles, fs::path dataFolder,
                                       fs::path controlFolder)
    : dataFolder_(std::move(dataFolder)), controlFolder_(std::move(controlFolder)) {
    for (const fs::path& file : descriptionFiles) {
        ControlDescriptionRead read = readControlDescription(file);
        if (read.ok) {
            descriptions_.push_back({file, std::move(read.value)});
        } else if (!read.ignored) {
            damaged_.push_back(read.message);
        }
    }
}

std::vector<fs::path> ControlExportModel::descriptionFiles(
    const fs::path& templateFolder, const std::optional<fs::path>& startTemplate) {
    // A start template replaces the folder search: for "x.tpl" only "x.kvf" is tried, and the list
    // is empty when that is not a regular file.
    if (startTemplate) {
        fs::path own = *startTemplate;
        own.replace_extension(".kvf");
        std::error_code ec;
        if (fs::is_regular_file(own, ec)) return {own};
        return {};
    }
    return filesWithExtension(templateFolder, ".kvf");
}

std::vector<std::string> ControlExportModel::formTypes() const {
    std::vector<std::string> types;
    for (const Loaded& loaded : descriptions_) types.push_back(loaded.description.formType);
    return types;
}

const ControlDescription* ControlExportModel::description() const {
    return formType_ ? &descriptions_[*formType_].description : nullptr;
}

void ControlExportModel::chooseFormType(std::size_t index) {
    // Everything is reset first, so an index past the end leaves no form type, no tax numbers and
    // no rows.
    formType_.reset();
    taxNumber_.reset();
    allRows_.clear();
    taxNumbers_.clear();
    rows_.clear();
    if (index >= descriptions_.size()) return;
    formType_ = index;
    for (const fs::path& file : filesWithExtension(dataFolder_, ".dat")) {
        const std::optional<form::BEVREC> header = form::readSummaryFile(file);
        // Skips data files without a readable summary and those of another form type, compared
        // ignoring case.
        if (!header || !text::equalsIgnoreCase(header->FormId, description()->formType)) continue;
        ControlDataRow row{file,
                           shownTaxNumber(header->TaxNumber),
                           header->Name,
                           header->Vonatkozik,
                           header->SavedOn,
                           header->DataRemark};
        // Tax numbers keep the order they first appear in. An empty one is never listed, so its
        // rows stay in allRows_ but can never be chosen.
        if (!row.taxNumber.empty() &&
            std::find(taxNumbers_.begin(), taxNumbers_.end(), row.taxNumber) == taxNumbers_.end())
            taxNumbers_.push_back(row.taxNumber);
        allRows_.push_back(std::move(row));
    }
}

void ControlExportModel::chooseTaxNumber(std::size_t index) {
    taxNumber_.reset();
    rows_.clear();
    // An index past the end leaves no tax number, so okEnabled() is false.
    if (index >= taxNumbers_.size()) return;
    taxNumber_ = index;
    for (const ControlDataRow& row : allRows_) {
        if (row.taxNumber == taxNumbers_[index]) rows_.push_back(row);
    }
}

std::string ControlExportModel::taxpayerText() const {
    // The name comes from the first row only, even when other rows give another name.
    if (!taxNumber_ || rows_.empty()) return {};
    return text::W("Az adozó neve : ") + rows_.front().name;
}

std::string ControlExportModel::outputNamesText() const {
    if (!taxNumber_) return {};
    std::string names;
    for (const ControlOutput& output : description()->outputs) {
        const std::optional<std::string> name =
            controlOutputName(taxNumbers_[*taxNumber_], output.extension, description()->formType);
        // An output whose name cannot be built is left out of the text.
        if (!name) continue;
        names += (names.empty() ? "" : "   ") + *name;
    }
    return names;
}

bool ControlExportModel::multiSelection() const {
    return description() != nullptr && !description()->oneDataFile;
}

std::optional<std::string> ControlExportModel::overwriteQuestion() const {
    // Only the first output is checked. description() is not null here, because taxNumber_ can
    // only be set after a form type.
    if (!taxNumber_ || description()->outputs.empty()) return std::nullopt;
    const std::optional<std::string> name = controlOutputName(
        taxNumbers_[*taxNumber_], description()->outputs[0].extension, description()->formType);
    if (!name) return std::nullopt;
    const fs::path file = controlFolder_ / files::pathFromText(*name);
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    return text::W("A(z) ") + files::textFromPath(file) +
           text::W(
               " már létezik !\rA kontroll file létrehozással ez az állomány felülíródik.\r"
               "Indulhat az új állomány létrehozása ?");
}

ControlExportRequest ControlExportModel::request(const std::vector<std::size_t>& chosen,
                                                 const LocalDateTime& clock) const {
    ControlExportRequest r;
    // Without a form type the request keeps a default description.
    if (description() != nullptr) r.description = *description();
    if (taxNumber_) r.taxNumber = taxNumbers_[*taxNumber_];
    r.folder = controlFolder_;
    r.clock = clock;
    for (const std::size_t i : chosen) {
        // Indexes past the end are dropped; repeated ones are kept as given.
        if (i < rows_.size()) r.dataFiles.push_back(rows_[i].file);
    }
    return r;
}

}  // namespace zeno::housekeeping
