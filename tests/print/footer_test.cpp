// The footer texts: the status by the form's origin, the left text's formats (authority, general
// mode, an unverified package) with and without the status, and the print time; and the settings
// the options give.
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "print/barcode/barcode_records.h"
#include "print/footer.h"
#include "print/print_preparation.h"
#include "shell/user_options.h"

namespace zeno::print {
namespace {

// The three flags are checked in order and the first true one picks the text. With all three
// false, the status passed in comes back unchanged.
TEST(Footer, StatusByTheFormsOrigin) {
    // The expected text is converted with text::W because the unchanged status is compared without
    // toUtf8 on the last line.
    const std::string checked = text::W("Ellenőrzött");
    EXPECT_EQ(text::toUtf8(footerStatus({true, true, true, checked})),
              "Szerkesztésre megnyitott XML");
    EXPECT_EQ(text::toUtf8(footerStatus({false, true, true, checked})),
              "KR-nek átadott nyomtatvány");
    EXPECT_EQ(text::toUtf8(footerStatus({false, false, true, checked})), "Megtekintésre megnyitva");
    EXPECT_EQ(footerStatus({false, false, false, checked}), checked);
}

// The prefix is "e-torv", or "e-" plus the name in general mode, or "Ismeretlen_szervezet" when
// unknown, whatever the mode. Any status other than "Ellenőrzött" is appended after an underscore,
// leading space included.
TEST(Footer, LeftTextFormats) {
    struct Case {
        bool general;
        bool unknown;
        const char* status;
        const char* left;
    };
    for (const Case& c : {
             Case{false, false, "Ellenőrzött", "e-torv_P_(2.45.0)_3.7"},
             Case{false, false, "Hibás", "e-torv_P_(2.45.0)_3.7_Hibás"},
             Case{false, false, " Nem ellenőrzött", "e-torv_P_(2.45.0)_3.7_ Nem ellenőrzött"},
             Case{true, false, "Ellenőrzött", "e-KSH_P_(2.45.0)_3.7"},
             Case{true, false, "Hibás", "e-KSH_P_(2.45.0)_3.7_Hibás"},
             Case{false, true, "Ellenőrzött", "Ismeretlen_szervezet_P_(2.45.0)_3.7"},
             Case{true, true, "Hibás", "Ismeretlen_szervezet_P_(2.45.0)_3.7_Hibás"},
         }) {
        // The fields are the version, two numbers printed as "3.7", the general flag, the name
        // used in general mode, and the unknown flag.
        const FooterNames names{"2.45.0", 3, 7, c.general, "KSH", c.unknown};
        EXPECT_EQ(text::toUtf8(footerLeft(names, text::W(c.status))), c.left) << c.status;
    }
}

TEST(Footer, RightTextIsThePrintTime) {
    // Date and time are zero-padded to two digits: month 3 prints as "03" and hour 5 as "05".
    EXPECT_EQ(footerRight({{2026, 3, 4}, {5, 6, 7}}), "Nyomtatva : 2026.03.04 05.06.07");
}

// Outside general mode, printBarcode follows run.barcodeOption. BlockWhite becomes
// blockBackgroundOff, and the encoder is Authority.
TEST(PrintSettings, FromTheOptionsAndTheRun) {
    shell::UserOptions options;
    options.PrintBW = false;
    options.PicPrint = true;
    options.BlockWhite = true;
    PrintRunState run;
    run.barcodeOption = true;
    run.vkPrint = false;
    run.fieldCodes = true;
    PrintSettings settings = settingsFromOptions(options, run);
    EXPECT_TRUE(settings.printBarcode);
    EXPECT_FALSE(settings.blackWhite);
    EXPECT_TRUE(settings.asPicture);
    EXPECT_TRUE(settings.blockBackgroundOff);
    EXPECT_TRUE(settings.fieldCodes);
    EXPECT_EQ(settings.encoder, BarcodeEncoder::Authority);
    // General mode takes the package's VKPrint instead of the option.
    run.generalMode = true;
    // barcodeOption is still true here, yet with vkPrint false no barcode is printed.
    settings = settingsFromOptions(options, run);
    EXPECT_FALSE(settings.printBarcode);
    EXPECT_EQ(settings.encoder, BarcodeEncoder::General);
    run.vkPrint = true;
    EXPECT_TRUE(settingsFromOptions(options, run).printBarcode);
}

TEST(PrintSettings, PrintCodeFromTheDataFileName) {
    // The code is the last part of the stem after its underscores. A shorter stem is padded with
    // '_' to eight characters, "abc" giving "abc_____". An empty name gives kUnsavedPrintCode.
    EXPECT_EQ(barcode::printCodeOf("Z0101_20261214_1A2B3C4D.dat"), "1A2B3C4D");
    EXPECT_EQ(barcode::printCodeOf("abc.dat"), "abc_____");
    EXPECT_EQ(barcode::printCodeOf(""), kUnsavedPrintCode);
}

}  // namespace
}  // namespace zeno::print
