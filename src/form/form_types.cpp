/*
 * Holds the member names of each form enumeration and set type, and pairs each list with its type
 * name in a shared EnumType constant. Each list follows the declaration order of its enumerators,
 * so an enumerator's underlying value, or a set bit's index, picks its name. An enum that is
 * reordered or resized needs its matching list changed with it.
 */
#include "form/form_types.h"

#include <array>

namespace zeno::form {
namespace {

// False comes first, so index 0 names false and index 1 true.
constexpr std::array<std::string_view, 2> kBoolean = {"False", "True"};
constexpr std::array<std::string_view, 12> kDataType = {
    "dtMoney", "dtSMoney", "dtNums", "dtSNums",  "dtDate",   "dtLogical",
    "dtAll",   "dtChNuUp", "dtAlNu", "dtChUpEn", "dtChUpHu", "dtCode"};
constexpr std::array<std::string_view, 2> kPageSizes = {"psA3", "psA4"};
constexpr std::array<std::string_view, 10> kPicList = {
    "plCIMER", "plTORV", "plKSH",   "plVonalKod", "pl2DVonalkod",
    "plEU1",   "plEU2",  "plTORV2", "plEBF1",     "plEBF2"};
constexpr std::array<std::string_view, 3> kAlign = {"alLeft", "alCenter", "alRight"};
constexpr std::array<std::string_view, 2> kPrintState = {"psNone", "psNotDisabled"};
constexpr std::array<std::string_view, 2> kOrientation = {"poPortrait", "poLandscape"};
// Set lists follow bit order: index 2 names dfBottom, which is bit 4.
constexpr std::array<std::string_view, 4> kFrames = {"dfTop", "dfRight", "dfBottom", "dfLeft"};
constexpr std::array<std::string_view, 4> kFontStyles = {"fsBold", "fsItalic", "fsUnderline",
                                                         "fsStrikeOut"};

}  // namespace

const EnumType kBooleanType{"Boolean", kBoolean};
const EnumType kDataTypeType{"TDataType", kDataType};
const EnumType kPageSizesType{"TPageSizes", kPageSizes};
const EnumType kPicListType{"TPicList", kPicList};
const EnumType kAlignType{"TAlign", kAlign};
const EnumType kPrintStateType{"TPrintState", kPrintState};
const EnumType kOrientationType{"TPrinterOrientation", kOrientation};
const EnumType kFramesType{"TDEFrames", kFrames};
const EnumType kFontStylesType{"TFontStyles", kFontStyles};

}  // namespace zeno::form
