/*
 * Runs each print command as a fixed sequence: the steps before printing (with the tip dialog
 * plugged in), a page-selection dialog, the destination's device choice, then the print loop or
 * the text printer. Both `run` overloads report an empty selection the same way and ask the same
 * destination for a device. Every command except `printEmpty` works on the session's open form;
 * `printEmpty` loads a separate copy of the template. A cancel at any step ends the command
 * without a message.
 */
#include "print/ui/print_commands.h"

#include <QPrintDialog>
#include <QPrinter>

#include "calc/check_engine.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "print/barcode/page_text.h"
#include "print/page_barcode_painter.h"
#include "print/print_device.h"
#include "print/print_job.h"
#include "print/text_print.h"
#include "print/ui/page_selection_dialog.h"
#include "print/ui/print_tip_dialog.h"
#include "print/ui/print_window.h"
#include "shell/form_session.h"

namespace zeno::print {

// Returns null when the dialog is cancelled. When the user chose printing to a named file, a PDF
// device is returned; otherwise the configured QPrinter itself is moved into the device.
std::unique_ptr<PrintDevice> DialogPrintDestination::choose(const std::string& title) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setCollateCopies(true);
    printer->setDocName(QString::fromStdString(text::toUtf8(title)));
    QPrintDialog dialog(printer.get(), parent_);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    // Only PDF output with a non-empty file name goes to `forPdf`; in that case the QPrinter is
    // destroyed when this function returns.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return PrinterDevice::forPdf(printer->outputFileName().toStdString());
    return PrinterDevice::forPrinter(std::move(printer));
}

PrintCommands::PrintCommands(shell::FormSession& session, shell::UserOptions& options,
                             Interaction& ui, const SystemContext& system, QWidget* window)
    : session_(session), options_(options), ui_(ui), system_(system), window_(window) {}

PrintCommands::~PrintCommands() = default;

// A destination set from outside takes precedence; the dialog destination is created on first need
// and reused by later commands.
PrintDestination& PrintCommands::target() {
    if (destination != nullptr) return *destination;
    if (!dialog_) dialog_ = std::make_unique<DialogPrintDestination>(window_);
    return *dialog_;
}

// The tip is passed as a callback, so the preparation decides whether to show it; the callback
// answers the box's state. An empty result means the preparation stopped the command.
std::optional<PrintSettings> PrintCommands::prepare(PrintPurpose purpose) {
    PrintPreparation preparation(session_, options_, ui_, system_, state);
    preparation.showTip = [this] { return TfrmTipp::showTip(window_); };
    return preparation.prepare(purpose);
}

void PrintCommands::run(const std::vector<PrintSheet>& sheets, const PrintSettings& settings) {
    run(session_.viewParts().form, sheets, settings);
}

void PrintCommands::run(form::TNY& form, const std::vector<PrintSheet>& sheets,
                        const PrintSettings& settings) {
    // An empty selection is reported before any device is requested, so the print dialog never
    // opens for zero sheets.
    if (sheets.empty()) {
        ui_.information(nothingChosenCaption(), nothingChosenMessage());
        return;
    }
    // The job title is the form id, " - " and the first sheet's page PID.
    const std::unique_ptr<PrintDevice> device =
        target().choose(form.FormId + " - " + sheets.front().page->props().PID);
    if (!device) return;
    // With no barcode source set, a painter built from the session's check algorithm is kept in
    // this optional; `source` points into it, so it must stay alive until the print loop has
    // returned.
    std::optional<PageBarcodePainter> ownBarcodes;
    PageBarcodeSource* source = barcodes;
    if (source == nullptr) {
        ownBarcodes.emplace(barcode::osFormulaFields(session_.viewParts().checks.algorithm()));
        source = &*ownBarcodes;
    }
    const PrintOutcome outcome = PrintLoop(form, ui_, source).print(sheets, *device, settings);
    // Only a failed outcome produces a message; success is silent.
    if (!outcome.result.ok) ui_.error(outcome.result.message);
}

void PrintCommands::print() {
    const std::optional<PrintSettings> settings = prepare(PrintPurpose::Print);
    if (!settings) return;
    TFPrintSet dialog(session_.viewParts().form, window_);
    if (dialog.exec() != QDialog::Accepted) return;
    run(dialog.chosenSheets(), *settings);
}

void PrintCommands::printOnePage() {
    const std::optional<PrintSettings> settings = prepare(PrintPurpose::Print);
    if (!settings) return;
    TFPrintOneSet dialog(session_.viewParts().form, window_);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<PrintSheet> sheet = dialog.chosenSheet();
    // A dialog that yields no sheet becomes an empty vector, which `run` reports as nothing
    // chosen.
    run(sheet ? std::vector<PrintSheet>{*sheet} : std::vector<PrintSheet>{}, *settings);
}

void PrintCommands::preview() {
    const std::optional<PrintSettings> settings = prepare(PrintPurpose::Preview);
    if (!settings) return;
    TFPrint window(session_.viewParts().form, *settings, window_);
    window.barcodes = barcodes;
    // Printing from the preview calls `print()`, which runs the preparation again and opens the
    // page-selection dialog over the preview.
    window.onPrint = [this] { print(); };
    window.exec();
}

void PrintCommands::printEmpty(const std::filesystem::path& templatePath) {
    form::TNY empty;
    if (const form::TemplateReadResult read = form::loadTemplateFile(empty, templatePath);
        !read.isTemplate()) {
        // The reader's own message is preferred; only when it is empty is the path followed by a
        // fixed notice shown.
        ui_.error(read.message.empty()
                      ? files::textFromPath(templatePath) + text::W(": nem nyomtatványsablon")
                      : read.message);
        return;
    }
    // The loaded copy is switched out of fill and edit mode. Settings come straight from the
    // options, bypassing `prepare` (so no tip is shown), with barcodes off.
    empty.FillMode = false;
    empty.Editable = false;
    PrintSettings settings = settingsFromOptions(options_, state);
    settings.printBarcode = false;
    TFPrintSet dialog(empty, window_);
    if (dialog.exec() != QDialog::Accepted) return;
    run(empty, dialog.chosenSheets(), settings);
}

// Text printing skips the preparation and settings entirely; the job title is the form id alone.
void PrintCommands::printAsText() {
    form::TNY& form = session_.viewParts().form;
    TFPrintSet dialog(form, window_);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::vector<PrintSheet> sheets = dialog.chosenSheets();
    if (sheets.empty()) {
        ui_.information(nothingChosenCaption(), nothingChosenMessage());
        return;
    }
    const std::unique_ptr<PrintDevice> device = target().choose(form.FormId);
    if (!device) return;
    const ReadResult printed = printTextLines(textPrintLines(form, sheets), *device, form.FormId);
    if (!printed.ok) ui_.error(printed.message);
}

}  // namespace zeno::print
