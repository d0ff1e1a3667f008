// One page image of a print ("ShowPage"): a page at one instance onto the current page of a
// print device (printer, picture or preview). It decides what is painted and where: the
// vertical compression that keeps 180 design units free for the barcodes, the blocks with their
// rectangles, pictures, texts and fields, the first/last-page-only fields, the field codes, the
// barcode call and the footer. It never changes the form: what differs from the screen is given
// to the painters as overrides. The page must already show the instance.
#pragma once

#include <string>

#include "platform/read_result.h"
#include "print/print_settings.h"

namespace zeno::form {
class TPG;
}

namespace zeno::print {

class PrintDevice;
class PageBarcodeSource;

// The lowest bottom edge of the page's elements in design units: every field, rectangle,
// picture and text of the base block, and the bottom of every other block.
int lowestEdge(const form::TPG& page);
// The print scale in percent: 100, or with symbols on the page and less than 180 units free
// below the lowest edge, (page height − 180) × 100 / lowest edge.
int compressionScale(int pageHeight, int lowest, bool symbols);

struct ShownPage {
    ReadResult result = ReadResult::success();
    int scale = 100;            // PrintScale used
    int symbols = 0;            // barcode symbols drawn
    bool emptyPayload = false;  // the page's data needed more symbols than it holds
    int footerSize = 0;         // the footer's font size in points (0: no footer)
};

// Paints `page` (showing instance `instance`, from 0) onto the device's current page. With a
// barcode source and PrintBarcode on, the page's symbols are prepared first and drawn after the
// field codes; a failure of the source ends the page with its message.
ShownPage showPage(const form::TPG& page, int instance, PrintDevice& device,
                   const PrintSettings& settings, PageBarcodeSource* barcodes);

}  // namespace zeno::print
