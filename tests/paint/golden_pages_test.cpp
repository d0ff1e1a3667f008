// Two pages of the bundled demo return, filled with a few values, against golden images: the
// screen at 100 % and 75 %, the preview, and the printer at 300 dpi in colour and in black and
// white; the PDF of a page, rasterised by pdftoppm, against the printer's image; and zenotool
// render against the painting it wraps. Differences within a small tolerance pass; a failing
// comparison writes the actual image and a diff image beside the test's work folder.
//
// ZENO_UPDATE_GOLDEN=1 rewrites the golden images from the current painting.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "form/data_file.h"
#include "form/data_types.h"
#include "form/form_model.h"
#include "form/paint/page_painter.h"
#include "form/template_reader.h"
#include "platform/text_codec.h"

namespace zeno::form::paint::test {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(ZENO_TEST_DATA_DIR) / "paint" / "golden";
const fs::path kWorkDir = fs::path(ZENO_PAINT_WORK_DIR);

QString qpath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Pixels whose channels differ by more than `threshold`; the diff image marks them red.
struct Comparison {
    long differing = 0;
    QImage diff;
};

Comparison compare(const QImage& expected, const QImage& actual, int threshold) {
    Comparison out;
    const QImage a = expected.convertToFormat(QImage::Format_RGB32);
    const QImage b = actual.convertToFormat(QImage::Format_RGB32);
    out.diff = QImage(a.size(), QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        auto* ld = reinterpret_cast<QRgb*>(out.diff.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(la[x]) - qRed(lb[x])),
                                    std::abs(qGreen(la[x]) - qGreen(lb[x])),
                                    std::abs(qBlue(la[x]) - qBlue(lb[x]))});
            const bool differs = d > threshold;
            out.differing += differs ? 1 : 0;
            const int grey = qGray(la[x]) / 2 + 127;
            ld[x] = differs ? qRgb(255, 0, 0) : qRgb(grey, grey, grey);
        }
    }
    return out;
}

// Fails when more than `share` of the pixels differ; writes the actual and diff images then.
void expectSimilar(const QImage& expected, const QImage& actual, const std::string& name,
                   double share, int threshold = 64) {
    ASSERT_EQ(expected.size(), actual.size()) << name;
    const Comparison result = compare(expected, actual, threshold);
    const long allowed = static_cast<long>(share * expected.width() * expected.height());
    if (result.differing > allowed) {
        fs::create_directories(kWorkDir);
        actual.save(qpath(kWorkDir / (name + ".actual.png")));
        result.diff.save(qpath(kWorkDir / (name + ".diff.png")));
    }
    EXPECT_LE(result.differing, allowed)
        << name << ": see " << (kWorkDir / (name + ".diff.png")).string();
}

class GoldenPages : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path templateFile = fs::path(ZENO_PROG_DIR) / "bev" / "Z0101.bev";
        ASSERT_TRUE(loadTemplateFile(form, templateFile).isTemplate()) << templateFile.string();
        const auto fill = [&](const char* item, const char* value) {
            const int did = form.commonItemDataEdit(text::W(item));
            ASSERT_GE(did, 0) << item;
            assignValue(form, *form.fieldById(static_cast<std::uint16_t>(did)), text::W(value));
        };
        fill("Adózó neve", "Kovács Ödön Űrhajós");
        fill("Adózó adószáma", "12345678241");
        fill("Vonalkód", "1234567890");
        fill("Irányítószám", "1051");
        fill("Település", "Budapest");
        TPG& table = *form.pages().at(2);
        const char* values[] = {"Írószer", "12", "1500", "18000"};
        for (std::size_t i = 0; i < 4 && i < table.TabFields.size(); ++i) {
            assignValue(form, *table.TabFields[i], text::W(values[i]));
        }
    }

    TNY form;
};

TEST_F(GoldenPages, MatchTheGoldenImages) {
    const bool update = std::getenv("ZENO_UPDATE_GOLDEN") != nullptr;
    for (const std::size_t pageIndex : {std::size_t{0}, std::size_t{2}}) {
        const TPG& page = *form.pages().at(pageIndex);
        PaintTarget mono = printerTarget(page, 300);
        mono.blackWhite = true;
        const std::pair<std::string, PaintTarget> renders[] = {
            {"screen100", screenTarget(100)}, {"screen75", screenTarget(75)},
            {"preview", previewTarget()},     {"printer300", printerTarget(page, 300)},
            {"printer300bw", mono},
        };
        for (const auto& [kind, target] : renders) {
            const std::string name = "z0101_p" + std::to_string(pageIndex + 1) + "_" + kind;
            const QImage actual = renderPage(page, target);
            const fs::path golden = kGoldenDir / (name + ".png");
            if (update) {
                ASSERT_TRUE(actual.save(qpath(golden)));
                continue;
            }
            const QImage expected(qpath(golden));
            ASSERT_FALSE(expected.isNull()) << golden.string();
            expectSimilar(expected, actual, name, 0.002);
        }
    }
}

TEST_F(GoldenPages, BlackAndWhitePrintHoldsOnlyBlackWhiteAndLightGrey) {
    PaintTarget mono = printerTarget(*form.pages().at(0), 100);
    mono.blackWhite = true;
    const QImage image = renderPage(*form.pages().at(0), mono);
    long other = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Text edges are smoothed: greys are allowed, colours are not.
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) ++other;
        }
    }
    EXPECT_EQ(other, 0);
}

int run(const std::string& command) {
    return std::system(command.c_str());
}

TEST_F(GoldenPages, PdfRasterisedMatchesThePrinterImage) {
    fs::create_directories(kWorkDir);
    const TPG& page = *form.pages().at(0);
    const fs::path pdf = kWorkDir / "page1.pdf";
    ASSERT_TRUE(writePagePdf(page, qpath(pdf), 150, false));
    ASSERT_EQ(run("pdftoppm -r 150 -png -singlefile '" + pdf.string() + "' '" +
                  (kWorkDir / "page1_pdf").string() + "'"),
              0);
    const QImage rasterised(qpath(kWorkDir / "page1_pdf.png"));
    ASSERT_FALSE(rasterised.isNull());
    // pdftoppm rounds the paper size up to whole pixels.
    const QImage expected = renderPage(page, printerTarget(page, 150));
    ASSERT_LE(std::abs(rasterised.width() - expected.width()), 1);
    ASSERT_LE(std::abs(rasterised.height() - expected.height()), 1);
    // pdftoppm smooths every edge; the painting smooths text only, so the tolerance is wider.
    expectSimilar(expected, rasterised.copy(QRect(QPoint(0, 0), expected.size())), "z0101_p1_pdf",
                  0.01, 128);
}

TEST_F(GoldenPages, ZenotoolRenderPaintsTheSamePage) {
    fs::create_directories(kWorkDir);
    const fs::path out = kWorkDir / "render_p3.png";
    const fs::path tool = fs::path(ZENO_PROG_DIR) / "zenotool";
    const fs::path templateFile = fs::path(ZENO_PROG_DIR) / "bev" / "Z0101.bev";
    // Without XDG_RUNTIME_DIR the render says nothing (Qt's notice about it is dropped).
    const fs::path messages = kWorkDir / "render_p3.err";
    ASSERT_EQ(run("env -u XDG_RUNTIME_DIR '" + tool.string() + "' render '" +
                  templateFile.string() + "' --page 3 --target preview --out '" + out.string() +
                  "' 2>'" + messages.string() + "'"),
              0);
    EXPECT_EQ(fs::file_size(messages), 0u);
    TNY empty;
    ASSERT_TRUE(loadTemplateFile(empty, templateFile).isTemplate());
    const QImage expected = renderPage(*empty.pages().at(2), previewTarget());
    expectSimilar(expected, QImage(qpath(out)), "render_p3", 0.0);
    // A data file renders over its template as the filled form paints.
    const fs::path data = kWorkDir / "filled.dat";
    {
        DataFileWriterContext context;
        context.ProgramVersion = "test";
        context.SavingDate = {2026, 1, 2};
        const DataImage image = serializeDataFile(form, DataFileExtras{}, context);
        std::ofstream(data, std::ios::binary) << image.bytes;
    }
    const fs::path filledOut = kWorkDir / "render_filled_p1.png";
    ASSERT_EQ(
        run("'" + tool.string() + "' render '" + data.string() + "' --form '" +
            templateFile.string() + "' --page 1 --zoom 75 --out '" + filledOut.string() + "'"),
        0);
    expectSimilar(renderPage(*form.pages().at(0), screenTarget(75)), QImage(qpath(filledOut)),
                  "render_filled_p1", 0.0);

    // Bad arguments are refused with the usage.
    EXPECT_NE(run("'" + tool.string() + "' render '" + templateFile.string() +
                  "' --page 0 --out '" + out.string() + "' 2>/dev/null"),
              0);
    EXPECT_NE(
        run("env -u XDG_RUNTIME_DIR '" + tool.string() + "' render '" + templateFile.string() +
            "' --page 9 --out '" + out.string() + "' 2>'" + messages.string() + "'"),
        0);
    std::ifstream errors(messages);
    const std::string said((std::istreambuf_iterator<char>(errors)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "Nincs ilyen lap: 9\n");  // the error itself still shows
}

}  // namespace
}  // namespace zeno::form::paint::test
