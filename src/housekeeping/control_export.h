// Control-file export: turns saved data files into the fixed-width record files a control
// description asks for, with the summary (".kif") and the log ("logfile.txt") in the control
// folder "Kontroll" of the program folder.
//
// Everything is built in memory first (buildControlExport), so a cancelled or refused run
// writes nothing; writeControlExport then writes the outputs and the summary through atomic
// files, appends the log, and answers the final text. Names are built from plain characters
// only, so no value read from a file can write outside the control folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/data_file.h"
#include "housekeeping/control_description.h"
#include "platform/system_context.h"

namespace zeno {
class Interaction;
}

namespace zeno::housekeeping {

// The control folder of a program folder.
std::filesystem::path controlFolder(const std::filesystem::path& programFolder);

// The tax number as the windows show it and as the names are built from: 11 digits as
// "12345678-1-12" (formatTaxNumber), anything else as stored.
std::string shownTaxNumber(const std::string& stored);

// A file name made of plain characters: separators, control characters and ":" become "_", a
// leading "." too; nullopt when the result is still no plain name (files::isPlainName).
std::optional<std::string> plainFileName(std::string_view name);

// The name of output file `extension` for the chosen tax number: its first 8 characters when it
// is 13 characters long, ".", the extension, "_" (nothing for the form type "2004K_HP"), "0".
std::optional<std::string> controlOutputName(std::string_view taxNumber, std::string_view extension,
                                             std::string_view formType);
// The summary's name: the full tax number, "-", the first output's extension, ".kif".
std::optional<std::string> controlSummaryName(std::string_view taxNumber,
                                              std::string_view firstExtension);

// A value cut to its field's length: which data file, output and field, and the whole value
// (Windows-1250).
struct CutValue {
    std::string dataFile;
    std::string output;
    std::string field;
    std::string value;
};

// The records of every output, built from the data files in order.
struct ControlRecords {
    std::vector<std::string> outputs;  // OEM 852 records, each with CR LF
    std::vector<std::size_t> counts;   // records per output
    std::vector<CutValue> cuts;
    std::size_t unmappable = 0;  // characters OEM 852 lacks, written as "?"
};

// One data file's values with the name the log gives it.
struct ControlDataFile {
    std::string name;  // Windows-1250
    form::DataValues values;
};

// Builds the records of every output. The description must have its outputs read (not more
// than the limit).
class ControlRecordBuilder {
  public:
    explicit ControlRecordBuilder(const ControlDescription& description);
    ~ControlRecordBuilder();
    ControlRecordBuilder(const ControlRecordBuilder&) = delete;
    ControlRecordBuilder& operator=(const ControlRecordBuilder&) = delete;

    void add(const ControlDataFile& dataFile);
    // Makes room for `dataFiles` files like the ones added so far (an estimate, for speed).
    void expect(std::size_t dataFiles);
    ControlRecords take();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct ControlExportRequest {
    ControlDescription description;
    std::string taxNumber;  // the chosen value as shown, Windows-1250
    std::vector<std::filesystem::path> dataFiles;
    std::filesystem::path folder;  // the control folder
    LocalDateTime clock;
};

// An export built in memory, ready to be written.
struct ControlExport {
    bool ok = false;
    bool cancelled = false;
    std::string message;  // why not (Windows-1250), shown as an error
    struct File {
        std::filesystem::path path;
        std::string bytes;
        std::size_t records = 0;
    };
    std::vector<File> outputs;
    File summary;
    std::vector<CutValue> cuts;
    std::size_t unmappable = 0;
    std::string stamp;  // "yyyy.mm.dd hh:mm:ss"
};

// Reads the data files (stepping `ui`'s progress once per file when given; a cancel answers
// `cancelled`), checks them and the names, and builds every output and the summary.
ControlExport buildControlExport(const ControlExportRequest& request, Interaction* ui = nullptr);

// What writing answered: ok with the final text, or the error ("Hiba !!!") with file and reason.
struct ControlWriteResult {
    bool ok = false;
    std::string message;  // Windows-1250; the final text when ok
    bool logWritten = false;
};

// How the log's retry waits; the real one sleeps.
using Sleeper = std::function<void(std::chrono::milliseconds)>;

// Creates the control folder when missing, writes the outputs and the summary (all or, when one
// cannot be written, none of them replaced), appends the log (opened again every 500 ms, at
// most 20 times), and answers the final text.
ControlWriteResult writeControlExport(const ControlExport& built, const Sleeper& sleep = {});

// The message when the control folder cannot be created.
std::string controlFolderMessage(const std::filesystem::path& folder);

// "A program jelenleg maximum 100 filet kezel !!!"
std::string tooManyOutputsMessage();

}  // namespace zeno::housekeeping
