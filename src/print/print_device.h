// The one print-target layer: every print (forms, the preview, later envelopes and listings)
// paints through a PrintDevice. A job has a title and pages; each page takes its own paper and
// orientation inside the one job. Back ends: a QPrinter (a printer, or a PDF file written under a
// temporary name in its folder and renamed when the job ends, so an aborted or failed job leaves
// no file), the preview image, the picture of PrintAsPicture, and a recording device for tests.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSize>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "form/paint/paint_canvas.h"
#include "form/paint/paint_target.h"
#include "platform/files.h"
#include "platform/read_result.h"

class QPrinter;

namespace zeno::print {

using form::paint::Paper;

// What a page start needs: the sheet for printers, the design size (the page less its 20-unit
// border) for the preview image and the picture.
struct Sheet {
    Paper paper;
    QSize designSize;
};

class PrintDevice {
  public:
    virtual ~PrintDevice() = default;

    // The job's title (Windows-1250). A device takes one job.
    virtual ReadResult beginJob(const std::string& title) = 0;
    // Starts a page: the first one of the job, or a new sheet after the previous.
    virtual ReadResult startPage(const Sheet& sheet) = 0;
    // The canvas of the current page; its origin is the printable area's top-left corner.
    virtual form::paint::Canvas& canvas() = 0;
    // The printable area of the current page in device pixels, and the resolution.
    virtual QSize printableSize() const = 0;
    virtual int resolution() const = 0;
    // Whether the page is painted as the preview (design units) rather than for a printer.
    virtual bool preview() const { return false; }
    // Whether the device has the paper (a printer without A3 does not).
    virtual bool hasPaper(const Paper& /*paper*/) const { return true; }
    // The picture stretched onto the whole printable area of the current page.
    virtual void drawPicture(const QPicture& picture) = 0;
    // Ends the job: the PDF is put in place. A failure leaves no file.
    virtual ReadResult endJob() = 0;
    // Drops the job: nothing more is printed, the PDF is removed.
    virtual void abort() = 0;
};

// A printer or a PDF file through QPrinter at its high resolution.
class PrinterDevice final : public PrintDevice {
  public:
    // A PDF file at `path` (written under a temporary name in its folder).
    static std::unique_ptr<PrinterDevice> forPdf(const std::filesystem::path& path);
    // A printer set up by the print dialog; the device owns it.
    static std::unique_ptr<PrinterDevice> forPrinter(std::unique_ptr<QPrinter> printer);
    // An already set-up printer; the device does not own it.
    explicit PrinterDevice(QPrinter& printer);
    ~PrinterDevice() override;
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    ReadResult beginJob(const std::string& title) override;
    ReadResult startPage(const Sheet& sheet) override;
    form::paint::Canvas& canvas() override { return *canvas_; }
    QSize printableSize() const override;
    int resolution() const override;
    bool hasPaper(const Paper& paper) const override;
    void drawPicture(const QPicture& picture) override;
    ReadResult endJob() override;
    void abort() override;

  private:
    PrinterDevice(std::unique_ptr<QPrinter> owned, std::filesystem::path pdf);
    ReadResult failure() const;

    std::unique_ptr<QPrinter> owned_;
    QPrinter& printer_;
    std::filesystem::path pdf_;              // the PDF's final path; empty for a printer
    std::optional<files::AtomicFile> file_;  // the PDF under its temporary name
    QPainter painter_;
    std::unique_ptr<form::paint::QPainterCanvas> canvas_;
};

// The preview: each page on a white image of the page's design size.
class ImageDevice final : public PrintDevice {
  public:
    ReadResult beginJob(const std::string& title) override;
    ReadResult startPage(const Sheet& sheet) override;
    form::paint::Canvas& canvas() override { return *canvas_; }
    QSize printableSize() const override { return image_.size(); }
    int resolution() const override { return 96; }
    bool preview() const override { return true; }
    void drawPicture(const QPicture& picture) override;
    ReadResult endJob() override;
    void abort() override;

    // The last page's image (complete after endJob or the next startPage).
    const QImage& image() const { return image_; }

  private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<form::paint::QPainterCanvas> canvas_;
};

// PrintAsPicture: a page drawn into a vector picture of its design size (about 96 dpi), which
// the printer then stretches onto its printable area.
class PicturePage {
  public:
    explicit PicturePage(QSize designSize);
    form::paint::Canvas& canvas() { return *canvas_; }
    QSize size() const { return size_; }
    // Ends the drawing and answers the picture.
    const QPicture& finish();

  private:
    QSize size_;
    QPicture picture_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<form::paint::QPainterCanvas> canvas_;
};

// Keeps every page start with its paper and every call painted on each page, for tests.
class RecordingDevice final : public PrintDevice {
  public:
    struct Page {
        Sheet sheet;
        std::vector<form::paint::RecordingCanvas::Call> calls;
        int pictures = 0;  // pictures stretched onto the page
    };

    // A printer of `dpi` whose printable area is the paper less `margin` pixels on each side.
    explicit RecordingDevice(int dpi = 300, int margin = 0, bool hasA3 = true)
        : dpi_(dpi), margin_(margin), hasA3_(hasA3) {}

    ReadResult beginJob(const std::string& title) override;
    ReadResult startPage(const Sheet& sheet) override;
    form::paint::Canvas& canvas() override { return canvas_; }
    QSize printableSize() const override;
    int resolution() const override { return dpi_; }
    bool hasPaper(const Paper& paper) const override { return hasA3_ || !paper.a3; }
    void drawPicture(const QPicture& picture) override;
    ReadResult endJob() override;
    void abort() override;

    const std::string& title() const { return title_; }
    bool ended() const { return ended_; }
    bool aborted() const { return aborted_; }
    // The pages so far; the current page's calls are complete after endJob.
    const std::vector<Page>& pages() const { return pages_; }

  private:
    void closePage();

    int dpi_;
    int margin_;
    bool hasA3_;
    std::string title_;
    bool ended_ = false;
    bool aborted_ = false;
    std::vector<Page> pages_;
    form::paint::RecordingCanvas canvas_;
};

}  // namespace zeno::print
