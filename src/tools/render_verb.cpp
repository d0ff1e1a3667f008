// zenotool render <sablon.bev | adat.dat> --page <n> [--instance <k>] [--zoom <z>]
//                 [--target screen|preview|printer] [--bw] [--form <sablon.bev>] --out
//                 <file.png|file.pdf>
// paints one page of a form, empty from its template or filled from a data file, as the page
// view (screen, at the zoom), the print preview (design units) or the printer (300 dpi) shows
// it, into a PNG image or a one-page PDF (always the printer's painting). A data file takes its
// template from --form, else "<FormId>.bev" in the program folder's bev/.
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "form/form_model.h"
#include "form/paint/page_painter.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

namespace fs = std::filesystem;
using form::paint::PaintTarget;
using form::paint::TargetKind;

// Used for both PDF output and the PNG printer target, so the two paint at the same resolution.
constexpr int kPrinterDpi = 300;

// Without XDG_RUNTIME_DIR Qt warns on start-up and uses a folder of its own in /tmp; the render
// works all the same, so that one notice is dropped. Every other message is passed on.
class QuietRuntimeDirNotice {
  public:
    // Installs handle and keeps the handler it replaced; the destructor puts that one back.
    // previous_ is static because a Qt message handler is a plain function with no object to hold
    // it.
    QuietRuntimeDirNotice() { previous_ = qInstallMessageHandler(&handle); }
    ~QuietRuntimeDirNotice() { qInstallMessageHandler(previous_); }
    QuietRuntimeDirNotice(const QuietRuntimeDirNotice&) = delete;
    QuietRuntimeDirNotice& operator=(const QuietRuntimeDirNotice&) = delete;

  private:
    // Drops only the warning whose text starts with the XDG_RUNTIME_DIR notice. Everything else
    // goes to the earlier handler, or, when there was none, is formatted and written to stderr.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtWarningMsg &&
            message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) {
            return;
        }
        if (previous_ != nullptr) {
            previous_(type, context, message);
        } else {
            std::cerr << qFormatLogMessage(type, context, message).toStdString() << '\n';
        }
    }
    static inline QtMessageHandler previous_ = nullptr;
};

void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

// The defaults apply only to options left out. parse still demands --page, so the page default is
// never used.
struct RenderOptions {
    fs::path input;
    std::optional<fs::path> templateFile;
    int page = 1;
    int instance = 1;
    int zoom = 100;
    TargetKind target = TargetKind::Screen;
    bool blackWhite = false;
    fs::path out;
};

// The used-length test rejects trailing characters such as "12px". std::stoi throws on non-numbers
// and on values outside int, and both cases become nullopt. Leading whitespace is accepted by
// stoi.
std::optional<int> number(const std::string& text) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<RenderOptions> parse(const Args& args) {
    RenderOptions options;
    bool havePage = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--bw") {
            options.blackWhite = true;
        } else if (arg == "--page" && hasValue) {
            const auto n = number(args[++i]);
            // Only the lower bound is checked here. Whether the page exists is settled by
            // showPageInstance once the form is loaded.
            if (!n || *n < 1) return std::nullopt;
            options.page = *n;
            havePage = true;
        } else if (arg == "--instance" && hasValue) {
            const auto n = number(args[++i]);
            if (!n || *n < 1) return std::nullopt;
            options.instance = *n;
        } else if (arg == "--zoom" && hasValue) {
            const auto n = number(args[++i]);
            // Zoom outside 30 to 300 is bad usage; "--zoom 25" is rejected, not clamped.
            if (!n || *n < 30 || *n > 300) return std::nullopt;
            options.zoom = *n;
        } else if (arg == "--target" && hasValue) {
            const std::string& kind = args[++i];
            if (kind == "screen") {
                options.target = TargetKind::Screen;
            } else if (kind == "preview") {
                options.target = TargetKind::Preview;
            } else if (kind == "printer") {
                options.target = TargetKind::Printer;
            } else {
                return std::nullopt;
            }
        } else if (arg == "--form" && hasValue) {
            options.templateFile = fs::path(args[++i]);
        } else if (arg == "--out" && hasValue) {
            options.out = fs::path(args[++i]);
        } else if (!arg.starts_with("--") && options.input.empty()) {
            options.input = fs::path(arg);
        } else {
            return std::nullopt;
        }
    }
    if (options.input.empty() || options.out.empty() || !havePage) return std::nullopt;
    return options;
}

}  // namespace

// Members are built in order and destroyed in reverse. So the quiet handler is installed before
// the application starts and is still in place while the application is torn down.
struct PaintingApplication::Private {
    QuietRuntimeDirNotice quiet;
    std::optional<QGuiApplication> app;
};

// The offscreen platform is set only when QT_QPA_PLATFORM is empty, so a platform chosen in the
// environment is kept.
PaintingApplication::PaintingApplication() : d(std::make_unique<Private>()) {
    // Fonts need a GUI application; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    // Static, because QGuiApplication keeps references to argc and argv, which must stay valid for
    // the application's whole life.
    static int argc = 1;
    static char name[] = "zenotool";
    static char* argv[] = {name, nullptr};
    // When an application already exists it is used as it is, and the optional stays empty, so
    // destruction leaves that application alone.
    if (QGuiApplication::instance() == nullptr) d->app.emplace(argc, argv);
}

// Defined here, where Private is complete, because the unique_ptr's deleter needs the full type.
PaintingApplication::~PaintingApplication() = default;

namespace {

int renderVerb(const Args& args) {
    const std::optional<RenderOptions> options = parse(args);
    if (!options) {
        printError(text::W(
            "Használat: zenotool render <sablon.bev|adat.dat> --page <n> [--instance <k>] "
            "[--zoom <30..300>] [--target screen|preview|printer] [--bw] [--form <sablon.bev>] "
            "--out <fájl.png|fájl.pdf>"));
        return 2;
    }
    const PaintingApplication app;
    form::TNY form;
    if (const auto message = loadFormInput(form, options->input, options->templateFile)) {
        printError(*message);
        return 1;
    }
    // A page number past the form's pages, or an instance it lacks, gives nullptr and exit 1.
    form::TPG* const shown = showPageInstance(form, options->page, options->instance);
    if (shown == nullptr) return 1;
    form::TPG& page = *shown;

    // Compared in lower case, so "out.PDF" is written as PDF too.
    const std::string extension = text::toLower(files::textFromPath(options->out.extension()));
    const QString out = QString::fromStdString(options->out.string());
    // The PDF path always paints as the printer does at 300 dpi; --target and --zoom have no
    // effect on it.
    if (extension == ".pdf") {
        std::string error;
        if (!form::paint::writePagePdf(page, out, kPrinterDpi, options->blackWhite, &error)) {
            printError(error);
            return 1;
        }
        return 0;
    }
    // Any extension other than .pdf or .png is bad usage, exit 2, and nothing is written.
    if (extension != ".png") {
        printError(text::W("A kimenet PNG vagy PDF fájl lehet: ") +
                   files::textFromPath(options->out));
        return 2;
    }
    PaintTarget target;
    switch (options->target) {
        case TargetKind::Screen:
            target = form::paint::screenTarget(options->zoom);
            break;
        case TargetKind::Preview:
            target = form::paint::previewTarget();
            break;
        case TargetKind::Printer:
            target = form::paint::printerTarget(page, kPrinterDpi);
            break;
    }
    // Set after the switch, so --bw applies to all three targets.
    target.blackWhite = options->blackWhite;
    // The size is checked before painting, so an oversized page, for example at zoom 300, fails
    // with its pixel size and the limit instead of allocating the image.
    if (!form::paint::pageImageFits(page, target)) {
        const QSize size = form::paint::pageSize(page, target);
        printError(text::W("A lap képe túl nagy: ") + std::to_string(size.width()) + " x " +
                   std::to_string(size.height()) + text::W(" képpont, legfeljebb ") +
                   std::to_string(form::paint::kMaxPageImagePixels) +
                   text::W(" képpont készíthető."));
        return 1;
    }
    const QImage image = form::paint::renderPage(page, target);
    // The format is named explicitly, so the file is written as PNG whatever the case of its
    // extension.
    if (!image.save(out, "PNG")) {
        printError(text::W("A kép nem írható: ") + files::textFromPath(options->out));
        return 1;
    }
    return 0;
}

// Built during static initialisation, this makes "render" available by that name together with its
// usage text.
const RegisterVerb kRender{
    {"render",
     "render <sablon.bev|adat.dat> --page <n> [--instance <k>] [--zoom <z>] "
     "[--target screen|preview|printer] [--bw] [--form <sablon.bev>] --out <fájl.png|fájl.pdf>",
     renderVerb}};

}  // namespace
}  // namespace zeno::tool
