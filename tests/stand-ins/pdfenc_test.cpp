// libpdfenc.so, loaded from the program folder and driven by the program's call sequence; the
// bitmaps it draws are read back with zxing-cpp.
#include "stand-ins/pdfenc/pdfenc.h"
#include "loaded_library.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using zeno::test::LoadedLibrary;
using Bytes = std::vector<std::uint8_t>;

// Holds the seven encoder calls looked up by name in one loaded library. A call the library lacks
// stays nullptr. The pointers come from dlsym on the library's handle, so they are usable only
// while that LoadedLibrary is alive, because its destructor calls dlclose.
struct Encoder {
    PDFOutputAsDIBFileFn outputAsDibFile = nullptr;
    PDFSetECCLevelFn setEccLevel = nullptr;
    MakeMemoryObjectFn makeMemoryObject = nullptr;
    PDFSetAspectFn setAspect = nullptr;
    PDFEncodeFn encode = nullptr;
    PDFGetDetailsFn getDetails = nullptr;
    PDFMakeImageFn makeImage = nullptr;

    // call<Fn> gives nullptr for every name when the load failed. An Encoder built from a library
    // that did not load is therefore incomplete rather than invalid, and complete() reports that.
    explicit Encoder(const LoadedLibrary& library)
        : outputAsDibFile(library.call<PDFOutputAsDIBFileFn>("PDFOutputAsDIBFile")),
          setEccLevel(library.call<PDFSetECCLevelFn>("PDFSetECCLevel")),
          makeMemoryObject(library.call<MakeMemoryObjectFn>("MakeMemoryObject")),
          setAspect(library.call<PDFSetAspectFn>("PDFSetAspect")),
          encode(library.call<PDFEncodeFn>("PDFEncode")),
          getDetails(library.call<PDFGetDetailsFn>("PDFGetDetails")),
          makeImage(library.call<PDFMakeImageFn>("PDFMakeImage")) {}

    // The tests check this before any pointer is called, so a missing symbol fails with a message
    // instead of a call through nullptr.
    bool complete() const {
        return outputAsDibFile && setEccLevel && makeMemoryObject && setAspect && encode &&
               getDetails && makeImage;
    }
};

// The function-local static loads the library on first use and keeps it for the whole test
// process. Every PdfencTest therefore shares one handle and whatever state the library keeps
// between calls. A load under the same path would give the same handle again, which is why the
// fresh-library test loads a copy under another name.
const LoadedLibrary& programLibrary() {
    static const LoadedLibrary library(zeno::test::programFolderFile("libpdfenc.so"));
    return library;
}

// The outcome of the program's call sequence for one record.
struct Sequence {
    // Only the first failing step is recorded, because runProgramSequence stops at it.
    std::string failedCall;  // empty when every call succeeded
    // This stays PDFENC_OK unless some step returned another code.
    int code = PDFENC_OK;
    // PDFGetDetails fills this. Its image_size decides how large a buffer the image steps get.
    PDFDetails details{};
    // This stays empty when any step failed, so a non-empty image means the whole sequence
    // succeeded.
    Bytes image;
};

// The calls in the program's order, each failure ending the attempt.
Sequence runProgramSequence(const Encoder& encoder, Bytes record, const char* aspect = "1:3") {
    Sequence result;
    // The step lambda keeps only the first failure, which is why it checks for an empty name. It
    // returns whether to go on. Inside the || chain below, its first false short-circuits every
    // later call.
    const auto step = [&result](const char* name, int code) {
        if (code != PDFENC_OK && result.failedCall.empty()) {
            result.failedCall = name;
            result.code = code;
        }
        return code == PDFENC_OK;
    };
    // The library is handed pointers to these objects and to the record's buffer. The record is
    // taken by value, so its bytes stay alive and unmoved until the sequence returns.
    PDFMemoryObject input{};
    PDFMemoryObject output{};
    // The program's order is: DIB output with no file, ECC level 4, an input object over the
    // record, the aspect, the encode with the byte count, then the details. Details must come
    // after the encode, since they describe its symbol.
    if (!step("PDFOutputAsDIBFile", encoder.outputAsDibFile(0, nullptr)) ||
        !step("PDFSetECCLevel", encoder.setEccLevel(4)) ||
        !step("MakeMemoryObject(input)",
              encoder.makeMemoryObject(&input, PDFENC_MEMORY_INPUT, record.data())) ||
        !step("PDFSetAspect", encoder.setAspect(aspect)) ||
        !step("PDFEncode", encoder.encode(&input, static_cast<int32_t>(record.size()))) ||
        !step("PDFGetDetails", encoder.getDetails(&result.details))) {
        // An early return leaves the image empty and the details as far as they were filled.
        return result;
    }
    // The output object points into this vector's storage, so the vector must not be resized
    // between MakeMemoryObject and PDFMakeImage; a reallocation would leave the library a stale
    // pointer.
    result.image.assign(result.details.image_size, 0);
    if (!step("MakeMemoryObject(output)",
              encoder.makeMemoryObject(&output, PDFENC_MEMORY_OUTPUT, result.image.data())) ||
        !step("PDFMakeImage",
              encoder.makeImage(&output, static_cast<int32_t>(result.image.size())))) {
        // Cleared so that a failed image step does not pass a zero-filled or partly written buffer
        // to the pixel checks.
        result.image.clear();
    }
    return result;
}

// Assembles a little-endian value, starting from the highest byte and shifting each lower byte in.
// For example, bytes 28 00 00 00 at offset 0 give 0x28, which is 40. There is no bounds check:
// callers first make sure that at + bytes lies inside data.
std::uint32_t readLe(const Bytes& data, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | data[at + static_cast<std::size_t>(i)];
    return value;
}

// Grey pixels, top row first: 0 black, 255 white.
struct Pixels {
    // The pixels are width × height grey values in row-major order, top row first.
    int width = 0;
    int height = 0;
    Bytes grey;
    // Expects 0 ≤ x < width and 0 ≤ y < height; nothing here checks them.
    std::uint8_t at(int x, int y) const {
        return grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
};

// Reads a packed 1-bit bottom-up DIB through its own header and palette; a malformed one is a
// test failure and gives no pixels.
Pixels pixelsOfDib(const Bytes& dib) {
    // A rejected image returns this with empty grey, which callers test before using the size.
    Pixels pixels;
    // The 48 is the 40-byte info header plus two 4-byte palette entries. There is no file header
    // in front, since this is a bare DIB.
    if (dib.size() < 48) {
        ADD_FAILURE() << "image of " << dib.size() << " bytes cannot hold header and palette";
        return pixels;
    }
    // Width and height are signed fields. A negative height, meaning a top-down image, is refused
    // by the check below.
    const auto width = static_cast<std::int32_t>(readLe(dib, 4, 4));
    const auto height = static_cast<std::int32_t>(readLe(dib, 8, 4));
    // biClrUsed may be 0, which for a 1-bit image means the full two-entry palette.
    const std::uint32_t colours = readLe(dib, 32, 4);
    // The header must have size 40, one plane, one bit per pixel and compression 0 (BI_RGB).
    const bool headerValid = readLe(dib, 0, 4) == 40 && readLe(dib, 12, 2) == 1 &&
                             readLe(dib, 14, 2) == 1 && readLe(dib, 16, 4) == 0 &&
                             (colours == 2 || colours == 0) && width > 0 && height > 0;
    if (!headerValid) {
        ADD_FAILURE() << "not a 1-bit bottom-up BI_RGB DIB: size " << readLe(dib, 0, 4)
                      << ", planes " << readLe(dib, 12, 2) << ", bits " << readLe(dib, 14, 2)
                      << ", compression " << readLe(dib, 16, 4) << ", colours " << colours << ", "
                      << width << " × " << height;
        return pixels;
    }

    // Each row is padded to a multiple of 32 bits. For example, width 73 gives (73 + 31) / 32 × 4
    // = 12 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    // The pixel bits start right after the header and the two palette entries, at byte 48.
    const std::size_t bitsAt = 40 + 2 * 4;
    // Exactly header, palette and rows are expected, with no trailing bytes.
    EXPECT_EQ(dib.size(), bitsAt + stride * static_cast<std::size_t>(height));
    const std::uint32_t sizeImage = readLe(dib, 20, 4);
    // For BI_RGB, biSizeImage may be left 0; otherwise it must equal the row bytes.
    EXPECT_TRUE(sizeImage == 0 || sizeImage == stride * static_cast<std::size_t>(height));
    // Even after a failed EXPECT above, this stops the row loop from reading past the end of a
    // short image.
    if (dib.size() < bitsAt + stride * static_cast<std::size_t>(height)) return pixels;

    // Each palette colour becomes grey by averaging blue, green and red. For example, white (255,
    // 255, 255) gives 255 and black gives 0, so the palette, not the bit value, decides which is
    // dark.
    std::uint8_t palette[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t entry = 40 + i * 4;  // blue, green, red, reserved
        palette[i] = static_cast<std::uint8_t>((dib[entry] + dib[entry + 1] + dib[entry + 2]) / 3);
    }
    pixels.width = width;
    pixels.height = height;
    pixels.grey.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // The rows are stored bottom-up, so top row y sits at stored row height − 1 − y.
        const std::size_t row = bitsAt + stride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // The most significant bit is the leftmost pixel. For example, x = 9 reads byte 1,
            // shifted right by 6.
            const bool bit = (dib[row + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
            pixels.grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)] = palette[bit ? 1 : 0];
        }
    }
    return pixels;
}

// The symbol as a printer puts it on white paper: each pixel enlarged to scale × scale, with a
// white margin.
Pixels onPaper(const Pixels& symbol, int scale, int margin) {
    Pixels paper;
    // For example, a symbol 77 pixels wide at scale 3 with margin 20 gives 231 + 40 = 271.
    paper.width = symbol.width * scale + 2 * margin;
    paper.height = symbol.height * scale + 2 * margin;
    // Filling with 255 first leaves the margins white without writing them.
    paper.grey.assign(
        static_cast<std::size_t>(paper.width) * static_cast<std::size_t>(paper.height), 255);
    // Each paper pixel inside the margin maps back to its symbol pixel by integer division, so
    // each symbol pixel becomes a scale × scale block.
    for (int y = 0; y < paper.height - 2 * margin; ++y) {
        for (int x = 0; x < paper.width - 2 * margin; ++x) {
            paper
                .grey[static_cast<std::size_t>(y + margin) * static_cast<std::size_t>(paper.width) +
                      static_cast<std::size_t>(x + margin)] = symbol.at(x / scale, y / scale);
        }
    }
    return paper;
}

// The symbol is enlarged three times with a 20-pixel white border before reading. The hints
// restrict the reader to PDF417 and let it try harder.
ZXing::Result readPdf417(const Pixels& pixels) {
    const Pixels paper = onPaper(pixels, 3, 20);
    const ZXing::ImageView view(paper.grey.data(), paper.width, paper.height,
                                ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417).setTryHarder(true);
    return ZXing::ReadBarcode(view, hints);
}

// A segment record as the printing puts it together: the fixed header, the record length and
// compressed bytes (here random ones).
Bytes segmentRecord(std::size_t payloadBytes) {
    // The field widths of the format add up to 65 characters, so 65 + payloadBytes is the whole
    // record length written into the last field. For example, a 550-byte payload writes 615. A
    // payload of 2000 makes that field four digits wide, so the header grows to 66 and still fits
    // the 80-byte buffer.
    char header[80];
    const int length =
        std::snprintf(header, sizeof header, "417IZENO21%8s%20s%3d%3d%2d%2d%4d%4d%1d%1d%4d%3zu",
                      "1A2B3C4D", "TESTFORM", 1, 0, 3, 1, 1, 1, 1, 1, 3000, 65 + payloadBytes);
    Bytes record(header, header + length);
    // The fixed seed gives the same payload bytes on every run, so a failing case repeats.
    std::mt19937 generator(20240417);
    for (std::size_t i = 0; i < payloadBytes; ++i) {
        record.push_back(static_cast<std::uint8_t>(generator() & 0xFF));
    }
    return record;
}

// Each value 0 to 255 appears once, in order.
Bytes allByteValues() {
    Bytes bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

// The bytes of the string, without a terminating NUL.
Bytes textBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// This fixture shares the one program library. It adds only the checks that must pass before any
// encoder pointer may be called.
class PdfencTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp stops the test body from running, so no nullptr pointer is
        // called.
        ASSERT_TRUE(programLibrary().loaded()) << programLibrary().error();
        ASSERT_TRUE(encoder_.complete()) << "an encoder call is missing from the library";
    }
    // This is built before SetUp runs. If the library failed to load, every pointer is nullptr,
    // and SetUp's second check then stops the test.
    Encoder encoder_{programLibrary()};
};

struct RecordCase {
    const char* name;
    Bytes bytes;
};

TEST_F(PdfencTest, SymbolCarriesTheRecordBytesAtLevel4AndAspectOneToThree) {
    // The cases cover one byte, text with CR LF, every byte value, NUL bytes only, and
    // record-sized binary data, so the byte-exact read-back below tests more than printable text.
    const RecordCase cases[] = {
        {"one byte", textBytes("A")},
        {"ASCII line", textBytes("0A0001C0010000=12345678-2-42\r\n0A0001C0020000=Minta Kft.\r\n")},
        {"all 256 byte values", allByteValues()},
        {"NUL bytes only", Bytes(40, 0)},
        {"record with 550-byte payload", segmentRecord(550)},
        {"~1000-byte record", segmentRecord(935)},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Sequence sequence = runProgramSequence(encoder_, c.bytes);
        // The failed call's name is compared with an empty string, so a failure shows which call
        // it was and its code.
        ASSERT_EQ(sequence.failedCall, "") << "code " << sequence.code;
        const PDFDetails& details = sequence.details;
        EXPECT_EQ(details.ecc_level, 4);

        const Pixels pixels = pixelsOfDib(sequence.image);
        ASSERT_FALSE(pixels.grey.empty());
        EXPECT_EQ(pixels.width, details.width);
        EXPECT_EQ(pixels.height, details.height);
        // One module a pixel, rows three pixels high, a quiet zone of two pixels all round:
        // start, stop and row indicators take 69 modules, each data column 17.
        EXPECT_EQ(pixels.width, 17 * details.columns + 69 + 4);
        // For example, 20 rows give 3 × 20 + 4 = 64 pixels; with 5 columns the width is 17 × 5 +
        // 69 + 4 = 158.
        EXPECT_EQ(pixels.height, 3 * details.rows + 4);
        // The top and bottom pixel rows must be all white. That is the quiet zone the height
        // formula allows for.
        for (int x = 0; x < pixels.width; ++x) {
            ASSERT_EQ(pixels.at(x, 0), 255) << "quiet zone at top, x " << x;
            ASSERT_EQ(pixels.at(x, pixels.height - 1), 255) << "quiet zone at bottom, x " << x;
        }

        // The quiet zone is left out of the ratio. For example, 20 rows and 5 columns give 60 /
        // 154 ≈ 0.39, inside the 1/4.5 to 1/2 range allowed for the "1:3" setting.
        const double aspect = static_cast<double>(pixels.height - 4) / (pixels.width - 4);
        EXPECT_GT(aspect, 1.0 / 4.5) << details.rows << " rows × " << details.columns << " columns";
        EXPECT_LT(aspect, 1.0 / 2.0) << details.rows << " rows × " << details.columns << " columns";

        // The read-back is byte for byte, so lost, added or changed bytes all fail here.
        const ZXing::Result read = readPdf417(pixels);
        ASSERT_TRUE(read.isValid()) << ZXing::ToString(read.error());
        EXPECT_EQ(read.format(), ZXing::BarcodeFormat::PDF417);
        const ZXing::ByteArray& decoded = read.bytes();
        EXPECT_EQ(Bytes(decoded.begin(), decoded.end()), c.bytes);
        // zxing reports the error-correction level as a string.
        EXPECT_EQ(read.ecLevel(), "4");
    }
}

// The same 550-byte record is encoded at three aspects. Only the order of the height-to-width
// ratios is checked, plus that "1:1" comes within 0.35 of square.
TEST_F(PdfencTest, AspectSettingSteersTheColumns) {
    const Bytes record = segmentRecord(550);
    const Sequence wide = runProgramSequence(encoder_, record, "1:3");
    const Sequence square = runProgramSequence(encoder_, record, "1:1");
    const Sequence tall = runProgramSequence(encoder_, record, "3:1");
    ASSERT_EQ(wide.failedCall + square.failedCall + tall.failedCall, "");
    // Uses the details' sizes minus the 4 pixels of quiet zone, as the first test does.
    const auto ratio = [](const PDFDetails& d) {
        return static_cast<double>(d.height - 4) / (d.width - 4);
    };
    EXPECT_LT(ratio(wide.details), ratio(square.details));
    EXPECT_LT(ratio(square.details), ratio(tall.details));
    EXPECT_NEAR(ratio(square.details), 1.0, 0.35);
}

// The accepted ECC levels bound the range: 0 and 8 are accepted, while −1 and 9 are refused.
// Aspects must be two positive integers joined by a colon with nothing after them, and "12345:1"
// is refused as well.
TEST_F(PdfencTest, SettingsOutOfRangeAreRefused) {
    EXPECT_EQ(encoder_.outputAsDibFile(1, "symbol.bmp"), PDFENC_ERR_UNSUPPORTED);
    EXPECT_EQ(encoder_.outputAsDibFile(0, nullptr), PDFENC_OK);
    for (const int level : {-1, 9, 100}) {
        EXPECT_EQ(encoder_.setEccLevel(level), PDFENC_ERR_ARGUMENT) << "level " << level;
    }
    for (const int level : {0, 8}) EXPECT_EQ(encoder_.setEccLevel(level), PDFENC_OK);
    for (const char* aspect :
         {"", "1", "1:", ":3", "0:3", "1:0", "-1:3", "a:b", "1:3x", "1;3", "12345:1"}) {
        EXPECT_EQ(encoder_.setAspect(aspect), PDFENC_ERR_ARGUMENT) << '"' << aspect << '"';
    }
    EXPECT_EQ(encoder_.setAspect(nullptr), PDFENC_ERR_ARGUMENT);
    EXPECT_EQ(encoder_.setAspect("2:5"), PDFENC_OK);

    // A value-initialised object has kind 0. The last check uses that to see that no refused call
    // touched it.
    PDFMemoryObject object{};
    std::uint8_t block = 0;
    // Kind 3 is neither PDFENC_MEMORY_INPUT nor PDFENC_MEMORY_OUTPUT.
    EXPECT_EQ(encoder_.makeMemoryObject(&object, 3, &block), PDFENC_ERR_ARGUMENT);
    EXPECT_EQ(encoder_.makeMemoryObject(&object, PDFENC_MEMORY_INPUT, nullptr),
              PDFENC_ERR_ARGUMENT);
    EXPECT_EQ(encoder_.makeMemoryObject(nullptr, PDFENC_MEMORY_INPUT, &block), PDFENC_ERR_ARGUMENT);
    EXPECT_EQ(object.kind, 0) << "a refused call must leave the object unmade";
}

// Encodes a record successfully, so that a failure afterwards shows whether the old symbol
// is dropped.
void encodeSomething(const Encoder& encoder) {
    // An ASSERT in a void helper returns only from the helper. The calling test goes on, with the
    // failure recorded.
    ASSERT_EQ(runProgramSequence(encoder, textBytes("earlier symbol")).failedCall, "");
}

// Before each failing encode a good symbol is made. The following details and image calls must
// then answer out of order, which shows the failed encode dropped that symbol.
TEST_F(PdfencTest, FailedEncodeLeavesNoSymbolBehind) {
    // These objects point into the vectors declared here. The vectors must outlive the loop, where
    // the same objects are used for every case.
    Bytes record = textBytes("417IZENO21");
    PDFMemoryObject input{};
    ASSERT_EQ(encoder_.makeMemoryObject(&input, PDFENC_MEMORY_INPUT, record.data()), PDFENC_OK);
    Bytes output(64, 0);
    PDFMemoryObject outputObject{};
    ASSERT_EQ(encoder_.makeMemoryObject(&outputObject, PDFENC_MEMORY_OUTPUT, output.data()),
              PDFENC_OK);
    // This object is never passed to MakeMemoryObject, so its kind stays 0.
    PDFMemoryObject unmade{};
    Bytes tooLong = segmentRecord(2000);  // more than one symbol holds
    PDFMemoryObject tooLongInput{};
    ASSERT_EQ(encoder_.makeMemoryObject(&tooLongInput, PDFENC_MEMORY_INPUT, tooLong.data()),
              PDFENC_OK);

    struct Failure {
        const char* name;
        const PDFMemoryObject* object;
        int32_t length;
        int code;
    };
    const Failure failures[] = {
        {"zero length", &input, 0, PDFENC_ERR_ARGUMENT},
        {"negative length", &input, -5, PDFENC_ERR_ARGUMENT},
        {"no object", nullptr, 10, PDFENC_ERR_ARGUMENT},
        {"object never made", &unmade, 10, PDFENC_ERR_ORDER},
        {"output object as input", &outputObject, 10, PDFENC_ERR_ORDER},
        {"too long for one symbol", &tooLongInput, static_cast<int32_t>(tooLong.size()),
         PDFENC_ERR_ENCODE},
    };
    // Each case runs on the shared library, after a successful encode of its own.
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        encodeSomething(encoder_);
        ASSERT_EQ(encoder_.setEccLevel(4), PDFENC_OK);
        EXPECT_EQ(encoder_.encode(f.object, f.length), f.code);
        PDFDetails details{};
        EXPECT_EQ(encoder_.getDetails(&details), PDFENC_ERR_ORDER);
        EXPECT_EQ(encoder_.makeImage(&outputObject, static_cast<int32_t>(output.size())),
                  PDFENC_ERR_ORDER);
    }
}

// Checks how the image step treats refused arguments before a good run, then that a second image
// of the same symbol is identical.
TEST_F(PdfencTest, MakeImageNeedsAnOutputObjectLargeEnough) {
    Bytes record = textBytes("417IZENO21 image buffer");
    PDFMemoryObject input{};
    ASSERT_EQ(encoder_.makeMemoryObject(&input, PDFENC_MEMORY_INPUT, record.data()), PDFENC_OK);
    ASSERT_EQ(encoder_.encode(&input, static_cast<int32_t>(record.size())), PDFENC_OK);
    PDFDetails details{};
    ASSERT_EQ(encoder_.getDetails(&details), PDFENC_OK);
    // Above 48 bytes, the image can hold header and palette, and readLe at offset 0 stays in
    // bounds.
    ASSERT_GT(details.image_size, 48u);
    EXPECT_EQ(encoder_.getDetails(nullptr), PDFENC_ERR_ARGUMENT);

    // The 0xAA fill shows whether any refused call wrote into the buffer.
    Bytes buffer(details.image_size, 0xAA);
    PDFMemoryObject output{};
    ASSERT_EQ(encoder_.makeMemoryObject(&output, PDFENC_MEMORY_OUTPUT, buffer.data()), PDFENC_OK);
    const auto size = static_cast<int32_t>(buffer.size());
    // Being one byte short is a buffer error. A negative size is an argument error, and an input
    // object given as output is out of order.
    EXPECT_EQ(encoder_.makeImage(&output, size - 1), PDFENC_ERR_BUFFER);
    EXPECT_EQ(encoder_.makeImage(&output, -1), PDFENC_ERR_ARGUMENT);
    EXPECT_EQ(encoder_.makeImage(&input, size), PDFENC_ERR_ORDER);
    EXPECT_EQ(encoder_.makeImage(nullptr, size), PDFENC_ERR_ARGUMENT);
    EXPECT_EQ(buffer, Bytes(details.image_size, 0xAA)) << "a refused call wrote into the buffer";

    ASSERT_EQ(encoder_.makeImage(&output, size), PDFENC_OK);
    // The first four bytes hold 40, the info-header size, so the image starts with the DIB header
    // and has no file header.
    EXPECT_EQ(readLe(buffer, 0, 4), 40u);
    // The symbol stays until the next encode: a second image is the same.
    Bytes again(details.image_size, 0);
    PDFMemoryObject againOutput{};
    ASSERT_EQ(encoder_.makeMemoryObject(&againOutput, PDFENC_MEMORY_OUTPUT, again.data()),
              PDFENC_OK);
    ASSERT_EQ(encoder_.makeImage(&againOutput, size), PDFENC_OK);
    EXPECT_EQ(again, buffer);
}

// A second copy of the library under another name is loaded apart from the first, with its
// own fresh state: as at program start, before any encode.
TEST(PdfencFreshLibrary, DetailsAndImageBeforeAnyEncodeAreOutOfOrder) {
    // The process id in the folder name keeps concurrent runs from sharing the copy.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zeno-pdfenc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / "libpdfenc-fresh.so";
    // overwrite_existing lets a copy left by an earlier run with the same process id be replaced.
    std::filesystem::copy_file(zeno::test::programFolderFile("libpdfenc.so"), copy,
                               std::filesystem::copy_options::overwrite_existing);
    {
        // This inner scope closes the copy (dlclose in the destructor) before its folder is
        // removed.
        const LoadedLibrary library(copy.string());
        ASSERT_TRUE(library.loaded()) << library.error();
        const Encoder encoder(library);
        ASSERT_TRUE(encoder.complete());
        PDFDetails details{};
        EXPECT_EQ(encoder.getDetails(&details), PDFENC_ERR_ORDER);
        // 4096 bytes: only the order is checked here, not the size.
        Bytes buffer(4096, 0);
        PDFMemoryObject output{};
        ASSERT_EQ(encoder.makeMemoryObject(&output, PDFENC_MEMORY_OUTPUT, buffer.data()),
                  PDFENC_OK);
        EXPECT_EQ(encoder.makeImage(&output, static_cast<int32_t>(buffer.size())),
                  PDFENC_ERR_ORDER);
    }
    // Removes the copy and its folder, including after a failed EXPECT.
    std::filesystem::remove_all(folder);
}

}  // namespace
