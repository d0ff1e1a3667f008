// Opening a form from the mailbox (the rejection text, the received barcode, the marker) and the
// receipt check of an older package.
#include "submission/mailbox_opening.h"

#include <gtest/gtest.h>

#include "platform/checksum.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::submission {
namespace {

using text::W;
using zeno::test::writeFile;
namespace fs = std::filesystem;

class MailboxOpening : public testing::Test {
  protected:
    fs::path file(const std::string& name) const { return dir / name; }
    zeno::test::TempDir dir;
    RecordingInteraction ui;
};

TEST_F(MailboxOpening, ARejectedFormShowsItsTrimmedTextAndLosesItsMarker) {
    writeFile(file("a.hib"), "x");
    writeFile(file("a.htx"), W("  Hibás adószám \r\n\tmásodik sor\n"));
    writeFile(file("a.hno"), "");
    // Each line of the .htx loses its leading and trailing blanks, so "  ... \r\n\t...\n" yields
    // two lines; the header and the lines are joined with "\r" into one error.
    companionStepsOnOpen(file("a.hib"), true, true, ui);
    EXPECT_EQ(ui.texts("error"),
              std::vector<std::string>{W("Az QADR/VIXA által adott hibaüzenet !!!\r") +
                                       "Hib\xE1s ad\xF3sz\xE1m\r" + W("második sor")});
    // The empty .hno marker is deleted once the text has been shown, while the .htx itself is
    // kept.
    EXPECT_FALSE(fs::exists(file("a.hno")));
    EXPECT_TRUE(fs::exists(file("a.htx")));

    ui.clear();
    fs::remove(file("a.htx"));
    // Without the .htx the call records a warning naming the missing path in place of the error.
    companionStepsOnOpen(file("a.hib"), true, true, ui);
    EXPECT_EQ(ui.texts("warning"),
              std::vector<std::string>{W("A hibaüzenet file ") + file("a.htx").string() +
                                       W(" nem található !!!")});
    ui.clear();
    // With the second argument false nothing is recorded, even though the .htx is still missing.
    companionStepsOnOpen(file("a.hib"), false, true, ui);
    EXPECT_TRUE(ui.records().empty());
}

// One row of the barcode table: the .vko content, whether the form has a barcode item, the barcode
// expected back, the error expected and whether the .vko is left on disk.
struct BarcodeCase {
    const char* name;
    const char* vko;
    bool hasItem;
    const char* barcode;  // "" when none is handed back
    const char* error;    // UTF-8, "" when none; "<path>" is the .vko
    bool vkoStays;
};

class ReceivedBarcode : public MailboxOpening, public testing::WithParamInterface<BarcodeCase> {};

TEST_P(ReceivedBarcode, IsHandedBackOnlyWhenItIsOneLineOfTen) {
    const BarcodeCase& c = GetParam();
    writeFile(file("b.fog"), "x");
    writeFile(file("b.vko"), c.vko);
    const OpenedFromMailbox opened = companionStepsOnOpen(file("b.fog"), true, c.hasItem, ui);
    EXPECT_EQ(opened.barcode.value_or(""), c.barcode);
    // The row cannot know the temporary folder, so its six-character "<path>" placeholder is
    // replaced here with the real .vko path.
    std::string error = W(c.error);
    if (const auto at = error.find("<path>"); at != std::string::npos)
        error.replace(at, 6, file("b.vko").string());
    EXPECT_EQ(ui.texts("error"),
              error.empty() ? std::vector<std::string>{} : std::vector<std::string>{error});
    // The barcode's file goes only once the form was saved with it: the caller removes it.
    EXPECT_EQ(fs::exists(file("b.vko")), c.vkoStays);
}

// Rows traced: a single ten-character line with CRLF is returned without its break; with no
// barcode item nothing is returned and the .vko is deleted; a second line or a five-character code
// gives an error and leaves the .vko.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceivedBarcode,
    testing::Values(BarcodeCase{"stored", "0123456789\r\n", true, "0123456789", "", true},
                    BarcodeCase{"no_item", "0123456789", false, "", "", false},
                    BarcodeCase{"two_lines", "0123456789\r\nx\r\n", true, "",
                                "Sérült az <path> file !!!", true},
                    BarcodeCase{"wrong_length", "12345", true, "",
                                "A vonalkód hossza 10 karakter !!! \r", true}),
    [](const testing::TestParamInfo<BarcodeCase>& row) { return std::string(row.param.name); });

// With no receipt anywhere the check returns false; the receipt's name is the package name
// followed by ".zdp_nyugta", first looked for in the kuld folder passed as the second argument.
TEST_F(MailboxOpening, APackageReceiptIsCheckedAgainstThePackagesDigest) {
    writeFile(file("csomag.zdp"), "package bytes");
    EXPECT_FALSE(checkPackageReceipt(file("csomag.zdp"), dir / "kuld", ui));
    // The receipt's first line must equal the SHA-1 hex of the package bytes; its second and third
    // lines become the barcode and date in the success message.
    const std::string digest = checksum::sha1Hex("package bytes");
    writeFile(dir / "kuld" / "csomag.zdp.zdp_nyugta", digest + "\r\n0123456789\r\n2026.01.15\r\n");
    EXPECT_TRUE(checkPackageReceipt(file("csomag.zdp"), dir / "kuld", ui));
    EXPECT_EQ(ui.records().back().text,
              W("A feladás sikeres volt !\r\rHash : ") + digest +
                  W("\rBárkód : 0123456789\rA fogadás dátuma : 2026.01.15"));

    // When a receipt also lies beside the package, that one is read, as the error names its path;
    // a wrong digest still returns true but shows the computed digest.
    writeFile(file("csomag.zdp.zdp_nyugta"), "abc\r\n0123456789\r\n2026.01.15\r\n");
    EXPECT_TRUE(checkPackageReceipt(file("csomag.zdp"), dir / "kuld", ui));
    EXPECT_EQ(ui.texts("error").back(),
              W("A(z) ") + file("csomag.zdp.zdp_nyugta").string() +
                  W(" hash értéke NEM egyezik a nyugtafileban kapott értékkel !!!\rA számított "
                    "hash értéke : ") +
                  digest);
    // A receipt of one line also returns true and is reported as a faulty receipt file.
    writeFile(file("csomag.zdp.zdp_nyugta"), "abc\r\n");
    EXPECT_TRUE(checkPackageReceipt(file("csomag.zdp"), dir / "kuld", ui));
    EXPECT_EQ(ui.texts("error").back(),
              W("A(z) ") + file("csomag.zdp.zdp_nyugta").string() + W(" nyugtafile hibás !!!"));
}

}  // namespace
}  // namespace zeno::submission
