// What a loaded form's fields must hold before anything reads them: the derived properties a
// position picture fixes. Done once after every load, so that typing limits, exports and the
// painted page agree whether or not a page was ever shown; painting itself only reads the model.
#pragma once

namespace zeno::form {

class TNY;

// For every field: _W follows the picture (a free picture's _UW, else the sum over its
// positions); under a position picture _ALI alCenter becomes alLeft and _ML is the number of "#"
// of the layout.
void normaliseAfterLoad(TNY& form);

}  // namespace zeno::form
