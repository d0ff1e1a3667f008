// Recovery images: the file read back whole or refused when damaged; the form session writing
// its image while the data differ from the last save, at most once in the interval, removing it
// on save and on closing with "No", keeping it on "Mégsem", never touching the data file; and
// restoring an image left behind, refused and kept when its template is missing or changed.
#include "shell/recovery_image.h"

#include <gtest/gtest.h>

#include <string>

#include "form/field_entry.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/demo_program.h"
#include "shell/form_session.h"
#include "shell/save_guard.h"
#include "shell/user_options.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using zeno::test::TempDir;
using zeno::test::writeFile;

std::string readAll(const fs::path& file) {
    const ReadValue<std::string> bytes = files::readFile(file);
    EXPECT_TRUE(bytes.ok) << file;
    return bytes.value;
}

RecoveryImage sampleImage() {
    RecoveryImage image;
    image.formId = "Z0101";
    image.templateFile = "/nincs/Z0101.bev";
    image.templateCrc = 0x1234abcd;
    image.time = "2026.01.15 10:30:00";
    image.programVersion = "2.45.0";
    image.image = std::string("D4\x10\x06\0kép\r\nbájtok", 19);
    return image;
}

TEST(RecoveryImageFile, ReadsBackWhatWasWrittenWithAndWithoutADataFile) {
    TempDir dir;
    for (const fs::path& dataFile : {fs::path(), fs::path("/adat/Z0101_Teszt.dat")}) {
        RecoveryImage image = sampleImage();
        image.dataFile = dataFile;
        writeFile(dir / "a.zrec", recoveryBytes(image));
        const ReadValue<RecoveryImage> read = readRecoveryImage(dir / "a.zrec");
        ASSERT_TRUE(read.ok) << text::toUtf8(read.message);
        EXPECT_EQ(read.value.formId, image.formId);
        EXPECT_EQ(read.value.templateFile, image.templateFile);
        EXPECT_EQ(read.value.templateCrc, image.templateCrc);
        EXPECT_EQ(read.value.dataFile, dataFile);
        EXPECT_EQ(read.value.time, image.time);
        EXPECT_EQ(read.value.programVersion, image.programVersion);
        EXPECT_EQ(read.value.image, image.image);
    }
}

// A cut file (every length short of the whole) and a changed byte anywhere in the image or its
// length line are refused: a reader takes one whole version or nothing.
TEST(RecoveryImageFile, RefusesEveryCutAndEveryChangedImageByte) {
    TempDir dir;
    const std::string whole = recoveryBytes(sampleImage());
    const std::string expected =
        text::W("A helyreállítási állomány sérült: ") + files::textFromPath(dir / "a.zrec");
    for (std::size_t length = 0; length < whole.size(); ++length) {
        writeFile(dir / "a.zrec", whole.substr(0, length));
        const ReadValue<RecoveryImage> read = readRecoveryImage(dir / "a.zrec");
        EXPECT_FALSE(read.ok) << length;
        EXPECT_EQ(read.message, expected) << length;
    }
    const std::size_t imageStart = whole.size() - sampleImage().image.size();
    for (std::size_t at = imageStart; at < whole.size(); ++at) {
        std::string changed = whole;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        writeFile(dir / "a.zrec", changed);
        EXPECT_FALSE(readRecoveryImage(dir / "a.zrec").ok) << at;
    }
    std::string longer = whole;
    longer.replace(longer.find("ImageSize=19"), 12, "ImageSize=18");
    writeFile(dir / "a.zrec", longer);
    EXPECT_FALSE(readRecoveryImage(dir / "a.zrec").ok);
}

TEST(RecoveryImageFile, FolderFollowsXdgStateHomeElseHome) {
    FixedSystemContext system;
    system.env = {{"XDG_STATE_HOME", "/allapot"}, {"HOME", "/home/anna"}};
    EXPECT_EQ(recoveryFolder(system), fs::path("/allapot/zeno/recovery"));
    system.env = {{"XDG_STATE_HOME", ""}, {"HOME", "/home/anna"}};
    EXPECT_EQ(recoveryFolder(system), fs::path("/home/anna/.local/state/zeno/recovery"));
}

class RecoverySessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(test::installDemoProgram(folder.path(), system), bev);
        settings = test::demoSessionSettings(folder.path());
        settings.recoveryFolder = recovery;
        options.AlwaysQuerySave = false;
    }

    FormSession& session() {
        if (!session_) session_ = std::make_unique<FormSession>(settings, options, ui, system);
        return *session_;
    }

    void enter(const char* vid, const std::string& utf8) {
        form::FieldEntry& entry = session().viewParts().entry;
        form::TDE* field = session().viewParts().form.fieldByVid(vid);
        ASSERT_NE(field, nullptr) << vid;
        ASSERT_TRUE(entry.focus(*field)) << vid;
        for (const char c : utf8) entry.keyPress(static_cast<unsigned char>(c));
        entry.leave();
    }
    std::string value(const char* vid) {
        form::TNY& form = session().viewParts().form;
        return form.fieldValue(*form.fieldByVid(vid));
    }

    // The session ends as a killed program does: its lock goes, its image stays.
    fs::path abandon() {
        const fs::path file = session().recoveryFile();
        session_.reset();
        return file;
    }

    TempDir folder;
    fs::path bev = folder / "bev" / "Z0101.bev";
    fs::path recovery = folder / "state" / "recovery";
    RecordingInteraction ui;
    FixedSystemContext system;
    UserOptions options;
    FormSessionSettings settings;
    std::unique_ptr<FormSession> session_;
};

TEST_F(RecoverySessionTest, WritesWhileChangedAtMostOnceAnIntervalAndGoesOnSave) {
    ASSERT_TRUE(session().newForm(bev));
    session().keepRecovery(false);
    EXPECT_TRUE(session().recoveryFile().empty()) << "an empty new form equals its snapshot";

    enter("nev", "Teszt Elek");
    session().keepRecovery(false);
    const fs::path file = session().recoveryFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.parent_path(), recovery);
    EXPECT_EQ(fs::status(recovery).permissions(), fs::perms::owner_all) << "the user's alone";
    const std::string first = readAll(file);
    const std::vector<RecoveryEntry> entries = listRecoveryImages(recovery);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].ownerAlive);
    EXPECT_EQ(entries[0].read.value.formId, "Z0101");
    EXPECT_TRUE(entries[0].read.value.dataFile.empty());

    // Within the interval the tick writes nothing; after it, or at once before the save
    // question, the new values are written.
    enter("bevetel", "1800000");
    system.instant += std::chrono::seconds(29);
    session().keepRecovery(false);
    EXPECT_EQ(readAll(file), first);
    system.instant += std::chrono::seconds(1);
    session().keepRecovery(false);
    const ReadValue<RecoveryImage> second = readRecoveryImage(file);
    ASSERT_TRUE(second.ok);
    EXPECT_NE(readAll(file), first);
    EXPECT_NE(second.value.image.find("1800000"), std::string::npos);

    enter("adoszam", "12345676112");
    enter("adoazonosito", "8123456786");
    ASSERT_TRUE(session().save());
    EXPECT_TRUE(session().recoveryFile().empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(listRecoveryImages(recovery).empty());
}

// The save question: "Mégsem" keeps the form and its image, "Nem" closes and removes it. The
// data file is never written by the image.
TEST_F(RecoverySessionTest, SaveQuestionKeepsOnCancelRemovesOnNoAndLeavesTheDataFileAlone) {
    ASSERT_TRUE(session().newForm(bev));
    enter("nev", "Teszt Elek");
    enter("adoszam", "12345676112");
    enter("adoazonosito", "8123456786");
    ASSERT_TRUE(session().save());
    const fs::path dataFile = session().dataFilePath();
    const std::string saved = readAll(dataFile);

    enter("bevetel", "900000");
    ui.addAnswer("cancel");
    ui.addAnswer("no");
    EXPECT_FALSE(session().close(SaveQuestionCaller::MenuClose));
    const fs::path file = session().recoveryFile();
    ASSERT_FALSE(file.empty()) << "written before the question";
    const ReadValue<RecoveryImage> image = readRecoveryImage(file);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.value.dataFile, fs::absolute(dataFile));
    EXPECT_EQ(readAll(dataFile), saved);

    EXPECT_TRUE(session().close(SaveQuestionCaller::MenuClose));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readAll(dataFile), saved);
}

TEST_F(RecoverySessionTest, RestoreBringsTheValuesBackModifiedAndTakesTheImageOver) {
    ASSERT_TRUE(session().newForm(bev));
    enter("nev", "Teszt Elek");
    enter("adoszam", "12345676112");
    enter("adoazonosito", "8123456786");
    ASSERT_TRUE(session().save());
    const fs::path dataFile = session().dataFilePath();
    const std::string saved = readAll(dataFile);
    enter("bevetel", "1800000");
    const std::string balance = value("egyenleg");
    session().keepRecovery(true);
    const fs::path left = abandon();
    ASSERT_TRUE(fs::exists(left));
    const auto entries = listRecoveryImages(recovery);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].ownerAlive);
    EXPECT_EQ(readAll(dataFile), saved);

    ASSERT_TRUE(session().restoreRecovery(left));
    EXPECT_EQ(value("bevetel"), "1800000");
    EXPECT_EQ(value("nev"), "Teszt Elek");
    EXPECT_EQ(value("egyenleg"), balance);
    EXPECT_TRUE(session().modified());
    EXPECT_EQ(session().dataFilePath(), dataFile);
    EXPECT_EQ(readAll(dataFile), saved) << "only the save writes the data file";
    EXPECT_FALSE(fs::exists(left));
    ASSERT_FALSE(session().recoveryFile().empty());
    EXPECT_TRUE(fs::exists(session().recoveryFile()));
}

// A template that is not the one the image was written from (its CRC differs), or that is
// gone, refuses the image with its message; the image stays for a later try.
// An ended session's image is offered at start-up and when its own data file is opened, never
// for another file; the question names the form, the data file and the time on its three buttons.
TEST_F(RecoverySessionTest, OffersAnEndedSessionsImageByItsFileWithFormFileAndTime) {
    ASSERT_TRUE(session().newForm(bev));
    enter("nev", "Teszt Elek");
    enter("adoszam", "12345676112");
    enter("adoazonosito", "8123456786");
    ASSERT_TRUE(session().save());
    const fs::path dataFile = fs::absolute(session().dataFilePath());
    enter("bevetel", "1800000");
    session().keepRecovery(true);
    const fs::path left = abandon();

    ASSERT_EQ(recoveryOffers(recovery).size(), 1u);
    ASSERT_EQ(recoveryOffers(recovery, dataFile).size(), 1u);
    EXPECT_TRUE(recoveryOffers(recovery, folder / "masik.dat").empty());

    const RecoveryImage image = recoveryOffers(recovery)[0].read.value;
    const MessageBoxContent question = recoveryQuestion(image);
    for (const std::string& part : {image.formId, files::textFromPath(dataFile), image.time})
        EXPECT_NE(question.text.find(part), std::string::npos) << part;
    EXPECT_EQ(question.buttonTexts,
              (std::vector<std::string>{text::W("Helyreállítás"), text::W("Elvetés"),
                                        text::W("Később")}));
    ASSERT_EQ(question.buttons.size(), 3u);
    const RecoveryChoice choices[] = {RecoveryChoice::Restore, RecoveryChoice::Discard,
                                      RecoveryChoice::Later};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(recoveryChoice(question.buttons[i]), choices[i]);

    EXPECT_TRUE(removeRecoveryImage(left));
    EXPECT_TRUE(recoveryOffers(recovery).empty());
}

TEST_F(RecoverySessionTest, ChangedOrMissingTemplateRefusesAndKeepsTheImage) {
    ASSERT_TRUE(session().newForm(bev));
    enter("nev", "Teszt Elek");
    session().keepRecovery(true);
    const fs::path left = abandon();
    const std::string original = readAll(bev);

    writeFile(bev, original + "x");
    ui.clear();
    EXPECT_FALSE(session().restoreRecovery(left));
    ASSERT_EQ(ui.texts("error").size(), 1u);
    EXPECT_EQ(ui.texts("error")[0],
              text::W("A(z) Z0101 nyomtatvány sablonja megváltozott a helyreállítási állomány "
                      "írása óta (") +
                  files::textFromPath(fs::absolute(bev)) +
                  text::W("), ezért a helyreállítás nem lehetséges. A helyreállítási állomány "
                          "megmarad."));
    EXPECT_TRUE(fs::exists(left));
    EXPECT_FALSE(session().isOpen());

    fs::remove(bev);
    ui.clear();
    EXPECT_FALSE(session().restoreRecovery(left));
    ASSERT_EQ(ui.texts("error").size(), 1u);
    EXPECT_NE(ui.texts("error")[0].find(text::W("sablonja nem található")), std::string::npos);
    EXPECT_TRUE(fs::exists(left));

    writeFile(bev, original);
    EXPECT_TRUE(session().restoreRecovery(left));
    EXPECT_EQ(value("nev"), "Teszt Elek");
}

}  // namespace
}  // namespace zeno::shell
