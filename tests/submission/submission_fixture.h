// Forms of the bundled packages for the submission tests: a template loaded from the program
// folder, values put in by _DID, data files written from them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/algorithm_file.h"
#include "calc/algorithm_source.h"
#include "form/data_file.h"
#include "form/data_types.h"
#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "form/template_source.h"
#include "form/template_writer.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "submission/form_families.h"
#include "test_support.h"

namespace zeno::submission::test {

// The family forms the program does not bundle, made small for the tests from a bundled form's
// source: the identifier replaced and the key fields renumbered (_DID pairs) as the family
// table numbers them. 06083 and 06084 keep the sub-forms' "7559" numbering, 0808 is 0708's.
struct TestPackedForm {
    const char* formId;
    const char* from;
    std::vector<std::pair<int, int>> renumber;
};
inline const std::vector<TestPackedForm>& testPackedForms() {
    static const std::vector<TestPackedForm> all = {
        {"06083A",
         "0608A",
         {{7560, 10603},
          {7559, 10602},
          {8965, 10623},
          {7572, 10615},
          {7573, 10616},
          {7575, 10618}}},
        {"06083M", "0608M", {}},
        {"06084A",
         "06082A",
         {{7560, 12880},
          {7559, 10602},
          {8965, 10623},
          {7572, 10615},
          {7573, 10616},
          {7575, 10618},
          {12224, 12629}}},
        {"06084M", "06082M", {}},
        {"0808A", "0708A", {}},
        {"0808M", "0708M", {}},
    };
    return all;
}

// The template source of a bundled or test-packed form.
inline std::string templateSource(const std::string& formId) {
    const auto read = [](const std::string& id) {
        const std::filesystem::path file =
            std::filesystem::path(ZENO_SOURCE_DIR) / "forms" / id / (id + ".bev.txt");
        const auto source = files::readFile(file);
        EXPECT_TRUE(source.ok) << id;
        return source.value;
    };
    for (const TestPackedForm& made : testPackedForms()) {
        if (formId != made.formId) continue;
        std::string source = read(made.from);
        const auto replace = [&source](const std::string& from, const std::string& to) {
            for (std::size_t at = source.find(from); at != std::string::npos;
                 at = source.find(from, at + to.size()))
                source.replace(at, from.size(), to);
        };
        replace("\nFormId=" + std::string(made.from) + "\n", "\nFormId=" + formId + "\n");
        for (const auto& [from, to] : made.renumber) {
            for (const char* key : {"\nID=", "\nDID="})
                replace(key + std::to_string(from) + "\n", key + std::to_string(to) + "\n");
            replace(";" + std::to_string(from) + "\n", ";" + std::to_string(to) + "\n");
        }
        return source;
    }
    return read(formId);
}

// The form's template: the program folder's, or, where the build packs no forms (the engine-only
// build) or the program does not bundle it, packed here once from its source with its algorithm
// file (a test-packed form has none).
inline std::filesystem::path bundledTemplate(const std::string& formId) {
    const std::filesystem::path built =
        std::filesystem::path(ZENO_PROG_DIR) / "bev" / (formId + ".bev");
    if (std::filesystem::exists(built)) return built;
    static const zeno::test::TempDir packed;
    const std::filesystem::path bev = packed.path() / (formId + ".bev");
    if (std::filesystem::exists(bev)) return bev;
    const std::filesystem::path sources = std::filesystem::path(ZENO_SOURCE_DIR) / "forms" / formId;
    form::TNY model;
    EXPECT_TRUE(form::readTemplateSource(model, templateSource(formId)).ok) << formId;
    zeno::test::writeFile(bev,
                          form::writeTemplate(model, LocalDateTime{{2026, 1, 1}, {0, 0, 0}}, true));
    if (const auto algorithm = files::readFile(sources / (formId + ".alg.txt")); algorithm.ok) {
        const ReadValue<calc::AlgorithmFile> content = calc::ReadAlgorithmSource(algorithm.value);
        std::string bytes;
        std::string error;
        EXPECT_TRUE(content.ok && calc::WriteAlgorithmFile(content.value, bytes, error)) << formId;
        zeno::test::writeFile(packed.path() / (formId + ".alg"), bytes);
    }
    return bev;
}

// A bundled form with the given values (UTF-8 texts, stored as Windows-1250).
inline std::unique_ptr<form::TNY> bundledForm(
    const std::string& formId, const std::vector<std::pair<std::uint16_t, std::string>>& values) {
    auto form = std::make_unique<form::TNY>();
    const form::TemplateReadResult read = form::loadTemplateFile(*form, bundledTemplate(formId));
    EXPECT_TRUE(read.isTemplate()) << formId;
    for (const auto& [did, value] : values) {
        form::TDE* field = form->fieldById(did);
        EXPECT_NE(field, nullptr) << formId << " " << did;
        if (field != nullptr) form::assignValue(*form, *field, text::W(value));
    }
    return form;
}

inline std::string dataImage(const form::TNY& form, const std::string& remark = {}) {
    form::DataFileExtras extras;
    extras.DataRemark = text::W(remark);
    form::DataFileWriterContext context;
    context.ProgramVersion = "test";
    context.SavingDate = {2006, 2, 1};
    return form::serializeDataFile(form, extras, context).bytes;
}

// The key values of the 0608 family: tax number, name, period, correction.
inline std::vector<std::pair<std::uint16_t, std::string>> mainValues0608() {
    return {{7560, "Minta Kft"}, {7559, "12345678212"}, {7572, "20060101"}, {7573, "20060131"}};
}

inline std::vector<std::pair<std::uint16_t, std::string>> subValues0608(const std::string& employee,
                                                                        const std::string& taxId,
                                                                        const std::string& gross) {
    return {{7560, "Minta Kft"}, {7559, "12345678212"}, {7572, "20060101"}, {7573, "20060131"},
            {9290, employee},    {9296, taxId},         {9310, gross}};
}

// The taxpayer, period (and on a sub-form the employee) of any family form, by its own fields.
inline std::vector<std::pair<std::uint16_t, std::string>> identityValues(
    const std::string& formId) {
    const FormFamily& family = *familyOf(formId);
    const bool sub = formId == family.subId;
    const IdentityFields& f = sub ? family.subXml : family.mainXml;
    std::vector<std::pair<std::uint16_t, std::string>> values{{f.name, "Minta Kft"},
                                                              {f.taxNumber, "12345678212"},
                                                              {f.periodStart, "20060101"},
                                                              {f.periodEnd, "20060131"}};
    if (sub) {
        values.push_back({f.employeeName, "Kiss Anna"});
        values.push_back({f.employeeTaxId, "8123456789"});
    }
    return values;
}

}  // namespace zeno::submission::test
