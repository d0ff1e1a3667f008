// Published properties by name: declaration order, text forms, setter side effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/element_properties.h"
#include "form_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form::test {
namespace {

// Collects the names in the order propertiesOf yields them, so comparing the vector against a
// literal list checks the order as well as the set; a moved, missing or extra entry fails.
std::vector<std::string> namesOf(ElementKind kind) {
    std::vector<std::string> names;
    for (const PropertyInfo& p : propertiesOf(kind)) names.emplace_back(p.name);
    return names;
}

// The literal lists pin the full published order: fields end with the numbered user slots and then
// _MUL, _FLOAT, _MASK, and pages end with the __PGUSR slots.
TEST(ElementProperties, FieldAndPagePropertiesComeInDeclarationOrder) {
    const std::vector<std::string> field = {
        "_NAM",      "_CID",      "_OID",      "_ID",       "_DID",      "_L",        "_T",
        "_W",        "_H",        "_SW",       "_SH",       "_GW",       "_ROW",      "_COL",
        "_DC",       "_FIC",      "_FRC",      "_FRT",      "_FR",       "_FRM",      "_DT",
        "_LTH",      "_F",        "_FC",       "_FN",       "_FSI",      "_FST",      "_ALI",
        "_ML",       "_RO",       "_OW",       "_REQ",      "_VIS",      "_PRN",      "_OFF",
        "_GP",       "_ORD",      "_VID",      "VID_LC",    "_FIX",      "_HNT",      "_UW",
        "_FPF",      "_LPF",      "_FLP",      "_NZ",       "_VL",       "_INT",      "_BF",
        "_COP",      "_MET",      "_AK",       "_HAK",      "_FHE",      "_HELT",     "__DEUSR0",
        "__DEUSR1",  "__DEUSR2",  "__DEUSR00", "__DEUSR01", "__DEUSR02", "__DEUSR03", "__DEUSR04",
        "__DEUSR05", "__DEUSR06", "__DEUSR07", "__DEUSR08", "__DEUSR09", "__DEUSR10", "__DEUSR11",
        "__DEUSR12", "__DEUSR13", "__DEUSR14", "__DEUSR15", "__DEUSR16", "__DEUSR17", "__DEUSR18",
        "__DEUSR19", "_MUL",      "_FLOAT",    "_MASK"};
    // Whole-vector equality, so a property inserted anywhere in the field table shifts every later
    // name and fails here.
    EXPECT_EQ(namesOf(ElementKind::Field), field);
    const std::vector<std::string> page = {
        "_NAM",    "_LOC",     "_ID",      "_INT",     "_BCK",     "_PID",    "_MPC",
        "_MNP",    "_PRS",     "_PRN",     "_PS",      "_ORI",     "_VID",    "_ALB",
        "__PGUSR", "__PGUSR0", "__PGUSR1", "__PGUSR2", "__PGUSR3", "__PGUSR4"};
    EXPECT_EQ(namesOf(ElementKind::Page), page);
    // Common items publish only these four names, in this order.
    EXPECT_EQ(namesOf(ElementKind::CommonItem),
              (std::vector<std::string>{"_Category", "_Name", "_DataEdit", "_Capability"}));
}

// Each row reads a property of an element freshly added to the form, so the expected text is what
// the element starts with before any setter runs.
TEST(ElementProperties, DefaultsAsTheTemplateExpectsThem) {
    FormBuilder b;
    TPG& page = b.form.addPage();
    TDE& field = b.form.addField(page.BaseBlock());
    TTE& text = b.form.addText(page.BaseBlock());
    // The element is held by reference and the value as std::string, so rows can mix page, field
    // and text elements, and the text row can hold the codec-converted text::W string.
    const struct {
        const TElement& element;
        const char* name;
        std::string value;
    } cases[] = {
        {page, "_MPC", "1"},
        {page, "_PRS", "PSNOTDISABLED"},
        {page, "_PRN", "TRUE"},
        {page, "_PS", "PSA4"},
        {page, "_ORI", "POPORTRAIT"},
        {page, "_ALB", "-1"},
        {field, "_W", "100"},
        {field, "_H", "20"},
        {field, "_DC", "13816530"},
        {field, "_FIC", "16777215"},
        {field, "_FRT", "1"},
        {field, "_FR", "15"},
        {field, "_FRM", "dfTop,dfRight,dfBottom,dfLeft"},
        {field, "_DT", "DTALL"},
        {field, "_F", "%"},
        {field, "_FN", "Arial"},
        {field, "_FSI", "10"},
        {field, "_FST", "fsBold"},
        {field, "_ALI", "ALLEFT"},
        {field, "_OW", "TRUE"},
        {field, "_VIS", "TRUE"},
        {field, "_UW", "100"},
        {field, "_BF", "TRUE"},
        {text, "_W", "50"},
        {text, "_H", "10"},
        {text, "_TEX", text::W("Szöveg")},
        {text, "_FSI", "8"},
        {text, "_FST", ""},
        {text, "_PRN", "TRUE"},
    };
    // One loop checks every row; the trace names the property that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get(c.element, c.name), c.value);
    }
}

TEST(ElementProperties, TextFormsReadAndWritten) {
    struct Case {
        ElementKind kind;
        const char* name;
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {ElementKind::Field, "_DT", "DTMONEY", "DTMONEY"},
        {ElementKind::Field, "_DT", "dtDate", "DTDATE"},   // names in any case
        {ElementKind::Field, "_DT", "3", "DTSNUMS"},       // or the member number
        {ElementKind::Field, "_DT", "nonsense", "DTALL"},  // neither: unchanged
        {ElementKind::Field, "_DT", "12", "DTALL"},        // no such member
        {ElementKind::Field, "_FST", "fsBold,fsItalic", "fsBold,fsItalic"},
        {ElementKind::Field, "_FST", "[FSUNDERLINE, fsStrikeOut]", "fsUnderline,fsStrikeOut"},
        {ElementKind::Field, "_FST", "5", "fsBold,fsUnderline"},  // a set as a bit mask
        {ElementKind::Field, "_FST", "", ""},
        {ElementKind::Field, "_FRM", "dfTop,dfLeft", "dfTop,dfLeft"},
        {ElementKind::Field, "_FR", "255", "15"},  // low four bits only
        {ElementKind::Field, "_RO", "true", "TRUE"},
        {ElementKind::Field, "_RO", "1", "TRUE"},
        {ElementKind::Field, "_VIS", "yes", "TRUE"},  // unreadable: unchanged
        {ElementKind::Field, "_L", "-5", "-5"},
        {ElementKind::Field, "_L", "40000", "-25536"},  // wraps like a 16-bit number
        {ElementKind::Field, "_L", "", "0"},            // empty: unchanged
        {ElementKind::Field, "_L", "12x", "0"},
        {ElementKind::Field, "_GW", "-3", "-3"},
        {ElementKind::Field, "_FSI", "0", "1"},
        {ElementKind::Field, "_FSI", "1500", "999"},
        {ElementKind::Field, "_FIC", "-16777211", "-16777211"},
        {ElementKind::Field, "_F", "", "%"},
        {ElementKind::Field, "_AK", "12", ""},  // not three digits: refused
        {ElementKind::Field, "_AK", "000", ""},
        {ElementKind::Field, "_AK", "123", "123"},
        {ElementKind::Field, "_HNT", "a=b", "a=b"},
        {ElementKind::Page, "_PS", "PSA3", "PSA3"},
        {ElementKind::Page, "_ORI", "poLandscape", "POLANDSCAPE"},
        {ElementKind::Page, "_ORI", "1", "POLANDSCAPE"},
        {ElementKind::Page, "_MPC", "0", "1"},
        {ElementKind::Page, "__PGUSR3", "jegyzet", "jegyzet"},
        {ElementKind::Picture, "_PIC", "PLVONALKOD", "PLVONALKOD"},
        {ElementKind::Text, "_ROT", "3", "3"},
        {ElementKind::CommonItem, "_DataEdit", "-1", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.input);
        // A new form per row, so "unchanged" always means the element's starting value and no
        // earlier row leaks in.
        TNY form;
        TPG& page = form.addPage();
        // Rows of kind Page match none of the ifs below and act on the page itself.
        TElement* element = &page;
        if (c.kind == ElementKind::Field) element = &form.addField(page.BaseBlock());
        if (c.kind == ElementKind::Picture) element = &form.addPicture(page.BaseBlock());
        if (c.kind == ElementKind::Text) element = &form.addText(page.BaseBlock());
        if (c.kind == ElementKind::CommonItem) element = &form.addCommonItem();
        // Asserted true for every row, including refused values such as "nonsense" or "12x", so
        // the return reports a known, writable name rather than whether the value was taken.
        ASSERT_TRUE(setProperty(*element, c.name, c.input));
        EXPECT_EQ(get(*element, c.name), c.expected);
    }
}

// setProperty refuses names it does not know and names that are read-only; getProperty gives no
// value for an unknown name.
TEST(ElementProperties, UnknownAndReadOnlyNames) {
    TNY form;
    TDE& field = form.addField(form.addPage().BaseBlock());
    set(field, "_VID", "Osszeg");
    EXPECT_FALSE(setProperty(field, "_NOSUCH", "1"));
    EXPECT_FALSE(getProperty(field, "_NOSUCH").has_value());
    // VID_LC is read-only: the write is refused and it still follows _VID lower-cased, "Osszeg"
    // giving "osszeg".
    EXPECT_FALSE(setProperty(field, "VID_LC", "x"));
    EXPECT_EQ(get(field, "VID_LC"), "osszeg");
    // "_vid" finds _VID, returning the text exactly as stored.
    EXPECT_EQ(get(field, "_vid"), "Osszeg");  // names compare ignoring case
}

// Template lookup takes a name without its first underscore and ignores case, so "did" finds _DID
// and "_pgusr0" finds __PGUSR0.
TEST(ElementProperties, TextBodyNamesLeaveOutTheFirstUnderscore) {
    EXPECT_EQ(findTemplateProperty(ElementKind::Field, "did")->name, "_DID");
    EXPECT_EQ(findTemplateProperty(ElementKind::Page, "_pgusr0")->name, "__PGUSR0");
    EXPECT_EQ(findTemplateProperty(ElementKind::CommonItem, "DATAEDIT")->name, "_DataEdit");
    // Not carried by the template: _TEXT, and names without the underscore.
    EXPECT_EQ(findTemplateProperty(ElementKind::Text, "TEXT"), nullptr);
    // Names the element kind does not publish, and the read-only VID_LC, give nullptr.
    EXPECT_EQ(findTemplateProperty(ElementKind::Block, "COLOR"), nullptr);
    EXPECT_EQ(findTemplateProperty(ElementKind::Field, "VID_LC"), nullptr);
    // An empty name and a 40-character name both find nothing.
    EXPECT_EQ(findTemplateProperty(ElementKind::Field, ""), nullptr);
    EXPECT_EQ(findTemplateProperty(ElementKind::Field, std::string(40, 'A')), nullptr);
}

// Each row sets its "before" properties, writes one property, then checks the "after" properties,
// showing what a setter changes besides its own value while the form is not loading.
TEST(ElementProperties, FieldSettersKeepTheirInvariantsOutsideLoading) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> before;
        const char* name;
        const char* value;
        std::vector<std::pair<const char*, const char*>> after;
    };
    // Rows read as before, name=value, after; e.g. required turns visible on and read-only off,
    // and a picture "##.##" with _UW 10 leaves _W at 40.
    const Case cases[] = {
        {"read-only clears required and office-filled, sets overwrite",
         {{"_REQ", "TRUE"}, {"_OFF", "TRUE"}, {"_OW", "FALSE"}},
         "_RO",
         "TRUE",
         {{"_REQ", "FALSE"}, {"_OFF", "FALSE"}, {"_OW", "TRUE"}}},
        {"required makes visible and editable",
         {{"_VIS", "FALSE"}, {"_RO", "TRUE"}},
         "_REQ",
         "TRUE",
         {{"_VIS", "TRUE"}, {"_RO", "FALSE"}}},
        {"office-filled clears read-only and required",
         {{"_RO", "TRUE"}, {"_REQ", "TRUE"}},
         "_OFF",
         "TRUE",
         {{"_RO", "FALSE"}, {"_REQ", "FALSE"}}},
        {"hidden is neither printed nor required",
         {{"_REQ", "TRUE"}},
         "_VIS",
         "FALSE",
         {{"_PRN", "FALSE"}, {"_REQ", "FALSE"}}},
        {"a copy source clears _MET",
         {{"_MET", "x"}},
         "_COP",
         "Forras",
         {{"_MET", ""}, {"_COP", "Forras"}}},
        {"_MET clears the copy source", {{"_COP", "Forras"}}, "_MET", "y", {{"_COP", ""}}},
        {"a field cannot copy itself", {{"_VID", "Sajat"}}, "_COP", "SAJAT", {{"_COP", ""}}},
        {"_AK empties _HAK",
         {{"_ROW", "1"}, {"_COL", "2"}, {"_HAK", "7"}},
         "_AK",
         "101",
         {{"_HAK", ""}}},
        {"_HAK is kept for a table cell",
         {{"_ROW", "1"}, {"_COL", "2"}},
         "_HAK",
         "7",
         {{"_HAK", "7"}}},
        {"_HAK is dropped outside a table", {{"_ROW", "1"}}, "_HAK", "7", {{"_HAK", ""}}},
        {"_HAK is dropped beside _AK",
         {{"_ROW", "1"}, {"_COL", "2"}, {"_AK", "101"}},
         "_HAK",
         "7",
         {{"_HAK", ""}}},
        {"multi-line forces a free picture",
         {{"_F", "####"}},
         "_MUL",
         "TRUE",
         {{"_F", "%"}, {"_W", "100"}}},
        {"width of a free picture sets the position width", {}, "_W", "250", {{"_UW", "250"}}},
        {"a picture sets the width", {{"_UW", "10"}}, "_F", "##.##", {{"_W", "40"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TNY form;
        // The form is not put into Loading here, unlike the next test, so every set runs the
        // setter's side effects.
        TDE& field = form.addField(form.addPage().BaseBlock());
        // The "before" values go through the same setters, in the listed order, so they obey the
        // same rules; _ROW is set before _COL wherever the row matters.
        for (const auto& [name, value] : c.before) set(field, name, value);
        set(field, c.name, c.value);
        // The property name is streamed so a failing row shows which "after" value was wrong.
        for (const auto& [name, value] : c.after) EXPECT_EQ(get(field, name), value) << name;
    }
}

// While Loading, setters keep the given text and skip their side effects: _REQ and _RO stay TRUE
// together, hiding leaves _PRN TRUE, _W 250 leaves _UW at 100, and a _VID with a space is kept.
TEST(ElementProperties, LoadingStoresValuesUnchanged) {
    TNY form;
    // Set before the field is added and before any property is written, so every set below runs in
    // loading mode.
    form.Loading = true;
    TDE& field = form.addField(form.addPage().BaseBlock());
    set(field, "_REQ", "TRUE");
    set(field, "_RO", "TRUE");
    set(field, "_VIS", "FALSE");
    set(field, "_W", "250");
    set(field, "_VID", "with space");
    EXPECT_EQ(get(field, "_REQ"), "TRUE");
    EXPECT_EQ(get(field, "_RO"), "TRUE");
    EXPECT_EQ(get(field, "_PRN"), "TRUE");
    EXPECT_EQ(get(field, "_UW"), "100");
    EXPECT_EQ(get(field, "_VID"), "with space");
}

// Within one block no two fields may share a (row, column) pair; a write that would make a
// duplicate is ignored.
TEST(ElementProperties, TableCellsOfABlockStayUnique) {
    TNY form;
    TBL& block = form.addPage().BaseBlock();
    TDE& first = form.addField(block);
    TDE& second = form.addField(block);
    set(first, "_ROW", "2");
    set(first, "_COL", "3");
    set(second, "_COL", "3");
    set(second, "_ROW", "2");  // would duplicate (2, 3): ignored
    // The second field's _ROW is still its initial 0, so it sits at (0, 3) and has no clash.
    EXPECT_EQ(get(second, "_ROW"), "0");
    set(second, "_ROW", "4");
    // (4, 3) is free, so this write is taken.
    EXPECT_EQ(get(second, "_ROW"), "4");
}

// Two blocks on one page may not share a _BID text; the duplicate write leaves b's _BID empty, and
// a distinct text is then accepted.
TEST(ElementProperties, BlockIdentifierTextsStayUniqueOnAPage) {
    TNY form;
    TPG& page = form.addPage();
    TBL& a = form.addBlock(page);
    TBL& b = form.addBlock(page);
    set(a, "_BID", "A1");
    set(b, "_BID", "A1");
    EXPECT_EQ(get(b, "_BID"), "");
    set(b, "_BID", "A2");
    EXPECT_EQ(get(b, "_BID"), "A2");
}

// Setting _PS and _ORI resizes the page's base block and sets its _FIX to TRUE; e.g. PSA4 portrait
// gives 800 by 1140 and landscape swaps them to 1140 by 800.
TEST(ElementProperties, PageSizeSetsTheBaseBlock) {
    struct Case {
        const char* size;
        const char* orientation;
        const char* width;
        const char* height;
    };
    const Case cases[] = {
        {"PSA4", "POPORTRAIT", "800", "1140"},
        {"PSA4", "POLANDSCAPE", "1140", "800"},
        {"PSA3", "POPORTRAIT", "1600", "1140"},
        {"PSA3", "POLANDSCAPE", "1140", "1600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.orientation);
        // A fresh form per row, so each size starts from the defaults, PSA4 and POPORTRAIT.
        TNY form;
        TPG& page = form.addPage();
        set(page, "_PS", c.size);
        set(page, "_ORI", c.orientation);
        EXPECT_EQ(get(page.BaseBlock(), "_W"), c.width);
        EXPECT_EQ(get(page.BaseBlock(), "_H"), c.height);
        EXPECT_EQ(get(page.BaseBlock(), "_FIX"), "TRUE");
    }
}

}  // namespace
}  // namespace zeno::form::test
