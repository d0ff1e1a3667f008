// A whole page onto a target: the blocks in order (base block first), each followed by its
// elements in creation order; and the page as an image or a PDF page.
#pragma once

#include <QImage>
#include <QString>

#include "form/paint/element_painter.h"

namespace zeno::form::paint {

// Paints every block and element of the page; `fieldState` tells focus and reachability (when
// empty: no focus, and reachable as the entry rules have it); with `textFits`, texts that did not
// change since the cache's last painting are not fitted again.
void paintPage(Canvas& canvas, const TPG& page, const PaintTarget& target,
               const FieldStateOf& fieldState = {}, TextFitCache* textFits = nullptr);

// The most pixels a page image may have: an A3 page at 600 dpi fits; a larger page comes from a
// damaged or hostile template and gets no image.
inline constexpr long long kMaxPageImagePixels = 100'000'000;

// Whether the page's image for `target` stays within kMaxPageImagePixels.
bool pageImageFits(const TPG& page, const PaintTarget& target);

// The page on a white image of pageSize(page, target) pixels (the printer's image at its dpi);
// a null image when the page does not fit (pageImageFits).
QImage renderPage(const TPG& page, const PaintTarget& target, const FieldStateOf& fieldState = {},
                  TextFitCache* textFits = nullptr);

// The page as a one-page PDF on paper of the page's size and orientation, painted for the
// printer at `dpi`; false (with `error` set, Windows-1250) when the file cannot be written.
bool writePagePdf(const TPG& page, const QString& path, int dpi, bool blackWhite,
                  std::string* error = nullptr);

}  // namespace zeno::form::paint
