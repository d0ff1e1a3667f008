// The algorithm file (".alg") beside a template: its bytes and its content.
//
// Layout (integers little-endian; a short text is a 16-bit length and that many Windows-1250
// bytes):
//   "M", the format version "2", "3" or "4", short text header B, the total file size (4),
//   the CRC-32 of the payload (4), short text form identifier, short text header A, the payload
//   length (4), the payload: text lines, each ended by CR LF.
// Payload of version 4: "infodb=2", then "specmatrix=1" (or anything else: no special matrix),
// then "matrix=1" (or anything else: no matrix block). Version 3 starts with the special-matrix
// block, version 2 with the records. Special-matrix block: a count n and n lines. Matrix block:
// the number of matrices, then per matrix its name, a count n and n rows.
// Records follow; a header line opens each:
//   "mc$" + _ID   calculated field: formula line, companion line;
//   "vv$" + name  named variable: type line ("1" logical, "2" number, "3" text), formula line,
//                 companion line;
//   "mv$" + _ID   field rules: (condition, message) pairs until the next header;
//   "lv$" + name  page rules: (condition, message) pairs;
//   "bev$"        form checks: (condition, message) pairs.
//
// ReadAlgorithmFile checks everything a damaged or foreign file could get wrong and answers with
// the message the user is shown; the content is then left empty. WriteAlgorithmFile writes the
// same layout, so that read(write(x)) == x for every content whose lines hold no line break.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/read_result.h"

namespace zeno::calc {

struct AlgorithmRecord {
    enum class Kind { Calculated, Variable, FieldRules, PageRules, FormChecks };
    Kind kind = Kind::Calculated;
    std::string name;      // _ID for Calculated and FieldRules, the name for Variable and PageRules
    std::string typeCode;  // Variable: "1", "2" or "3"
    // (formula or condition, companion or message), in file order.
    std::vector<std::pair<std::string, std::string>> pairs;

    bool operator==(const AlgorithmRecord&) const = default;
};

struct AlgorithmMatrix {
    std::string name;
    std::vector<std::string> rows;

    bool operator==(const AlgorithmMatrix&) const = default;
};

struct AlgorithmFile {
    char version = '4';
    std::string headerA;
    std::string headerB;
    std::string formId;
    // Version 4: the special matrix and the matrix block are announced; version 3 always has the
    // special matrix; version 2 has neither.
    bool hasSpecialMatrix = false;
    std::vector<std::string> specialMatrix;
    bool hasMatrices = false;
    std::vector<AlgorithmMatrix> matrices;
    std::vector<AlgorithmRecord> records;

    bool operator==(const AlgorithmFile&) const = default;
};

// The record header of a record: "mc$215", "vv$ado", "bev$".
std::string RecordHeader(const AlgorithmRecord& record);

// Reads the bytes of an algorithm file into its content. `expectedFormId` empty accepts any
// form. `fileName` names the file in the damage message. A refusal's message is what the user
// is shown ("Hiba !!!").
ReadValue<AlgorithmFile> ReadAlgorithmFile(std::string_view bytes, std::string_view expectedFormId,
                                           std::string_view fileName);

// Writes the content as an algorithm file of its version. A line break inside a text would
// change the file's structure: such content is refused (false with `problem`).
bool WriteAlgorithmFile(const AlgorithmFile& content, std::string& bytes, std::string& problem);

// The three refusals, in Windows-1250.
std::string WrongFormMessage(std::string_view formId);
std::string DamagedFileMessage(std::string_view fileName);
std::string NewerProgramMessage();

}  // namespace zeno::calc
