// The installed-forms catalogue (InstalledForms): which forms the template folder holds, under
// which organisation, and where each template lies. Built once when the main window is first
// shown, and by the import.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interaction.h"

namespace zeno::shell {

struct InstalledForms {
    // 1. The form identifiers, sorted without regard to case.
    std::vector<std::string> formIds;
    // 2. "<FormId>=<organisation>" for every listed form: the package's Prefix in general mode,
    //    "TORV" in authority mode, empty for the template the program was started on.
    std::vector<std::string> organisations;
    // 3. "<FormId>=<Prefix>" for every package whose .nyk has a Prefix, those left out of list 1
    //    included, sorted without regard to case: the open dialog hides their data files when
    //    the organisation is another one.
    std::vector<std::string> prefixed;
    // 4. "<FormId>$<template path>" for every listed form.
    std::vector<std::string> paths;
    // The lower-cased identifier of the template the program was started on, else empty: the
    // open dialog lists only that form's data files.
    std::string startTemplateFilter;
    // "<FormId>=<name>" for every listed form whose package description names it.
    std::vector<std::string> names;

    bool empty() const { return formIds.empty(); }
    // The form's name from its package description; empty when it has none.
    std::string nameOf(std::string_view formId) const;

    // The template of a form identifier (list 4, first entry beginning with the identifier and
    // "$", without regard to case); nullopt when the form is not installed.
    std::optional<std::filesystem::path> templatePath(std::string_view formId) const;
    // The organisation prefix a package with a Prefix names (list 3), nullopt for the others.
    std::optional<std::string> prefixOf(std::string_view formId) const;
    // Whether the open dialog shows a data file of this form: in general mode a form listed with
    // a prefix only when it is `orgPrefix` or "TORV"; with a start template only that form.
    bool shownInOpenDialog(std::string_view formId, bool generalMode,
                           std::string_view orgPrefix) const;
};

struct CatalogueRequest {
    std::filesystem::path templateDir;  // TemplateDir
    bool generalMode = false;
    std::string orgPrefix;  // OrgPrefix
    // The template the program was started on (an existing file given on the command line).
    std::optional<std::filesystem::path> startTemplate;
};

// Reads every "*.bev" of the template folder (in file-name order), its header and the Prefix of
// its .nyk. A file that is not a template (no whole header) is not catalogued. In general mode
// a package of another organisation is left out of lists 1, 2 and 4; "TORV" and packages without
// a prefix are never left out.
InstalledForms buildCatalogue(const CatalogueRequest& request);

// "Figyelem!\rA BEV könyvtárban nincs nyomtatvány file! ...", shown when list 1 is empty.
std::string emptyCatalogueMessage();
// Shows that message as a warning when the catalogue is empty; answers whether it did.
bool warnWhenEmpty(const InstalledForms& forms, Interaction& ui);

}  // namespace zeno::shell
