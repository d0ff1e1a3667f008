// One drawing routine per element kind: blocks, framed rectangles, pictures, static texts and
// data fields, each onto a canvas for an explicit target. The painters only read the model.
#pragma once

#include <QColor>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "form/form_elements.h"
#include "form/paint/paint_canvas.h"
#include "form/paint/paint_target.h"

namespace zeno::form::paint {

// What a field shows besides its model: the keyboard focus and whether Tab reaches it (the
// entry engine decides; a field without an engine is reachable unless locked).
// While printing, `blank` paints the field without its value (the value stays in the model).
struct FieldState {
    bool focused = false;
    bool reachable = true;
    bool blank = false;
};
using FieldStateOf = std::function<FieldState(const TDE&)>;

// State carried from one element to the next while a page is painted: the black-and-white fill
// of the block painted last (BlockMonoColour), which pictures and field gaps take.
struct PaintState {
    QColor blockMonoColour = Qt::white;
};

// The fitted sizes of texts kept from one painting to the next: per text and target kind, the
// grown box (design units) and the font size the lines were fitted to, together with everything
// they were computed from (the expanded text, the font, _W and _H, the zoom or the printer's
// mapping). When any of those differs, the text is measured and fitted again. A cache holds one
// canvas kind's measurements: use one per kind of canvas (the page view keeps its own).
class TextFitCache {
  public:
    struct Inputs {
        QString expanded;  // the text with its placeholders expanded
        std::string fontName;
        int fontSize = 0;
        std::uint8_t style = 0;
        int rotation = 0;
        int w = 0, h = 0;
        int zoom = 0, printScale = 0, printerDpi = 0;
        double fx = 0.0, fy = 0.0;
        bool operator==(const Inputs&) const = default;
    };
    struct Fit {
        QSize box;                       // design units, grown to the lines
        int size = 1;                    // the font size on the target after fitting
        std::vector<QSize> lineExtents;  // each line's extent on the target at that size
    };

    // The fit kept for the text on a target kind when it was computed from `inputs`, else null.
    const Fit* find(const TTE& text, TargetKind kind, const Inputs& inputs) const;
    void store(const TTE& text, TargetKind kind, Inputs inputs, const Fit& fit);
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

  private:
    struct Entry {
        Inputs inputs;
        Fit fit;
    };
    std::map<std::pair<const TTE*, TargetKind>, Entry> entries_;
};

// An element's top-left corner on the target: its block's position plus its own.
QPoint elementOrigin(const TElement& element, const PaintTarget& target);

// How the print paints a block besides its properties: the base block on white, and with the
// field codes a black frame at least one unit thick.
struct BlockLook {
    bool whiteBackground = false;
    bool codeFrame = false;
};

void paintBlock(Canvas& canvas, const TBL& block, const PaintTarget& target, PaintState& state,
                const BlockLook& look = {});
void paintRectangle(Canvas& canvas, const TSU& rectangle, const PaintTarget& target);
void paintPicture(Canvas& canvas, const TPI& picture, const PaintTarget& target,
                  const PaintState& state);
// On the screen the lines are clipped to the text's box (its own window surface there). With a
// cache, a text whose inputs did not change is not measured and fitted again.
void paintText(Canvas& canvas, const TTE& text, const PaintTarget& target,
               TextFitCache* cache = nullptr);
// On the screen every text of the field is clipped to the field's box.
void paintField(Canvas& canvas, const TDE& field, const PaintTarget& target,
                const PaintState& state, const FieldState& fieldState);

// Whether the field is painted on the target (fill mode, _VIS on the screen, _PRN or _FLP
// while printing).
bool fieldPainted(const TDE& field, const PaintTarget& target);

// A text's box in design units: its _W and _H grown to fit the expanded lines in its unzoomed
// font (never shrunk), as the canvas measures them.
QSize textBox(Canvas& canvas, const TTE& text);

// The cell widths of a position picture on the target, one per position, left to right.
std::vector<int> cellWidths(const TDE& field, const PaintTarget& target);

}  // namespace zeno::form::paint
