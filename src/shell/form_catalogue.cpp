/*
 * Builds the catalogue of installed form templates. buildCatalogue reads the "*.bev" files of the
 * template folder in path order, along with each file's header and companion package description.
 * It fills parallel string lists in which a form identifier is joined to its value by "=" or "$".
 * A start template skips the folder scan and gives a one-form catalogue with a lower-cased filter.
 * The InstalledForms lookups scan those lists for the first entry whose head matches the
 * identifier without regard to case.
 */
#include "shell/form_catalogue.h"

#include <algorithm>

#include "form/template_header.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "shell/operating_mode.h"
#include "shell/package_description.h"

namespace zeno::shell {

namespace fs = std::filesystem;

namespace {

// A stable sort, so identifiers equal except for case keep the order in which the files were read.
void sortIgnoringCase(std::vector<std::string>& list) {
    std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return text::compareIgnoreCase(a, b) < 0;
    });
}

// The text after "<formId><separator>" of the first entry that begins with it (case ignored).
std::optional<std::string> entryValue(const std::vector<std::string>& list, std::string_view formId,
                                      char separator) {
    // The separator is part of the head, so identifier "08" with '=' matches "08=X" and gives "X",
    // but never matches "08A=X".
    const std::string head = std::string(formId) + separator;
    for (const std::string& entry : list) {
        if (entry.size() >= head.size() &&
            text::equalsIgnoreCase(std::string_view(entry).substr(0, head.size()), head)) {
            return entry.substr(head.size());
        }
    }
    return std::nullopt;
}

// The "*.bev" files of a folder (extension without regard to case), in file-name order.
std::vector<fs::path> templateFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    // An error opening or advancing the folder ends the scan quietly, so a missing folder gives an
    // empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::optional<std::string> extension = files::textFromPathExact(it->path().extension());
        // The regular-file test runs only after the extension matches, so folders named "*.bev"
        // are skipped.
        if (extension && text::equalsIgnoreCase(*extension, ".bev") && it->is_regular_file(ec)) {
            found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A package is left out only in general mode, only when both it and the request name a prefix, and
// only when that prefix is neither the organisation's own nor the authority prefix.
bool leftOut(std::string_view prefix, const CatalogueRequest& request) {
    return request.generalMode && !prefix.empty() && !request.orgPrefix.empty() &&
           prefix != request.orgPrefix && prefix != kAuthorityPrefix;
}

// A one-form catalogue: the organisation entry has an empty value, and no prefixed or name entries
// are made.
InstalledForms startTemplateCatalogue(const fs::path& file) {
    InstalledForms forms;
    const form::TemplateHeaderRead read = form::readTemplateHeaderFile(file);
    if (!read.isTemplate()) return forms;
    const form::TNYRec& header = read.value;
    forms.formIds.push_back(header.FormId);
    forms.organisations.push_back(header.FormId + "=");
    forms.paths.push_back(header.FormId + "$" + files::textFromPath(file));
    forms.startTemplateFilter = text::toLower(header.FormId);
    return forms;
}

}  // namespace

// An entry with an empty path is treated like a form that is not installed.
std::optional<fs::path> InstalledForms::templatePath(std::string_view formId) const {
    std::optional<std::string> path = entryValue(paths, formId, '$');
    if (!path || path->empty()) return std::nullopt;
    return files::pathFromText(*path);
}

std::string InstalledForms::nameOf(std::string_view formId) const {
    return entryValue(names, formId, '=').value_or(std::string());
}

std::optional<std::string> InstalledForms::prefixOf(std::string_view formId) const {
    return entryValue(prefixed, formId, '=');
}

bool InstalledForms::shownInOpenDialog(std::string_view formId, bool generalMode,
                                       std::string_view orgPrefix) const {
    // A start-template filter takes precedence over the mode and the organisation prefix.
    if (!startTemplateFilter.empty()) return text::toLower(formId) == startTemplateFilter;
    if (!generalMode) return true;
    std::optional<std::string> prefix = prefixOf(formId);
    // A form without a prefix entry is always shown.
    return !prefix || *prefix == orgPrefix || *prefix == kAuthorityPrefix;
}

InstalledForms buildCatalogue(const CatalogueRequest& request) {
    if (request.startTemplate) return startTemplateCatalogue(*request.startTemplate);

    InstalledForms forms;
    for (const fs::path& file : templateFiles(request.templateDir)) {
        // A path that cannot be turned into text exactly is skipped before its header is read.
        std::optional<std::string> pathText = files::textFromPathExact(file);
        if (!pathText) continue;
        const form::TemplateHeaderRead read = form::readTemplateHeaderFile(file);
        if (!read.isTemplate()) continue;
        const form::TNYRec& header = read.value;
        const CompanionDescription description =
            readCompanionDescription(file, request.generalMode);
        const std::string& prefix = description.value.Prefix;
        // The prefix is recorded before the left-out test, so forms hidden from the list still
        // have their prefix for the open dialog.
        if (!prefix.empty()) forms.prefixed.push_back(header.FormId + "=" + prefix);
        if (leftOut(prefix, request)) continue;
        forms.formIds.push_back(header.FormId);
        forms.organisations.push_back(
            header.FormId + "=" + (request.generalMode ? prefix : std::string(kAuthorityPrefix)));
        forms.paths.push_back(header.FormId + "$" + *pathText);
        if (!description.value.FormName.empty())
            forms.names.push_back(header.FormId + "=" + description.value.FormName);
    }
    // Only these two lists are sorted; organisations, paths and names keep file order, and for
    // duplicate identifiers the first entry wins in lookups.
    sortIgnoringCase(forms.formIds);
    sortIgnoringCase(forms.prefixed);
    return forms;
}

std::string emptyCatalogueMessage() {
    return text::W(
        "Figyelem!\rA BEV könyvtárban nincs nyomtatvány file!\r"
        "A program jelenleg használhatatatlan!\r"
        "Kérem telepítse fel az internetről letöltött nyomtatványokat!");
}

// Answers true only when it has shown the warning.
bool warnWhenEmpty(const InstalledForms& forms, Interaction& ui) {
    if (!forms.empty()) return false;
    ui.warning(emptyCatalogueMessage());
    return true;
}

}  // namespace zeno::shell
