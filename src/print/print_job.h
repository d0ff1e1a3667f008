// The print loop: the chosen sheets one after the other onto one device job. Each sheet takes
// its own paper and orientation inside the job; the progress shows form id, page and sheet
// number; a back-side page is announced; the user's cancel ends the job after the current sheet
// and drops it (no PDF is left). The form's Editable state and the shown instances are restored
// however the loop ends, and OnAfterPrint is raised.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "form/paint/paint_target.h"
#include "platform/read_result.h"
#include "print/page_selection.h"
#include "print/print_settings.h"

namespace zeno {
class Interaction;
}
namespace zeno::form {
class TNY;
class TPG;
}  // namespace zeno::form

namespace zeno::print {

class PrintDevice;
class PageBarcodeSource;

// The two back-side messages (Windows-1250): before the job's first sheet, before a later one.
std::string backSideFirstMessage();
std::string backSideLaterMessage();
// The warning given once when A3 pages go onto A4 paper.
std::string a3OnA4Message();
// The progress caption: form id + " - " + _PID + " (n / total)".
std::string progressCaption(const std::string& formId, const std::string& pid, int sheet,
                            int total);

// Keeps the form's Editable state and the shown instance of every dynamic page, and puts them
// back when it goes out of scope, however the print ended.
class PrintStateGuard {
  public:
    explicit PrintStateGuard(form::TNY& form);
    ~PrintStateGuard();
    PrintStateGuard(const PrintStateGuard&) = delete;
    PrintStateGuard& operator=(const PrintStateGuard&) = delete;

  private:
    form::TNY& form_;
    bool editable_;
    std::vector<std::pair<form::TPG*, int>> instances_;
};

// What a printed sheet was.
struct SheetReport {
    int number = 0;  // from 1
    int total = 0;
    std::string pid;    // Windows-1250
    int instance = -1;  // from 1 on a dynamic page, else -1
    form::paint::Paper paper;
    int scale = 100;
    int symbols = 0;
    bool emptyPayload = false;  // its symbol carries no data: they needed more symbols than fit
};

// The warning after a print whose sheets (their _PID, " / " + instance on a dynamic page) got a
// symbol without their data (Windows-1250).
std::string emptyPayloadMessage(const std::vector<std::string>& sheets);

struct PrintOutcome {
    ReadResult result = ReadResult::success();
    bool cancelled = false;
    int sheetsPrinted = 0;
    std::vector<std::string> emptyPayloadSheets;  // named as in emptyPayloadMessage
};

class PrintLoop {
  public:
    PrintLoop(form::TNY& form, Interaction& ui, PageBarcodeSource* barcodes = nullptr)
        : form_(form), ui_(ui), barcodes_(barcodes) {}

    // Called after each sheet.
    std::function<void(const SheetReport&)> onSheet;

    // Prints the sheets onto the device as one job. Nothing to print is not a job.
    PrintOutcome print(const std::vector<PrintSheet>& sheets, PrintDevice& device,
                       const PrintSettings& settings);

  private:
    form::TNY& form_;
    Interaction& ui_;
    PageBarcodeSource* barcodes_;
};

}  // namespace zeno::print
