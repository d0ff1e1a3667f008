// The form a verb works on: a template, or a data file over its template (given with --form,
// else "<FormId>.bev" in the program folder's bev/).
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "form/data_file.h"
#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "tools/verbs.h"

namespace zeno::tool {

namespace fs = std::filesystem;

// Fills `form` from `input`, returning a message on failure and nullopt on success. A file with a
// summary header is a data file, and its template is templateOption or <FormId>.bev found
// case-insensitively in bev/. Otherwise input itself is read as the template.
std::optional<std::string> loadFormInput(form::TNY& form, const fs::path& input,
                                         const std::optional<fs::path>& templateOption,
                                         fs::path* usedTemplate, form::DataFileExtras* extras) {
    // Reading zero bytes from the start of each given file only checks that it opens; the first
    // failure message is returned as is.
    for (const auto& file : {std::optional(input), templateOption}) {
        if (!file) continue;
        const ReadValue<std::string> opened = files::readFileStart(*file, 0);
        if (!opened.ok) return opened.message;
    }
    const std::optional<form::BEVREC> header = form::readSummaryFile(input);
    fs::path templateFile = input;
    if (header) {
        if (templateOption) {
            templateFile = *templateOption;
        } else if (auto found = files::findCaseInsensitive(files::programFolder() / "bev",
                                                           header->FormId + ".bev")) {
            templateFile = *found;
        } else {
            return text::W("A(z) ") + header->FormId + text::W(" nem található !");
        }
    }
    // A file that is not a template, or a template with no pages, is refused with the template
    // file's name.
    if (const form::TemplateReadResult read = form::loadTemplateFile(form, templateFile);
        !read.isTemplate() || form.pages().empty()) {
        return templateRefusal(templateFile, read);
    }
    // The data file is read only after the template has built the form's pages and fields it
    // fills.
    if (header) {
        const form::DataLoadResult loaded = form::loadDataFile(form, input, extras);
        if (!loaded.ok) return files::textFromPath(input) + ": " + loaded.message;
    }
    // usedTemplate may be null and is written only on success.
    if (usedTemplate != nullptr) *usedTemplate = templateFile;
    return std::nullopt;
}

// Returns the template of a data file, or nullopt when the file is unreadable, has no summary
// header, has a form id that is not a plain name, or has no matching .bev in bev/; the last three
// cases print a message on stderr.
std::optional<fs::path> templateOfDataFile(const fs::path& dataFile) {
    if (!readableInput(dataFile)) return std::nullopt;
    const std::optional<form::BEVREC> summary = form::readSummaryFile(dataFile);
    // The form id must be a plain name before it is used to build a file name inside bev/.
    if (!summary || !files::isPlainName(summary->FormId)) {
        std::cerr << text::toUtf8(text::W("Nem adatállomány: ") + files::textFromPath(dataFile))
                  << '\n';
        return std::nullopt;
    }
    auto templateFile =
        files::findCaseInsensitive(files::programFolder() / "bev", summary->FormId + ".bev");
    if (!templateFile)
        std::cerr << text::toUtf8(text::W("A(z) ") + summary->FormId + text::W(" nem található !"))
                  << '\n';
    return templateFile;
}

// page and instance are 1-based. A page past the last page, or an instance past the page's
// instance count (1 for a non-dynamic page), prints a message and gives null; for example,
// instance 3 of a dynamic page with InstanceCount 2 is refused.
form::TPG* showPageInstance(form::TNY& form, int page, int instance) {
    if (page > static_cast<int>(form.pages().size())) {
        std::cerr << text::toUtf8(text::W("Nincs ilyen lap: ")) << page << '\n';
        return nullptr;
    }
    form::TPG& shown = *form.pages()[static_cast<std::size_t>(page - 1)];
    // The page is made active before the instance check, so a refused instance still leaves it as
    // the active page.
    form.setActivePage(shown);
    if (instance > (shown.Dynamic() ? shown.InstanceCount : 1)) {
        std::cerr << text::toUtf8(text::W("Nincs ilyen példány: ")) << instance << '\n';
        return nullptr;
    }
    // Dynamic pages are switched to the 0-based instance index.
    if (shown.Dynamic()) form::DynamicPages(form).showInstance(shown, instance - 1);
    return &shown;
}

}  // namespace zeno::tool
