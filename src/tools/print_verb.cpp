// zenotool print <sablon.bev|adat.dat> [--form <sablon.bev>] --pdf <out.pdf>
//   [--pages "<n>[:<range>],..."] [--one <n>[:<k>]] [--empty] [--text] [--bw] [--picture]
//   [--block-white] [--field-codes] [--barcode yes|no] [--general] [--clock "yyyy.mm.dd hh:mm:ss"]
// prints a form through the print engine into a PDF file: the pages chosen as the page-selection
// dialog would (pages count from 1 in form order, ranges in the dialog's syntax, normalised as
// "Módosít" does; without --pages the dialog's preset), or one page as the one-page dialog would,
// or the empty form, or the plain text. The footer's status is the silent check with the
// algorithm file beside the template. Stdout: one line per sheet, "<n>/<total>\t<_PID>[ / <k>]\t
// A4|A3 álló|fekvő\t<scale>%\t<symbols>"; the engine's notices go to stderr as "caption | text".
// Exit 1 with the message and no PDF on failure, 2 on bad usage.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "form/data_file.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "print/barcode/barcode_records.h"
#include "print/barcode/page_text.h"
#include "print/footer.h"
#include "print/page_barcode_painter.h"
#include "print/page_selection.h"
#include "print/print_device.h"
#include "print/print_job.h"
#include "print/text_print.h"
#include "shell/package_description.h"
#include "shell/program_version.h"
#include "tools/form_checker.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

namespace fs = std::filesystem;
using text::W;

// Callers pass messages in the program's own text encoding, the one W and the form loader produce;
// they are turned into UTF-8 only here, at the point of writing to stderr.
void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

// One item of --pages or --one. For --pages the text after the colon is a range in the
// page-selection dialog's syntax; for --one it must be a positive number, the instance of the page
// to print.
struct PageChoice {
    int page = 0;  // from 1
    std::optional<std::string> range;
};

// What parse builds from the command line. Parse never returns both pages and one. settings holds
// the print flags given here, and printVerb later adds the footer texts and the print code to it.
struct PrintOptions {
    fs::path input;
    std::optional<fs::path> templateFile;
    fs::path pdf;
    std::optional<std::vector<PageChoice>> pages;
    std::optional<PageChoice> one;
    bool empty = false;
    bool text = false;
    bool general = false;
    std::optional<LocalDateTime> clock;
    print::PrintSettings settings;
};

// Accepts only 1 to 1,000,000, so "0" or "2000000" give no value, and the cast to int can never
// overflow.
std::optional<int> positive(const std::string& text) {
    const auto n = num::parseInt(text);
    if (!n || *n < 1 || *n > 1'000'000) return std::nullopt;
    return static_cast<int>(*n);
}

// "<n>[:<rest>]": the page number and what follows the colon.
std::optional<PageChoice> pageChoice(const std::string& item) {
    // Without a colon, find gives npos and substr(0, npos) takes the whole item. So "3" gives page
    // 3 with no range, "3:2-4" gives page 3 with range "2-4", and "3:" gives page 3 with an empty
    // range.
    const std::size_t colon = item.find(':');
    const auto page = positive(item.substr(0, colon));
    if (!page) return std::nullopt;
    PageChoice choice{*page, std::nullopt};
    if (colon != std::string::npos) choice.range = item.substr(colon + 1);
    return choice;
}

std::optional<PrintOptions> parse(const Args& args) {
    PrintOptions options;
    // Set explicitly so the output is in colour unless --bw is given, whatever PrintSettings holds
    // by default.
    options.settings.blackWhite = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--bw") {
            options.settings.blackWhite = true;
        } else if (arg == "--picture") {
            options.settings.asPicture = true;
        } else if (arg == "--block-white") {
            options.settings.blockBackgroundOff = true;
        } else if (arg == "--field-codes") {
            options.settings.fieldCodes = true;
        } else if (arg == "--empty") {
            options.empty = true;
        } else if (arg == "--text") {
            options.text = true;
        } else if (arg == "--general") {
            // The flag selects the general-mode package description and footer, and the barcode
            // encoder is switched with it.
            options.general = true;
            options.settings.encoder = print::BarcodeEncoder::General;
        } else if (arg == "--barcode" && hasValue) {
            const std::string& answer = args[++i];
            // Any answer other than "yes" or "no" is bad usage, not a default.
            if (answer != "yes" && answer != "no") return std::nullopt;
            options.settings.printBarcode = answer == "yes";
        } else if (arg == "--clock" && hasValue) {
            // A fixed footer time replaces the current local time, so repeated runs can produce
            // the same footer.
            options.clock = parseClock(args[++i]);
            if (!options.clock) return std::nullopt;
        } else if (arg == "--pages" && hasValue) {
            std::vector<PageChoice> pages;
            const std::string& list = args[++i];
            std::size_t start = 0;
            // The test is <= rather than <, so a trailing comma, or an empty list, still yields
            // one last item, which pageChoice must accept like any other. "1,3:2-4" gives the
            // items "1" and "3:2-4".
            while (start <= list.size()) {
                std::size_t end = list.find(',', start);
                if (end == std::string::npos) end = list.size();
                const auto choice = pageChoice(list.substr(start, end - start));
                if (!choice) return std::nullopt;
                pages.push_back(*choice);
                start = end + 1;
            }
            // A second --pages replaces the earlier list instead of extending it.
            options.pages = pages;
        } else if (arg == "--one" && hasValue) {
            options.one = pageChoice(args[++i]);
            // "2:3" chooses instance 3 of page 2. "2:x" or "2:0" is rejected here, so chosenSheets
            // can dereference positive() without checking.
            if (!options.one || (options.one->range && !positive(*options.one->range)))
                return std::nullopt;
        } else if (arg == "--form" && hasValue) {
            options.templateFile = fs::path(args[++i]);
        } else if (arg == "--pdf" && hasValue) {
            options.pdf = fs::path(args[++i]);
        } else if (!arg.starts_with("--") && options.input.empty()) {
            options.input = fs::path(arg);
        } else {
            return std::nullopt;
        }
    }
    if (options.input.empty() || options.pdf.empty()) return std::nullopt;
    if (options.pages && options.one) return std::nullopt;
    return options;
}

// The sheets the options choose, or the message why there are none.
ReadValue<std::vector<print::PrintSheet>> chosenSheets(const form::TNY& model,
                                                       const PrintOptions& options) {
    ReadValue<std::vector<print::PrintSheet>> out;
    // Page numbers count from 1 in the model's page order. Numbers past the last page give
    // nullptr. Numbers below 1 cannot reach this, because positive() rejects them.
    const auto pageAt = [&](int number) -> form::TPG* {
        if (number > static_cast<int>(model.pages().size())) return nullptr;
        return model.pages()[static_cast<std::size_t>(number - 1)].get();
    };
    const auto notOffered = [&](int number) {
        out.message = W("Ez a lap nem nyomtatható: ") + std::to_string(number);
        return out;
    };
    // The page must be one the one-page dialog lists. sheet() is given its position in that list,
    // not the page number, together with the instance, which defaults to 1.
    if (options.one) {
        const print::OnePageSelection selection(model);
        const form::TPG* page = pageAt(options.one->page);
        const auto& listed = selection.pages();
        const auto found = std::find(listed.begin(), listed.end(), page);
        if (page == nullptr || found == listed.end()) return notOffered(options.one->page);
        const int number = options.one->range ? *positive(*options.one->range) : 1;
        out.value.push_back(
            *selection.sheet(static_cast<std::size_t>(found - listed.begin()), number));
    } else {
        // Without --pages, the dialog's own preset ticks decide which sheets print.
        print::PageSelection selection(model);
        if (options.pages) {
            // With --pages, every entry is unticked first, so only the listed pages print.
            selection.untickAll();
            for (const PageChoice& choice : *options.pages) {
                const form::TPG* page = pageAt(choice.page);
                const auto& entries = selection.entries();
                const auto found =
                    std::find_if(entries.begin(), entries.end(),
                                 [&](const print::TPrintPages& e) { return e.page == page; });
                if (page == nullptr || found == entries.end()) return notOffered(choice.page);
                const auto index = static_cast<std::size_t>(found - entries.begin());
                // A range is applied through modify, as the dialog's "Módosít" does, but only on
                // dynamic pages. A range given for a static page is ignored, and the page is
                // simply ticked.
                if (choice.range && page->Dynamic()) {
                    selection.modify(index, *choice.range);
                } else {
                    selection.setTicked(index, true);
                }
            }
        }
        out.value = selection.sheets();
    }
    // Reached when the chosen entries produce no sheet at all, for example when every entry ends
    // up unticked.
    if (out.value.empty()) {
        out.message = print::nothingChosenMessage();
        return out;
    }
    out.ok = true;
    return out;
}

// For sheet 2 of 5, instance 3, an A4 portrait page at scale 97, this gives "2/5\t<pid> / 3\tA4
// álló\t97%\t<symbols>". An instance of 0 leaves out the " / 3" part.
std::string sheetLine(const print::SheetReport& sheet) {
    std::string line = std::to_string(sheet.number) + "/" + std::to_string(sheet.total) + "\t" +
                       text::toUtf8(sheet.pid);
    if (sheet.instance > 0) line += " / " + std::to_string(sheet.instance);
    line += sheet.paper.a3 ? "\tA3 " : "\tA4 ";
    line += sheet.paper.landscape ? "fekvő" : "álló";
    line += "\t" + std::to_string(sheet.scale) + "%\t" + std::to_string(sheet.symbols);
    return line;
}

// Parse the options. Load the template or data file. Build the footer from the silent check, the
// versions and the description. Choose the sheets. Then print either the plain text or the painted
// pages into the PDF.
int printVerb(const Args& args) {
    const std::optional<PrintOptions> parsed = parse(args);
    if (!parsed) {
        printError(
            W("Használat: zenotool print <sablon.bev|adat.dat> [--form <sablon.bev>] --pdf "
              "<kimenet.pdf> [--pages \"<n>[:<tartomány>],...\"] [--one <n>[:<k>]] [--empty] "
              "[--text] [--bw] [--picture] [--block-white] [--field-codes] [--barcode yes|no] "
              "[--general] [--clock \"éééé.hh.nn óó:pp:mm\"]"));
        return 2;
    }
    PrintOptions options = *parsed;
    // The input counts as a data file when it reads as a summary file. Otherwise it is taken as a
    // template.
    const bool dataFile = form::readSummaryFile(options.input).has_value();
    if (options.empty && dataFile) {
        printError(W("Üres nyomtatványhoz sablont adjon meg: ") +
                   files::textFromPath(options.input));
        return 2;
    }
    // Kept alive for the whole print, because painting needs a Qt GUI application for its fonts.
    const PaintingApplication app;
    ScriptedInteraction messages;
    form::TNY model;
    fs::path templateFile;
    form::DataFileExtras extras;
    // Fills the model, reports which template was actually used (found from --form or from the
    // data file), and returns the data file's extras, whose DataOrigin is used below.
    if (const auto message =
            loadFormInput(model, options.input, options.templateFile, &templateFile, &extras)) {
        printError(*message);
        return 1;
    }

    print::PrintSettings& settings = options.settings;
    std::set<std::uint16_t> osFields;  // of the "$os" formulas, for the pages' barcode texts
    if (options.empty) {
        // The empty form: every page and field, no footer, no barcode.
        model.FillMode = false;
        settings.printBarcode = false;
    } else {
        // A template without its algorithm file has no checks.
        std::string verdict = W(" Nem ellenőrzött");
        // The check runs only when an .alg file sits beside the template. Otherwise the footer
        // keeps the "Nem ellenőrzött" verdict.
        if (shell::companionFile(templateFile, ".alg")) {
            FormChecker checker(model, messages);
            if (dataFile) {
                // A main form's calculations sum its paired sub-forms (globsum).
                if (const ReadResult summed = checker.sumPairing(options.input); !summed.ok)
                    printError(summed.message);
            }
            // The second argument is true only when the data file's origin lacks the
            // kOriginProgram bit. A load failure ends the verb with exit 1.
            if (!checker.load(templateFile, (extras.DataOrigin & form::kOriginProgram) == 0))
                return 1;
            verdict = checker.check().SilentCheck();
            // These fields are handed to the page barcode painter below.
            osFields = print::barcode::osFormulaFields(checker.algorithm());
        }
        const auto description = shell::readCompanionDescription(templateFile, options.general);
        print::FooterNames names;
        names.programVersion = shell::programVersion();
        // FormVersion holds the major version in its high byte. For example, 515 gives major 2 and
        // minor 3.
        names.templateMajor = model.FormVersion / 256;
        names.templateMinor = model.FormVersion % 256;
        names.generalMode = options.general;
        names.organisation = description.value.RNev;
        const std::string status = print::footerStatus({.silentCheck = verdict});
        settings.footerLeft = print::footerLeft(names, status);
        settings.footerRight =
            print::footerRight(options.clock ? *options.clock : RealSystemContext().localNow());
        // A template alone has no print code; only a data file supplies one.
        if (dataFile) settings.printCode = print::barcode::printCodeOf(options.input);
    }

    const ReadValue<std::vector<print::PrintSheet>> sheets = chosenSheets(model, options);
    if (!sheets.ok) {
        // Both a page that is not offered and an empty choice are shown through the engine's
        // message channel, under the nothing-chosen caption.
        messages.information(print::nothingChosenCaption(), sheets.message);
        return 1;
    }
    const auto device = print::PrinterDevice::forPdf(options.pdf);
    // The text print uses only the model and the sheets. The settings, footer and barcodes play no
    // part in it.
    if (options.text) {
        const ReadResult printed = print::printTextLines(print::textPrintLines(model, sheets.value),
                                                         *device, model.FormId);
        if (!printed.ok) {
            printError(printed.message);
            return 1;
        }
        return 0;
    }
    // osFields is moved into the painter and is empty afterwards.
    print::PageBarcodePainter barcodes(std::move(osFields));
    print::PrintLoop loop(model, messages, &barcodes);
    // Each sheet's line goes to stdout as soon as the loop reports it, so a later failure still
    // leaves the earlier lines.
    loop.onSheet = [](const print::SheetReport& sheet) { std::cout << sheetLine(sheet) << '\n'; };
    const print::PrintOutcome outcome = loop.print(sheets.value, *device, settings);
    if (!outcome.result.ok) {
        printError(outcome.result.message);
        return 1;
    }
    // A failed write to stdout turns a successful print into exit 1.
    return std::cout.good() ? 0 : 1;
}

// Built during static initialisation, this makes "print" available by that name together with its
// usage text.
const RegisterVerb kPrint{
    {"print",
     "print <sablon.bev|adat.dat> [--form <sablon.bev>] --pdf <kimenet.pdf> [--pages "
     "\"<n>[:<tartomány>],...\"] [--one <n>[:<k>]] [--empty] [--text] [--bw] [--picture] "
     "[--block-white] [--field-codes] [--barcode yes|no] [--general] [--clock \"...\"]",
     printVerb}};

}  // namespace
}  // namespace zeno::tool
