// The enumerations, sets and colours of the form elements, and their member names as the text
// form of a template spells them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zeno::form {

// The kinds of form elements, each with the letter that names it in identifier sets and in the
// text body of a template.
enum class ElementKind : char {
    Page = 'P',
    Block = 'B',
    Field = 'D',
    Text = 'T',
    Picture = 'I',
    Rectangle = 'S',
    CommonItem = 'A',
};

enum class TDataType : std::uint8_t {
    dtMoney,
    dtSMoney,
    dtNums,
    dtSNums,
    dtDate,
    dtLogical,
    dtAll,
    dtChNuUp,
    dtAlNu,
    dtChUpEn,
    dtChUpHu,
    dtCode,
};
enum class TPageSizes : std::uint8_t { psA3, psA4 };
enum class TPicList : std::uint8_t {
    plCIMER,
    plTORV,
    plKSH,
    plVonalKod,
    pl2DVonalkod,
    plEU1,
    plEU2,
    plTORV2,
    plEBF1,
    plEBF2,
};
enum class TAlign : std::uint8_t { alLeft, alCenter, alRight };
enum class TPrintState : std::uint8_t { psNone, psNotDisabled };
enum class TPrinterOrientation : std::uint8_t { poPortrait, poLandscape };

// Sets are bit masks: member i is bit (1 << i).
namespace frame {  // TDEFrames: the sides of a field's frame
inline constexpr std::uint8_t dfTop = 1, dfRight = 2, dfBottom = 4, dfLeft = 8, all = 15;
}
namespace font_style {  // TFontStyles
inline constexpr std::uint8_t fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;
}

// Colours are system colour values (0x00BBGGRR for plain colours; 0xFF0000nn for the system's
// named colours), kept as the signed 32-bit number the text form writes in decimal.
using Colour = std::int32_t;
namespace colour {
inline constexpr Colour black = 0x000000;
inline constexpr Colour white = 0xFFFFFF;
inline constexpr Colour window = static_cast<Colour>(0xFF000005u);  // the window colour
inline constexpr Colour literalGrey = 0xD2D2D2;                     // RGB 210, 210, 210
}  // namespace colour

// Member names of an enumeration or a set type, in member order.
struct EnumType {
    std::string_view name;
    std::span<const std::string_view> members;
};

extern const EnumType kBooleanType;
extern const EnumType kDataTypeType;
extern const EnumType kPageSizesType;
extern const EnumType kPicListType;
extern const EnumType kAlignType;
extern const EnumType kPrintStateType;
extern const EnumType kOrientationType;
extern const EnumType kFramesType;
extern const EnumType kFontStylesType;

}  // namespace zeno::form
