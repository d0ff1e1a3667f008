// zeno.ini, the user options in the registry store, and the folders derived from them.
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "shell/folders.h"
#include "shell/user_options.h"
#include "shell/zeno_ini.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;

TEST(LegacyConversion, MovesTheLegacyKeysAndKeepsEverythingElse) {
    test::TempDir dir;
    const auto ini = dir / "zeno.ini";
    test::writeFile(ini,
                    "[Options]\r\nDataPath=/srv/zeno/\r\nOnExit=0\r\nShowTip=0\r\nPicPrint=1\r\n"
                    "PrintBW=0\r\nBlockWhite=1\r\nOwerwrite=0\r\nVonalkod=0\r\nvixa=-1\r\n"
                    "UserProfile=0\r\nPublikus=1\r\n[Bev]\r\n0608A=3.12\r\n[Zeno]\r\n" +
                        W("Verzió") + "=2.50.0.0\r\n");
    UserOptions options;
    // The six legacy keys from OnExit to Owerwrite are moved into options and removed from the
    // file. Konvertalt=1 is appended at the end of [Options], and every other key and section
    // stays as it was, CR LF included.
    LegacyConversion result = convertLegacyOptions(ini, options);
    EXPECT_TRUE(result.converted);
    EXPECT_TRUE(result.saved);
    EXPECT_FALSE(options.OnExit);
    EXPECT_FALSE(options.ShowTip);
    EXPECT_TRUE(options.PicPrint);
    EXPECT_FALSE(options.PrintBW);
    EXPECT_TRUE(options.BlockWhite);
    EXPECT_FALSE(options.Owerwrite);
    EXPECT_EQ(test::readFile(ini),
              "[Options]\r\nDataPath=/srv/zeno/"
              "\r\nVonalkod=0\r\nvixa=-1\r\nUserProfile=0\r\nPublikus=1\r\n"
              "Konvertalt=1\r\n[Bev]\r\n0608A=3.12\r\n[Zeno]\r\n" +
                  W("Verzió") + "=2.50.0.0\r\n");

    // Once converted, nothing is read from the legacy keys again.
    UserOptions again;
    // Konvertalt=1 makes the second call skip the legacy keys, so the fresh options keep their
    // default OnExit of true.
    EXPECT_FALSE(convertLegacyOptions(ini, again).converted);
    EXPECT_TRUE(again.OnExit);

    // The keys left in the file are parsed: vixa keeps its sign, and the encoded Verzió key lands
    // in Verzio.
    ZenoIni settings = ZenoIni::read(IniFile::load(ini).value);
    EXPECT_EQ(settings.DataPath, "/srv/zeno/");
    EXPECT_FALSE(settings.Vonalkod);
    EXPECT_EQ(settings.vixa, -1);
    EXPECT_TRUE(settings.Publikus);
    EXPECT_TRUE(settings.Konvertalt);
    EXPECT_EQ(settings.Verzio, "2.50.0.0");
}

// Both namespaces of the form-data XML: zeno.ini's, else the defaults; general mode takes Nevter1.
TEST(ZenoIniSettings, NamespacesOfTheFormDataXml) {
    test::TempDir dir;
    // A zeno.ini that does not exist loads as empty, so both namespaces fall back to their
    // defaults.
    const ZenoIni defaults = ZenoIni::read(IniFile::load(dir / "zeno.ini").value);
    EXPECT_EQ(defaults.formNamespace(false), kDefaultAuthorityNamespace);
    EXPECT_EQ(defaults.formNamespace(true), submission::kDefaultGeneralNamespace);
    test::writeFile(dir / "zeno.ini", "[Zeno]\r\nNevter=urn:a\r\nNevter1=urn:b\r\n");
    const ZenoIni set = ZenoIni::read(IniFile::load(dir / "zeno.ini").value);
    EXPECT_EQ(set.formNamespace(false), "urn:a");
    EXPECT_EQ(set.formNamespace(true), "urn:b");
}

TEST(LegacyConversion, MissingFileIsCreatedConverted) {
    test::TempDir dir;
    UserOptions options;
    // A missing zeno.ini is written with only [Options] and Konvertalt=1, and the options keep
    // their defaults.
    EXPECT_TRUE(convertLegacyOptions(dir / "zeno.ini", options).converted);
    EXPECT_EQ(test::readFile(dir / "zeno.ini"), "[Options]\r\nKonvertalt=1\r\n");
    EXPECT_TRUE(options.OnExit);
}

TEST(UserOptions, WriteThenReadGivesTheSameValues) {
    test::TempDir dir;
    // The store is backed by two files, one for the current-user root and one for the
    // local-machine root.
    reg::Store store(dir / "user.reg", dir / "machine.reg");
    UserOptions written;
    written.OnExit = false;
    written.Check_left = -20;
    written.Check_listbox_height = 120;
    written.ColNum = 3;
    // The values cover negative and zero integers, accented paths through W, a list of column
    // names and the per-form notice map, so each kind of field is stored and read back.
    written.ColumnWidths = {40, 0, 250};
    written.ImportPath = W("/home/anna/behozatal/árvíztűrő");
    written.FileMaszk = "7";
    written.CopyTo = W("/mnt/pendrive/átvitel");
    written.CopyFrom = "/tmp/be";
    written.ListCol = {W("Név"), W("Nyomtatvány")};
    written.ListPath = "/home/anna/listak";
    written.update = true;
    written.Zeno_prefix = "VPOP";
    written.formNoticeSuppressed["0608A"] = true;
    // The second argument true is the mode where FileMaszk is also written;
    // GeneralModeDoesNotWriteTheFileNameMask passes false and finds no FileMaszk.
    ASSERT_TRUE(written.write(store, true));

    UserOptions read;
    ASSERT_TRUE(read.read(store));
    EXPECT_FALSE(read.OnExit);
    EXPECT_EQ(read.Check_left, -20);
    EXPECT_EQ(read.Check_listbox_height, 120);
    EXPECT_EQ(read.ColNum, 3);
    EXPECT_EQ(read.ColumnWidths, (std::vector<int>{40, 0, 250}));
    EXPECT_EQ(read.ImportPath, written.ImportPath);
    EXPECT_EQ(read.FileMaszk, "7");
    EXPECT_EQ(read.CopyTo, written.CopyTo);
    EXPECT_EQ(read.CopyFrom, written.CopyFrom);
    EXPECT_EQ(read.ListCol, written.ListCol);
    EXPECT_EQ(read.ListPath, written.ListPath);
    EXPECT_TRUE(read.update);
    EXPECT_EQ(read.Zeno_prefix, "VPOP");
    EXPECT_EQ(read.formNoticeSuppressed, written.formNoticeSuppressed);
    // Booleans are DWORDs under their documented names.
    EXPECT_EQ(store.readDword(reg::Root::CurrentUser, kOptionsKey, "onexit"), 0u);
    // The field update is stored under the name _update.
    EXPECT_EQ(store.readDword(reg::Root::CurrentUser, kOptionsKey, "_update"), 1u);
}

TEST(UserOptions, GeneralModeDoesNotWriteTheFileNameMask) {
    test::TempDir dir;
    reg::Store store(dir / "user.reg", dir / "machine.reg");
    UserOptions options;
    options.FileMaszk = "5";
    ASSERT_TRUE(options.write(store, false));
    EXPECT_FALSE(store.read(reg::Root::CurrentUser, kOptionsKey, "FileMaszk"));
}

TEST(UserOptions, MissingKeyReadsNothingAndMissingValuesKeepDefaults) {
    test::TempDir dir;
    reg::Store store(dir / "user.reg", dir / "machine.reg");
    UserOptions options;
    // read reports false while the options key does not exist.
    EXPECT_FALSE(options.read(store));
    ASSERT_TRUE(store.write(reg::Root::CurrentUser, kOptionsKey, "PrintBW", reg::Value::dword(0)));
    ASSERT_TRUE(
        store.write(reg::Root::CurrentUser, kOptionsKey, "ShowTip", reg::Value::string("0")));
    // Once one value makes the key exist, read returns true; only the two written values change,
    // and the rest keep their defaults, such as FileMaszk 13 and AlwaysQuerySave true.
    EXPECT_TRUE(options.read(store));
    EXPECT_FALSE(options.PrintBW);
    EXPECT_FALSE(options.ShowTip);  // a number written as text is accepted
    EXPECT_TRUE(options.OnExit);
    EXPECT_EQ(options.FileMaszk, "13");
    EXPECT_TRUE(options.AlwaysQuerySave);
}

TEST(UserOptions, SignatureFolderDefaultsBelowAnExistingMailbox) {
    test::TempDir dir;
    reg::Store store(dir / "user.reg", dir / "machine.reg");
    // With no PostaDir under the machine root, the default signature folder is empty.
    EXPECT_EQ(UserOptions::defaultSignatureFolder(store), "");
    std::filesystem::create_directories(dir / "posta");
    // PostaDir is read from the LocalMachine root, and the default becomes KR/Digitalis_alairas
    // below that folder, which the test creates first.
    ASSERT_TRUE(store.write(reg::Root::LocalMachine, "SOFTWARE\\TORV\\VIXA", "PostaDir",
                            reg::Value::string((dir / "posta").string())));
    EXPECT_EQ(UserOptions::defaultSignatureFolder(store),
              (dir / "posta/KR/Digitalis_alairas").string());
}

TEST(Folders, DerivedFromModeProfileAndDataPath) {
    FixedSystemContext system;
    system.env = {{"HOME", "/home/anna"}};
    const std::filesystem::path prog = "/opt/zeno";
    // The templates folder always stays in the program folder, as bev or bev1. With UserProfile
    // the other three go under HOME/zeno2006 and DataPath is ignored; otherwise a non-empty
    // DataPath replaces the program folder. General mode appends 1 to each name, and backslashes
    // in DataPath come out as slashes.
    struct {
        bool userProfile;
        std::string dataPath;
        bool general;
        std::string templates, data, archive, temp;
    } cases[] = {
        {false, "", false, "/opt/zeno/bev", "/opt/zeno/adat", "/opt/zeno/archiv", "/opt/zeno/temp"},
        {false, "", true, "/opt/zeno/bev1", "/opt/zeno/adat1", "/opt/zeno/archiv1",
         "/opt/zeno/temp1"},
        {true, "/srv/", false, "/opt/zeno/bev", "/home/anna/zeno2006/adat",
         "/home/anna/zeno2006/archiv", "/home/anna/zeno2006/temp"},
        {false, "/srv/data/", true, "/opt/zeno/bev1", "/srv/data/adat1", "/srv/data/archiv1",
         "/srv/data/temp1"},
        // Names are appended to DataPath as text: without a closing separator they run together.
        {false, "/srv/Data", false, "/opt/zeno/bev", "/srv/Dataadat", "/srv/Dataarchiv",
         "/srv/Datatemp"},
        {false, "\\srv\\data\\", false, "/opt/zeno/bev", "/srv/data/adat", "/srv/data/archiv",
         "/srv/data/temp"},
    };
    for (const auto& c : cases) {
        ZenoIni ini;
        ini.UserProfile = c.userProfile;
        ini.DataPath = c.dataPath;
        // The fixed system context supplies HOME, so the UserProfile case has a known result.
        Folders f = Folders::derive(prog, ini, c.general, system);
        EXPECT_EQ(f.templates.string(), c.templates) << c.dataPath;
        EXPECT_EQ(f.data.string(), c.data) << c.dataPath;
        EXPECT_EQ(f.archive.string(), c.archive) << c.dataPath;
        EXPECT_EQ(f.temp.string(), c.temp) << c.dataPath;
    }
}

TEST(Folders, CreatesWhatIsMissing) {
    test::TempDir dir;
    FixedSystemContext system;
    ZenoIni ini;
    // DataPath gets a closing slash because the folder names are joined to it as text.
    ini.DataPath = (dir / "munka").string() + "/";
    Folders f = Folders::derive(dir.path(), ini, false, system);
    // unencrypted() is checked too, so createMissing also builds folders beyond the four derived
    // ones.
    ASSERT_TRUE(f.createMissing());
    for (const auto& p : {f.templates, f.data, f.unencrypted(), f.temp, f.archive})
        EXPECT_TRUE(std::filesystem::is_directory(p)) << p;

    // A plain file stands where DataPath's folder must go, so creation fails and the error text
    // names the path.
    test::writeFile(dir / "blocked", "a file where a folder must go");
    ini.DataPath = (dir / "blocked").string() + "/";
    std::string error;
    EXPECT_FALSE(Folders::derive(dir.path(), ini, false, system).createMissing(&error));
    EXPECT_NE(error.find("blocked"), std::string::npos);
}

}  // namespace
}  // namespace zeno::shell
