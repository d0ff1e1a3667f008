// A temporary program folder holding the demo return (Z0101) packed from its sources as an
// authority package: template, algorithm file, package description and key file in "bev", the
// program's key, and an empty data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "calc/algorithm_file.h"
#include "calc/algorithm_source.h"
#include "form/template_source.h"
#include "form/template_writer.h"
#include "platform/files.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/form_session.h"
#include "test_support.h"

namespace zeno::shell::test {

inline constexpr const char* kDemoKey = "mQENBGZlbm9rZXkAAQgAz3Vub3RhcmVhbGtleQ==\r\n";

inline std::string bundledSource(const std::string& formId, const std::string& kind) {
    const auto text = files::readFile(std::filesystem::path(ZENO_SOURCE_DIR) / "forms" / formId /
                                      (formId + kind));
    EXPECT_TRUE(text.ok);
    return text.value;
}

inline std::string demoSource(const std::string& kind) {
    return bundledSource("Z0101", kind);
}

// Packs a bundled form's template and algorithm file into <folder>/bev; answers the template's
// path.
inline std::filesystem::path installBundledForm(const std::filesystem::path& folder,
                                                const SystemContext& system,
                                                const std::string& formId) {
    const std::filesystem::path bev = folder / "bev" / (formId + ".bev");
    form::TNY model;
    const ReadResult templateRead =
        form::readTemplateSource(model, bundledSource(formId, ".bev.txt"));
    EXPECT_TRUE(templateRead.ok) << templateRead.message;
    zeno::test::writeFile(bev, form::writeTemplate(model, system.localNow(), true));
    const ReadValue<calc::AlgorithmFile> content =
        calc::ReadAlgorithmSource(bundledSource(formId, ".alg.txt"));
    EXPECT_TRUE(content.ok) << text::toUtf8(content.message);
    std::string algorithm;
    std::string error;
    EXPECT_TRUE(calc::WriteAlgorithmFile(content.value, algorithm, error));
    zeno::test::writeFile(folder / "bev" / (formId + ".alg"), algorithm);
    std::filesystem::create_directories(folder / "adat");
    return bev;
}

// Writes the demo package into <folder>/bev and the program's key into <folder>; answers the
// template's path.
inline std::filesystem::path installDemoProgram(const std::filesystem::path& folder,
                                                const SystemContext& system) {
    const std::filesystem::path bev = installBundledForm(folder, system, "Z0101");
    zeno::test::writeFile(folder / "bev" / "Z0101.nyk", "[Szervezet]\r\nPrefix=TORV\r\n");
    zeno::test::writeFile(folder / "bev" / "Z0101.asc", kDemoKey);
    zeno::test::writeFile(folder / "zeno.asc", kDemoKey);
    return bev;
}

inline FormSessionSettings demoSessionSettings(const std::filesystem::path& folder) {
    FormSessionSettings settings;
    settings.programFolder = folder;
    settings.dataDir = folder / "adat";
    settings.programVersion = "2.45.0";
    settings.caption = "Zeno";
    return settings;
}

}  // namespace zeno::shell::test
