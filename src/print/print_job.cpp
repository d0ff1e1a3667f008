/*
 * Prints a list of chosen sheets as one device job and restores the form's state afterwards.
 * PrintStateGuard records the form's Editable flag and the current instance of each dynamic page
 * when it is built, and puts them back when it is destroyed. PrintLoop::print relies on that guard
 * for every return path. For each sheet it sets the progress caption, announces a back-side page,
 * picks the paper, starts a device page, shows the sheet's instance and paints it through
 * showPage. When the job ends it warns about sheets whose barcode carries no data, then raises
 * OnAfterPrint.
 */
#include "print/print_job.h"

#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "print/page_render.h"
#include "print/print_device.h"

namespace zeno::print {
// Only dynamic pages are recorded, each as a raw page pointer with its instance, so those pages
// must outlive the guard.
PrintStateGuard::PrintStateGuard(form::TNY& form) : form_(form), editable_(form.Editable) {
    for (const auto& page : form.pages()) {
        if (page->Dynamic()) instances_.emplace_back(page.get(), page->CurrentInstance);
    }
}

// An instance is re-shown only where it differs from the recorded one, so pages the print never
// moved are left untouched.
PrintStateGuard::~PrintStateGuard() {
    form::DynamicPages pages(form_);
    for (const auto& [page, instance] : instances_) {
        if (page->CurrentInstance != instance) pages.showInstance(*page, instance);
    }
    form_.Editable = editable_;
}

// The heading is followed by each sheet name on its own line, joined with "\r" like the other
// messages.
std::string emptyPayloadMessage(const std::vector<std::string>& sheets) {
    std::string message = text::W(
        "A következő lapok adatai nem fértek el a vonalkódokban, a vonalkódjuk adatot nem "
        "tartalmaz:");
    for (const std::string& sheet : sheets) message += "\r" + sheet;
    return message;
}

std::string backSideFirstMessage() {
    return text::W(
        "A nyomtatás valószínűleg a lap második oldalával kezdődik!\r"
        "   Beadásra csak olyan nyomtatvány kerülhet, melynél ha kell,\r"
        "            a lap mindkét oldalára nyomtatva van!");
}

std::string backSideLaterMessage() {
    return text::W(
        "Ha a nyomtatás leállt, megfordíthatja az utoljára kinyomtatott lapot,\r"
        "            hogy a másik oldalra kerüljön a következő kép!");
}

std::string a3OnA4Message() {
    return text::W(
        "A nyomtató nem ismeri az A3-as papírt: az A3-as lapok A4-es papírra, kicsinyítve "
        "kerülnek.");
}

// Example: progressCaption("F1", "P2", 3, 5) gives "F1 - P2 (3 / 5)".
std::string progressCaption(const std::string& formId, const std::string& pid, int sheet,
                            int total) {
    return formId + " - " + pid + " (" + std::to_string(sheet) + " / " + std::to_string(total) +
           ")";
}

PrintOutcome PrintLoop::print(const std::vector<PrintSheet>& sheets, PrintDevice& device,
                              const PrintSettings& settings) {
    PrintOutcome outcome;
    // With no sheets, no job is begun, no guard is made and OnAfterPrint is not raised; the
    // default outcome is success with zero sheets printed.
    if (sheets.empty()) return outcome;
    // The guard is built before Editable is cleared so that it records the user's own setting.
    const PrintStateGuard remembered(form_);
    form_.Editable = false;
    form::DynamicPages pages(form_);
    const int total = static_cast<int>(sheets.size());
    // The job title is the form id and the first sheet's PID.
    const std::string& first = sheets.front().page->props().PID;

    // Shared exit for device and paint failures: it aborts the job, closes the progress and
    // returns the failing result together with the sheets counted so far.
    const auto fail = [&](ReadResult result) {
        device.abort();
        ui_.endProgress();
        outcome.result = std::move(result);
        return outcome;
    };

    if (ReadResult begun = device.beginJob(form_.FormId + " - " + first); !begun.ok)
        return fail(begun);
    ui_.beginProgress(text::W("Nyomtatás"), static_cast<std::size_t>(total));
    bool a3Warned = false;
    for (int i = 0; i < total; ++i) {
        const PrintSheet& sheet = sheets[static_cast<std::size_t>(i)];
        form::TPG& page = *sheet.page;
        ui_.setProgressCaption(progressCaption(form_.FormId, page.props().PID, i + 1, total));
        // A back-side page gets a different notice when it is the job's first sheet than when it
        // comes later.
        if (page.props().BCK) {
            ui_.information(text::W("Nyomtatás"),
                            i == 0 ? backSideFirstMessage() : backSideLaterMessage());
        }
        Paper paper = form::paint::pagePaper(page);
        // When the device has no A3 paper, the sheet is printed as non-A3 and the warning is shown
        // at most once per job.
        if (paper.a3 && !device.hasPaper(paper)) {
            paper.a3 = false;
            if (!a3Warned) ui_.warning(a3OnA4Message());
            a3Warned = true;
        }
        const auto& base = page.BaseBlock().props();
        // The page size given to the device is the base block's W and H, each reduced by 40.
        if (ReadResult started = device.startPage({paper, {base.W - 40, base.H - 40}});
            !started.ok) {
            return fail(started);
        }
        // The sheet's instance is shown before painting, so showPage paints that instance's data.
        if (page.Dynamic()) pages.showInstance(page, sheet.instance);
        const ShownPage shown = showPage(page, sheet.instance, device, settings, barcodes_);
        if (!shown.result.ok) return fail(shown.result);
        ++outcome.sheetsPrinted;
        if (shown.emptyPayload) {
            // A dynamic sheet is named with its instance counted from 1, e.g. "P2 / 3" for
            // instance index 2.
            outcome.emptyPayloadSheets.push_back(
                page.props().PID +
                (page.Dynamic() ? " / " + std::to_string(sheet.instance + 1) : std::string()));
        }
        if (onSheet) {
            onSheet({i + 1, total, page.props().PID, page.Dynamic() ? sheet.instance + 1 : -1,
                     paper, shown.scale, shown.symbols, shown.emptyPayload});
        }
        // Cancel is honoured only while sheets remain; a cancel on the last sheet lets the job end
        // normally. A cancelled job is aborted, not ended, and leaves result as success.
        if (!ui_.stepProgress(static_cast<std::size_t>(i + 1)) && i + 1 < total) {
            device.abort();
            ui_.endProgress();
            outcome.cancelled = true;
            return outcome;
        }
    }
    ReadResult ended = device.endJob();
    ui_.endProgress();
    if (!ended.ok) {
        outcome.result = ended;
        return outcome;
    }
    // The page's data are not in its barcode: the paper copy cannot be read without typing.
    if (!outcome.emptyPayloadSheets.empty())
        ui_.warning(emptyPayloadMessage(outcome.emptyPayloadSheets));
    // Reached only after a successful endJob, so failed and cancelled prints do not raise
    // OnAfterPrint.
    if (form_.OnAfterPrint) form_.OnAfterPrint(form_);
    return outcome;
}

}  // namespace zeno::print
