// The records of a page: the header byte for byte, its widened fields with a true length, and
// how a payload is cut into segments for the symbols a page holds.
#include <gtest/gtest.h>

#include "platform/bzip2.h"
#include "print/barcode/barcode_records.h"

#include <string>

namespace zeno::print::barcode {
namespace {

// Builds the header behind the golden record string below. formVersion 1 << 8 shows there as "  1
// 0", page count 5 as " 5", position 2 as " 2" and text length 812 as " 812".
RecordHeader goldenHeader() {
    RecordHeader h;
    h.printCode = "0KZ3M9TA";
    h.formId = "Z0101";
    h.formVersion = 1 << 8;
    h.pageCount = 5;
    h.pagePosition = 2;
    h.textLength = 812;
    return h;
}

// The header is 65 characters: the record count and 1-based index sit at 56-57, the text length at
// 58-61, and the whole record length at 62-64 (65 + 300 = 365). The payload follows unchanged.
TEST(BarcodeRecords, goldenHeader) {
    const std::string payload(300, '\x9c');
    const std::string record = segmentRecord(goldenHeader(), payload);
    EXPECT_EQ(record.substr(0, 65),
              "417IZENO210KZ3M9TA               Z0101  1  0 5 2   1   111 812365");
    EXPECT_EQ(record.substr(65), payload);
}

// Each case pushes one field past its normal width. The header grows to 66 characters, and the
// length field must count that extra character: 66 + 300 = 366.
TEST(BarcodeRecords, overflowingFieldsWidenAndTheLengthStaysTrue) {
    struct Case {
        const char* name;
        void (*change)(RecordHeader&);
    };
    const Case cases[] = {
        {"position not found", [](RecordHeader& h) { h.pagePosition = kPositionNotFound; }},
        {"text length", [](RecordHeader& h) { h.textLength = 12455; }},
        {"page count", [](RecordHeader& h) { h.pageCount = 100; }},
        {"form id", [](RecordHeader& h) { h.formId = "ABCDEFGHIJKLMNOPQRSTU"; }},
    };
    for (const Case& c : cases) {
        RecordHeader h = goldenHeader();
        c.change(h);
        const std::string record = segmentRecord(h, std::string(300, 'x'));
        EXPECT_EQ(record.size(), 366U) << c.name;
        EXPECT_EQ(record.substr(63, 3), "366") << c.name;  // the header one character longer
    }
    RecordHeader h = goldenHeader();
    h.textLength = 12455;
    // The 5-digit text length takes the place of " 812", so the length field moves one position to
    // the right.
    EXPECT_EQ(segmentRecord(h, std::string(300, 'x')).substr(0, 66),
              "417IZENO210KZ3M9TA               Z0101  1  0 5 2   1   11112455366");
    h = goldenHeader();
    h.pagePosition = kPositionNotFound;
    // kPositionNotFound prints as "255", widening the position field. With an empty payload the
    // record length is 66, printed as " 66" in a 3-character field.
    EXPECT_EQ(segmentRecord(h, {}).substr(0, 66),
              "417IZENO210KZ3M9TA               Z0101  1  0 5255   1   111 812 66");
}

TEST(BarcodeRecords, segmentsForTheSymbolsAPageHolds) {
    struct Case {
        std::size_t payload;
        int capacity;  // portrait A4 2, landscape 3, 1600 wide 4
        int records;
        bool empty;
    };
    // The cases show up to 550 payload bytes per record. Above capacity × 550 bytes (1101 at 2,
    // 2201 at 4), the page gets a single record with no payload, and emptyPayloadFallback is set.
    const Case cases[] = {
        {550, 2, 1, false},  {551, 2, 2, false},  {1100, 2, 2, false}, {1101, 2, 1, true},
        {1200, 3, 3, false}, {2200, 4, 4, false}, {2201, 4, 1, true},  {550, 4, 1, false},
    };
    for (const Case& c : cases) {
        std::string payload(c.payload, '\0');
        // The byte pattern repeats every 251 bytes, and 550 % 251 = 48. Segments joined in the
        // wrong order therefore fail the comparison.
        for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i % 251);
        const PageRecords page = pageRecords(goldenHeader(), payload, c.capacity);
        SCOPED_TRACE(std::to_string(c.payload) + " bytes, " + std::to_string(c.capacity));
        ASSERT_EQ(page.records.size(), static_cast<std::size_t>(c.records));
        EXPECT_EQ(page.emptyPayloadFallback, c.empty);
        std::string joined;
        for (std::size_t i = 0; i < page.records.size(); ++i) {
            const std::string& record = page.records[i];
            EXPECT_EQ(record.substr(56, 2), std::to_string(c.records) + std::to_string(i + 1));
            EXPECT_EQ(record.substr(58, 4), " 812") << "the text length is kept";
            // The length field at 62-64 must equal the size of this segment's own record, not of
            // the whole payload.
            EXPECT_EQ(std::stoul(record.substr(62, 3)), record.size());
            joined += record.substr(65);
        }
        EXPECT_EQ(joined, c.empty ? std::string() : payload);
    }
}

TEST(BarcodeRecords, pageTextIsOneBzip2Stream) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "0A0001A" + std::to_string(i) + "=" + std::to_string(i * 7919) + "\r\n";
    const PageRecords page = pageTextRecords(goldenHeader(), text, 2);
    std::string joined;
    for (const auto& record : page.records) joined += record.substr(65);
    ASSERT_FALSE(joined.empty());
    // The concatenated segments must form one bzip2 stream at level 9 of the whole text, not one
    // stream per segment.
    EXPECT_EQ(joined, bzip2::compress(text, 9));
    EXPECT_EQ(bzip2::decompress(joined, text.size()).value_or(""), text);
}

TEST(BarcodeRecords, printCodeFromTheDataFileName) {
    // The code is the part of the file name after the underscore.
    EXPECT_EQ(printCodeOf("/home/u/Z0101_0KZ3M9TA.dat"), "0KZ3M9TA");
    // A stem shorter than 8 characters is padded with underscores.
    EXPECT_EQ(printCodeOf("mentes/abc.elk"), "abc_____");
    EXPECT_EQ(printCodeOf("12345678.kat"), "12345678");
    // An empty name yields a fixed code.
    EXPECT_EQ(printCodeOf(""), "1A2B3C4D");
}

}  // namespace
}  // namespace zeno::print::barcode
