// pdf417_read <image>…: every PDF417 symbol zxing-cpp finds in each image (a scan of a printed
// page), one line per symbol with its bytes in hex. The end-to-end print test compares these
// with the records zenotool writes.
#include <QImage>
#include <QString>

#include <cstdio>
#include <string>

#include "symbols/symbol_reading.h"

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const QImage grey =
            QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_Grayscale8);
        if (grey.isNull()) {
            std::fprintf(stderr, "%s: not an image\n", argv[i]);
            status = 1;
            continue;
        }
        for (const ZXing::Result& symbol : zeno::print::barcode::test::readAllPdf417(
                 grey.constBits(), grey.width(), grey.height(),
                 static_cast<int>(grey.bytesPerLine()))) {
            std::string hex;
            for (const std::uint8_t byte : zeno::print::barcode::test::bytesOf(symbol)) {
                char digits[3];
                std::snprintf(digits, sizeof digits, "%02x", byte);
                hex += digits;
            }
            std::printf("%s\n", hex.c_str());
        }
    }
    return status;
}
