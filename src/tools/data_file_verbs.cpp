// zenotool show <file.dat> [--form <sablon.bev>]: prints a data file (UTF-8): its header, then
// the values of the fixed pages' fields and of every instance of the dynamic pages, as the form
// holds them once loaded. The template is the one given, else "<FormId>.bev" in the program
// folder's bev/ (the name's case does not matter).
//
//   header <name> "<value>"           format, version, origin, taxpayer flag and the texts
//   field <_DID> <_VID> "<value>"     a fixed page's non-empty value, in _DID order
//   page <_PID> instances <N>         a dynamic page
//   instance <i> <_DID> <_VID> "<value>"
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "form/data_file.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/files.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

namespace fs = std::filesystem;

void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

std::string quoted(const std::string& cp1250) {
    std::string out = "\"";
    for (const char c : text::toUtf8(cp1250)) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\r' || c == '\n') {
            out += c == '\r' ? "\\r" : "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

void printHeader(const form::BEVREC& header) {
    const std::pair<const char*, std::string> lines[] = {
        {"format", header.Marker},
        {"version", num::formatInt(header.Version)},
        {"origin", num::formatInt(header.DataOrigin)},
        {"taxpayer", num::formatInt(header.TaxpayerFlag)},
        {"FormId", header.FormId},
        {"TaxNumber", header.TaxNumber},
        {"Name", header.Name},
        {"PeriodStart", header.PeriodStart},
        {"PeriodEnd", header.PeriodEnd},
        {"SavedOn", header.SavedOn},
        {"Vonatkozik", header.Vonatkozik},
        {"TaxId", header.TaxId},
        {"DataRemark", header.DataRemark},
    };
    for (const auto& [name, value] : lines)
        std::cout << "header " << name << ' ' << quoted(value) << '\n';
}

void printValues(const form::TNY& form) {
    for (const form::TDE* field : form.FieldsById()) {
        if (field->page()->Dynamic() || field->Value.empty()) continue;
        std::cout << "field " << field->DID() << ' ' << text::toUtf8(field->VID()) << ' '
                  << quoted(field->Value) << '\n';
    }
    for (const auto& page : form.pages()) {
        if (!page->Dynamic()) continue;
        std::cout << "page " << text::toUtf8(page->props().PID) << " instances "
                  << page->InstanceCount << '\n';
        for (int i = 0; i < page->InstanceCount; ++i) {
            for (const form::TDE* field : page->PageFields) {
                const std::string* value = page->InstanceValues.at(i, field->IndexInPage);
                if (field->props().FPF || field->props().LPF) value = &field->Value;
                if (value == nullptr || value->empty()) continue;
                std::cout << "instance " << i + 1 << ' ' << field->DID() << ' '
                          << text::toUtf8(field->VID()) << ' ' << quoted(*value) << '\n';
            }
        }
    }
}

int showVerb(const Args& args) {
    if (args.size() != 1 && !(args.size() == 3 && args[1] == "--form")) {
        printError(text::W("Használat: zenotool show <adat.dat> [--form <sablon.bev>]"));
        return 2;
    }
    const fs::path dataFile(args[0]);
    if (!readableInput(dataFile)) return 1;
    const std::optional<form::BEVREC> header = form::readSummaryFile(dataFile);
    if (!header) {
        printError(text::W("A(z) ") + files::textFromPath(dataFile) +
                   text::W(" file nem DAT formátumu !!!"));
        return 1;
    }
    std::optional<fs::path> templateFile;
    if (args.size() == 3) {
        templateFile = fs::path(args[2]);
    } else {
        templateFile =
            files::findCaseInsensitive(files::programFolder() / "bev", header->FormId + ".bev");
    }
    if (!templateFile) {
        printError(text::W("A(z) ") + header->FormId + text::W(" nem található !"));
        return 1;
    }
    form::TNY form;
    if (const form::TemplateReadResult read = form::loadTemplateFile(form, *templateFile);
        !read.isTemplate() || form.pages().empty()) {
        printError(templateRefusal(*templateFile, read));
        return 1;
    }
    const form::DataLoadResult loaded = form::loadDataFile(form, dataFile);
    if (!loaded.ok) {
        printError(files::textFromPath(dataFile) + ": " + loaded.message);
        return 1;
    }
    printHeader(*header);
    printValues(form);
    return std::cout.good() ? 0 : 1;
}

const RegisterVerb kShow{{"show", "show <adat.dat> [--form <sablon.bev>]", showVerb}};

}  // namespace
}  // namespace zeno::tool
