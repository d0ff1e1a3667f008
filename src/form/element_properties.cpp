/*
 * Builds, for each element kind, a table that maps property names to functions that read and write
 * the elements' property records, and converts values to and from text. Each table is built on the
 * first call of tableOf() and indexed by upper-case name in an open-addressing hash. findProperty,
 * findTemplateProperty, getProperty and setProperty all look names up through it. propertyText
 * shows flags as TRUE/FALSE, enumerations as upper-case member names, sets as comma-separated
 * member names and other numbers as integers. setPropertyText parses those forms back, cutting
 * integers to the property's bit width. Entries made with withSetter write through the element
 * class's setter instead of the record.
 */
#include "form/element_properties.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

#include "form/form_model.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::form {

// The one place that reaches into the elements' property records for the table below.
struct PropertyAccess {
    // Returns the element's props_ record by reference, so the lambdas below can read and write
    // its members through member pointers.
    template <class E>
    static auto& props(E& element) {
        return element.props_;
    }
};

namespace {

// Extracts the member type T from a pointer to member T C::*. plain() and withSetter() use it to
// choose between text and number accessors.
template <class M>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
    using Type = T;
};

// Enumerations are converted through their underlying type; other numeric types and bool are cast
// directly.
template <class T>
std::int64_t toNumber(T value) {
    if constexpr (std::is_enum_v<T>) {
        return static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(value));
    } else {
        return static_cast<std::int64_t>(value);
    }
}

// A bool becomes true for any nonzero value, so 2 gives true. Enumerations are converted through
// their underlying type, and other types by a plain cast.
template <class T>
T fromNumber(std::int64_t value) {
    if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value != 0;
    } else {
        return static_cast<T>(value);
    }
}

// Describes a property's value type, plus the storage width and signedness that wrap() uses.
// enumType supplies member names for flags, enumerations and sets.
struct Kind {
    PropertyType type;
    int bits;
    bool isSigned;
    const EnumType* enumType;
};

constexpr Kind kText{PropertyType::Text, 0, false, nullptr};
constexpr Kind kU8{PropertyType::Integer, 8, false, nullptr};
constexpr Kind kS8{PropertyType::Integer, 8, true, nullptr};
constexpr Kind kU16{PropertyType::Integer, 16, false, nullptr};
constexpr Kind kS16{PropertyType::Integer, 16, true, nullptr};
constexpr Kind kS32{PropertyType::Integer, 32, true, nullptr};
constexpr Kind kColour{PropertyType::ColourValue, 32, true, nullptr};
// Flags take their text names from kBooleanType, so setPropertyText parses them the same way as an
// enumeration.
const Kind kFlag{PropertyType::Flag, 8, false, &kBooleanType};
Kind enumOf(const EnumType& type) {
    return {PropertyType::Enumeration, 8, false, &type};
}
Kind setOf(const EnumType& type) {
    return {PropertyType::Set, 8, false, &type};
}

PropertyInfo describe(std::string_view name, const Kind& kind) {
    PropertyInfo info;
    info.name = name;
    info.type = kind.type;
    info.bits = kind.bits;
    info.isSigned = kind.isSigned;
    info.enumType = kind.enumType;
    // Names that start with an underscore, except _TEXT, can be found by findTemplateProperty. So
    // "_NAM" and "__PGUSR" can, while "_TEXT", "Color", "VID_LC" and "Visible" cannot.
    info.inTemplate = name.starts_with('_') && name != "_TEXT";
    return info;
}

// A property stored in the element's record without side effects.
template <class E, auto Member>
PropertyInfo plain(std::string_view name, const Kind& kind) {
    using T = typename MemberTraits<decltype(Member)>::Type;
    PropertyInfo info = describe(name, kind);
    // A string member gets text accessors; every other member type gets number accessors through
    // toNumber and fromNumber.
    if constexpr (std::is_same_v<T, std::string>) {
        info.getText = [](const TElement& e) {
            return PropertyAccess::props(static_cast<const E&>(e)).*Member;
        };
        info.setText = [](TElement& e, std::string v) {
            PropertyAccess::props(static_cast<E&>(e)).*Member = std::move(v);
        };
    } else {
        info.getNumber = [](const TElement& e) {
            return toNumber(PropertyAccess::props(static_cast<const E&>(e)).*Member);
        };
        info.setNumber = [](TElement& e, std::int64_t v) {
            PropertyAccess::props(static_cast<E&>(e)).*Member = fromNumber<T>(v);
        };
    }
    return info;
}

// A property read from the element's record and set through the class's setter.
template <class E, auto Member, auto Setter>
PropertyInfo withSetter(std::string_view name, const Kind& kind) {
    using T = typename MemberTraits<decltype(Member)>::Type;
    // The getter from plain() is kept, and only the setter is replaced by a call to the class's
    // member function.
    PropertyInfo info = plain<E, Member>(name, kind);
    if constexpr (std::is_same_v<T, std::string>) {
        info.setText = [](TElement& e, std::string v) {
            (static_cast<E&>(e).*Setter)(std::move(v));
        };
    } else {
        info.setNumber = [](TElement& e, std::int64_t v) {
            (static_cast<E&>(e).*Setter)(fromNumber<T>(v));
        };
    }
    return info;
}

// A text property backed by slot number Slot of the record's USR store.
template <class E, std::size_t Slot>
PropertyInfo userString(std::string_view name) {
    PropertyInfo info = describe(name, kText);
    info.getText = [](const TElement& e) {
        return PropertyAccess::props(static_cast<const E&>(e)).USR.get(Slot);
    };
    info.setText = [](TElement& e, std::string v) {
        PropertyAccess::props(static_cast<E&>(e)).USR.set(Slot, std::move(v));
    };
    return info;
}

// The fold pushes one entry per index, so names[i] is paired with slot i. The slot must be a
// template argument, which is why an index sequence is expanded here.
template <class E, std::size_t... Slots>
void addUserStrings(std::vector<PropertyInfo>& table,
                    const std::array<std::string_view, sizeof...(Slots)>& names,
                    std::index_sequence<Slots...>) {
    (table.push_back(userString<E, Slots>(names[Slots])), ...);
}

template <class E, std::size_t N>
void addUserStrings(std::vector<PropertyInfo>& table,
                    const std::array<std::string_view, N>& names) {
    addUserStrings<E>(table, names, std::make_index_sequence<N>());
}

std::vector<PropertyInfo> pageTable() {
    using P = PageProps;
    // Entries keep this order in propertiesOf(); user strings follow the fixed properties.
    std::vector<PropertyInfo> t = {
        plain<TPG, &P::NAM>("_NAM", kText),
        plain<TPG, &P::LOC>("_LOC", kU8),
        plain<TPG, &P::ID>("_ID", kU16),
        plain<TPG, &P::INT>("_INT", kFlag),
        plain<TPG, &P::BCK>("_BCK", kFlag),
        withSetter<TPG, &P::PID, &TPG::setPID>("_PID", kText),
        withSetter<TPG, &P::MPC, &TPG::setMPC>("_MPC", kU16),
        plain<TPG, &P::MNP>("_MNP", kFlag),
        plain<TPG, &P::PRS>("_PRS", enumOf(kPrintStateType)),
        plain<TPG, &P::PRN>("_PRN", kFlag),
        withSetter<TPG, &P::PS, &TPG::setPS>("_PS", enumOf(kPageSizesType)),
        withSetter<TPG, &P::ORI, &TPG::setORI>("_ORI", enumOf(kOrientationType)),
        plain<TPG, &P::VID>("_VID", kText),
        plain<TPG, &P::ALB>("_ALB", kS32),
    };
    addUserStrings<TPG>(t, std::array<std::string_view, 6>{"__PGUSR", "__PGUSR0", "__PGUSR1",
                                                           "__PGUSR2", "__PGUSR3", "__PGUSR4"});
    return t;
}

std::vector<PropertyInfo> blockTable() {
    using P = BlockProps;
    // Color is a member of TBL itself, not of its props record, so it needs its own accessors; the
    // number is cast to Colour when set.
    PropertyInfo color = describe("Color", kColour);
    color.getNumber = [](const TElement& e) -> std::int64_t {
        return static_cast<const TBL&>(e).Color;
    };
    color.setNumber = [](TElement& e, std::int64_t v) {
        static_cast<TBL&>(e).Color = static_cast<Colour>(v);
    };
    std::vector<PropertyInfo> t = {
        color,
        plain<TBL, &P::NAM>("_NAM", kText),
        plain<TBL, &P::OID>("_OID", kU16),
        plain<TBL, &P::ID>("_ID", kU16),
        withSetter<TBL, &P::BID, &TBL::setBID>("_BID", kText),
        plain<TBL, &P::L>("_L", kS16),
        plain<TBL, &P::T>("_T", kS16),
        plain<TBL, &P::W>("_W", kU16),
        plain<TBL, &P::H>("_H", kU16),
        withSetter<TBL, &P::FIC, &TBL::setFIC>("_FIC", kColour),
        plain<TBL, &P::FRC>("_FRC", kColour),
        plain<TBL, &P::FRS>("_FRS", kU8),
        plain<TBL, &P::FRT>("_FRT", kU8),
        plain<TBL, &P::FIX>("_FIX", kFlag),
    };
    addUserStrings<TBL>(t, std::array<std::string_view, 6>{"__BLUSR", "__BLUSR0", "__BLUSR1",
                                                           "__BLUSR2", "__BLUSR3", "__BLUSR4"});
    return t;
}

std::vector<PropertyInfo> fieldTable() {
    using P = FieldProps;
    // Reading _CID goes through TDE::CID(), while getStoredText reads the record's stored text,
    // which storedPropertyText prefers. Setting writes the record.
    PropertyInfo cid = plain<TDE, &P::CID>("_CID", kText);
    cid.getText = [](const TElement& e) { return static_cast<const TDE&>(e).CID(); };
    cid.getStoredText = [](const TElement& e) { return static_cast<const TDE&>(e).props().CID; };
    // A lower-case copy of VID. Because it is read-only, setProperty returns false for it and
    // setPropertyText ignores it.
    PropertyInfo vidLower = describe("VID_LC", kText);
    vidLower.getText = [](const TElement& e) {
        return text::toLower(static_cast<const TDE&>(e).VID());
    };
    vidLower.readOnly = true;
    // _ID and _DID are both bound to the DID member. _FR and _FRM are both bound to FR, one as a
    // plain number and one as a set of frame names.
    std::vector<PropertyInfo> t = {
        plain<TDE, &P::NAM>("_NAM", kText),
        cid,
        plain<TDE, &P::OID>("_OID", kU16),
        plain<TDE, &P::DID>("_ID", kU16),
        plain<TDE, &P::DID>("_DID", kU16),
        plain<TDE, &P::L>("_L", kS16),
        plain<TDE, &P::T>("_T", kS16),
        withSetter<TDE, &P::W, &TDE::setW>("_W", kU16),
        plain<TDE, &P::H>("_H", kU16),
        withSetter<TDE, &P::SW, &TDE::setSW>("_SW", kU8),
        plain<TDE, &P::SH>("_SH", kU8),
        withSetter<TDE, &P::GW, &TDE::setGW>("_GW", kS8),
        withSetter<TDE, &P::ROW, &TDE::setROW>("_ROW", kU16),
        withSetter<TDE, &P::COL, &TDE::setCOL>("_COL", kU8),
        plain<TDE, &P::DC>("_DC", kColour),
        plain<TDE, &P::FIC>("_FIC", kColour),
        plain<TDE, &P::FRC>("_FRC", kColour),
        plain<TDE, &P::FRT>("_FRT", kU8),
        withSetter<TDE, &P::FR, &TDE::setFR>("_FR", kU8),
        withSetter<TDE, &P::FR, &TDE::setFR>("_FRM", setOf(kFramesType)),
        plain<TDE, &P::DT>("_DT", enumOf(kDataTypeType)),
        plain<TDE, &P::LTH>("_LTH", kU8),
        withSetter<TDE, &P::F, &TDE::setF>("_F", kText),
        plain<TDE, &P::FC>("_FC", kColour),
        plain<TDE, &P::FN>("_FN", kText),
        withSetter<TDE, &P::FSI, &TDE::setFSI>("_FSI", kU16),
        plain<TDE, &P::FST>("_FST", setOf(kFontStylesType)),
        plain<TDE, &P::ALI>("_ALI", enumOf(kAlignType)),
        plain<TDE, &P::ML>("_ML", kU16),
        withSetter<TDE, &P::RO, &TDE::setRO>("_RO", kFlag),
        plain<TDE, &P::OW>("_OW", kFlag),
        withSetter<TDE, &P::REQ, &TDE::setREQ>("_REQ", kFlag),
        withSetter<TDE, &P::VIS, &TDE::setVIS>("_VIS", kFlag),
        plain<TDE, &P::PRN>("_PRN", kFlag),
        withSetter<TDE, &P::OFF, &TDE::setOFF>("_OFF", kFlag),
        plain<TDE, &P::GP>("_GP", kU16),
        plain<TDE, &P::ORD>("_ORD", kU16),
        withSetter<TDE, &P::VID, &TDE::setVID>("_VID", kText),
        vidLower,
        plain<TDE, &P::FIX>("_FIX", kFlag),
        plain<TDE, &P::HNT>("_HNT", kText),
        withSetter<TDE, &P::UW, &TDE::setUW>("_UW", kU16),
        plain<TDE, &P::FPF>("_FPF", kFlag),
        plain<TDE, &P::LPF>("_LPF", kFlag),
        plain<TDE, &P::FLP>("_FLP", kFlag),
        plain<TDE, &P::NZ>("_NZ", kFlag),
        withSetter<TDE, &P::VL, &TDE::setVL>("_VL", kText),
        plain<TDE, &P::INT>("_INT", kFlag),
        plain<TDE, &P::BF>("_BF", kFlag),
        withSetter<TDE, &P::COP, &TDE::setCOP>("_COP", kText),
        withSetter<TDE, &P::MET, &TDE::setMET>("_MET", kText),
        withSetter<TDE, &P::AK, &TDE::setAK>("_AK", kText),
        withSetter<TDE, &P::HAK, &TDE::setHAK>("_HAK", kText),
        plain<TDE, &P::FHE>("_FHE", kU16),
        plain<TDE, &P::HELT>("_HELT", kU16),
    };
    // The 23 names map to USR slots 0 to 22 in the order listed.
    addUserStrings<TDE>(
        t, std::array<std::string_view, 23>{
               "__DEUSR0",  "__DEUSR1",  "__DEUSR2",  "__DEUSR00", "__DEUSR01", "__DEUSR02",
               "__DEUSR03", "__DEUSR04", "__DEUSR05", "__DEUSR06", "__DEUSR07", "__DEUSR08",
               "__DEUSR09", "__DEUSR10", "__DEUSR11", "__DEUSR12", "__DEUSR13", "__DEUSR14",
               "__DEUSR15", "__DEUSR16", "__DEUSR17", "__DEUSR18", "__DEUSR19"});
    // These three entries are appended after the user strings.
    t.push_back(withSetter<TDE, &P::MUL, &TDE::setMUL>("_MUL", kFlag));
    t.push_back(plain<TDE, &P::FLOAT>("_FLOAT", kFlag));
    t.push_back(plain<TDE, &P::MASK>("_MASK", kText));
    return t;
}

std::vector<PropertyInfo> textTable() {
    using P = TextProps;
    std::vector<PropertyInfo> t = {
        plain<TTE, &P::TEXT>("_TEXT", kText),
        plain<TTE, &P::NAM>("_NAM", kText),
        plain<TTE, &P::OID>("_OID", kU16),
        plain<TTE, &P::ID>("_ID", kU16),
        plain<TTE, &P::L>("_L", kS16),
        plain<TTE, &P::T>("_T", kS16),
        plain<TTE, &P::W>("_W", kU16),
        plain<TTE, &P::H>("_H", kU16),
        plain<TTE, &P::TEX>("_TEX", kText),
        plain<TTE, &P::FC>("_FC", kColour),
        plain<TTE, &P::FN>("_FN", kText),
        plain<TTE, &P::FSI>("_FSI", kU16),
        plain<TTE, &P::FST>("_FST", setOf(kFontStylesType)),
        plain<TTE, &P::ALI>("_ALI", enumOf(kAlignType)),
        plain<TTE, &P::ROT>("_ROT", kU8),
        plain<TTE, &P::ROW>("_ROW", kU16),
        plain<TTE, &P::COL>("_COL", kU8),
        plain<TTE, &P::FIX>("_FIX", kFlag),
        plain<TTE, &P::FHE>("_FHE", kU16),
    };
    addUserStrings<TTE>(
        t, std::array<std::string_view, 21>{
               "__TEUSR",   "__TEUSR00", "__TEUSR01", "__TEUSR02", "__TEUSR03", "__TEUSR04",
               "__TEUSR05", "__TEUSR06", "__TEUSR07", "__TEUSR08", "__TEUSR09", "__TEUSR10",
               "__TEUSR11", "__TEUSR12", "__TEUSR13", "__TEUSR14", "__TEUSR15", "__TEUSR16",
               "__TEUSR17", "__TEUSR18", "__TEUSR19"});
    t.push_back(plain<TTE, &P::PRN>("_PRN", kFlag));
    return t;
}

std::vector<PropertyInfo> pictureTable() {
    using P = PictureProps;
    // Visible is a member of TPI itself rather than of its record.
    PropertyInfo visible = describe("Visible", kFlag);
    visible.getNumber = [](const TElement& e) -> std::int64_t {
        return static_cast<const TPI&>(e).Visible;
    };
    visible.setNumber = [](TElement& e, std::int64_t v) { static_cast<TPI&>(e).Visible = v != 0; };
    std::vector<PropertyInfo> t = {
        visible,
        plain<TPI, &P::NAM>("_NAM", kText),
        plain<TPI, &P::OID>("_OID", kU16),
        plain<TPI, &P::ID>("_ID", kU16),
        plain<TPI, &P::L>("_L", kS16),
        plain<TPI, &P::T>("_T", kS16),
        plain<TPI, &P::W>("_W", kU16),
        plain<TPI, &P::H>("_H", kU16),
        plain<TPI, &P::FIC>("_FIC", kColour),
        plain<TPI, &P::FRC>("_FRC", kColour),
        plain<TPI, &P::ROW>("_ROW", kU16),
        plain<TPI, &P::COL>("_COL", kU8),
        plain<TPI, &P::FIX>("_FIX", kFlag),
        plain<TPI, &P::PIC>("_PIC", enumOf(kPicListType)),
    };
    addUserStrings<TPI>(t, std::array<std::string_view, 5>{"__PIUSR0", "__PIUSR1", "__PIUSR2",
                                                           "__PIUSR3", "__PIUSR4"});
    return t;
}

std::vector<PropertyInfo> rectangleTable() {
    using P = RectangleProps;
    std::vector<PropertyInfo> t = {
        plain<TSU, &P::NAM>("_NAM", kText),   plain<TSU, &P::OID>("_OID", kU16),
        plain<TSU, &P::ID>("_ID", kU16),      plain<TSU, &P::L>("_L", kS16),
        plain<TSU, &P::T>("_T", kS16),        plain<TSU, &P::W>("_W", kU16),
        plain<TSU, &P::H>("_H", kU16),        plain<TSU, &P::FIC>("_FIC", kColour),
        plain<TSU, &P::FRC>("_FRC", kColour), plain<TSU, &P::FRS>("_FRS", kU8),
        plain<TSU, &P::FRT>("_FRT", kU8),     plain<TSU, &P::ROW>("_ROW", kU16),
        plain<TSU, &P::COL>("_COL", kU8),     plain<TSU, &P::FIX>("_FIX", kFlag),
    };
    addUserStrings<TSU>(t, std::array<std::string_view, 5>{"__SUUSR0", "__SUUSR1", "__SUUSR2",
                                                           "__SUUSR3", "__SUUSR4"});
    return t;
}

std::vector<PropertyInfo> commonItemTable() {
    using P = CommonItemProps;
    return {
        plain<TAD, &P::Category>("_Category", kText),
        plain<TAD, &P::Name>("_Name", kText),
        plain<TAD, &P::DataEdit>("_DataEdit", kS32),
        plain<TAD, &P::Capability>("_Capability", kFlag),
    };
}

// A kind's properties with an index by upper-case name: a small open-addressing hash table, as
// the text body looks a name up for every line it reads.
struct Table {
    // The slot count is well above the number of entries in any table here, so linear probing
    // stays short.
    static constexpr std::size_t kSlots = 512;

    explicit Table(std::vector<PropertyInfo> properties) : list(std::move(properties)) {
        slots.fill(kEmpty);
        for (std::size_t i = 0; i < list.size(); ++i) {
            upperNames.push_back(text::toUpper(list[i].name));
            // On a taken slot, probing steps to the next one and wraps around at the end.
            std::size_t slot = hash(upperNames.back()) % kSlots;
            while (slots[slot] != kEmpty) slot = (slot + 1) % kSlots;
            slots[slot] = static_cast<std::uint16_t>(i);
        }
    }

    static std::size_t hash(std::string_view upperName) {
        // FNV-1a style hashing over the bytes of the upper-case name. Building and finding use the
        // same function, so any name hashes to the same start slot both times.
        std::size_t h = 2166136261u;
        for (const char c : upperName) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h;
    }

    const PropertyInfo* find(std::string_view upperName) const {
        // The search stops at the first empty slot, which is reliable because entries are never
        // removed. The caller must pass the name already upper-cased.
        for (std::size_t slot = hash(upperName) % kSlots; slots[slot] != kEmpty;
             slot = (slot + 1) % kSlots) {
            if (upperNames[slots[slot]] == upperName) return &list[slots[slot]];
        }
        return nullptr;
    }

    // Marks a free slot; the lists are far shorter than this index value.
    static constexpr std::uint16_t kEmpty = 0xFFFF;
    std::vector<PropertyInfo> list;
    std::vector<std::string> upperNames;
    std::array<std::uint16_t, kSlots> slots{};
};

const Table& tableOf(ElementKind kind) {
    // As a function-local static, the tables are built once, on the first call, and the language
    // makes that first build thread-safe.
    static const std::array<Table, 7> tables = {
        Table(pageTable()),    Table(blockTable()),     Table(fieldTable()),     Table(textTable()),
        Table(pictureTable()), Table(rectangleTable()), Table(commonItemTable())};
    switch (kind) {
        case ElementKind::Page:
            return tables[0];
        case ElementKind::Block:
            return tables[1];
        case ElementKind::Field:
            return tables[2];
        case ElementKind::Text:
            return tables[3];
        case ElementKind::Picture:
            return tables[4];
        case ElementKind::Rectangle:
            return tables[5];
        case ElementKind::CommonItem:
            // CommonItem, and any kind not listed above, uses the last table.
            break;
    }
    return tables[6];
}

// Keeps the low `bits` bits and sign-extends them when the property is signed. For example, 300
// for an unsigned 8-bit property gives 44, and 200 for a signed 8-bit property gives −56.
std::int64_t wrap(std::int64_t value, int bits, bool isSigned) {
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    const std::uint64_t low = static_cast<std::uint64_t>(value) & mask;
    if (isSigned && ((low >> (bits - 1)) & 1) != 0) {
        return static_cast<std::int64_t>(low) - (std::int64_t{1} << bits);
    }
    return static_cast<std::int64_t>(low);
}

// Only spaces and tabs are removed.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Compares names without regard to case and returns the first member that matches.
std::optional<std::size_t> memberIndex(const EnumType& type, std::string_view name) {
    for (std::size_t i = 0; i < type.members.size(); ++i) {
        if (text::equalsIgnoreCase(type.members[i], name)) return i;
    }
    return std::nullopt;
}

}  // namespace

std::span<const PropertyInfo> propertiesOf(ElementKind kind) {
    return tableOf(kind).list;
}

const PropertyInfo* findProperty(ElementKind kind, std::string_view name) {
    // Upper-casing the name makes lookups case-insensitive.
    return tableOf(kind).find(text::toUpper(name));
}

// The line name comes without its leading underscore. It is prefixed with '_' and upper-cased into
// a stack buffer, so "nam" becomes "_NAM". The buffer holds the prefix plus at most 15 characters
// and is passed as a string_view of exact length, with no terminator. Only entries marked
// inTemplate are returned.
const PropertyInfo* findTemplateProperty(ElementKind kind, std::string_view lineName) {
    // Published names are short; a longer one cannot match.
    constexpr std::size_t kLongest = 15;
    if (lineName.empty() || lineName.size() > kLongest) return nullptr;
    char key[kLongest + 1];
    key[0] = '_';
    for (std::size_t i = 0; i < lineName.size(); ++i) {
        key[i + 1] = static_cast<char>(text::toUpper(static_cast<unsigned char>(lineName[i])));
    }
    const PropertyInfo* found = tableOf(kind).find(std::string_view(key, lineName.size() + 1));
    return found != nullptr && found->inTemplate ? found : nullptr;
}

std::string propertyText(const PropertyInfo& property, const TElement& element) {
    // Text properties return the getter's text unchanged; all other types start from the number.
    if (property.type == PropertyType::Text) return property.getText(element);
    const std::int64_t value = property.getNumber(element);
    switch (property.type) {
        case PropertyType::Flag:
            return value != 0 ? "TRUE" : "FALSE";
        case PropertyType::Enumeration:
            // A value outside the member list is shown as a plain number.
            if (value >= 0 && static_cast<std::size_t>(value) < property.enumType->members.size()) {
                return text::toUpper(property.enumType->members[static_cast<std::size_t>(value)]);
            }
            return num::formatInt(value);
        // Bit i selects member i. With three members, the value 5 gives the first and third names.
        // Set names keep their own case, unlike enumerations, which are upper-cased.
        case PropertyType::Set: {
            std::string names;
            for (std::size_t i = 0; i < property.enumType->members.size(); ++i) {
                if ((value >> i & 1) == 0) continue;
                if (!names.empty()) names += ',';
                names += property.enumType->members[i];
            }
            return names;
        }
        case PropertyType::Integer:
        case PropertyType::ColourValue:
        case PropertyType::Text:
            break;
    }
    return num::formatInt(value);
}

std::string storedPropertyText(const PropertyInfo& property, const TElement& element) {
    // Uses the separate stored-text getter when a property has one (_CID); otherwise the result is
    // the same as propertyText.
    return property.getStoredText != nullptr ? property.getStoredText(element)
                                             : propertyText(property, element);
}

void setPropertyText(const PropertyInfo& property, TElement& element, std::string_view text) {
    // A read-only property is skipped silently; setProperty reports it as false.
    if (property.readOnly) return;
    if (property.type == PropertyType::Text) {
        property.setText(element, std::string(text));
        return;
    }
    // Spaces around text values are kept; only the other types are trimmed.
    text = trimmed(text);
    switch (property.type) {
        case PropertyType::Integer:
        case PropertyType::ColourValue:
            // Text that does not parse as a number leaves the value unchanged.
            if (const auto number = num::parseInt(text)) {
                property.setNumber(element, wrap(*number, property.bits, property.isSigned));
            }
            return;
        case PropertyType::Flag:
        // The member name is tried first, then an index number below the member count. If neither
        // matches, the value is left unchanged.
        case PropertyType::Enumeration: {
            std::optional<std::size_t> index = memberIndex(*property.enumType, text);
            if (!index) {
                const auto number = num::parseInt(text);
                if (number && *number >= 0 &&
                    static_cast<std::size_t>(*number) < property.enumType->members.size()) {
                    index = static_cast<std::size_t>(*number);
                }
            }
            if (index) property.setNumber(element, static_cast<std::int64_t>(*index));
            return;
        }
        case PropertyType::Set: {
            // Surrounding brackets, as in "[A,B]", are removed before parsing.
            if (text.starts_with('[') && text.ends_with(']') && text.size() >= 2)
                text = text.substr(1, text.size() - 2);
            // The mask has one bit per member, so a numeric value loses unknown bits. With three
            // members the mask is 7, and "13" stores 5.
            const std::int64_t all = (std::int64_t{1} << property.enumType->members.size()) - 1;
            if (const auto number = num::parseInt(text)) {
                property.setNumber(element, *number & all);
                return;
            }
            std::int64_t bits = 0;
            // Names are split at commas and trimmed. Unknown names are skipped, and the bits of
            // the known names replace the previous value.
            while (!text.empty()) {
                const std::size_t comma = text.find(',');
                if (const auto index =
                        memberIndex(*property.enumType, trimmed(text.substr(0, comma)))) {
                    bits |= std::int64_t{1} << *index;
                }
                // When there is no comma left, the last name has been read and the text is
                // emptied.
                text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
            }
            property.setNumber(element, bits);
            return;
        }
        case PropertyType::Text:
            break;
    }
}

// Returns nullopt only when the kind has no property of that name.
std::optional<std::string> getProperty(const TElement& element, std::string_view name) {
    const PropertyInfo* property = findProperty(element.kind(), name);
    if (property == nullptr) return std::nullopt;
    return propertyText(*property, element);
}

// Returns false for an unknown or read-only property. Otherwise it returns true, even when the
// text could not be parsed and nothing changed.
bool setProperty(TElement& element, std::string_view name, std::string_view text) {
    const PropertyInfo* property = findProperty(element.kind(), name);
    if (property == nullptr || property->readOnly) return false;
    setPropertyText(*property, element, text);
    return true;
}

}  // namespace zeno::form
