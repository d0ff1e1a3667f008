// The about box: its lines, the help-desk link, the blinking product word and the picture that
// saves the lines; the main window's "Névjegy" and "Hibabejelentés".
#include "shell/ui/about_box.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/files.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/ui/main_window.h"
#include "shell_gui_support.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using namespace gui_test;
using text::W;
using C = Command;

// Collects the texts of the labels named "line0", "line1" and so on, in index order, and stops at
// the first index with no label. A gap in the numbering therefore ends the list, and a box with no
// "line0" gives an empty list.
QStringList lineTexts(const QWidget& box) {
    QStringList texts;
    for (int i = 0;; ++i) {
        auto* label = box.findChild<QLabel*>(QStringLiteral("line%1").arg(i));
        if (label == nullptr) return texts;
        texts << label->text();
    }
}

// The same values build the box and, later, the expected file text through aboutFileText. Both
// sides therefore come from one source. A memoryKb of 4096 is expected to show as "4 096 KB", with
// the thousands grouped by a space.
AboutInfo sampleInfo() {
    AboutInfo info;
    info.programVersion = "2.45.0";
    info.libraryVersion = "1.2";
    info.programPath = "/p/zeno";
    info.system = "Linux 6.1";
    info.memoryKb = 4096;
    info.startFileHash = "AAAAAAAAAA-BBBBBBBBBB-CCCCCCCCCC-DDDDDDDDDD";
    return info;
}

// The box is built with a help-desk address, a target file inside a temporary folder and a
// recording interaction. Nothing is written to the file until the picture is clicked.
TEST(AboutBox, LinesLinkAndBlinkingWord) {
    QTemporaryDir dir;
    RecordingInteraction ui;
    // The file sits in the QTemporaryDir, so it goes away with the folder when the test ends.
    const fs::path file = fs::path(dir.path().toStdString()) / kAboutFileName;
    TAboutBox box(sampleInfo(), "https://segit.example/", file, ui);
    box.show();
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("ZENO Névjegy"));
    // Six lines are expected, traced from sampleInfo. The version line carries the library version
    // in parentheses, the memory 4096 is grouped as "4 096", and the start-file hash gets the
    // "Hash=" prefix.
    EXPECT_EQ(
        lineTexts(box),
        (QStringList{QStringLiteral("Kelvaro"), QString::fromUtf8("Verzió : 2.45.0 ( DLL : 1.2 )"),
                     QStringLiteral("Exe : /p/zeno"), QStringLiteral("Linux 6.1"),
                     QString::fromUtf8("A Windows által felhasználható memória : 4 096 KB"),
                     QStringLiteral("Hash=AAAAAAAAAA-BBBBBBBBBB-CCCCCCCCCC-DDDDDDDDDD")}));

    // The link opens its page through the desktop.
    ASSERT_TRUE(box.helpDeskLink()->isVisible());
    EXPECT_TRUE(box.helpDeskLink()->text().contains(QStringLiteral("https://segit.example/")));
    // The signal is emitted directly instead of clicking the label. This checks that the handler
    // passes the activated address on to the interaction as one "shellOpen" record.
    emit box.helpDeskLink()->linkActivated(QStringLiteral("https://segit.example/"));
    EXPECT_EQ(ui.texts("shellOpen"), std::vector<std::string>{"https://segit.example/"});

    // "ZENO" blinks.
    QLabel* word = box.productWord();
    EXPECT_EQ(word->text(), QStringLiteral("ZENO"));
    EXPECT_TRUE(word->font().bold());
    EXPECT_EQ(word->font().pointSize(), 25);
    EXPECT_TRUE(word->isVisible());
    // Polls until the word hides and then until it shows again, each wait bounded by one blink
    // period plus a second of slack. This proves the timer toggles visibility in both directions.
    QTRY_VERIFY_WITH_TIMEOUT(!word->isVisible(), TAboutBox::kBlinkMs + 1000);
    QTRY_VERIFY_WITH_TIMEOUT(word->isVisible(), TAboutBox::kBlinkMs + 1000);

    // A click on the picture saves the lines without the hash, in UTF-8, and says where.
    QTest::mouseClick(box.picture(), Qt::LeftButton);
    // The file is read right after mouseClick returns, so the save must happen synchronously
    // inside the click handling.
    const auto saved = files::readFile(file);
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.value, text::toUtf8(aboutFileText(sampleInfo())));
    EXPECT_NE(saved.value.find("Verzió : 2.45.0"), std::string::npos) << saved.value;
    EXPECT_EQ(saved.value.find("Hash="), std::string::npos);
    EXPECT_EQ(ui.texts("information"),
              std::vector<std::string>{W("A képernyő tartalma elmentve a ") + file.string() +
                                       " fileba !"});

    // Without an address there is no link.
    TAboutBox plain(sampleInfo(), "", file, ui);
    plain.show();
    EXPECT_FALSE(plain.helpDeskLink()->isVisible());
}

class AboutCommandsTest : public ::testing::Test {
  protected:
    // The store is initialised from root(), which reads dir. This works only because dir is
    // declared before store, so it is constructed first. The program folder is created before the
    // window because About saves into it.
    AboutCommandsTest() : store(root() / "user.reg", root() / "machine.reg") {
        startup.programFolder = root() / "prog";
        startup.ProgramVersion = "2.45.0";
        fs::create_directories(startup.programFolder);
        window = std::make_unique<TfrmMain>(startup, ShellServices{store, ui, system},
                                            std::vector<std::string>{});
        // create() must succeed before the catalogue is set and any command runs.
        EXPECT_TRUE(window->create());
        InstalledForms forms;
        forms.formIds = {"T1"};
        forms.paths = {"T1$/bev/T1.bev"};
        window->setCatalogue(forms);
    }
    fs::path root() const { return dir.path().toStdString(); }

    QTemporaryDir dir;
    reg::Store store;
    OpeningInteraction ui;
    FixedSystemContext system;
    StartupState startup;
    std::unique_ptr<TfrmMain> window;
};

// The About command opens the box modally. The onModal handler inspects it, clicks the picture if
// one is found, and closes it with "ok" so runCommand can return.
TEST_F(AboutCommandsTest, AboutShowsTheProgramAndSavesIntoTheProgramFolder) {
    QStringList lines;
    bool linkShown = false;
    onModal([&](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8("ZENO Névjegy"));
        lines = lineTexts(*box);
        auto* link = box->findChild<QLabel*>(QStringLiteral("helpDesk"));
        // No zeno.ini is written here, so the link must show the built-in kDefaultHelpDeskPage.
        linkShown = link != nullptr && link->isVisible() &&
                    link->text().contains(QString::fromLatin1(kDefaultHelpDeskPage));
        if (auto* picture = box->findChild<QLabel*>(QStringLiteral("picture")))
            QTest::mouseClick(picture, Qt::LeftButton);
        clickNamed(box, "ok");
    });
    window->runCommand(C::About);
    // Asserted before indexing, so a short list fails cleanly instead of reading out of range.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Kelvaro"));
    // Unlike the box built from sampleInfo, the main window's version line has no library part.
    EXPECT_EQ(lines[1], QString::fromUtf8("Verzió : 2.45.0"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Exe : "))) << lines[2].toStdString();
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral(" KB")));
    // The memory value comes from FixedSystemContext and must not come out as zero.
    EXPECT_FALSE(lines[4].contains(QStringLiteral(": 0 KB")));
    EXPECT_TRUE(linkShown);
    // No mailbox line, no hash without a start file.
    EXPECT_EQ(lines.size(), 5);
    // The picture click saved the lines into the program folder under kAboutFileName.
    EXPECT_TRUE(fs::exists(startup.programFolder / kAboutFileName));
}

TEST_F(AboutCommandsTest, HelpDeskOpensTheSamePage) {
    // The temporary ofstream flushes and closes at the end of this statement, so the ini file is
    // complete before the command reads it. The lines end in CRLF.
    std::ofstream(startup.programFolder / "zeno.ini")
        << "[Zeno]\r\nUgyfelszolgalat=https://segit.example/\r\n";
    window->runCommand(C::HelpDeskButton);
    // HelpDeskButton takes the address from the ini's "Ugyfelszolgalat" key and opens it through
    // "shellOpen".
    EXPECT_EQ(ui.texts("shellOpen"), std::vector<std::string>{"https://segit.example/"});
}

}  // namespace
}  // namespace zeno::shell
