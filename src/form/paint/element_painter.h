// One drawing routine per element kind: blocks, framed rectangles, pictures, static texts and
// data fields, each onto a canvas for an explicit target. The painters only read the model.
#pragma once

#include <QColor>

#include <functional>

#include "form/form_elements.h"
#include "form/paint/paint_canvas.h"
#include "form/paint/paint_target.h"

namespace zeno::form::paint {

// What a field shows besides its model: the keyboard focus and whether Tab reaches it (the
// entry engine decides; a field without an engine is reachable unless locked).
struct FieldState {
    bool focused = false;
    bool reachable = true;
};
using FieldStateOf = std::function<FieldState(const TDE&)>;

// State carried from one element to the next while a page is painted: the black-and-white fill
// of the block painted last (BlockMonoColour), which pictures and field gaps take.
struct PaintState {
    QColor blockMonoColour = Qt::white;
};

// An element's top-left corner on the target: its block's position plus its own.
QPoint elementOrigin(const TElement& element, const PaintTarget& target);

void paintBlock(Canvas& canvas, const TBL& block, const PaintTarget& target, PaintState& state);
void paintRectangle(Canvas& canvas, const TSU& rectangle, const PaintTarget& target);
void paintPicture(Canvas& canvas, const TPI& picture, const PaintTarget& target, const PaintState& state);
void paintText(Canvas& canvas, const TTE& text, const PaintTarget& target);
void paintField(Canvas& canvas, const TDE& field, const PaintTarget& target, const PaintState& state,
                const FieldState& fieldState);

// Whether the field is painted on the target (fill mode, _VIS on the screen, _PRN or _FLP
// while printing).
bool fieldPainted(const TDE& field, const PaintTarget& target);

// A text's box in design units: its _W and _H grown to fit the expanded lines in its unzoomed
// font (never shrunk), as the canvas measures them.
QSize textBox(Canvas& canvas, const TTE& text);

// The cell widths of a position picture on the target, one per position, left to right.
std::vector<int> cellWidths(const TDE& field, const PaintTarget& target);

}  // namespace zeno::form::paint
