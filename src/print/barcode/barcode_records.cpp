/*
 * Builds the text records that a page's PDF417 symbols carry. pageBarcodeData ties the steps
 * together: it takes the page text, builds a header from the form and page, then calls
 * pageTextRecords. That compresses the text with bzip2 and lets pageRecords cut it into
 * kSegmentBytes segments, each written by segmentRecord behind a fixed-width header.
 * symbolCapacity limits the segment count. A payload that is empty or needs too many segments
 * yields a single header-only record.
 */
#include "print/barcode/barcode_records.h"

#include "form/form_model.h"
#include "platform/bzip2.h"
#include "print/barcode/page_text.h"

namespace zeno::print::barcode {
namespace {

constexpr int kBzipBlockSize = 9;

constexpr std::size_t kPrintCodeLength = 8;

}  // namespace

std::string printCodeOf(const std::filesystem::path& dataFile) {
    if (dataFile.empty()) return "1A2B3C4D";
    std::string stem = dataFile.stem().string();
    // Keeps the last 8 characters of a longer stem and pads a shorter one with '_': "ABCDEFGHIJ"
    // gives "CDEFGHIJ", and "AB" gives "AB______".
    if (stem.size() > kPrintCodeLength) stem.erase(0, stem.size() - kPrintCodeLength);
    stem.resize(kPrintCodeLength, '_');
    return stem;
}

RecordHeader pageHeader(const form::TNY& form, const form::TPG& page, std::string printCode,
                        int textLength) {
    RecordHeader header;
    header.printCode = std::move(printCode);
    header.formId = form.FormId;
    header.formVersion = form.FormVersion;
    header.pageCount = static_cast<int>(form.pages().size());
    // Finds the page's 1-based position by address. A page not among the form's pages leaves
    // pagePosition at kPositionNotFound (255).
    for (std::size_t i = 0; i < form.pages().size(); ++i) {
        if (form.pages()[i].get() == &page) header.pagePosition = static_cast<int>(i) + 1;
    }
    // A static page counts as one instance. A dynamic page reports its count and turns its 0-based
    // CurrentInstance into a 1-based number.
    header.instanceCount = page.Dynamic() ? page.InstanceCount : 1;
    header.instanceNumber = page.Dynamic() ? page.CurrentInstance + 1 : 1;
    header.textLength = textLength;
    return header;
}

std::string segmentRecord(const RecordHeader& h, std::string_view payload) {
    std::string record = "417IZENO21";
    // Right-aligns the value by padding spaces on the left. A longer value is appended whole, so
    // the field widens instead of being cut.
    const auto put = [&record](std::string_view value, std::size_t width) {
        if (value.size() < width) record.append(width - value.size(), ' ');
        record += value;
    };
    const auto putNumber = [&put](int value, std::size_t width) {
        put(std::to_string(value), width);
    };
    put(h.printCode, 8);
    put(h.formId, 20);
    // The version is split into major and minor: 0x0203 gives "  2" and "  3".
    putNumber(h.formVersion >> 8, 3);
    putNumber(h.formVersion & 0xFF, 3);
    putNumber(h.pageCount, 2);
    putNumber(h.pagePosition, 2);
    putNumber(h.instanceCount, 4);
    putNumber(h.instanceNumber, 4);
    putNumber(h.segmentCount, 1);
    putNumber(h.segmentNumber, 1);
    putNumber(h.textLength, 4);
    // The length field counts itself: 3 characters, 4 once the record would reach 1,000.
    std::size_t total = record.size() + 3 + payload.size();
    if (total >= 1000) ++total;
    putNumber(static_cast<int>(total), 3);
    record += payload;
    return record;
}

int symbolCapacity(const form::TPG& page) {
    // Integer division: a base block 1,200 units wide holds 3 symbols.
    return page.BaseBlock().props().W / kSymbolPitch;
}

PageRecords pageRecords(const RecordHeader& header, std::string_view payload, int capacity) {
    PageRecords page;
    // Ceiling division: 1,200 bytes make 3 segments of 550, 550 and 100; substr clamps the last
    // one.
    const std::size_t count = (payload.size() + kSegmentBytes - 1) / kSegmentBytes;
    RecordHeader h = header;
    // Both an overflow and an empty payload yield one header-only record marked as segment 1 of 1.
    // emptyPayloadFallback is set only for the overflow case.
    if (count > static_cast<std::size_t>(capacity) || count == 0) {
        page.emptyPayloadFallback = count != 0;
        h.segmentCount = 1;
        h.segmentNumber = 1;
        page.records.push_back(segmentRecord(h, {}));
        page.payloadBytes.push_back(0);
        return page;
    }
    h.segmentCount = static_cast<int>(count);
    for (std::size_t i = 0; i < count; ++i) {
        h.segmentNumber = static_cast<int>(i) + 1;
        const std::string_view part = payload.substr(i * kSegmentBytes, kSegmentBytes);
        page.records.push_back(segmentRecord(h, part));
        // payloadBytes runs parallel to records, one entry per record.
        page.payloadBytes.push_back(part.size());
    }
    return page;
}

PageRecords pageTextRecords(const RecordHeader& header, std::string_view pageText, int capacity) {
    return pageRecords(header, bzip2::compress(pageText, kBzipBlockSize), capacity);
}

PageBarcodeData pageBarcodeData(const form::TNY& form, const form::TPG& page, std::string printCode,
                                const std::set<std::uint16_t>& osFields) {
    PageBarcodeData data;
    data.text = pageText(form, page, osFields);
    // textLength is the size of the uncompressed page text.
    const RecordHeader header =
        pageHeader(form, page, std::move(printCode), static_cast<int>(data.text.size()));
    data.records = pageTextRecords(header, data.text, symbolCapacity(page));
    return data;
}

}  // namespace zeno::print::barcode
