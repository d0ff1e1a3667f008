// The records a page's symbols carry: the page text compressed into one bzip2 stream (block
// size 9), cut into segments of at most 550 bytes, each behind a fixed header. A page holds
// base-block width / 350 symbols; a payload that needs more gets one record with an empty
// payload. Every header field keeps its width while its value fits and widens when it does not;
// the record-length field always tells the record's true length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zeno::form {
class TNY;
class TPG;
}  // namespace zeno::form

namespace zeno::print::barcode {

inline constexpr std::size_t kSegmentBytes = 550;
inline constexpr int kSymbolPitch = 350;  // design units of page width per symbol
inline constexpr int kPositionNotFound = 255;

// The header fields of a page's records; segmentCount and segmentNumber are set per record.
struct RecordHeader {
    std::string printCode;  // PrintCode, 8 characters
    std::string formId;
    int formVersion = 0;  // major × 256 + minor
    int pageCount = 0;
    int pagePosition = kPositionNotFound;  // from 1
    int instanceCount = 1;
    int instanceNumber = 1;  // from 1
    int segmentCount = 1;
    int segmentNumber = 1;
    int textLength = 0;  // bytes of the page text before compression
};

// PrintCode of a data file: the 8 characters before its extension (".dat", ".elk", …), a
// shorter name padded with "_"; "1A2B3C4D" for no file (an empty form).
std::string printCodeOf(const std::filesystem::path& dataFile);

// The header of the page as it shows its current instance.
RecordHeader pageHeader(const form::TNY& form, const form::TPG& page, std::string printCode,
                        int textLength);

// One record: the header, the record length and the payload part.
std::string segmentRecord(const RecordHeader& header, std::string_view payload);

// How many symbols the page holds: its base block's width / 350.
int symbolCapacity(const form::TPG& page);

// The page's records for a compressed payload.
struct PageRecords {
    std::vector<std::string> records;
    std::vector<std::size_t> payloadBytes;  // of each record
    bool emptyPayloadFallback = false;      // the payload needed more symbols than the page holds
};
PageRecords pageRecords(const RecordHeader& header, std::string_view payload, int capacity);

// The records of the page text: compressed with bzip2 -9, then as pageRecords.
PageRecords pageTextRecords(const RecordHeader& header, std::string_view pageText, int capacity);

// Everything the page carries as it shows its current instance: its text (page_text.h, with
// the "$os" fields of the form's algorithm) and its records.
struct PageBarcodeData {
    std::string text;
    PageRecords records;
};
PageBarcodeData pageBarcodeData(const form::TNY& form, const form::TPG& page, std::string printCode,
                                const std::set<std::uint16_t>& osFields);

}  // namespace zeno::print::barcode
