// The entry rules of a field: which characters each data type (_DT) accepts, how the typed
// characters (RawText) are normalised, how the picture (_F) turns RawText into the stored Value
// and how a given Value is taken apart into RawText again, and the rounding of decimals.
//
// All texts are Windows-1250 bytes.
#pragma once

#include <string>
#include <string_view>

#include "form/form_elements.h"
#include "form/form_model.h"
#include "form/form_types.h"

namespace zeno::form {

// dtMoney, dtSMoney, dtNums and dtSNums.
bool isNumberType(TDataType type);
bool isSignedType(TDataType type);

// A key the type accepts as a first key (and so clears the field in the first-key-replaces
// state); "+", "-", "," and "." included where the type takes them.
bool acceptsKey(TDataType type, unsigned char key);

// The type's normalisation of RawText; `decimals` allows one "." in the number types.
std::string normaliseRaw(TDataType type, bool decimals, std::string_view raw);

// The picture split at its first "!": the layout and the remark.
struct PictureParts {
    std::string_view layout;
    std::string_view remark;
    bool free() const { return !layout.empty() && layout.front() == '%'; }
    // The fixed text of a free picture.
    std::string_view prefix() const { return free() ? layout.substr(1) : std::string_view(); }
};
PictureParts splitPicture(std::string_view picture);

// True for a number field with _FLOAT whose position picture holds ",".
bool isDecimalPicture(const FieldProps& props);
// "#" positions before and after the "," of a decimal picture.
int integerPositions(std::string_view layout);
int decimalPositions(std::string_view layout);
// The remark reads "ezer": amounts in thousands of forints.
bool isThousandsPicture(std::string_view picture);

// Rounds a number text with a "." to at most `decimals` fraction digits by the carry rule
// (see docs/DECISIONS.md); the integer part (with its "-") keeps its last `integerLimit`
// characters when the limit is not negative. A text without "." is returned as it is.
std::string roundDecimals(std::string_view number, int decimals, int integerLimit);

// RawText after normalisation and rounding for the field.
std::string normalisedRaw(const FieldProps& props, std::string_view raw);
// The Value the picture makes of a normalised RawText.
std::string valueFromRaw(const FieldProps& props, std::string_view raw);
// The Value a given text takes in the field: taken apart and rebuilt through the picture.
std::string formattedValue(const FieldProps& props, std::string_view text);
// Sets the field's RawText and Value from a given text (data files, calculations, copies,
// instances, the clipboard); the form raises OnValueChange as for every value change.
void assignValue(TNY& form, TDE& field, std::string_view text);
// Sets the field's RawText (normalised) and the Value it makes.
void assignRaw(TNY& form, TDE& field, std::string_view raw);

// The RawText of a given Value (data files, calculations, copies, instances), normalised;
// valueFromRaw(rawFromValue(v)) gives v back for every Value the picture can make.
std::string rawFromValue(const FieldProps& props, std::string_view value);

}  // namespace zeno::form
