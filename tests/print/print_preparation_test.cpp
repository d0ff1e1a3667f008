// The steps before printing on a form session of the demo return: the tip, the warning of an
// unverified package, and the save: an editable form is saved and its print code is the file's
// 8 characters; a file opened for viewing or of a later state is left as it was; a failed save
// prints nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "form/field_entry.h"
#include "form/form_model.h"
#include "platform/text_codec.h"
#include "print/print_preparation.h"
#include "shell/demo_program.h"
#include "shell/form_session.h"
#include "shell/user_options.h"
#include "test_support.h"

namespace zeno::print {
namespace {

namespace fs = std::filesystem;

class PrintPreparationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bev = shell::test::installDemoProgram(folder.path(), system);
        session = std::make_unique<shell::FormSession>(
            shell::test::demoSessionSettings(folder.path()), options, ui, system);
        state.programVersion = "2.45.0";
    }
    void fillTaxpayer() {
        ASSERT_TRUE(session->setFieldValue("nev", "Teszt Elek"));
        ASSERT_TRUE(session->setFieldValue("adoszam", "12345678142"));
        ASSERT_TRUE(session->setFieldValue("tol", "20260101"));
        ASSERT_TRUE(session->setFieldValue("ig", "20261231"));
    }
    // A saved data file of the demo form; the session is closed afterwards.
    fs::path savedFile() {
        EXPECT_TRUE(session->newForm(bev));
        fillTaxpayer();
        EXPECT_TRUE(session->save());
        const fs::path file = session->dataFilePath();
        session->closeForm();
        return file;
    }
    PrintPreparation preparation() { return {*session, options, ui, system, state}; }

    test::TempDir folder;
    FixedSystemContext system;
    shell::UserOptions options;
    RecordingInteraction ui;
    PrintRunState state;
    fs::path bev;
    std::unique_ptr<shell::FormSession> session;
};

TEST_F(PrintPreparationTest, EditableFormIsSavedAndGivesThePrintCode) {
    ASSERT_TRUE(session->newForm(bev));
    fillTaxpayer();
    options.ShowTip = false;
    const std::optional<PrintSettings> settings = preparation().prepare(PrintPurpose::Print);
    ASSERT_TRUE(settings.has_value());
    const fs::path file = session->dataFilePath();
    ASSERT_TRUE(fs::exists(file));
    const std::string stem = file.stem().string();
    ASSERT_GE(stem.size(), 8u);
    EXPECT_EQ(settings->printCode, stem.substr(stem.size() - 8));
    EXPECT_EQ(settings->footerRight, "Nyomtatva : 2026.01.15 10.30.00");
    EXPECT_EQ(settings->footerLeft.rfind("e-torv_P_(2.45.0)_1.0", 0), 0u) << settings->footerLeft;
}

TEST_F(PrintPreparationTest, TheTipIsShownOnceTheBoxIsTicked) {
    ASSERT_TRUE(session->newForm(bev));
    fillTaxpayer();
    ui.clear();
    ui.addAnswer("1");  // the box "A tipp ne jelenjen meg legközelebb !" ticked
    ASSERT_TRUE(preparation().prepare(PrintPurpose::Preview).has_value());
    EXPECT_FALSE(options.ShowTip);
    const std::vector<std::string> notices = ui.texts("notice");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(text::toUtf8(notices[0]).find("Nyomtatás előtt hajtson végre egy  ellenőrzést !!!!"),
              std::string::npos);
    ASSERT_TRUE(preparation().prepare(PrintPurpose::Preview).has_value());
    EXPECT_EQ(ui.texts("notice").size(), 1u);
}

TEST_F(PrintPreparationTest, ViewModeAndLaterStatesLeaveTheFileUntouched) {
    options.ShowTip = false;
    const fs::path dat = savedFile();
    const fs::path kat = fs::path(dat).replace_extension(".kat");
    fs::copy_file(dat, kat);
    for (const auto& [file, viewMode] : {std::pair{dat, true}, std::pair{kat, false}}) {
        const auto bytes = test::readFile(file);
        const auto time = fs::last_write_time(file);
        ASSERT_TRUE(session->openDataFile(file, bev, viewMode)) << file;
        EXPECT_FALSE(preparation().savesBeforePrinting()) << file;
        EXPECT_TRUE(preparation().prepare(PrintPurpose::Print).has_value()) << file;
        EXPECT_EQ(test::readFile(file), bytes) << file;
        EXPECT_EQ(fs::last_write_time(file), time) << file;
        session->closeForm();
    }
}

TEST_F(PrintPreparationTest, AFailedSavePrintsNothing) {
    options.ShowTip = false;
    ASSERT_TRUE(session->newForm(bev));
    fillTaxpayer();
    // The data folder became a file: the save cannot create the data file.
    fs::remove_all(folder / "adat");
    test::writeFile(folder / "adat", "x");
    EXPECT_FALSE(preparation().prepare(PrintPurpose::Print).has_value());
}

TEST_F(PrintPreparationTest, MissingTaxpayerDataStopsThePrint) {
    options.ShowTip = false;
    ASSERT_TRUE(session->newForm(bev));
    ui.clear();
    EXPECT_FALSE(preparation().prepare(PrintPurpose::Print).has_value());
    EXPECT_EQ(ui.texts("warning").size(), 1u);
    EXPECT_TRUE(session->dataFilePath().empty());
}

TEST_F(PrintPreparationTest, UnverifiedPackageInViewModeWarnsAndNamesNoOrganisation) {
    options.ShowTip = false;
    const fs::path dat = savedFile();
    // The package's key is gone: the gate lets the form through for viewing only.
    fs::remove(folder / "bev" / "Z0101.asc");
    ASSERT_TRUE(session->openDataFile(dat, bev, true));
    ASSERT_TRUE(session->packageUnverified());
    ui.clear();
    const std::optional<PrintSettings> printed = preparation().prepare(PrintPurpose::Print);
    ASSERT_TRUE(printed.has_value());
    EXPECT_EQ(ui.texts("warning"), std::vector<std::string>{unverifiedPackageWarning()});
    EXPECT_EQ(printed->footerLeft.rfind("Ismeretlen_szervezet_P_(2.45.0)_1.0", 0), 0u);
    EXPECT_EQ(text::toUtf8(unverifiedPackageWarning()),
              "A nyomtatvány nem megfelelően lett telepítve, ezért a\rkinyomtatott dokumentumon "
              "a szervezet nem kerül meghatározásra!");
}

}  // namespace
}  // namespace zeno::print
