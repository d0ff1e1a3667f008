// The authority's encoder through the library of the program folder: a record comes back as a
// symbol that reads as the record; a library without one of the calls and a failing call are
// refused with the call named.
#include <gtest/gtest.h>

#include "print/barcode/authority_encoder.h"
#include "print/symbols/symbol_reading.h"

#include <string>
#include <vector>

namespace zeno::print::barcode {
namespace {

// The authority's library is looked up in the program folder under the shared library name.
const std::filesystem::path kLibrary = std::filesystem::path(ZENO_PROG_DIR) / kAuthorityLibrary;

// Each module becomes a scale by scale block of black, inside a white border four modules wide on
// every side. For example, a 100 by 30 bitmap at scale 2 gives a 216 by 76 image with its ink
// starting 8 pixels in.
test::GreyImage greyOf(const InkBitmap& bitmap, int scale) {
    test::GreyImage image;
    image.width = (bitmap.width + 8) * scale;
    image.height = (bitmap.height + 8) * scale;
    image.grey.assign(static_cast<std::size_t>(image.width * image.height), 255);
    for (int y = 0; y < bitmap.height * scale; ++y) {
        for (int x = 0; x < bitmap.width * scale; ++x) {
            if (bitmap.at(x / scale, y / scale)) {
                image
                    .grey[static_cast<std::size_t>((y + 4 * scale) * image.width + x + 4 * scale)] =
                    0;
            }
        }
    }
    return image;
}

TEST(AuthorityEncoder, recordComesBackAsASymbolOfLevelFour) {
    auto loaded = AuthorityEncoder::load(kLibrary);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    // Since 37 is odd, i * 37 % 256 takes every byte value once in the first 256 positions, zero
    // included, so the record tests all bytes.
    std::string record(400, '\0');
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i * 37 % 256);
    const auto symbol = loaded.value->encode(record);
    ASSERT_TRUE(symbol.ok) << symbol.message;
    const ZXing::Result read = test::readPdf417(greyOf(symbol.value, 2));
    ASSERT_TRUE(read.isValid()) << ZXing::ToString(read.error());
    EXPECT_EQ(test::bytesOf(read), std::vector<std::uint8_t>(record.begin(), record.end()));
    // The reader reports the symbol's error correction level as text.
    EXPECT_EQ(read.ecLevel(), "4");
}

TEST(AuthorityEncoder, failuresNameTheCall) {
    // This library loads but lacks the encoder's calls; the message names the missing
    // PDFOutputAsDIBFile.
    const auto lacking = AuthorityEncoder::load("libz.so.1");
    EXPECT_FALSE(lacking.ok);
    EXPECT_NE(lacking.message.find("PDFOutputAsDIBFile"), std::string::npos) << lacking.message;

    // A file that does not exist is refused with its name in the message.
    const auto absent = AuthorityEncoder::load(std::filesystem::path(ZENO_PROG_DIR) / "nincs.so");
    EXPECT_FALSE(absent.ok);
    EXPECT_NE(absent.message.find("nincs.so"), std::string::npos);

    auto loaded = AuthorityEncoder::load(kLibrary);
    ASSERT_TRUE(loaded.ok);
    // 3000 bytes are too many for one symbol, so PDFEncode fails and its error code appears in the
    // message.
    const auto tooLong = loaded.value->encode(std::string(3000, 'x'));
    EXPECT_FALSE(tooLong.ok);
    EXPECT_NE(tooLong.message.find("PDFEncode"), std::string::npos) << tooLong.message;
    EXPECT_NE(tooLong.message.find(std::to_string(PDFENC_ERR_ENCODE)), std::string::npos);
}

}  // namespace
}  // namespace zeno::print::barcode
