/*
 * Tests the package gate at each level. gateCell looks up a table cell from the legacy flag, the
 * mode, the nyk state and the key-file state. decideGate combines that cell with a lazily run hash
 * check and with the started-on-template and view overrides. checkPackage is run on packages
 * written to a temporary folder and on the bundled packages. The helpers for key-file comparison,
 * nyk prefixes, the legacy id table, refusal text and versions are tested on their own.
 */
#include "shell/form_gate.h"

#include <gtest/gtest.h>

#include "package_fixture.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;

// Short aliases keep each kCells row on one line: N for nyk state, K for key-file state, and R, A,
// H for the cell's outcome.
constexpr NykState N0 = NykState::Missing;
constexpr NykState N1 = NykState::Authority;
constexpr NykState N2 = NykState::Other;
constexpr KeyFileState K0 = KeyFileState::Missing;
constexpr KeyFileState K1 = KeyFileState::Matching;
constexpr KeyFileState K2 = KeyFileState::Foreign;
constexpr GateCell R = GateCell::Refused;
constexpr GateCell A = GateCell::Allowed;
constexpr GateCell H = GateCell::AllowedAfterHashCheck;

// One row per combination; authority is the expected cell with general mode off and general the
// one with it on, as the two calls in the first test show.
struct CellCase {
    bool legacy;
    NykState nyk;
    KeyFileState key;
    GateCell authority;
    GateCell general;
};

// Both gate tables, each cell in both modes.
const CellCase kCells[] = {
    // not a legacy form
    {false, N0, K0, R, R},
    {false, N0, K1, R, R},
    {false, N0, K2, R, R},
    {false, N1, K0, R, R},
    {false, N1, K1, H, R},
    {false, N1, K2, R, R},
    {false, N2, K0, R, R},
    {false, N2, K1, R, R},
    {false, N2, K2, R, A},
    // a legacy form
    {true, N0, K0, A, R},
    {true, N0, K1, A, R},
    {true, N0, K2, R, R},
    {true, N1, K0, A, R},
    {true, N1, K1, A, R},
    {true, N1, K2, A, R},
    {true, N2, K0, R, R},
    {true, N2, K1, A, R},
    {true, N2, K2, R, A},
};

// The 18 rows are 2 legacy flags × 3 nyk states × 3 key states, so the whole table is covered. H
// appears only in the authority column of the non-legacy Authority/Matching row.
TEST(FormGate, EveryCellOfBothTablesInBothModes) {
    for (const CellCase& c : kCells) {
        // Enums are cast to int so a failure names its row.
        SCOPED_TRACE(::testing::Message()
                     << "legacy " << c.legacy << " nyk " << static_cast<int>(c.nyk) << " key "
                     << static_cast<int>(c.key));
        EXPECT_EQ(gateCell(c.legacy, false, c.nyk, c.key), c.authority);
        EXPECT_EQ(gateCell(c.legacy, true, c.nyk, c.key), c.general);
    }
}

// 18 rows × 2 modes × 2 hash results × 2 started flags × 2 view flags gives 288 decisions.
TEST(FormGate, DecisionFollowsCellHashCheckAndOverrides) {
    for (const CellCase& c : kCells) {
        for (bool general : {false, true}) {
            for (bool hashes : {false, true}) {
                for (bool started : {false, true}) {
                    for (bool view : {false, true}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "legacy " << c.legacy << " nyk " << static_cast<int>(c.nyk)
                                     << " key " << static_cast<int>(c.key) << " general " << general
                                     << " hashes " << hashes << " started " << started << " view "
                                     << view);
                        int hashChecks = 0;
                        GateInputs in;
                        in.generalMode = general;
                        in.legacyForm = c.legacy;
                        in.nyk = c.nyk;
                        in.key = c.key;
                        // The callback counts its calls; the check below demands exactly one call
                        // for an H cell and none otherwise, so decideGate must ask for hashes only
                        // when the cell needs them.
                        in.hashesMatch = [&] {
                            ++hashChecks;
                            return hashes;
                        };
                        in.startedOnTemplate = started;
                        in.ViewMode = view;
                        GateDecision d = decideGate(in);

                        GateCell cell = general ? c.general : c.authority;
                        // A passes whatever the hashes say, H passes only on matching hashes and R
                        // never does. For example, a non-legacy N1/K1 row in authority mode with
                        // hashes false does not pass.
                        bool passed = cell == A || (cell == H && hashes);
                        EXPECT_EQ(hashChecks, cell == H ? 1 : 0);
                        EXPECT_EQ(d.passedOnOwn, passed);
                        EXPECT_EQ(d.mayLoadLibrary(), passed);
                        // Starting on the template clears both flags, while viewing clears only
                        // the refusal. A failed package that was not started on but is viewed is
                        // therefore unverified but not refused.
                        EXPECT_EQ(d.PackageUnverified, !passed && !started);
                        EXPECT_EQ(d.PackageRefused, !passed && !started && !view);
                    }
                }
            }
        }
    }
}

// The cases show that line breaks, spaces, '=' padding, dashes and non-ASCII letters are ignored,
// while letter case and extra key characters count.
TEST(FormGate, SameKeyFileIgnoresAllButKeyCharacters) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {"AbC+/09=", "AbC+/09", true},
        {"AB\r\n\r\nCD\r\n", "AB CD", true},
        {"-----BEGIN KEY-----\nAB\n-----END KEY-----", "BEGINKEYABENDKEY", true},
        {"AB", "ab", false},
        {"AB", "ABC", false},
        {"", "", true},
        {W("AÉB"), "AB", true},
    };
    for (const Case& c : cases) EXPECT_EQ(sameKeyFile(c.a, c.b), c.same) << c.a << " | " << c.b;
}

// No description gives Missing and the prefix TORV gives Authority; the other prefixes tried, the
// empty one among them, give Other.
TEST(FormGate, NykStateFromPrefix) {
    TNyKInfo info;
    EXPECT_EQ(nykStateOf(std::nullopt), NykState::Missing);
    info.Prefix = "TORV";
    EXPECT_EQ(nykStateOf(info), NykState::Authority);
    info.Prefix = "VPOP";
    EXPECT_EQ(nykStateOf(info), NykState::Other);
    info.Prefix = "";
    EXPECT_EQ(nykStateOf(info), NykState::Other);
}

// A program folder with "zeno.asc" and a template folder.
class PackageGate : public ::testing::Test {
  protected:
    // The program key goes into the program folder and a Z0101 package into its bev folder; bev
    // keeps the template path that later requests use.
    void SetUp() override {
        zeno::test::writeFile(dir / kProgramKeyFile, programKey);
        bev = test::writePackage(dir / "bev", "Z0101", "Z0101");
    }
    // Compares the package's companion key files with the program folder's key file.
    KeyFileState key() { return keyFileStateOf(bev, dir / kProgramKeyFile); }
    // Writes Z0101 plus the extension beside the template, so each test adds only the companions
    // it needs.
    void companion(const char* extension, std::string_view bytes) {
        zeno::test::writeFile(dir / "bev" / (std::string("Z0101") + extension), bytes);
    }
    // Defaults to authority mode, not viewing and not started on the template. legacyFormIds
    // points at the fixture member, so assigning legacy changes every later check. The companion
    // description is read for the chosen mode and passed only when found.
    GateDecision check(bool general = false, bool view = false, bool started = false) {
        PackageGateRequest request;
        request.templatePath = bev;
        request.formId = "Z0101";
        request.generalMode = general;
        request.programFolder = dir.path();
        request.legacyFormIds = &legacy;
        request.startedOnTemplate = started;
        request.ViewMode = view;
        return checkPackage(request, readCompanionDescription(bev, general).ifFound());
    }

    zeno::test::TempDir dir;
    std::filesystem::path bev;
    // CRLF line breaks and '=' padding let the companions tested below differ from this key in
    // just those characters.
    std::string programKey = "mQENBFx0\r\nAbCd+/12==\r\n";
    LegacyFormIds legacy;
};

TEST_F(PackageGate, KeyFileStates) {
    EXPECT_EQ(key(), KeyFileState::Missing);
    companion(".asc", "\r\nmQENBFx0\n\nAbCd+/12\n\n");  // differs only by empty lines and padding
    EXPECT_EQ(key(), KeyFileState::Matching);
    companion(".asc", "mQENBFx0AbCd+/13");
    EXPECT_EQ(key(), KeyFileState::Foreign);
    companion(".pk", programKey);  // the .pk is compared when the .asc does not match
    EXPECT_EQ(key(), KeyFileState::Matching);
    // With the .asc gone, the matching .pk alone still gives Matching.
    std::filesystem::remove(dir / "bev" / "Z0101.asc");
    EXPECT_EQ(key(), KeyFileState::Matching);
    std::filesystem::remove(dir / kProgramKeyFile);  // nothing to match against
    // Without a program key, a present key file counts as Foreign, not Missing.
    EXPECT_EQ(key(), KeyFileState::Foreign);
}

TEST_F(PackageGate, AuthorityPackageOpensWhenHashesMatchAndIsRefusedOnOneChangedByte) {
    companion(".asc", programKey);
    companion(".alg", "algorithm\r\n");
    // The nyk body's TORV prefix makes this an authority package. Its [HASH] section carries
    // packageHash of the .alg bytes and of the body, each under its own label.
    const std::string body = "[Szervezet]\r\nPrefix=TORV\r\n";
    companion(".nyk", body + "[HASH]\r\nALG=" + packageHash("ALG", "algorithm\r\n") +
                          "\r\nNYK=" + packageHash("NYK", body) + "\r\n");
    EXPECT_TRUE(check().passedOnOwn);
    EXPECT_TRUE(check(true).PackageRefused);  // an authority package in general mode

    // Turning "\r\n" into "\r\r" changes one byte, so the stored ALG hash no longer matches.
    companion(".alg", "algorithm\r\r");
    GateDecision refused = check();
    EXPECT_FALSE(refused.passedOnOwn);
    EXPECT_TRUE(refused.PackageRefused);
    // Viewing lets the form through, unverified and without its library.
    GateDecision viewed = check(false, true);
    EXPECT_FALSE(viewed.PackageRefused);
    EXPECT_TRUE(viewed.PackageUnverified);
    EXPECT_FALSE(viewed.mayLoadLibrary());
    // The template the program was started on opens and counts as verified, still no library.
    GateDecision started = check(false, false, true);
    EXPECT_FALSE(started.PackageRefused);
    EXPECT_FALSE(started.PackageUnverified);
    EXPECT_FALSE(started.mayLoadLibrary());
}

TEST_F(PackageGate, GeneralPackageAndLegacyForms) {
    // VPOP gives Other and a different key gives Foreign, so this is cell N2/K2: allowed in
    // general mode, refused in authority mode.
    companion(".nyk", test::nykWithPrefix("VPOP"));
    companion(".asc", "someone else's key");
    EXPECT_TRUE(check(true).passedOnOwn);
    EXPECT_FALSE(check(false).passedOnOwn);

    std::filesystem::remove(dir / "bev" / "Z0101.nyk");
    std::filesystem::remove(dir / "bev" / "Z0101.asc");
    // With neither file this is the non-legacy N0/K0 cell, refused in both modes.
    EXPECT_FALSE(check().passedOnOwn);
    // Listing Z0101 as legacy moves it to the legacy N0/K0 cell: allowed in authority mode,
    // refused in general mode.
    legacy = LegacyFormIds::parse("Z0101\r\n");
    EXPECT_TRUE(check().passedOnOwn);  // a legacy form without .nyk and key file
    EXPECT_FALSE(check(true).passedOnOwn);
}

// Lines split on both CRLF and LF, and the empty line between them adds no entry, hence 3.
// Matching is exact: no case folding and no trimming. A file that cannot be read gives an empty
// table.
TEST(LegacyFormIdsTable, ExactCaseSensitiveLines) {
    LegacyFormIds ids = LegacyFormIds::parse(W("ZENO TESZT\r\nA/ÉK/2005\n\r\n9.pótlap"));
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_TRUE(ids.contains("ZENO TESZT"));
    EXPECT_TRUE(ids.contains(W("A/ÉK/2005")));
    EXPECT_TRUE(ids.contains(W("9.pótlap")));
    EXPECT_FALSE(ids.contains("zeno teszt"));
    EXPECT_FALSE(ids.contains("ZENO TESZT "));
    EXPECT_FALSE(ids.contains(""));
    EXPECT_EQ(LegacyFormIds::load("/nonexistent/legacy_form_ids.txt").size(), 0u);
}

TEST(LegacyFormIdsTable, ShippedFileHoldsTheKnownExamples) {
    LegacyFormIds ids =
        LegacyFormIds::load(std::filesystem::path(ZENO_PROG_DIR) / kLegacyFormIdsFile);
    for (const char* id : {"ZENO TESZT", "Adatlap 2006", "A/ÉK/2005", "AK_PG/2002", "A/M29/2001",
                           "65/650/651-Ny", "9.pótlap"}) {
        EXPECT_TRUE(ids.contains(W(id))) << id;
    }
}

// The purpose is passed by reference. Empty or unknown purposes give the plain message and stay as
// they are. "load" adds the hint about opening the form for viewing. "import" gives no message and
// rewrites the purpose to "error".
TEST(FormGate, RefusalMessageByOpenPurpose) {
    const std::string head =
        W("A nyomtatvány működéséhez szükséges file-ok nem találhatók vagy\r"
          "nem használhatók a választott szervezetnél!\r"
          "Kérjük telepítse újra a nyomtatványt a telepítőkészlet használatával!\r");
    const std::string tail =
        W("(A kitöltő program indulása után csak a választott szervezethez "
          "tartozó nyomtatványok használhatók.)");
    std::string purpose;
    EXPECT_EQ(refusalMessage(purpose), head + tail);
    purpose = W("másolat");
    EXPECT_EQ(refusalMessage(purpose), head + tail);
    EXPECT_EQ(purpose, W("másolat"));
    purpose = "load";
    EXPECT_EQ(
        refusalMessage(purpose),
        head +
            W("\rA nyomtatvány megtekinthető az Adatok / Nyomtatvány megnyitása megtekintésre "
              "menüpont segítségével!\r") +
            tail);
    purpose = "import";
    EXPECT_EQ(refusalMessage(purpose), std::nullopt);
    EXPECT_EQ(purpose, "error");
}

// The version holds the major number in its high byte and the minor in its low byte, so 0x010A is
// 1.10. A template is old when it is below the configured version. A configured text that does not
// read as major.minor never makes it old: letters, a missing part, a third part, a trailing space
// or a number too large.
TEST(FormGate, VersionGate) {
    struct Case {
        std::uint16_t version;
        const char* configured;
        bool old;
    };
    const Case cases[] = {
        {0x0102, "1.2", false},   {0x0102, "1.3", true},           {0x0102, "2.0", true},
        {0x0200, "1.999", false}, {0x010A, "1.10", false},         {0x0109, "1.10", true},
        {0x0000, "0.0", false},   {0x0102, "abc", false},          {0x0102, "2", false},
        {0x0102, "2.x", false},   {0x0102, ".5", false},           {0x0102, "1.2.3", false},
        {0x0102, "3.0 ", false},  {0x0102, "9999999999.0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isTemplateVersionOld(c.version, c.configured), c.old)
            << c.version << " " << c.configured;
    }
    IniFile ini = IniFile::parse("[Bev]\r\nZ0101=1.3\r\n");
    // The form id is looked up in the [Bev] section regardless of case, and a missing entry gives
    // "0.0".
    EXPECT_EQ(configuredFormVersion(ini, "z0101"), "1.3");
    EXPECT_EQ(configuredFormVersion(ini, "Z0102"), "0.0");
}

// The bundled packages are the program's own: each passes the gate on its own in authority mode,
// its [HASH] included; a changed byte in a template refuses it.
TEST(FormGate, BundledPackagesPassOnTheirOwn) {
    const std::filesystem::path program(ZENO_PROG_DIR);
    const std::filesystem::path bev = program / "bev";
    if (!std::filesystem::exists(bev / "Z0101.bev"))
        GTEST_SKIP() << "the bundled forms come with the full build";
    const LegacyFormIds legacy = LegacyFormIds::load(program / kLegacyFormIdsFile);
    int packages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(bev)) {
        if (entry.path().extension() != ".bev") continue;
        ++packages;
        PackageGateRequest request;
        request.templatePath = entry.path();
        request.formId = entry.path().stem().string();
        request.programFolder = program;
        request.legacyFormIds = &legacy;
        // Each bundled template is checked in authority mode, neither viewed nor started on.
        const GateDecision decision =
            checkPackage(request, readCompanionDescription(entry.path(), false).ifFound());
        EXPECT_TRUE(decision.passedOnOwn) << entry.path();
        EXPECT_TRUE(decision.mayLoadLibrary()) << entry.path();
    }
    // At least three packages must have been found, so an empty folder cannot pass.
    EXPECT_GE(packages, 3);

    zeno::test::TempDir copy;
    // The changed copy lives in a temporary folder so the bundled files stay intact; the program
    // folder still supplies the key to match.
    for (const char* extension : {".bev", ".alg", ".nyk", ".asc"}) {
        std::filesystem::copy_file(bev / (std::string("Z0101") + extension),
                                   copy / (std::string("Z0101") + extension));
    }
    std::string bytes = zeno::test::readFile(copy / "Z0101.bev");
    // The template's hash covers its text up to the first zero byte: the header's creation stamp.
    ASSERT_GT(bytes.find('\0'), 2u);
    // Swapping '1' and '2' always changes the byte, and the assertion above keeps it inside the
    // hashed text.
    bytes[2] = bytes[2] == '1' ? '2' : '1';
    zeno::test::writeFile(copy / "Z0101.bev", bytes);
    PackageGateRequest request;
    request.templatePath = copy / "Z0101.bev";
    request.formId = "Z0101";
    request.programFolder = program;
    request.legacyFormIds = &legacy;
    EXPECT_FALSE(
        checkPackage(request, readCompanionDescription(request.templatePath, false).ifFound())
            .passedOnOwn);
}

}  // namespace
}  // namespace zeno::shell
