/*
 * Checks the main-window helpers against fixed inputs: zoom limits, the help index and its
 * messages, the installed-form list, the about-box lines and saved about file, the start-file
 * kind, memory parsing and the help-desk setting. Table tests use SCOPED_TRACE so a failure names
 * its row. File-system tests build their input inside a fresh TempDir, so nothing from an earlier
 * run is seen.
 */
#include "shell/main_window_tools.h"

#include <gtest/gtest.h>

#include "package_fixture.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;

// Zoom stays within 100..250 percent. zoomIn adds 10, so 100 gives 110, and it caps at 250, so 245
// gives 250 rather than 255. zoomOut never goes below 100. clamp lifts 40 to 100 and lowers 900 to
// 250.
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

// helpIndex yields nothing until help/index.html exists under the given program folder, and yields
// that full path once it does.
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
    // rfind(prefix, 0) == 0 is a starts-with check, so only the opening of each message is pinned;
    // the flag selects a different opening text.
    EXPECT_EQ(guideReaderMissingMessage(false).rfind(
                  W("A kitöltési útmutató olvasásához Önnek telepítenie kell az "
                    "Adobe Acrobat Readert !\r"),
                  0),
              0u);
    EXPECT_EQ(guideReaderMissingMessage(true).rfind(
                  W("A Kr titkosító program felhasználói leírásának olvasásához"), 0),
              0u);
}

// Both B0602.BEV and a0601.bev are listed, so the extension matches in any case. The headerless
// file and the .alg file give no row. B0602.BEV comes first because uppercase B sorts before
// lowercase a, while the File column shows the lowercased stem. The version word 0x0203 reads 2.3,
// and the name comes from the matching .nyk file, empty without one.
TEST(InstalledForms, OneRowPerTemplateInFileNameOrder) {
    zeno::test::TempDir dir;
    zeno::test::writeFile(dir / "B0602.BEV", test::templateHeaderBytes("0602", 0x0203));
    zeno::test::writeFile(dir / "a0601.bev", test::templateHeaderBytes("0601A", 0x0100));
    zeno::test::writeFile(dir / "broken.bev", "Nincs fejléc");
    zeno::test::writeFile(dir / "a0601.alg", "x");
    // The package description names the form.
    zeno::test::writeFile(dir / "a0601.nyk", W("[Nyomtatvány]\r\nNev=Első minta\r\n"));
    EXPECT_EQ(installedFormRows(dir.path()),
              (std::vector<InstalledFormRow>{{"0602", "2.3", "b0602", ""},
                                             {"0601A", "1.0", "a0601", W("Első minta")}}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(installedFormRows(dir / "missing").empty());
    EXPECT_EQ(installedFormColumns(),
              (std::vector<std::string>{W("Nyomtatvány"), W("Verzió"), "File", W("Megnevezés")}));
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
    // A space goes before each group of three digits counted from the right: 999 stays as it is
    // and 1000 becomes 1 000.
    EXPECT_EQ(groupThousands(0), "0");
    EXPECT_EQ(groupThousands(999), "999");
    EXPECT_EQ(groupThousands(1000), "1 000");
}

// The rows cover the library suffix on the version line and the data-file line of an open form. A
// saved data file shows with its template version, and an XML file shows too. An unsaved form
// gives the warning only when not started with an argument; a start file that is neither gives no
// line.
TEST(About, VersionAndDataFileLines) {
    struct Case {
        const char* name;
        std::string library, dataFile, xmlFile;
        bool formOpen, startedWithArgument;
        std::vector<std::string> expected;  // the lines between the name and "Exe : "
    };
    const Case cases[] = {
        {"no form", "", "", "", false, false, {W("Verzió : 2.45.0")}},
        {"library loaded", "1.2.3", "", "", false, false, {W("Verzió : 2.45.0 ( DLL : 1.2.3 )")}},
        {"new form",
         "",
         "",
         "",
         true,
         false,
         {W("Verzió : 2.45.0"), W("Még nem volt a nyomtatvány elmentve !")}},
        {"saved form",
         "",
         "/adat/a.dat",
         "",
         true,
         true,
         {W("Verzió : 2.45.0"), "Adatfile : /adat/a.dat (2.3)"}},
        {"XML file", "", "", "/x/b.xml", true, true, {W("Verzió : 2.45.0"), "XML file: /x/b.xml"}},
        // Started with a file that is not shown as one: no data-file line at all.
        {"started on a template", "", "", "", true, true, {W("Verzió : 2.45.0")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AboutInfo info;
        info.programVersion = "2.45.0";
        info.libraryVersion = c.library;
        info.formOpen = c.formOpen;
        info.dataFile = c.dataFile;
        info.templateVersion = 0x0203;
        info.xmlFile = c.xmlFile;
        info.startedWithArgument = c.startedWithArgument;
        info.programPath = "/p/zeno";
        const std::vector<std::string> lines = aboutLines(info);
        ASSERT_GE(lines.size(), 4u);
        // The slice drops the first line and the last three (Exe, system, memory). System and
        // memory remain lines even though they are left at their defaults here.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 3), c.expected);
        EXPECT_EQ(lines[lines.size() - 3], "Exe : /p/zeno");
    }
}

// The hash is the last about line, four blocks of ten hex digits (the SHA-1 of "abc").
// aboutFileText leaves it out and ends every other line with CR LF.
TEST(About, HashIsShownButNotSaved) {
    AboutInfo info;
    info.programVersion = "2.45.0";
    info.formOpen = true;
    info.dataFile = "/adat/a.dat";
    info.templateVersion = 0x0100;
    info.programPath = "/p/zeno";
    info.system = "Linux";
    info.memoryKb = 2048;
    info.startFileHash = groupedSha1("abc");
    EXPECT_EQ(aboutLines(info).back(), "Hash=A9993E3647-06816ABA3E-25717850C2-6C9CD0D89D");
    const std::string saved = "Kelvaro\r\n" + W("Verzió : 2.45.0\r\n") +
                              "Adatfile : /adat/a.dat (1.0)\r\nExe : /p/zeno\r\nLinux\r\n" +
                              W("A Windows által felhasználható memória : 2 048 KB\r\n");
    EXPECT_EQ(aboutFileText(info), saved);

    zeno::test::TempDir dir;
    RecordingInteraction ui;
    EXPECT_TRUE(saveAboutFile(info, dir / kAboutFileName, ui));
    // The file holds the UTF-8 form of the text, and one information message names the full path.
    EXPECT_EQ(zeno::test::readFile(dir / kAboutFileName), text::toUtf8(saved));
    EXPECT_EQ(ui.texts("information"),
              std::vector<std::string>{W("A képernyő tartalma elmentve a ") +
                                       (dir / kAboutFileName).string() + " fileba !"});
    // A folder that cannot take the file: the error, and no message of success.
    ui.clear();
    EXPECT_FALSE(saveAboutFile(info, dir / "nincs" / kAboutFileName, ui));
    EXPECT_EQ(ui.texts("error").size(), 1u);
    EXPECT_TRUE(ui.texts("information").empty());
}

// Only OpenDataFile looks at the extension, ignoring case: .zdp and .zdp_sent are data packages,
// .xml is XML, and anything else is Other. XmlCheck is XML whatever the extension, and Template
// and Import are Other even for .xml.
TEST(About, StartFileKinds) {
    struct Case {
        RequestKind request;
        const char* file;
        StartFile expected;
    };
    const Case cases[] = {
        {RequestKind::None, "", StartFile::None},
        {RequestKind::OpenDataFile, "/a/x.zdp", StartFile::DataPackage},
        {RequestKind::OpenDataFile, "/a/X.ZDP_SENT", StartFile::DataPackage},
        {RequestKind::OpenDataFile, "/a/x.XML", StartFile::Xml},
        {RequestKind::OpenDataFile, "/a/x.dat", StartFile::Other},
        {RequestKind::XmlCheck, "/a/x.bz2", StartFile::Xml},
        {RequestKind::Template, "/a/x.bev", StartFile::Other},
        {RequestKind::Import, "/a/x.xml", StartFile::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(startFileOf(c.request, c.file), c.expected);
    }
}

// The MemTotal line is found anywhere in the text, with spaces or a tab before the number. A
// missing line, a non-numeric value or empty text gives 0. physicalMemoryKb reads the running
// system, so only a positive result is checked.
TEST(About, MemoryFromMeminfo) {
    struct Case {
        const char* text;
        std::uint64_t kb;
    };
    const Case cases[] = {
        {"MemTotal:       16384123 kB\nMemFree:         1000 kB\n", 16384123},
        {"MemFree: 5 kB\nMemTotal:\t2048 kB", 2048},
        {"MemFree: 5 kB\n", 0},
        {"MemTotal: sok kB\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(memTotalKb(c.text), c.kb);
    }
    EXPECT_GT(physicalMemoryKb(), 0u);
}

// Without zeno.ini the built-in default page is used. Otherwise the Ugyfelszolgalat key of the
// [Zeno] section wins, and keys in other sections are ignored.
TEST(HelpDesk, AuthorityPageIsASetting) {
    zeno::test::TempDir dir;
    EXPECT_EQ(authorityHelpDeskPage(dir.path()), kDefaultHelpDeskPage);
    zeno::test::writeFile(
        dir / "zeno.ini",
        "[Options]\r\nKonvertalt=1\r\n[Zeno]\r\nUgyfelszolgalat=https://segit.example/\r\n");
    EXPECT_EQ(authorityHelpDeskPage(dir.path()), "https://segit.example/");
}

}  // namespace
}  // namespace zeno::shell
