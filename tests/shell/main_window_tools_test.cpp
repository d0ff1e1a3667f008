#include "shell/main_window_tools.h"

#include <gtest/gtest.h>

#include "package_fixture.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;

TEST(ZoomRange, StepsAndClamping) {
    EXPECT_EQ(ZoomRange::zoomIn(100), 110);
    EXPECT_EQ(ZoomRange::zoomIn(250), 250);
    EXPECT_EQ(ZoomRange::zoomIn(245), 250);
    EXPECT_EQ(ZoomRange::zoomOut(100), 100);
    EXPECT_EQ(ZoomRange::zoomOut(110), 100);
    EXPECT_EQ(ZoomRange::clamp(40), 100);
    EXPECT_EQ(ZoomRange::clamp(900), 250);
    EXPECT_EQ(ZoomRange::clamp(170), 170);
}

TEST(Help, IndexInTheProgramFolder) {
    zeno::test::TempDir dir;
    EXPECT_FALSE(helpIndex(dir.path()));
    std::filesystem::create_directories(dir / "help");
    zeno::test::writeFile(dir / "help" / "index.html", "<html></html>");
    EXPECT_EQ(helpIndex(dir.path()), dir / "help" / "index.html");
    EXPECT_EQ(helpMissingMessage(),
              W("Az zeno.hlp/zeno.chm nincs telepítve !!!\rKérem töltse le az internetről !"));
}

TEST(Help, GuideMessages) {
    EXPECT_EQ(guideReaderMissingMessage(false).rfind(
                  W("A kitöltési útmutató olvasásához Önnek telepítenie kell az "
                    "Adobe Acrobat Readert !\r"),
                  0),
              0u);
    EXPECT_EQ(guideReaderMissingMessage(true).rfind(
                  W("A Kr titkosító program felhasználói leírásának olvasásához"), 0),
              0u);
}

TEST(InstalledForms, OneRowPerTemplateInFileNameOrder) {
    zeno::test::TempDir dir;
    zeno::test::writeFile(dir / "B0602.BEV", test::templateHeaderBytes("0602", 0x0203));
    zeno::test::writeFile(dir / "a0601.bev", test::templateHeaderBytes("0601A", 0x0100));
    zeno::test::writeFile(dir / "broken.bev", "Nincs fejléc");
    zeno::test::writeFile(dir / "a0601.alg", "x");
    EXPECT_EQ(installedFormRows(dir.path()),
              (std::vector<InstalledFormRow>{{"0602", "2.3", "b0602"}, {"0601A", "1.0", "a0601"}}));
    EXPECT_TRUE(installedFormRows(dir / "missing").empty());
    EXPECT_EQ(installedFormColumns(),
              (std::vector<std::string>{W("Nyomtatvány"), W("Verzió"), "File"}));
}

TEST(About, LinesByState) {
    AboutInfo info;
    info.programVersion = "2.45.0";
    info.programPath = "/opt/zeno/zeno";
    info.system = "Linux 6.1";
    info.memoryKb = 16384123;
    EXPECT_EQ(aboutLines(info),
              (std::vector<std::string>{
                  "Kelvaro", W("Verzió : 2.45.0"), "Exe : /opt/zeno/zeno", "Linux 6.1",
                  W("A Windows által felhasználható memória : 16 384 123 KB")}));
    info.generalMode = true;
    info.mailbox = "";
    info.formOpen = true;
    std::vector<std::string> lines = aboutLines(info);
    EXPECT_EQ(lines[0], W("Nyomtatványkitöltő program"));
    EXPECT_EQ(lines[2], W("A postázó könyvtár nincs megadva !!!"));
    EXPECT_EQ(lines[3], W("Még nem volt a nyomtatvány elmentve !"));
    info.mailbox = "/posta";
    info.dataFile = "/adat/T1_x.dat";
    info.templateVersion = 0x0203;
    lines = aboutLines(info);
    EXPECT_EQ(lines[2], W("A postázó könyvtár: /posta"));
    EXPECT_EQ(lines[3], "Adatfile : /adat/T1_x.dat (2.3)");
    EXPECT_EQ(groupThousands(0), "0");
    EXPECT_EQ(groupThousands(999), "999");
    EXPECT_EQ(groupThousands(1000), "1 000");
}

}  // namespace
}  // namespace zeno::shell
