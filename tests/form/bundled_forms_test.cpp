// The bundled form sources in forms/: they read, and they hold what the rest of the system
// relies on (the demo return shows every feature; the monthly family has the key fields).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "form/common_items.h"
#include "form/template_source.h"
#include "form_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form::test {
namespace {

using text::W;

// Reads forms/<name>/<name>.bev.txt from the source tree into `form`. A failed read is reported
// with the reader's message and ends this helper. The FormId check then confirms that the file
// declares the same identifier as its folder.
void readSource(TNY& form, const std::string& name) {
    const auto file = std::filesystem::path(ZENO_SOURCE_DIR) / "forms" / name / (name + ".bev.txt");
    const ReadResult read = readTemplateSource(form, readFile(file));
    ASSERT_TRUE(read.ok) << name << ": " << text::toUtf8(read.message);
    EXPECT_EQ(form.FormId, name);
}

// For each of the three bundled forms, every field's DID, case-folded VID and CID must be unique,
// and every CID must be longer than 10 characters. Every common item must also point at a field
// that exists.
TEST(BundledForms, IdentifiersAndCodesAreUnique) {
    for (const char* name : {"Z0101", "0608A", "0608M"}) {
        SCOPED_TRACE(name);
        TNY form;
        readSource(form, name);
        std::set<int> dids;
        std::set<std::string> vids;
        std::set<std::string> codes;
        for (const TDE* field : form.AllFields()) {
            EXPECT_TRUE(dids.insert(field->DID()).second) << field->DID();
            // VIDs are lower-cased before insertion, so two VIDs that differ only in case count as
            // a duplicate.
            EXPECT_TRUE(vids.insert(text::toLower(field->VID())).second) << field->VID();
            EXPECT_GT(field->props().CID.size(), 10u) << field->VID();
            EXPECT_TRUE(codes.insert(field->props().CID).second) << field->props().CID;
        }
        for (const auto& item : form.CommonItems()) {
            // DataEdit is narrowed to the 16-bit id that fieldById takes, and a null answer means
            // the item names no field.
            EXPECT_NE(form.fieldById(static_cast<std::uint16_t>(item->props().DataEdit)), nullptr)
                << text::toUtf8(item->props().Name);
        }
    }
}

// The demo return must exercise every layout and field feature at once. That means at least four
// pages, with some page dynamic, some with a background, and some landscape or A3.
TEST(BundledForms, DemoReturnShowsEveryFeature) {
    TNY form;
    readSource(form, "Z0101");
    EXPECT_GE(form.pages().size(), 4u);
    // anyPage is true as soon as `test` holds for one page.
    const auto anyPage = [&](auto test) {
        return std::any_of(form.pages().begin(), form.pages().end(),
                           [&](const auto& p) { return test(*p); });
    };
    EXPECT_TRUE(anyPage([](const TPG& p) { return p.Dynamic(); }));
    EXPECT_TRUE(anyPage([](const TPG& p) { return p.props().BCK; }));
    EXPECT_TRUE(anyPage([](const TPG& p) {
        return p.props().ORI == TPrinterOrientation::poLandscape ||
               p.props().PS == TPageSizes::psA3;
    }));

    std::set<TDataType> types;
    std::set<int> rows, columns;
    bool separators = false, valueList = false, multiLine = false, readOnly = false, office = false,
         required = false;
    for (const TDE* f : form.AllFields()) {
        const FieldProps& p = f->props();
        types.insert(p.DT);
        // A format counts as having separators when it does not start with '%' and contains '.' or
        // '-'. For example, "999.999" counts and "%9.2" does not.
        separators |= !p.F.starts_with('%') && p.F.find_first_of(".-") != std::string::npos;
        valueList |= !p.VL.empty();
        multiLine |= p.MUL;
        readOnly |= p.RO;
        office |= p.OFF;
        required |= p.REQ;
        // Only fields placed in a grid (row and column both non-zero) are counted. At least two
        // distinct rows and two distinct columns mean a real table exists.
        if (p.ROW != 0 && p.COL != 0) {
            rows.insert(p.ROW);
            columns.insert(p.COL);
        }
    }
    // Exactly twelve distinct data types must appear among the fields.
    EXPECT_EQ(types.size(), 12u);
    EXPECT_TRUE(separators && valueList && multiLine && readOnly && office && required);
    EXPECT_GE(rows.size(), 2u);
    EXPECT_GE(columns.size(), 2u);

    bool placeholder = false, rotated = false, barcode = false, rectangle = false;
    // Each element is sorted by its dynamic type. Text elements supply the placeholder and
    // rotation checks, picture elements the barcode check, and TSU elements the rectangle check.
    for (const TElement* e : form.elements()) {
        if (const auto* t = dynamic_cast<const TTE*>(e)) {
            placeholder |= t->props().TEX.find('{') != std::string::npos;
            rotated |= t->props().ROT != 0;
        }
        if (const auto* i = dynamic_cast<const TPI*>(e))
            barcode |= i->props().PIC == TPicList::plVonalKod;
        rectangle |= dynamic_cast<const TSU*>(e) != nullptr;
    }
    EXPECT_TRUE(placeholder && rotated && barcode && rectangle);
    for (const char* item : {"Vonalkód", "Adózó neve", "Adózó adószáma", "Adózó adóazonosító jele",
                             "Irányítószám", "Település", "Közterület neve", "Házszám",
                             "Bevallási időszak kezdete", "Bevallási időszak vége"}) {
        // A non-negative answer means the named common item is bound to a field of the form.
        EXPECT_GE(form.commonItemDataEdit(W(item)), 0) << item;
    }
}

TEST(BundledForms, MonthlyFamilyHasItsKeyFields) {
    // For each monthly form, these DIDs must exist. A non-empty code must match the field's CID
    // after the shared "0A0001" prefix, while an empty code checks existence alone.
    const std::map<std::string, std::map<int, std::string>> keys = {
        {"0608A",
         {{7560, "C007A"},
          {7559, "C002A"},
          {8965, "C004A"},
          {7572, "C028A"},
          {7573, "C029A"},
          {7575, "C030A"},
          {7561, ""},
          {9017, ""}}},
        {"0608M",
         {{7560, "C004A"},
          {7559, "C001A"},
          {8965, "C003A"},
          {7572, "C013A"},
          {7573, "C014A"},
          {9307, "C015A"},
          {9290, "C012A"},
          {9296, "C005A"}}},
    };
    for (const auto& [name, fields] : keys) {
        SCOPED_TRACE(name);
        TNY form;
        readSource(form, name);
        for (const auto& [did, code] : fields) {
            const TDE* field = form.fieldById(static_cast<std::uint16_t>(did));
            ASSERT_NE(field, nullptr) << did;
            if (!code.empty()) {
                // For example, 0608A's DID 7560 must carry CID "0A0001C007A", but 0608M's DID 7560
                // must carry "0A0001C004A".
                EXPECT_EQ(field->props().CID, "0A0001" + code) << did;
            }
        }
    }
}

}  // namespace
}  // namespace zeno::form::test
