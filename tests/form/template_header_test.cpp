// The template header: chunked texts, the checksum, the header-only readers, the header's values
// in the form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/template_header.h"
#include "form/template_reader.h"
#include "form/template_writer.h"
#include "form_test_support.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace zeno::form::test {
namespace {

using text::W;

// Each case pairs a text length with its expected chunks as (length byte, data bytes). A chunk
// that ends the text has its own size as the length byte, up to 254. A chunk that is followed by
// more is marked 255 and carries 254 data bytes. So 300 bytes become 255 plus 254 bytes, then 46
// plus the last 46. 254 bytes fit one closing chunk, 255 bytes need a second chunk of 1, and an
// empty text is the single byte 0.
TEST(TemplateBytes, ChunkedTextsAreByteExact) {
    struct Case {
        std::size_t length;
        std::vector<std::pair<unsigned char, std::size_t>> chunks;  // length byte, data bytes
    };
    const Case cases[] = {
        {0, {{0, 0}}},
        {254, {{254, 254}}},
        {255, {{255, 254}, {1, 1}}},
        {300, {{255, 254}, {46, 46}}},
        {508, {{255, 254}, {254, 254}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text;
        // The letters cycle a to z, so a byte shifted from one chunk into the next changes the
        // comparison.
        for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        std::string expected;
        std::size_t at = 0;
        // Builds the expected bytes by putting each length byte before the next slice of the text.
        for (const auto& [lengthByte, size] : c.chunks) {
            expected += static_cast<char>(lengthByte);
            expected += text.substr(at, size);
            at += size;
        }
        ByteWriter out;
        out.chunkedText(text);
        EXPECT_EQ(out.bytes(), expected);
        // Trailing bytes follow the chunks, so the reader must find the end from the length bytes
        // alone; position() must then equal the chunked size, not the buffer size.
        const std::string followed = expected + "rest";
        ByteReader in(followed);
        EXPECT_EQ(in.chunkedText(), text);
        EXPECT_EQ(in.position(), expected.size());
    }
}

// Every cut input ends inside a chunk. The empty one lacks even a length byte, "\x05abc" promises
// five bytes but holds three, "\xFF" promises 254, and a lone 1 has no data byte. Each must raise
// TemplateError instead of returning a shorter text.
TEST(TemplateBytes, ReadingPastTheEndThrows) {
    const std::string cut[] = {"",
                               "\x05"
                               "abc",
                               "\xFF"
                               "abc",
                               std::string("\x01", 1)};
    for (const std::string& bytes : cut) {
        ByteReader in(bytes);
        EXPECT_THROW(in.chunkedText(), TemplateError);
    }
    // Three bytes hold one u16, read with the first byte high (0x12, 0x34 give 0x1234). A second
    // u16 would need a fourth byte, so it must throw.
    const std::string three("\x12\x34\x56", 3);
    ByteReader in(three);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_THROW(in.u16(), TemplateError);
}

// The CRC-32 as Python's zlib computes it over the file with the checksum bytes zeroed.
std::uint32_t pythonCrc(const std::filesystem::path& file, std::size_t offset) {
    // Runs python3 as an independent reference: it zeroes the four bytes at offset, prints
    // zlib.crc32 of the whole file, and the printed number is parsed from standard output. A
    // failed run is reported through EXPECT_EQ, but stoul is still reached and throws if the
    // output holds no number.
    process::Options options;
    options.captureOutput = true;
    options.timeoutMs = 30000;
    const std::string script =
        "import sys, zlib\n"
        "data = bytearray(open(sys.argv[1], 'rb').read())\n"
        "offset = int(sys.argv[2])\n"
        "data[offset:offset + 4] = bytes(4)\n"
        "print(zlib.crc32(bytes(data)))\n";
    const process::Result result =
        process::run("python3", {"-c", script, file.string(), num::formatInt(offset)}, options);
    EXPECT_EQ(result.exitCode, 0) << result.error << result.standardError;
    return static_cast<std::uint32_t>(std::stoul(result.standardOutput));
}

TEST(TemplateHeader, StoredChecksumIsZlibCrcOverTheFileWithItZeroed) {
    FormBuilder b;
    TPG& page = b.page("1");
    b.field(page, 1, "a", 0);
    b.form.FormId = "0608A";
    TNY& form = b.done();
    const std::string file = writeTemplate(form, LocalDateTime{{2025, 3, 4}, {5, 6, 7}});
    // Right after the first byte, the creation time is written as a chunked text: the length byte
    // 0x13 (19), then the 19 characters of "2025.03.04.05:06:07".
    ASSERT_EQ(file.substr(1, 20), std::string("\x13") + "2025.03.04.05:06:07");
    ByteReader in(file);
    const TemplateHeader header = readTemplateHeader(in);
    // readTemplateHeader reports where the checksum lies, and here it must be byte 25, which pins
    // the header layout.
    ASSERT_EQ(header.checksumOffset, 25u);

    // The bytes go to disk so the python3 script can read them. Both that script and
    // templateChecksum must match the stored value, which makes it a plain zlib CRC-32 taken with
    // its own four bytes zeroed.
    TempDir dir;
    writeFile(dir / "t.bev", file);
    EXPECT_EQ(header.record.Checksum, pythonCrc(dir / "t.bev", 25));
    EXPECT_EQ(header.record.Checksum, templateChecksum(file, 25));
}

TEST(TemplateHeader, HeaderOnlyReaders) {
    TempDir dir;
    // readTemplateHeaderFile reads only the header from a file. The long-remark header carries a
    // 100000-byte remark, so it spans many chunks and is longer than the reader's first read.
    const std::string good = header();
    std::string otherMarker = good;
    // Changing the first byte leaves a whole header but no template marker, so FormId is still
    // filled while isTemplate() is false.
    otherMarker[0] = 'X';
    TNYRec longRemark;
    longRemark.Remark = std::string(100000, 'r');
    longRemark.FormId = "HOSSZU";
    ByteWriter longHeader;
    writeTemplateHeader(longHeader, longRemark, {});
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // none: no file
        bool listing;
        bool lookup;
        const char* formId;  // filled by the lookup; "" when not filled
    };
    const Case cases[] = {
        {"missing file", std::nullopt, false, false, ""},
        {"empty file", "", false, false, ""},
        {"a template", good + "B", true, true, "T0001"},
        {"first byte not N", otherMarker, false, false, "T0001"},
        {"header cut short", good.substr(0, good.size() - 4), false, false, ""},
        {"a header longer than the first read", longHeader.bytes(), true, true, "HOSSZU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir / "sablon.bev";
        // Every case reuses one path, so the previous file is removed first; the missing-file case
        // then really finds no file.
        std::filesystem::remove(file);
        if (c.bytes) writeFile(file, *c.bytes);
        const TemplateHeaderRead read = readTemplateHeaderFile(file);
        // listing and lookup are both compared with the same isTemplate() result, so every case
        // must give them equal values.
        EXPECT_EQ(read.isTemplate(), c.listing);
        EXPECT_EQ(read.isTemplate(), c.lookup);
        EXPECT_EQ(read.value.FormId, c.formId);
        // A whole header is read whatever its first byte; the others say why not.
        EXPECT_EQ(read.ok, std::string_view(c.formId) != "");
        // ok and an empty message go together: a failed read always carries a reason, and a
        // successful one carries none.
        EXPECT_EQ(read.message.empty(), read.ok);
    }
}

TEST(TemplateHeader, HeaderValuesGoIntoTheForm) {
    struct Case {
        const char* remark;
        const char* templateNumber;
        std::string formRemark;
        std::string submissionClass;
        int number;
    };
    // The remark "eZeno:" followed by text puts that text's first character into SubmissionClass
    // and leaves FormRemark empty, so "eZeno:23" gives "2" and "eZeno:" alone gives "". Any other
    // remark goes whole into FormRemark. TemplateNumber takes 12 or -1 as written, and is -1 for
    // both "x" and "99999999999".
    const Case cases[] = {
        {"eZeno:1", "12", "", "1", 12},
        {"eZeno:", "-1", "", "", -1},
        {"eZeno:23", "x", "", "2", -1},
        {"Bármi más", "99999999999", W("Bármi más"), "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remark);
        TNYRec record;
        record.CreatedAt = "2024.01.02.03:04:05";
        record.HeaderWord = 0xBEEF;
        record.NextDataId = 40;
        record.TemplateNumber = c.templateNumber;
        record.FormVersion = 0x0203;
        record.Remark = W(c.remark);
        record.FormId = "0608M";
        // Each position stands for one known common item, and its value becomes that item's
        // DataEdit. The unused middle position makes no item, so the third entry's 9 lands on the
        // second loaded item.
        const std::vector<std::uint16_t> items = {7, kNoCommonItem, 9};
        ByteWriter out;
        writeTemplateHeader(out, record, items);
        TNY form;
        EXPECT_TRUE(loadTemplate(form, out.bytes()).isTemplate());
        EXPECT_EQ(form.FormId, "0608M");
        // FormVersion 0x0203 reads as "2.3", high byte first, low byte second.
        EXPECT_EQ(form.formVersionText(), "2.3");
        EXPECT_EQ(form.HeaderWord, 0xBEEF);
        EXPECT_EQ(form.NextDataId, 40);
        EXPECT_EQ(form.TemplateNumber, c.number);
        EXPECT_EQ(form.FormRemark, c.formRemark);
        EXPECT_EQ(form.SubmissionClass, c.submissionClass);
        ASSERT_EQ(form.CommonItems().size(), 2u);  // the unused position makes no item
        EXPECT_EQ(form.CommonItems()[0]->props().Name, W("Adózó adószáma"));
        EXPECT_EQ(form.CommonItems()[1]->props().Name, W("Bevallási időszak kezdete"));
        EXPECT_EQ(form.CommonItems()[1]->props().Category, W("Bevallási adatok"));
        EXPECT_EQ(form.CommonItems()[1]->props().DataEdit, 9);
        EXPECT_TRUE(form.CommonItems()[1]->props().Capability);
    }
}

TEST(TemplateHeader, EntriesBeyondTheKnownItemsAreSkipped) {
    // Sixty entries are given but only 56 items are made: the entries past the known item list are
    // dropped, and the load still succeeds.
    const std::vector<std::uint16_t> items(60, 5);
    TNY form;
    EXPECT_TRUE(loadTemplate(form, header(items)).isTemplate());
    EXPECT_EQ(form.CommonItems().size(), 56u);
}

}  // namespace
}  // namespace zeno::form::test
