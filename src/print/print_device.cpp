/*
 * Implements the print devices behind one call order: beginJob, then startPage for each page, then
 * endJob or abort. PrinterDevice drives a QPrinter. For a PDF, beginJob opens an atomic file whose
 * temporary path becomes the printer's output. The first startPage begins the painter, later ones
 * call newPage, and endJob ends the painter and commits the file. ImageDevice paints each page on
 * a fresh white image, PicturePage records into a QPicture, and RecordingDevice keeps each page's
 * canvas calls.
 */
#include "print/print_device.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

#include "platform/text_codec.h"

namespace zeno::print {
namespace {

QPageSize qpageSize(const Paper& paper) {
    return QPageSize(paper.a3 ? QPageSize::A3 : QPageSize::A4);
}

QPageLayout::Orientation qorientation(const Paper& paper) {
    return paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

ReadResult fine() {
    return ReadResult::success();
}

ReadResult failed(std::string message) {
    return ReadResult::failure(std::move(message));
}

}  // namespace

// --- PrinterDevice ---

std::unique_ptr<PrinterDevice> PrinterDevice::forPdf(const std::filesystem::path& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    return std::unique_ptr<PrinterDevice>(new PrinterDevice(std::move(printer), path));
}

std::unique_ptr<PrinterDevice> PrinterDevice::forPrinter(std::unique_ptr<QPrinter> printer) {
    return std::unique_ptr<PrinterDevice>(new PrinterDevice(std::move(printer), {}));
}

// owned_ stays null and pdf_ empty, so the device works as a printer on the caller's QPrinter.
PrinterDevice::PrinterDevice(QPrinter& printer) : printer_(printer) {}

PrinterDevice::PrinterDevice(std::unique_ptr<QPrinter> owned, std::filesystem::path pdf)
    : owned_(std::move(owned)), printer_(*owned_), pdf_(std::move(pdf)) {}

PrinterDevice::~PrinterDevice() {
    // A device destroyed during a job aborts it, so a half-written PDF is never committed.
    if (painter_.isActive()) abort();
}

ReadResult PrinterDevice::failure() const {
    // An empty pdf_ means a printer, so the message names the printer; otherwise it names the PDF
    // path.
    if (pdf_.empty())
        return failed(text::W("A nyomtatás nem indítható: ") +
                      text::fromUtf8(printer_.printerName().toStdString()).bytes);
    return failed(text::W("A PDF-fájl nem írható: ") + files::textFromPath(pdf_));
}

ReadResult PrinterDevice::beginJob(const std::string& title) {
    printer_.setDocName(QString::fromStdString(text::toUtf8(title)));
    // For a PDF, if the atomic file cannot be created, the job fails before any page is painted.
    if (pdf_.empty()) return fine();
    std::string error;
    file_ = files::AtomicFile::create(pdf_, &error);
    if (!file_) return failed(text::W("A PDF-fájl nem írható: ") + files::textFromPath(pdf_));
    printer_.setOutputFileName(QString::fromStdString(file_->temporaryPath().string()));
    return fine();
}

ReadResult PrinterDevice::startPage(const Sheet& sheet) {
    // Each page takes its own paper inside the one job; the margins stay the printer's own.
    const bool first = !painter_.isActive();
    printer_.setPageSize(qpageSize(sheet.paper));
    printer_.setPageOrientation(qorientation(sheet.paper));
    if (first) {
        // The canvas wraps the painter, so it is created only once the painter is active.
        if (!painter_.begin(&printer_)) return failure();
        canvas_ = std::make_unique<form::paint::QPainterCanvas>(painter_);
        return fine();
    }
    if (!printer_.newPage()) return failure();
    return fine();
}

QSize PrinterDevice::printableSize() const {
    // The paint rectangle at the printer's resolution is the page less its margins, in device
    // pixels.
    return printer_.pageLayout().paintRectPixels(printer_.resolution()).size();
}

int PrinterDevice::resolution() const {
    return printer_.resolution();
}

bool PrinterDevice::hasPaper(const Paper& paper) const {
    // Only A3 is checked. PDF output is taken to have it; a printer is asked for its supported
    // sizes.
    if (!paper.a3 || !pdf_.empty() || printer_.outputFormat() == QPrinter::PdfFormat) return true;
    const QList<QPageSize> sizes =
        QPrinterInfo::printerInfo(printer_.printerName()).supportedPageSizes();
    return std::any_of(sizes.begin(), sizes.end(),
                       [](const QPageSize& size) { return size.id() == QPageSize::A3; });
}

void PrinterDevice::drawPicture(const QPicture& picture) {
    const QRect bounds(QPoint(0, 0), picture.boundingRect().size());
    const QSize target = printableSize();
    // An empty picture returns before the scale, which would otherwise divide by a zero width or
    // height.
    if (bounds.isEmpty()) return;
    // Playing a picture back scales it from its own resolution to the printer's already.
    const double x = static_cast<double>(printer_.logicalDpiX()) / picture.logicalDpiX();
    const double y = static_cast<double>(printer_.logicalDpiY()) / picture.logicalDpiY();
    painter_.save();
    // Playback already multiplies by the dpi ratio, so the scale divides it out. Example: bounds
    // width 800 at 96 dpi, printer 600 dpi, target 4800 gives ratio 6.25 and scale 4800 / 5000 =
    // 0.96, and 800 × 0.96 × 6.25 = 4800.
    painter_.scale(target.width() / (bounds.width() * x), target.height() / (bounds.height() * y));
    painter_.drawPicture(0, 0, picture);
    painter_.restore();
}

ReadResult PrinterDevice::endJob() {
    // A job in which no page was started counts as painted.
    const bool painted = !painter_.isActive() || painter_.end();
    canvas_.reset();
    if (!painted) {
        // When painting fails, the file is dropped without being committed.
        file_.reset();
        return failure();
    }
    if (file_) {
        std::string error;
        const bool committed = file_->commit(true, &error);
        file_.reset();
        if (!committed)
            return failed(text::W("A PDF-fájl nem írható: ") + files::textFromPath(pdf_) + " (" +
                          error + ")");
    }
    return fine();
}

void PrinterDevice::abort() {
    if (painter_.isActive()) {
        // The printer is aborted before the painter ends, so ending does not finish the output
        // normally.
        printer_.abort();
        painter_.end();
    }
    canvas_.reset();
    file_.reset();
}

// --- ImageDevice ---

ReadResult ImageDevice::beginJob(const std::string& /*title*/) {
    return fine();
}

ReadResult ImageDevice::startPage(const Sheet& sheet) {
    // The canvas refers to the painter, and the painter to the image, so they are released in that
    // order before the image is replaced.
    canvas_.reset();
    painter_.reset();
    image_ = QImage(sheet.designSize, QImage::Format_RGB32);
    image_.fill(Qt::white);
    painter_ = std::make_unique<QPainter>(&image_);
    canvas_ = std::make_unique<form::paint::QPainterCanvas>(*painter_);
    return fine();
}

void ImageDevice::drawPicture(const QPicture& picture) {
    if (painter_) painter_->drawPicture(0, 0, picture);
}

ReadResult ImageDevice::endJob() {
    canvas_.reset();
    painter_.reset();
    return fine();
}

void ImageDevice::abort() {
    canvas_.reset();
    painter_.reset();
    // After an abort, image() answers a null image.
    image_ = QImage();
}

// --- PicturePage ---

PicturePage::PicturePage(QSize designSize) : size_(designSize) {
    picture_.setBoundingRect(QRect(QPoint(0, 0), designSize));
    painter_ = std::make_unique<QPainter>(&picture_);
    canvas_ = std::make_unique<form::paint::QPainterCanvas>(*painter_);
}

const QPicture& PicturePage::finish() {
    canvas_.reset();
    if (painter_) painter_->end();
    painter_.reset();
    // The bounds are set again after ending so the picture stays the full design size, which
    // PrinterDevice::drawPicture scales from.
    picture_.setBoundingRect(QRect(QPoint(0, 0), size_));
    return picture_;
}

// --- RecordingDevice ---

ReadResult RecordingDevice::beginJob(const std::string& title) {
    title_ = title;
    return fine();
}

void RecordingDevice::closePage() {
    if (pages_.empty()) return;
    // The finished page takes the canvas's calls, and the shared canvas is cleared for the next
    // page.
    pages_.back().calls = canvas_.calls();
    canvas_.clear();
}

ReadResult RecordingDevice::startPage(const Sheet& sheet) {
    // The previous page's calls are stored before the new page is added.
    closePage();
    pages_.push_back({sheet, {}, 0});
    return fine();
}

QSize RecordingDevice::printableSize() const {
    if (pages_.empty()) return {};
    const QSize paper = form::paint::paperSize(pages_.back().sheet.paper, dpi_);
    // The printable area is the paper at dpi_ less margin_ on each of the four sides; it is an
    // empty size before the first page.
    return {paper.width() - 2 * margin_, paper.height() - 2 * margin_};
}

void RecordingDevice::drawPicture(const QPicture& /*picture*/) {
    if (!pages_.empty()) ++pages_.back().pictures;
}

ReadResult RecordingDevice::endJob() {
    closePage();
    ended_ = true;
    return fine();
}

void RecordingDevice::abort() {
    closePage();
    aborted_ = true;
}

}  // namespace zeno::print
