// zenotool barcode <sablon.bev|adat.dat> --page <n> [--instance <k>] [--form <sablon.bev>]
// [--text <file>] [--records <folder>]: the records a printed page carries, one line per record
// (the header fields tab-separated, then the payload length); --text writes the page text's
// bytes, --records each record as <n>.bin (from 1). The algorithm beside the template names
// the "$os" fields and applies the page rules.
//
// zenotool pdf417 <file> [--columns 1..30] [--ecc 0..8] [--rows <n>] [--max-rows <n>] --png
// <out.png>: our own PDF417 encoder alone on the bytes of a file, with the program's settings
// for a record unless told otherwise; prints rows, columns and codewords and writes the symbol
// as a PNG with a quiet zone. Data that do not fit: the encoder's text on stderr, exit 1.
#include <QImage>
#include <QPainter>
#include <QString>

#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "calc/algorithm_object.h"
#include "calc/form_model_access.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "form/form_model.h"
#include "form/paint/paint_canvas.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "print/barcode/barcode_records.h"
#include "print/barcode/page_text.h"
#include "print/barcode/pdf417_control.h"
#include "print/pdf417_painting.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

namespace fs = std::filesystem;
using print::barcode::TPDF417;

constexpr int kQuietZone = 10;  // pixels of white round the symbol in the PNG

void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

// The whole text must be the number: stoi stops at the first non-digit, so "12x" leaves used short
// and is refused. No digits or overflow throw and give none. Both bounds are inclusive.
std::optional<int> numberIn(const std::string& text, int low, int high) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used != text.size() || value < low || value > high) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct Pdf417Options {
    fs::path input;
    fs::path png;
    std::optional<int> columns, ecc, rows, maxRows;
};

std::optional<Pdf417Options> parsePdf417(const Args& args) {
    Pdf417Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // Moves i past the value and fails the parse when the value is outside its range, as with
        // "--ecc 9".
        const auto take = [&](std::optional<int>& into, int low, int high) {
            into = numberIn(args[++i], low, high);
            return into.has_value();
        };
        // Starts true so that --png and the input path, which take no number, pass.
        bool taken = true;
        if (arg == "--columns" && hasValue) {
            taken = take(options.columns, 1, 30);
        } else if (arg == "--ecc" && hasValue) {
            taken = take(options.ecc, 0, 8);
        } else if (arg == "--rows" && hasValue) {
            taken = take(options.rows, 0, 90);
        } else if (arg == "--max-rows" && hasValue) {
            taken = take(options.maxRows, 0, 90);
        } else if (arg == "--png" && hasValue) {
            options.png = fs::path(args[++i]);
        } else if (!arg.starts_with("--") && options.input.empty()) {
            options.input = fs::path(arg);
        } else {
            taken = false;
        }
        if (!taken) return std::nullopt;
    }
    // Both the input and --png are required.
    if (options.input.empty() || options.png.empty()) return std::nullopt;
    return options;
}

int pdf417Verb(const Args& args) {
    const auto options = parsePdf417(args);
    if (!options) {
        printError(
            text::W("Használat: zenotool pdf417 <fájl> [--columns 1..30] [--ecc 0..8] [--rows <n>] "
                    "[--max-rows <n>] --png <kimenet.png>"));
        return 2;
    }
    if (!readableInput(options->input)) return 1;
    const ReadValue<std::string> data = files::readFile(options->input);
    if (!data.ok) {
        printError(data.message);
        return 1;
    }
    // forRecord gives the program's settings for this data; each option overrides only its own
    // setting.
    TPDF417 control = TPDF417::forRecord(data.value);
    control.PDFColumns = options->columns.value_or(control.PDFColumns);
    control.PDFECLevel = options->ecc.value_or(control.PDFECLevel);
    control.PDFRows = options->rows.value_or(control.PDFRows);
    control.PDFMaxRows = options->maxRows.value_or(control.PDFMaxRows);
    control.LeftMargin = kQuietZone;
    control.TopMargin = kQuietZone;
    // Codewords are computed first, so data that do not fit are reported before anything is drawn;
    // their rows and columns are also what is printed at the end.
    const auto codewords = control.codewords();
    if (!codewords.ok) {
        printError(codewords.message);
        return 1;
    }
    const auto symbol = control.encode();
    QImage image(symbol.value.width + kQuietZone, symbol.value.height + kQuietZone,
                 QImage::Format_Grayscale8);
    // The image starts white and the painter draws the bars on it.
    image.fill(Qt::white);
    {
        // The painter and canvas go out of scope before the image is saved.
        QPainter painter(&image);
        form::paint::QPainterCanvas canvas(painter);
        print::paintBarcode(canvas, control);
    }
    if (!image.save(QString::fromStdString(options->png.string()), "PNG")) {
        printError(text::W("Nem írható: ") + files::textFromPath(options->png));
        return 1;
    }
    // The counts are printed only after the PNG has been written.
    std::cout << "rows: " << codewords.value.rows << '\n'
              << "columns: " << codewords.value.columns << '\n'
              << "codewords: " << codewords.value.codewords.size() << '\n';
    return 0;
}

struct BarcodeOptions {
    fs::path input;
    std::optional<fs::path> templateFile, textOut, recordsOut;
    // 0 means no --page was given, since parsing accepts only 1..9999; the instance defaults to 1.
    int page = 0;
    int instance = 1;
};

std::optional<BarcodeOptions> parseBarcode(const Args& args) {
    BarcodeOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if ((arg == "--page" || arg == "--instance") && hasValue) {
            // The range starts at 1, so an explicit "--page 0" is refused and 0 can mark an absent
            // option.
            const auto n = numberIn(args[++i], 1, 9999);
            if (!n) return std::nullopt;
            (arg == "--page" ? options.page : options.instance) = *n;
        } else if (arg == "--form" && hasValue) {
            options.templateFile = fs::path(args[++i]);
        } else if (arg == "--text" && hasValue) {
            options.textOut = fs::path(args[++i]);
        } else if (arg == "--records" && hasValue) {
            options.recordsOut = fs::path(args[++i]);
        } else if (!arg.starts_with("--") && options.input.empty()) {
            options.input = fs::path(arg);
        } else {
            return std::nullopt;
        }
    }
    if (options.input.empty() || options.page == 0) return std::nullopt;
    return options;
}

// The "$os" fields of the algorithm beside the template, after its page rules have run; none
// without an algorithm.
std::set<std::uint16_t> applyAlgorithm(form::TNY& form, const fs::path& templateFile) {
    // The evaluation context works on the form itself, so the page rules change the pages of form.
    calc::FormModelAccess access(form);
    calc::FunctionDispatcher functions(nullptr);
    calc::RegisterBuiltinFunctions(functions);
    calc::EvalContext context(&access, functions, nullptr);
    calc::TAlgoritmus algorithm(context, nullptr);
    // Stores each page's state and reason in the form's page, where the barcode data built
    // afterwards can read it.
    algorithm.hooks.setPageEnabled = [&access](calc::PageIndex page, bool enabled,
                                               const std::string& reason) {
        access.Page(page).Disabled = !enabled;
        access.Page(page).DisabledText = enabled ? std::string() : reason;
    };
    // A missing algorithm, or one that does not load, gives an empty set, and no page rules run.
    if (!algorithm.LoadAlgorithm(templateFile, form.FormId) || !algorithm.Loaded()) return {};
    algorithm.ApplyDisableRules();
    return print::barcode::osFormulaFields(algorithm);
}

bool writeBytes(const fs::path& file, std::string_view bytes) {
    // Reports a failed write with its path, so callers only need to return 1.
    if (files::writeFileAtomic(file, bytes)) return true;
    printError(text::W("Nem írható: ") + files::textFromPath(file));
    return false;
}

int barcodeVerb(const Args& args) {
    const auto options = parseBarcode(args);
    if (!options) {
        printError(
            text::W("Használat: zenotool barcode <sablon.bev|adat.dat> --page <n> [--instance <k>] "
                    "[--form <sablon.bev>] [--text <fájl>] [--records <mappa>]"));
        return 2;
    }
    form::TNY form;
    fs::path templateFile;
    if (const auto message =
            loadFormInput(form, options->input, options->templateFile, &templateFile)) {
        printError(*message);
        return 1;
    }
    form::TPG* const shown = showPageInstance(form, options->page, options->instance);
    // A page or instance that showPageInstance cannot show gives null and exit code 1.
    if (shown == nullptr) return 1;
    form::TPG& page = *shown;
    // A data file's name gives the print code; an empty form has the fixed one.
    const std::string printCode =
        print::barcode::printCodeOf(templateFile != options->input ? options->input : fs::path());
    const auto data =
        print::barcode::pageBarcodeData(form, page, printCode, applyAlgorithm(form, templateFile));
    // The page text is written before any record is printed; if that write fails, nothing reaches
    // stdout.
    if (options->textOut && !writeBytes(*options->textOut, data.text)) return 1;
    const auto header =
        print::barcode::pageHeader(form, page, printCode, static_cast<int>(data.text.size()));
    // Records are numbered from 1, the same numbers as the .bin file names.
    int number = 0;
    for (const std::string& record : data.records.records) {
        ++number;
        // The form version is split into its high and low byte: 0x0203 prints as 2 and 3. The
        // payload length is read from payloadBytes, which is indexed in the same order as records.
        std::cout << "417IZENO\t2\t1\t" << header.printCode << '\t' << header.formId << '\t'
                  << (header.formVersion >> 8) << '\t' << (header.formVersion & 0xFF) << '\t'
                  << header.pageCount << '\t' << header.pagePosition << '\t' << header.instanceCount
                  << '\t' << header.instanceNumber << '\t' << data.records.records.size() << '\t'
                  << number << '\t' << header.textLength << '\t' << record.size() << '\t'
                  << data.records.payloadBytes[static_cast<std::size_t>(number - 1)] << '\n';
        if (options->recordsOut) {
            std::error_code error;
            // Folder creation errors are ignored; a folder that cannot be made shows up as the
            // first record's failed write.
            fs::create_directories(*options->recordsOut, error);
            // A failed write stops with exit code 1 after that record's line has been printed;
            // .bin files already written stay.
            if (!writeBytes(*options->recordsOut / (std::to_string(number) + ".bin"), record)) {
                return 1;
            }
        }
    }
    return 0;
}

// Each verb is registered through a RegisterVerb constant with its name, usage text and handler.
const RegisterVerb kBarcode{{"barcode",
                             "barcode <sablon.bev|adat.dat> --page <n> [--instance <k>] [--form "
                             "<sablon.bev>] [--text <fájl>] [--records <mappa>]",
                             barcodeVerb}};

const RegisterVerb kPdf417{
    {"pdf417",
     "pdf417 <fájl> [--columns 1..30] [--ecc 0..8] [--rows <n>] [--max-rows <n>] --png <out.png>",
     pdf417Verb}};

}  // namespace
}  // namespace zeno::tool
