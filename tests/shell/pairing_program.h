// A program folder holding the monthly main form and sub-form (0608A, 0608M) for the pairing
// tests of the form session and of its windows: the packages installed with the program's key,
// data files written by _DID into the data folder, and a form session over the folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "demo_program.h"
#include "form/data_file.h"
#include "form/data_types.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/interaction.h"
#include "shell/form_session.h"
#include "shell/user_options.h"

namespace zeno::shell::test {

class PairingProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* id : {"0608A", "0608M"}) {
            installBundledForm(folder.path(), system, id);
            zeno::test::writeFile(folder / "bev" / (std::string(id) + ".nyk"),
                                  "[Szervezet]\r\nPrefix=TORV\r\n");
            zeno::test::writeFile(folder / "bev" / (std::string(id) + ".asc"), kDemoKey);
        }
        zeno::test::writeFile(folder / "zeno.asc", kDemoKey);
        settings = demoSessionSettings(folder.path());
    }

    // A data file of form `id` in the data folder; the period is January 2006 unless `values`
    // give another.
    void writeData(const std::string& name, const std::string& id,
                   std::vector<std::pair<std::uint16_t, std::string>> values) {
        values.insert(values.begin(), {{7572, "20060101"}, {7573, "20060131"}});
        form::TNY model;
        ASSERT_TRUE(form::loadTemplateFile(model, folder / "bev" / (id + ".bev")).isTemplate());
        for (const auto& [did, value] : values)
            form::assignValue(model, *model.fieldById(did), value);
        form::DataFileWriterContext context;
        context.ProgramVersion = "2.45.0";
        context.SavingDate = {2006, 2, 1};
        zeno::test::writeFile(data / name, form::serializeDataFile(model, {}, context).bytes);
    }
    // A sub-form of the taxpayer "Minta Kft" for one employee.
    void writeSub(const std::string& name, const std::string& employee, const std::string& id,
                  const std::string& gross) {
        writeData(name, "0608M",
                  {{7560, "Minta Kft"},
                   {7559, "12345678212"},
                   {9290, employee},
                   {9296, id},
                   {9310, gross}});
    }

    FormSession& session() {
        if (!session_) session_ = std::make_unique<FormSession>(settings, options, ui, system);
        return *session_;
    }
    bool openMain() {
        return session().openDataFile(data / "a.dat", folder / "bev" / "0608A.bev", false);
    }

    zeno::test::TempDir folder;
    std::filesystem::path data = folder / "adat";
    RecordingInteraction ui;
    FixedSystemContext system;
    UserOptions options;
    FormSessionSettings settings;
    std::unique_ptr<FormSession> session_;
};

}  // namespace zeno::shell::test
