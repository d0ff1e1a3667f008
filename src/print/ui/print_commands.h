// The print commands of the main window: "Nyomtatvány kinyomtatása" (and the print button),
// "Egy lap nyomtatása", "Nyomtatási kép" and "Nyomtatás szövegként". Each runs the steps before
// printing, its selection dialog, the destination's choice (the print dialog, where a PDF file
// is always offered) and the print loop; the window only calls these.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/interaction.h"
#include "platform/system_context.h"
#include "print/page_selection.h"
#include "print/print_destination.h"
#include "print/print_preparation.h"

class QWidget;

namespace zeno::form {
class TNY;
}

namespace zeno::print {

class PageBarcodeSource;

// The system print dialog with collation on; printing to a PDF file is offered.
class DialogPrintDestination : public PrintDestination {
  public:
    explicit DialogPrintDestination(QWidget* parent) : parent_(parent) {}
    std::unique_ptr<PrintDevice> choose(const std::string& title) override;

  private:
    QWidget* parent_;
};

class PrintCommands {
  public:
    PrintCommands(shell::FormSession& session, shell::UserOptions& options, Interaction& ui,
                  const SystemContext& system, QWidget* window);
    ~PrintCommands();

    // What the window knows of the run; set before each command.
    PrintRunState state;
    // Where prints go; the print dialog unless a test sets another.
    PrintDestination* destination = nullptr;
    // The page barcodes; none: the form's own (page_barcode_painter) with its "$os" fields.
    PageBarcodeSource* barcodes = nullptr;

    void print();
    void printOnePage();
    void preview();
    void printAsText();
    // "Üres nyomtatvány kinyomtatása": the template as a fresh form of its own (the open form is
    // not touched), every page and field, without footers and barcodes.
    void printEmpty(const std::filesystem::path& templatePath);

  private:
    std::optional<PrintSettings> prepare(PrintPurpose purpose);
    void run(const std::vector<PrintSheet>& sheets, const PrintSettings& settings);
    void run(form::TNY& form, const std::vector<PrintSheet>& sheets, const PrintSettings& settings);
    PrintDestination& target();

    shell::FormSession& session_;
    shell::UserOptions& options_;
    Interaction& ui_;
    const SystemContext& system_;
    QWidget* window_;
    std::unique_ptr<DialogPrintDestination> dialog_;
};

}  // namespace zeno::print
