// Data files (".dat"): the image of a form's values, its writer and reader, the header read
// alone (BEVREC) for lists and look-ups, the form parameters of the submission envelope
// (ny_params) and the comparison behind "modified".
//
// Layout (integers little-endian and unsigned; a string is a u16 byte count and that many
// Windows-1250 bytes, at most kMaxDataText):
//   "D4", the form version byte, the program version (u16 n, n bytes, 19 − n zero bytes),
//   DataOrigin, the remark flag, the taxpayer flag, eight header strings (FormId, tax number,
//   name, period start, period end, saving date, "Vonatkozik", tax identifier), DataRemark when
//   flagged; u16 S and S pairs (u16 _DID, string) of the fixed pages' non-empty values in _DID
//   order; u16 P and P page blocks: _PID, u16 N, then N instance blocks of u16 K and K pairs.
//
// The reader is all-or-nothing: it reads and checks the whole image before it touches the form,
// so a damaged or refused image leaves the form exactly as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/num_text.h"
#include "platform/read_result.h"

namespace zeno::form {

class TNY;

// The longest text a data file holds.
inline constexpr std::size_t kMaxDataText = 64999;

// The largest data file the reader takes (a full form of 9,999 instances stays far below).
inline constexpr std::size_t kMaxDataFileBytes = 512u * 1024 * 1024;

// DataOrigin: values entered in the program, or taken from an XML import.
inline constexpr std::uint8_t kOriginProgram = 1;
inline constexpr std::uint8_t kOriginXml = 2;

// What a data file carries besides the field values; kept by the data-file session.
struct DataFileExtras {
    std::uint8_t DataOrigin = kOriginProgram;
    std::string DataRemark;  // Windows-1250; written only when not empty
};

// The header of a data file (BEVREC and the flags before it), Windows-1250 texts.
struct BEVREC {
    std::string Marker;  // "D4" or "D3"
    std::uint8_t Version = 0;
    std::uint8_t DataOrigin = 0;
    std::uint8_t TaxpayerFlag = 0;  // 2: recorded as filing electronically
    std::string FormId;
    std::string TaxNumber;
    std::string Name;
    std::string PeriodStart;
    std::string PeriodEnd;
    std::string SavedOn;  // "yyyy.mm.dd"
    std::string Vonatkozik;
    std::string TaxId;
    std::string DataRemark;  // empty when absent
};

// What the writer takes from the program around the form.
struct DataFileWriterContext {
    std::string ProgramVersion;  // Windows-1250; at most its first 19 bytes are written
    num::Date SavingDate;
    // Whether the taxpayer is recorded in the taxpayer master data with the electronic
    // submission type. The key is the tax number as "12345678-1-12", or, when the form has no
    // tax number, the tax identifier. Unset: nobody is.
    std::function<bool(const std::string& key)> ElectronicTaxpayer;
};

// A written image, and the values that could not go into it.
struct DataImage {
    std::string bytes;
    // The fields whose value is longer than kMaxDataText, left out of the image with their
    // identifier (the image stays readable): "_VID (_DID)", instance numbers from 1 for
    // dynamic pages ("_VID (_DID) 3."), Windows-1250.
    std::vector<std::string> skipped;
};

DataImage serializeDataFile(const TNY& form, const DataFileExtras& extras,
                            const DataFileWriterContext& context);

// The message shown for values left out of an image: the fixed text, then one line per field.
std::string skippedValuesMessage(const std::vector<std::string>& skipped);

// The answer of the data-file readers: the shared reader result (ok, message).
using DataLoadResult = ReadResult;

// Reads an image into the form, which must already hold the form's template. Refused, with the
// form unchanged: a marker other than "D3"/"D4" (the older "D2"/"D1" included), an image cut
// short or with counts beyond its end, another form's identifier, a page block with more
// instances than its page allows. Unknown field and page identifiers are skipped. On success
// `extras` (when given) takes DataOrigin and DataRemark.
DataLoadResult loadDataImage(TNY& form, std::string_view image, DataFileExtras* extras = nullptr);
// Reads the file and loads it; a file that cannot be read is refused with the reason.
DataLoadResult loadDataFile(TNY& form, const std::filesystem::path& file,
                            DataFileExtras* extras = nullptr);

// The values of a data file read without its template: the header, the fixed pages' pairs in
// file order, and every page group with its copies, as the file holds them. The values point into
// the image, which must outlive the result. Refused like loadDataImage for a foreign marker or a
// damaged image; nothing of a template is checked.
struct DataValuePair {
    std::uint16_t did = 0;
    std::string_view value;
};
struct DataPageGroup {
    std::string_view pid;
    std::vector<std::vector<DataValuePair>> instances;  // copy i + 1 at index i
};
struct DataValues : ReadResult {
    BEVREC header;
    std::vector<DataValuePair> statics;
    std::vector<DataPageGroup> pages;
};
DataValues readDataValues(std::string_view image);

// The header alone; nullopt unless the image is "D3" or "D4" and its header is whole.
std::optional<BEVREC> readSummary(std::string_view image);
std::optional<BEVREC> readSummaryFile(const std::filesystem::path& file);

// The value of a common item's field ("" when the form has no such item).
std::string commonItemValue(const TNY& form, std::string_view itemNameUtf8);
// "Adózó neve", or when empty "Vezetékneve" + " " + "Keresztneve".
std::string taxpayerName(const TNY& form);

// ny_params: FormId; the version "%d.%d"; DataRemark; the values of "Bevallási időszak
// kezdete", "Bevallási időszak vége", "Adózó adószáma", "Adózó adóazonosító jele", "Javítani
// kívánt bevallás vonalkódja".
std::vector<std::string> nyParams(const TNY& form, const DataFileExtras& extras);

// True when two images hold the same data: equal sizes, and equal bytes from offset 27 on with
// the saving date left out of the comparison. A damaged image equals nothing.
bool sameData(std::string_view a, std::string_view b);

}  // namespace zeno::form
