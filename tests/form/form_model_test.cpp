// The form model: widths from pictures, field codes, value events, identifiers, the indexing
// after loading, lookups, copies, clearing and the common items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/common_items.h"
#include "form/field_picture.h"
#include "form_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form::test {
namespace {

using text::W;

TEST(FieldPicture, WidthFromThePicture) {
    struct Case {
        std::string picture;
        int unit, separator, gap;
        int width;
    };
    // Worked case: "##.##" has four positions (4 × 10 = 40) and one separator (4). Gaps fall only
    // inside "##" and "##", so 2 × 2 = 4, giving 48. "## Ft" has five positions and four gaps: 50
    // + 4 = 54.
    const Case cases[] = {
        {"##.##", 10, 4, 2, 48},  // "." adds _SW, the position after it no gap
        {"%", 37, 4, 2, 37},      // free picture: one position
        {"%abc!Ft", 37, 4, 2, 37},
        {"###!megjegyzés", 10, 0, 0, 30},                    // the remark counts nothing
        {"## Ft", 10, 0, 1, 54},                             // space and letters are positions
        {W("#Ő"), 10, 0, 0, 20},                             // accented letters too
        {"#(#)", 10, 0, 0, 20},                              // other characters add nothing
        {"####.##.##", 20, 6, -2, 8 * 20 + 5 * -2 + 2 * 6},  // five gaps, two separators
        {"", 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.picture));
        EXPECT_EQ(pictureWidth(c.picture, c.unit, c.separator, c.gap), c.width);
    }
}

TEST(FieldPicture, EmptyPicture) {
    // The empty picture keeps only literal letters and spaces. '#' slots, the leading '%' and
    // punctuation such as '.', ',', '-' and '/' vanish, and the remark after '!' is dropped, so
    // "###,## Ft!összeg" leaves " Ft".
    const std::pair<std::string, std::string> cases[] = {
        {"########", ""}, {"####.##.##", ""},   {"###,## Ft!összeg", " Ft"},
        {"%", ""},        {"%HU!előtag", "HU"}, {"#-#/#", ""},
    };
    for (const auto& [picture, value] : cases)
        EXPECT_EQ(emptyPicture(W(picture)), W(value)) << picture;
}

TEST(FormModel, FieldCodeCarriesTheShownInstance) {
    struct Case {
        const char* what;
        int maxInstances;
        int shown;
        bool fillMode;
        const char* stored;
        const char* read;
    };
    // The stored code "0A0001B001A" is read with its four characters after the first two replaced
    // by the one-based shown instance: shown 2 gives "0003", and shown 12000 is capped to "9999".
    // Only the multi-instance page in fill mode rewrites the code. Reading _CID through
    // storedPropertyText always returns the stored text.
    const Case cases[] = {
        {"dynamic page, third instance", 5, 2, true, "0A0001B001A", "0A0003B001A"},
        {"fixed page keeps the stored code", 1, 0, true, "0A0001B001A", "0A0001B001A"},
        {"layout mode keeps the stored code", 5, 2, false, "0A0001B001A", "0A0001B001A"},
        {"a code too short to carry it", 5, 2, true, "0A00", "0A00"},
        {"the instance is capped at 9999", 20000, 12000, true, "0A0001B001A", "0A9999B001A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormBuilder b;
        TPG& page = b.page("1", c.maxInstances);
        TDE& field = b.field(page, 1, "a", 0);
        set(field, "_CID", c.stored);
        b.done();
        page.CurrentInstance = c.shown;
        b.form.FillMode = c.fillMode;
        EXPECT_EQ(field.CID(), c.read);
        EXPECT_EQ(get(field, "_CID"), c.read);
        EXPECT_EQ(storedPropertyText(*findProperty(ElementKind::Field, "_CID"), field), c.stored);
    }
    FormBuilder b;
    // Asking for 20000 instances leaves the page at TPG::kInstanceLimit.
    EXPECT_EQ(b.page("1", 20000).maxInstances(), TPG::kInstanceLimit);
}

TEST(FormModel, ValueChangeIsRaisedForCommonItemsOnly) {
    FormBuilder b;
    TPG& page = b.page("1");
    TDE& bound = b.field(page, 10, "adoszam", 0);
    TDE& unbound = b.field(page, 11, "egyeb", 1);
    TAD& item = b.form.addCommonItem();
    set(item, "_Name", W("Adózó adószáma"));
    set(item, "_DataEdit", "10");
    TNY& form = b.done();
    std::vector<std::string> raised;
    form.OnValueChange = [&](TDE& field, const std::string& name) {
        raised.push_back(field.VID() + "|" + name);
    };

    // Only a field whose _DID (10 here) is named by a common item's _DataEdit raises
    // OnValueChange, and the event passes that item's name. Of the five calls, only this first one
    // and the change to "" raise it: the repeat is unchanged, the other field is unbound and the
    // fourth call happens while Loading.
    form.setFieldValue(bound, "12345678");
    form.setFieldValue(bound, "12345678");  // the same value again: nothing
    form.setFieldValue(unbound, "x");
    form.Loading = true;
    form.setFieldValue(bound, "87654321");  // nothing while loading
    form.Loading = false;
    form.setFieldValue(bound, "");
    EXPECT_EQ(raised, (std::vector<std::string>{"adoszam|" + W("Adózó adószáma"),
                                                "adoszam|" + W("Adózó adószáma")}));
    EXPECT_EQ(bound.Value, "");
    // An unbound field still takes the value; only the event is withheld.
    EXPECT_EQ(unbound.Value, "x");
}

TEST(FormModel, ElementAndPageEvents) {
    TNY form;
    std::vector<char> created;
    std::vector<std::string> pidChanges;
    form.OnItemCreate = [&](TElement& e) { created.push_back(static_cast<char>(e.kind())); };
    form.OnPIDChange = [&](TPG& page, const std::string& old) {
        pidChanges.push_back(old + ">" + page.props().PID);
    };
    form.Loading = true;
    // addPage also creates the page's base block, so one page gives 'P' then 'B'. addBlock then
    // adds the second 'B' before its text 'T'.
    TPG& page = form.addPage();
    form.addField(page.BaseBlock());
    form.addText(form.addBlock(page));
    set(page, "_PID", "1");  // no event while loading
    // Outside Loading, a change of _PID raises OnPIDChange with the previous identifier.
    form.Loading = false;
    set(page, "_PID", "2");
    set(page, "_PID", "2");                                            // unchanged: no event
    EXPECT_EQ(created, (std::vector<char>{'P', 'B', 'D', 'B', 'T'}));  // raised while loading too
    EXPECT_EQ(pidChanges, std::vector<std::string>{"1>2"});
}

TEST(FormModel, VariableIdentifierRulesOutsideLoading) {
    FormBuilder b;
    TPG& page = b.page("1");
    b.field(page, 1, "Osszeg", 0);
    TDE& field = b.field(page, 2, "masik", 1);
    set(field, "_COP", "ujnev");
    TNY& form = b.done();
    std::vector<std::string> old;
    form.OnVIDChange = [&](TDE&, const std::string& previous) { old.push_back(previous); };

    const std::pair<const char*, const char*> cases[] = {
        {"uj nev", "uj_nev"},      // spaces become "_"
        {"", "___2"},              // empty: "___" and the _DID
        {"OSSZEG", "OSSZEG___2"},  // taken (ignoring case): "___" and the _DID appended
        {"UjNev", "UjNev"},
    };
    for (const auto& [input, result] : cases) {
        set(field, "_VID", input);
        EXPECT_EQ(field.VID(), result);
    }
    // OnVIDChange fired once per set, each time with the name being replaced, generated names
    // included.
    EXPECT_EQ(old, (std::vector<std::string>{"masik", "uj_nev", "___2", "OSSZEG___2"}));
    // Setting _VID also emptied _COP, which held "ujnev" before.
    EXPECT_EQ(field.props().COP, "");  // it named the field itself now
    // The lookup ignores case, and the replaced name "masik" no longer resolves.
    EXPECT_EQ(form.fieldByVidIgnoreCase("ujnev"), &field);
    EXPECT_EQ(form.fieldByVidIgnoreCase("masik"), nullptr);
}

TEST(FormModel, IndexingAfterLoading) {
    FormBuilder b;
    TPG& first = b.page("1");
    TPG& second = b.page("2");
    TDE& a = b.field(first, 30, "a", 5);
    TDE& c = b.field(second, 10, "c", 2);
    TDE& d = b.field(first, 20, "d", 2);   // same _ORD as c: load order decides
    TDE& e = b.field(second, 10, "e", 9);  // duplicate _DID: c came first
    TDE& f = b.field(first, 40, "C", 7);   // duplicate _VID ignoring case: c came first
    set(d, "_F", "###,## Ft");
    b.form.NextDataId = 12;
    TNY& form = b.done();

    // AllFields sorts by _ORD, with load order breaking ties: c(2), d(2), a(5), f(7), e(9).
    EXPECT_EQ(form.AllFields(), (std::vector<TDE*>{&c, &d, &a, &f, &e}));
    // Indexing rewrites each _ORD to its position, so the 2, 2, 5, 7, 9 above become 0 to 4.
    for (std::size_t i = 0; i < form.AllFields().size(); ++i)
        EXPECT_EQ(form.AllFields()[i]->props().ORD, i);
    // FieldsById sorts by _DID and keeps load order for the two 10s (c, e, d, a, f), and fieldById
    // returns the first of them.
    EXPECT_EQ(form.FieldsById(), (std::vector<TDE*>{&c, &e, &d, &a, &f}));
    EXPECT_EQ(form.fieldById(10), &c);
    EXPECT_EQ(form.fieldById(11), nullptr);
    EXPECT_EQ(form.pageOfId(20), &first);
    EXPECT_EQ(form.fieldByVidIgnoreCase("c"), &c);
    // fieldByVid matches exact spelling, so "C" finds f, while the case-insensitive lookup finds c
    // because it was loaded first.
    EXPECT_EQ(form.fieldByVid("C"), &f);
    // NextDataId moves from the preset 12 to one past the highest _DID: 40 + 1.
    EXPECT_EQ(form.NextDataId, 41);
    EXPECT_FALSE(form.Empty());
    EXPECT_EQ(form.activePage(), &first);

    // Per-page lists follow the same _ORD order. On the first page, d (2) leads a (5) and f (7),
    // so f sits at index 2.
    EXPECT_EQ(first.FirstField, &d);
    EXPECT_EQ(first.TabFields, (std::vector<TDE*>{&d, &a, &f}));
    EXPECT_EQ(first.PageFields, (std::vector<TDE*>{&d, &a, &f}));
    EXPECT_EQ(second.PageFields, (std::vector<TDE*>{&c, &e}));
    EXPECT_EQ(f.IndexInPage, 2);
    EXPECT_EQ(form.fieldsOfPage(second), (std::vector<TDE*>{&c, &e}));
    EXPECT_EQ(d.Value, " Ft");  // the empty picture
}

TEST(FormModel, NextDataIdStopsAtTheTopIdentifier) {
    FormBuilder b;
    b.field(b.page("1"), 65535, "a", 0);
    // One past 65535 does not fit a 16-bit identifier, so NextDataId stays at the top value.
    EXPECT_EQ(b.done().NextDataId, 65535);
}

TEST(FormModel, DynamicPageStartsWithOneInstance) {
    FormBuilder b;
    TPG& page = b.page("3", 4);
    TDE& editable = b.field(page, 1, "a", 0);
    TDE& readOnly = b.field(page, 2, "b", 1);
    set(editable, "_F", "##/##!x y");
    set(readOnly, "_F", "## Ft");
    set(readOnly, "_RO", "TRUE");
    TNY& form = b.done();
    EXPECT_TRUE(page.Dynamic());
    EXPECT_EQ(page.InstanceCount, 1);
    EXPECT_EQ(page.CurrentInstance, 0);
    // The store starts as two empty entries for the single instance of this two-field page, not as
    // the fields' empty pictures.
    EXPECT_EQ(page.InstanceValues, (std::vector<std::string>{"", ""}));
    page.InstanceValues[1] = "42 Ft";
    EXPECT_EQ(form.fieldValue(readOnly), "");  // no instance being evaluated: the field's value
    page.EvalInstance = 0;
    // With EvalInstance 0, fieldValue reads the read-only field's entry from InstanceValues
    // instead of its Value.
    EXPECT_EQ(form.fieldValue(readOnly), "42 Ft");
    page.EvalInstance = 3;  // beyond the store
    EXPECT_EQ(form.fieldValue(readOnly), "");
}

TEST(FormModel, LookupsByPageNameAndCommonItem) {
    FormBuilder b;
    TPG& first = b.page(W("Á lap"));
    TPG& second = b.page("B", 3);
    TDE& field = b.field(first, 7, "v", 0);
    set(field, "_NAM", W("Összeg"));
    b.form.addName(field);
    set(second, "_NAM", W("összeg"));  // a second element of the same name
    b.form.addName(second);
    TAD& item = b.form.addCommonItem();
    set(item, "_Name", W("Vonalkód"));
    set(item, "_DataEdit", "7");
    TNY& form = b.done();
    second.InstanceCount = 2;
    second.CurrentInstance = 1;

    // Page identifiers compare ignoring case, accented letters included, so "á LAP" finds "Á lap".
    // An unknown identifier gives nullptr.
    EXPECT_EQ(form.pageByPid(W("á LAP")), &first);
    EXPECT_EQ(form.pageByPid("C"), nullptr);
    // Instance counts are looked up by page identifier without case, and an unknown page reports
    // 0.
    EXPECT_EQ(form.instanceCountOf("b"), 2);
    EXPECT_EQ(form.shownInstanceOf("b"), 1);
    EXPECT_EQ(form.instanceCountOf("C"), 0);
    // Two elements share the name when case is ignored. elementByName returns the one registered
    // first, the field, while nameOf still returns each element's own spelling.
    EXPECT_EQ(form.elementByName(W("ÖSSZEG")), &field);
    EXPECT_EQ(form.nameOf(second), W("összeg"));
    EXPECT_EQ(form.nameOf(first), "");
    // The common-item lookups run both ways between name and _DataEdit number; a miss gives -1 or
    // an empty name.
    EXPECT_EQ(form.commonItemDataEdit(W("Vonalkód")), 7);
    EXPECT_EQ(form.commonItemDataEdit(W("Státusz")), -1);
    EXPECT_EQ(form.commonItemNameOf(7), W("Vonalkód"));
    EXPECT_EQ(form.commonItemNameOf(8), "");
}

TEST(FormModel, CopiesMirrorTheirSource) {
    FormBuilder b;
    TPG& fixed = b.page("1");
    TPG& dynamic = b.page("2", 3);
    TDE& source = b.field(fixed, 1, "Nev", 0);
    TDE& onFixed = b.field(fixed, 2, "masolat", 1);
    TDE& onDynamic = b.field(dynamic, 3, "masolat2", 2);
    TDE& wrongCase = b.field(fixed, 4, "nem", 3);
    TDE& chained = b.field(fixed, 5, "lanc", 4);
    set(onFixed, "_COP", "Nev");
    set(onDynamic, "_COP", "Nev");
    set(wrongCase, "_COP", "NEV");    // copies compare the exact spelling
    set(chained, "_COP", "masolat");  // a copy is never a source
    TNY& form = b.done();
    dynamic.InstanceCount = 2;
    dynamic.InstanceValues = {"", ""};

    form.setFieldValue(source, "Minta Kft");
    // copyAllMirrors copies each source into every field whose _COP spells the source's _VID
    // exactly. The copy on the dynamic page gets the value in Value and in both of its instance
    // slots.
    form.copyAllMirrors();
    EXPECT_EQ(onFixed.Value, "Minta Kft");
    EXPECT_EQ(onDynamic.Value, "Minta Kft");
    EXPECT_EQ(dynamic.InstanceValues, (std::vector<std::string>{"Minta Kft", "Minta Kft"}));
    EXPECT_EQ(wrongCase.Value, "");
    EXPECT_EQ(chained.Value, "");

    form.setFieldValue(source, "Uj Bt");
    // copyToMirrors refreshes only the copies of the given source.
    form.copyToMirrors(source);
    EXPECT_EQ(onFixed.Value, "Uj Bt");
}

TEST(FormModel, ClearEmptiesTheForm) {
    FormBuilder b;
    b.field(b.page("1"), 1, "a", 0);
    b.form.FormId = "0608A";
    b.form.FormVersion = 0x0203;
    b.form.TemplateNumber = 7;
    b.form.SubmissionClass = "1";
    b.form.addCommonItem();
    TNY& form = b.done();
    form.Editable = false;
    // FormVersion 0x0203 is shown as high byte, a dot, then low byte: "2.3".
    EXPECT_EQ(form.formVersionText(), "2.3");
    int before = 0;
    int destroyed = 0;
    form.OnBeforeClear = [&](TNY&) { ++before; };
    form.OnItemDestroy = [&](TElement&) { ++destroyed; };

    form.Clear();
    // OnBeforeClear runs once per Clear.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(destroyed, 3);  // page, base block, field
    EXPECT_TRUE(form.Empty());
    // Clear also restores defaults: Editable true, version 0, TemplateNumber -1, and empty lists
    // and identifier sets.
    EXPECT_TRUE(form.Editable);
    EXPECT_TRUE(form.pages().empty());
    EXPECT_TRUE(form.AllFields().empty());
    EXPECT_TRUE(form.FieldsById().empty());
    EXPECT_TRUE(form.CommonItems().empty());
    EXPECT_TRUE(form.idSet(ElementKind::Field).empty());
    EXPECT_EQ(form.FormId, "");
    EXPECT_EQ(form.FormVersion, 0);
    EXPECT_EQ(form.TemplateNumber, -1);
    EXPECT_EQ(form.SubmissionClass, "");
}

TEST(CommonItems, PositionsAndTheVersionCheck) {
    // commonItemAt indexes the built-in list by position and gives name and category.
    // commonItemPosition goes back from a name and gives nullopt for an unknown one.
    EXPECT_EQ(commonItemAt(0).name, W("Adózó adószáma"));
    EXPECT_EQ(commonItemAt(0).category, W("Adózó főbb adatai"));
    EXPECT_EQ(commonItemAt(22).name, W("Adózó adóazonosító jele"));
    EXPECT_EQ(commonItemAt(55).name, W("T Engedélyszám"));
    EXPECT_EQ(commonItemPosition(W("Bevallási időszak vége")), 3u);
    EXPECT_EQ(commonItemPosition("Nincs ilyen"), std::nullopt);

    struct Case {
        const char* name;
        bool capability;
        bool accepted;
    };
    // firstUnknownCapableItem returns an item whose _Capability is TRUE and whose name is not in
    // the built-in list, so "accepted" here means no such item was found.
    const Case cases[] = {
        {"Adózó neve", true, true},
        {"Jövőbeli adat", true, false},  // needs a newer program
        {"Jövőbeli adat", false, true},  // not checked without _Capability
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNY form;
        TAD& item = form.addCommonItem();
        set(item, "_Name", W(c.name));
        set(item, "_Capability", c.capability ? "TRUE" : "FALSE");
        EXPECT_EQ(firstUnknownCapableItem(form) == nullptr, c.accepted);
    }
    // commonItemVersionMessage returns this fixed text.
    EXPECT_EQ(
        commonItemVersionMessage(),
        W("Az ZENO nyomtatványkitöltő verziója régi! A nyomtatvány betöltése nem lehetséges!"));
}

}  // namespace
}  // namespace zeno::form::test
