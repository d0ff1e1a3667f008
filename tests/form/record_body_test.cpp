// The record body, read from a template written by hand byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/template_reader.h"
#include "form_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form::test {
namespace {

using text::W;

// Fetches a block's child by position as the expected element type. at() throws on a missing
// position and the reference dynamic_cast throws std::bad_cast on another type, so either mismatch
// fails the test.
template <class E>
E& child(const TBL& block, std::size_t index) {
    return dynamic_cast<E&>(*block.children().at(index));
}

// Compares each named property as text through get(), which yields "<unknown>" for a name the
// element lacks, so a wrong name fails with that name attached.
void expectProperties(const TElement& element,
                      std::vector<std::pair<const char*, std::string>> expected) {
    for (const auto& [name, value] : expected) EXPECT_EQ(get(element, name), value) << name;
}

TEST(RecordBody, HandMadeTemplate) {
    TNY form;
    const TemplateReadResult read =
        loadTemplate(form, bytesFromListing(fixture("record_body.hex")));
    // This is an assertion, not an expectation, because everything below indexes the loaded pages
    // and fields.
    ASSERT_TRUE(read.isTemplate()) << read.message;
    EXPECT_EQ(read.message, "");

    EXPECT_EQ(form.FormId, "T0001");
    EXPECT_EQ(form.formVersionText(), "1.2");
    EXPECT_EQ(form.TemplateNumber, 12);
    EXPECT_EQ(form.HeaderWord, 7);
    // The highest _DID loaded is 2 (f2 and f3), so the next is 3.
    EXPECT_EQ(form.NextDataId, 3);  // raised above the highest _DID
    EXPECT_EQ(form.SubmissionClass, "2");
    ASSERT_EQ(form.CommonItems().size(), 1u);
    EXPECT_EQ(form.commonItemDataEdit(W("Adózó adószáma")), 3);

    // There are two page records; the second page takes values from the first, as checked below.
    ASSERT_EQ(form.pages().size(), 2u);
    const TPG& first = *form.pages()[0];
    const TPG& second = *form.pages()[1];
    expectProperties(first, {{"_PID", "1"},
                             {"_MPC", "1"},
                             {"_PS", "PSA3"},
                             {"_ORI", "POPORTRAIT"},
                             {"_VID", "lp1"},
                             {"_BCK", "FALSE"},
                             {"_PRN", "TRUE"},
                             {"_NAM", "Lap1"},
                             {"_LOC", "0"},
                             {"_ID", "0"}});
    expectProperties(first.BaseBlock(),
                     {{"_ID", "0"}, {"_W", "1600"}, {"_H", "1140"}, {"_FIX", "TRUE"}});
    // The first page holds its base block and one more block, and the base block holds the two
    // fields f1 and f2.
    ASSERT_EQ(first.blocks().size(), 2u);
    ASSERT_EQ(first.BaseBlock().children().size(), 2u);

    // Only the data type is given in packed byte A; the frame keeps its default.
    const TDE& f1 = child<TDE>(first.BaseBlock(), 0);
    expectProperties(f1, {{"_L", "10"},
                          {"_T", "20"},
                          {"_UW", "12"},
                          {"_H", "24"},
                          {"_F", "###.##"},
                          {"_W", "60"},
                          {"_DID", "1"},
                          {"_ORD", "1"},
                          {"_VID", "osszeg"},
                          {"_NAM", W("Összeg")},
                          {"_DT", "DTMONEY"},
                          {"_FR", "15"},
                          {"_FST", "fsBold,fsUnderline"},
                          {"_ALI", "ALRIGHT"},
                          {"_RO", "FALSE"},
                          {"_OW", "TRUE"},
                          {"_REQ", "TRUE"},
                          {"_VIS", "TRUE"},
                          {"_PRN", "TRUE"},
                          {"_FIX", "FALSE"},
                          {"_OID", "0"}});
    // Absent values come from the previous field; flags only from the mask; only the frame given.
    const TDE& f2 = child<TDE>(first.BaseBlock(), 1);
    // f2 has _ORD 0 and f1 has _ORD 1, which is why f2 comes first in AllFields below.
    expectProperties(f2, {{"_FIX", "TRUE"},
                          {"_L", "10"},
                          {"_F", "###.##"},
                          {"_UW", "12"},
                          {"_DID", "2"},
                          {"_ORD", "0"},
                          {"_VID", "datum"},
                          {"_NAM", ""},
                          {"_FRM", "dfTop,dfLeft"},
                          {"_DT", "DTMONEY"},
                          {"_FST", "fsBold,fsUnderline"},
                          {"_FPF", "TRUE"},
                          {"_LPF", "FALSE"},
                          {"_VIS", "FALSE"},
                          {"_PRN", "FALSE"},
                          {"_OW", "FALSE"}});

    const TBL& block = *first.blocks()[1];
    // _FIC and Color read back the same number.
    expectProperties(block, {{"_ID", "1"},
                             {"_OID", "0"},
                             {"_FIX", "TRUE"},
                             {"_L", "5"},
                             {"_T", "100"},
                             {"_W", "500"},
                             {"_H", "200"},
                             {"_FIC", "65280"},
                             {"_BID", "B1"},
                             {"_NAM", "Blk"},
                             {"Color", "65280"}});
    // Four children appear in record order: a text, two pictures and a TSU. The two pictures get
    // _ID 0 and 1 from that order.
    ASSERT_EQ(block.children().size(), 4u);
    expectProperties(child<TTE>(block, 0), {{"_ID", "0"},
                                            {"_OID", "1"},
                                            {"_L", "2"},
                                            {"_T", "3"},
                                            {"_TEX", "Adatok"},
                                            {"_FST", "fsItalic"},
                                            {"_ROT", "1"},
                                            {"_ALI", "ALLEFT"},
                                            {"_W", "50"}});
    expectProperties(
        child<TPI>(block, 1),
        {{"_ID", "0"}, {"_L", "50"}, {"_T", "10"}, {"_PIC", "PL2DVONALKOD"}, {"_FIX", "FALSE"}});
    expectProperties(
        child<TPI>(block, 2),
        {{"_ID", "1"}, {"_L", "50"}, {"_T", "10"}, {"_PIC", "PLCIMER"}, {"_FIX", "TRUE"}});
    expectProperties(
        child<TSU>(block, 3),
        {{"_ID", "0"}, {"_W", "100"}, {"_H", "30"}, {"_FRS", "5"}, {"_COL", "3"}, {"_L", "0"}});

    // Page identifier, maximum and variable come from the previous page; the name never does.
    expectProperties(second, {{"_PID", "1"},
                              {"_VID", "lp1"},
                              {"_NAM", ""},
                              {"_ORI", "POLANDSCAPE"},
                              {"_PS", "PSA4"},
                              {"_PRN", "FALSE"},
                              {"_LOC", "1"},
                              {"_ID", "1"}});
    // Block identifiers continue across pages: the first page used 0 and 1, so this base block is
    // 2. Its size matches the landscape A4 row of the page-record table below.
    expectProperties(second.BaseBlock(), {{"_ID", "2"}, {"_W", "1140"}, {"_H", "800"}});
    const TDE& f3 = child<TDE>(second.BaseBlock(), 0);
    // f3 shares _DID 2 with f2, which the lookups below resolve.
    expectProperties(f3, {{"_DID", "2"},
                          {"_ORD", "2"},
                          {"_HNT", "Tipp"},
                          {"_VID", "datum"},
                          {"_L", "10"},
                          {"_FRM", "dfTop,dfLeft"},
                          {"_VIS", "FALSE"},
                          {"_FIX", "FALSE"}});

    // AllFields orders by _ORD: f2 (0), f1 (1), f3 (2).
    EXPECT_EQ(form.AllFields(), (std::vector<TDE*>{const_cast<TDE*>(&f2), const_cast<TDE*>(&f1),
                                                   const_cast<TDE*>(&f3)}));
    EXPECT_EQ(form.fieldById(2), &f2);  // a duplicate _DID: the first in load order wins
    // Names match ignoring case, so "blk" finds the block named "Blk".
    EXPECT_EQ(form.elementByName("blk"), &block);
    // Each element kind has its own identifier set. The field set reads "1.2" because the repeated
    // _DID 2 is held once, and the three blocks give 0 to 2.
    const std::pair<ElementKind, std::vector<std::string>> identifiers[] = {
        {ElementKind::Page, {"0.1"}},    {ElementKind::Block, {"0.2"}},
        {ElementKind::Field, {"1.2"}},   {ElementKind::Text, {"0"}},
        {ElementKind::Picture, {"0.1"}}, {ElementKind::Rectangle, {"0"}},
    };
    for (const auto& [kind, ranges] : identifiers) EXPECT_EQ(form.idSet(kind).rangeTexts(), ranges);
}

TEST(RecordBody, MaskBitCases) {
    struct Case {
        const char* what;
        const char* records;  // after the header
        const char* name;
        std::string value;
    };
    // Each case is a page record and one or more field records after a fresh header, written with
    // ' quotes. The checked property belongs to the last field in AllFields.
    const Case cases[] = {
        {"the first field without a picture keeps the default", "'P' 00 'D' 00 00 00 04 00 00 05",
         "_F", "%"},
        {"a free picture is one position wide", "'P' 00 'D' 00 00 00 04 00 00 05", "_W", "100"},
        {"only bit 25: the frame comes from the previous field",
         "'P' 00 'D' 00 04 00 00 00 30   'D' 00 02 00 00 00 07", "_FR", "3"},
        {"only bit 25: the data type from the low nibble",
         "'P' 00 'D' 00 04 00 00 00 30   'D' 00 02 00 00 00 0B", "_DT", "DTCODE"},
        {"bit 6 clears bit 5", "'P' 00 'D' 00 00 00 00 60", "_LPF", "FALSE"},
        {"bit 5 alone", "'P' 00 'D' 00 00 00 00 20", "_LPF", "TRUE"},
        {"data types 12..15 are dtAll", "'P' 00 'D' 00 02 00 00 00 0D", "_DT", "DTALL"},
        {"alignment code 2 is centre", "'P' 00 'D' 00 00 04 00 00 08", "_ALI", "ALCENTER"},
        {"alignment code 3 is left", "'P' 00 'D' 00 00 04 00 00 04   'D' 00 00 04 00 00 0C", "_ALI",
         "ALLEFT"},
        {"the label size keeps the low byte", "'P' 00 'D' 00 01 00 00 00 12 34", "_LTH", "52"},
        {"field length is one byte", "'P' 00 'D' 00 00 02 00 00 FF", "_ML", "255"},
        {"font size 0 is stored as 1", "'P' 00 'D' 00 00 10 00 00 00 00", "_FSI", "1"},
        {"an empty picture is stored as %", "'P' 00 'D' 00 00 80 00 00 00", "_F", "%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string listing = c.records;
        // bytesFromListing takes text between double quotes as ASCII bytes, so each ' in the table
        // is turned into " first, keeping the C strings free of escapes.
        std::replace(listing.begin(), listing.end(), '\'', '"');
        TNY form;
        const TemplateReadResult read = loadTemplate(form, header() + bytesFromListing(listing));
        ASSERT_TRUE(read.isTemplate()) << read.message;
        // Guards back() below, which needs at least one field.
        ASSERT_FALSE(form.AllFields().empty());
        EXPECT_EQ(get(*form.AllFields().back(), c.name), c.value);
    }
}

TEST(RecordBody, PageRecordBitsGiveSizeAndOrientation) {
    struct Case {
        const char* mask;
        const char* size;
        const char* orientation;
        const char* width;
        const char* height;
    };
    // In this table the byte after 'P' chooses the page: 10 gives landscape, 20 gives A3 and 30
    // both. The base block's width and height match, swapped for landscape.
    const Case cases[] = {
        {"00", "PSA4", "POPORTRAIT", "800", "1140"},
        {"10", "PSA4", "POLANDSCAPE", "1140", "800"},
        {"20", "PSA3", "POPORTRAIT", "1600", "1140"},
        {"30", "PSA3", "POLANDSCAPE", "1140", "1600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        TNY form;
        // Each case is one page record with no fields, after the default header.
        ASSERT_TRUE(loadTemplate(form, header() + bytesFromListing(std::string("\"P\" ") + c.mask))
                        .isTemplate());
        const TPG& page = *form.pages().at(0);
        EXPECT_EQ(get(page, "_PS"), c.size);
        EXPECT_EQ(get(page, "_ORI"), c.orientation);
        EXPECT_EQ(get(page.BaseBlock(), "_W"), c.width);
        EXPECT_EQ(get(page.BaseBlock(), "_H"), c.height);
    }
}

// For every shorter prefix of the fixture, a load either fails with the truncation message and
// leaves the form fully cleared, or succeeds because the cut falls between records.
TEST(RecordBody, CutAnywhereLeavesTheFormEmptyOrWhole) {
    const std::string whole = bytesFromListing(fixture("record_body.hex"));
    ByteReader in(whole);
    // The header's end offset is where records start, and a cut exactly there gives a valid form
    // with no pages.
    const std::size_t bodyStart = readTemplateHeader(in).bodyOffset;
    TNY form;
    int damaged = 0;
    for (std::size_t length = 1; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        // A full load before each cut gives the form pages and an identifier. The checks below
        // therefore show that a failed load clears them, not that the form was already empty.
        ASSERT_TRUE(
            loadTemplate(form, whole).isTemplate());  // a loaded form before each damaged one
        const std::string error =
            loadTemplate(form, std::string_view(whole).substr(0, length)).message;
        if (!error.empty()) {
            ++damaged;
            EXPECT_EQ(error, truncatedTemplateMessage());
            EXPECT_TRUE(form.Empty());
            EXPECT_TRUE(form.pages().empty());
            EXPECT_TRUE(form.AllFields().empty());
            EXPECT_EQ(form.FormId, "");
        } else {
            // Cut between records: what was read stands.
            EXPECT_EQ(form.pages().empty(), length == bodyStart);
        }
    }
    // Most cuts land inside a record, and requiring over 100 failures keeps the loop from passing
    // with the error branch never run.
    EXPECT_GT(damaged, 100);
}

}  // namespace
}  // namespace zeno::form::test
