// The template writer: the text body read back gives the same form; property lines only where
// they differ; the faults of the format it must not produce.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "form/element_properties.h"
#include "form/template_header.h"
#include "form/template_reader.h"
#include "form/template_writer.h"
#include "form_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form::test {
namespace {

using text::W;

// A fixed clock value makes every write repeatable, so written files can be compared byte for
// byte.
const LocalDateTime kNow{{2025, 6, 7}, {8, 9, 10}};

// Every template property of every element, in writing order, as "kind name=value" lines.
std::vector<std::string> describe(const TNY& form) {
    // Walks each page, then its blocks, then each block's children, and records every property
    // marked inTemplate as the kind letter, the name and the stored text. Comparing two such lists
    // compares both the property values and the element order.
    std::vector<std::string> lines;
    const auto add = [&](const TElement& e) {
        for (const PropertyInfo& p : propertiesOf(e.kind())) {
            if (p.inTemplate)
                lines.push_back(std::string(1, static_cast<char>(e.kind())) + " " +
                                std::string(p.name) + "=" + storedPropertyText(p, e));
        }
    };
    for (const auto& page : form.pages()) {
        add(*page);
        for (const auto& block : page->blocks()) {
            add(*block);
            for (const auto& child : block->children()) add(*child);
        }
    }
    return lines;
}

// The property lines of each element group of a body.
std::vector<std::vector<std::string>> groups(const std::string& body) {
    // Splits a body into CRLF-ended lines: a line starting with ':' opens a new group, and every
    // other line joins the current group. The body is expected to start with such a group line and
    // to end each line with CRLF.
    std::vector<std::vector<std::string>> result;
    std::size_t at = 0;
    while (at < body.size()) {
        const std::size_t end = body.find("\r\n", at);
        const std::string line = body.substr(at, end - at);
        at = end + 2;
        if (line.starts_with(':'))
            result.emplace_back();
        else
            result.back().push_back(line);
    }
    return result;
}

TEST(TemplateWriter, WrittenTemplateReadsBackTheSame) {
    // Loads the fixture, writes it and loads the result. Every templated property, the header
    // values and each kind's id ranges must survive, and writing the reloaded form must give the
    // same bytes.
    TNY original;
    ASSERT_TRUE(loadTemplate(original, bytesFromListing(fixture("record_body.hex"))).isTemplate());
    const std::string written = writeTemplate(original, kNow);
    TNY again;
    const TemplateReadResult read = loadTemplate(again, written);
    ASSERT_TRUE(read.isTemplate()) << read.message;
    EXPECT_EQ(describe(again), describe(original));
    EXPECT_EQ(again.FormId, original.FormId);
    EXPECT_EQ(again.FormVersion, original.FormVersion);
    EXPECT_EQ(again.TemplateNumber, original.TemplateNumber);
    EXPECT_EQ(again.HeaderWord, original.HeaderWord);
    EXPECT_EQ(again.NextDataId, original.NextDataId);
    EXPECT_EQ(again.SubmissionClass, original.SubmissionClass);
    EXPECT_TRUE(again.CommonItems().empty());  // the program's writer lists none
    for (const ElementKind kind :
         {ElementKind::Page, ElementKind::Block, ElementKind::Field, ElementKind::Text,
          ElementKind::Picture, ElementKind::Rectangle}) {
        EXPECT_EQ(again.idSet(kind).rangeTexts(), original.idSet(kind).rangeTexts());
    }
    // Written twice, the same bytes.
    EXPECT_EQ(writeTemplate(again, kNow), written);
}

TEST(TemplateWriter, PropertyLinesOnlyWhereTheyDiffer) {
    TNY form;
    // The two fields share F=###. With false, the first field gets every templated line, but the
    // second gets only the lines that differ from the first, because reading fills in the rest
    // from the previous field. ORD=1 appears because the order differs.
    ASSERT_TRUE(
        loadTemplate(form,
                     textTemplate(":P\nPID=1\n:D\nDID=1\nVID=a\nF=###\n:D\nDID=2\nVID=b\nF=###\n"))
            .isTemplate());
    std::size_t fieldProperties = 0;
    for (const PropertyInfo& p : propertiesOf(ElementKind::Field))
        fieldProperties += p.inTemplate ? 1 : 0;

    const auto sparse = groups(templateBodyLines(form, false));
    ASSERT_EQ(sparse.size(), 4u);  // page, base block, two fields
    EXPECT_EQ(sparse[2].size(), fieldProperties);
    EXPECT_EQ(sparse[3], (std::vector<std::string>{"ID=2", "DID=2", "ORD=1", "VID=b"}));
    // A full group follows the propertiesOf order, NAM first and ID fourth, and empty values are
    // written too, as "NAM=" and "_DEUSR00=" show.
    EXPECT_EQ(sparse[2][0], "NAM=");
    EXPECT_EQ(sparse[2][3], "ID=1");
    EXPECT_NE(std::find(sparse[2].begin(), sparse[2].end(), "_DEUSR00="), sparse[2].end());

    const auto full = groups(templateBodyLines(form, true));
    // With true, every element gets every templated line, so the second field's group is full as
    // well.
    EXPECT_EQ(full[3].size(), fieldProperties);
}

TEST(TemplateWriter, ValuesNeverBreakTheLineFormat) {
    TNY form;
    // The elements are set up while Loading is on, and the form is indexed afterwards, in the same
    // order a loader uses.
    form.Loading = true;
    TPG& page = form.addPage();
    TTE& text = form.addText(page.BaseBlock());
    set(text, "_TEXT", "belso");
    set(text, "_TEX", "a\r\n:D\r\nDID=9\rb\n");
    set(page, "_PID", "x\ny");
    form.indexAfterLoad();
    form.Loading = false;

    // CR and LF are removed from written values, so "a\r\n:D\r\nDID=9\rb\n" becomes "a:DDID=9b"
    // and can neither end its line nor start an element. _TEXT is not written at all, and it reads
    // back empty.
    const std::string body = templateBodyLines(form, false);
    EXPECT_EQ(body.find("TEXT="), std::string::npos);
    EXPECT_NE(body.find("\r\nTEX=a:DDID=9b\r\n"), std::string::npos);
    EXPECT_NE(body.find("\r\nPID=xy\r\n"), std::string::npos);

    TNY again;
    ASSERT_TRUE(loadTemplate(again, writeTemplate(form, kNow)).isTemplate());
    EXPECT_TRUE(again.AllFields().empty());  // no phantom element
    ASSERT_EQ(again.texts().size(), 1u);
    EXPECT_EQ(get(*again.texts()[0], "_TEX"), "a:DDID=9b");
    EXPECT_EQ(get(*again.texts()[0], "_TEXT"), "");
}

TEST(TemplateWriter, OwnerPositionAndNameAreTakenFromTheForm) {
    TNY form;
    // LOC and OID are written from the form's structure, not from the loaded values. Both pages
    // had LOC=7 but are written as 0 and 1 in page order, and the field's OID=9 becomes 4, the ID
    // of the block it sits in.
    ASSERT_TRUE(
        loadTemplate(
            form, textTemplate(":P\nPID=1\nLOC=7\n:B\nID=4\n:D\nDID=1\nOID=9\n:P\nPID=2\nLOC=7\n"))
            .isTemplate());
    const auto body = groups(templateBodyLines(form, true));
    // The five groups are page, block 4 (the block right after the page, so its base block),
    // field, second page, and that page's base block.
    ASSERT_EQ(body.size(), 5u);
    const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has(body[0], "LOC=0"));
    EXPECT_TRUE(has(body[2], "OID=4"));  // the field's block
    EXPECT_TRUE(has(body[3], "LOC=1"));
}

TEST(TemplateWriter, HeaderRemarkAndCommonItems) {
    struct Case {
        const char* submissionClass;
        const char* formRemark;  // UTF-8
        std::string remark;
    };
    // With a SubmissionClass the written remark is "eZeno:" plus the class. Otherwise FormRemark
    // is written as it is, and with neither the remark is just "eZeno:".
    const Case cases[] = {
        {"2", "", "eZeno:2"},
        {"", "Saját megjegyzés", W("Saját megjegyzés")},
        {"", "", "eZeno:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remark);
        TNY form;
        ASSERT_TRUE(loadTemplate(form, header(std::vector<std::uint16_t>{5, kNoCommonItem, 8}))
                        .isTemplate());
        form.SubmissionClass = c.submissionClass;
        form.FormRemark = W(c.formRemark);
        const std::string product = writeTemplate(form, kNow);
        ByteReader in(product);
        const TemplateHeader written = readTemplateHeader(in);
        EXPECT_EQ(written.record.Remark, c.remark);
        // By default the header lists no common items even when the form has them; with true they
        // come back in their positions, kNoCommonItem included. The checksum is checked at the
        // offset the header reader reports.
        EXPECT_TRUE(written.commonItems.empty());
        EXPECT_EQ(written.record.Checksum, templateChecksum(product, written.checksumOffset));

        const std::string withItems = writeTemplate(form, kNow, true);
        ByteReader in2(withItems);
        EXPECT_EQ(readTemplateHeader(in2).commonItems,
                  (std::vector<std::uint16_t>{5, kNoCommonItem, 8}));
    }
}

// The creation time a pack stamps: the source's own, else SOURCE_DATE_EPOCH in UTC, else the
// clock; a malformed epoch is refused rather than replaced by the clock.
TEST(TemplateWriter, PackTimeComesFromTheSourceTheEpochOrTheClock) {
    // The refused cases show that a sign, a leading blank, a trailing letter or a value past
    // 253402300799 gives no time at all, rather than the clock. The leap-day epoch shows that
    // seconds are counted out in UTC calendar days.
    const LocalDateTime source{{2020, 2, 29}, {12, 0, 0}};
    struct Case {
        const char* name;
        std::optional<LocalDateTime> createdAt;
        const char* epoch;
        std::optional<std::string> stamped;  // none: refused
    };
    const Case cases[] = {
        {"the source's time wins", source, "0", "2020.02.29.12:00:00"},
        {"the epoch's start", std::nullopt, "0", "1970.01.01.00:00:00"},
        {"an epoch on a leap day", std::nullopt, "951825599", "2000.02.29.11:59:59"},
        {"the last second of 9999", std::nullopt, "253402300799", "9999.12.31.23:59:59"},
        {"no epoch: the clock", std::nullopt, "", "2025.06.07.08:09:10"},
        {"beyond 9999", std::nullopt, "253402300800", std::nullopt},
        {"negative", std::nullopt, "-1", std::nullopt},
        {"not a number", std::nullopt, "12a", std::nullopt},
        {"a sign", std::nullopt, "+5", std::nullopt},
        {"a blank", std::nullopt, " 5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is passed in as kNow, so the case without an epoch stamps a known value.
        const std::optional<LocalDateTime> stamp = packTime(c.createdAt, c.epoch, kNow);
        ASSERT_EQ(stamp.has_value(), c.stamped.has_value());
        if (stamp) {
            EXPECT_EQ(creationTime(*stamp), *c.stamped);
        }
    }
}

TEST(TemplateWriter, CreationTimeReadsBackOnlyInItsForm) {
    // Only the exact "YYYY.MM.DD.hh:mm:ss" shape with valid values is accepted. 29 February 2025,
    // hour 24, minute 60, a space separator, a one-digit hour, a missing time, a non-digit and the
    // empty string are all refused. A valid text written back gives the same string.
    const std::optional<LocalDateTime> read = parseCreationTime("2025.06.07.08:09:10");
    ASSERT_TRUE(read);
    EXPECT_EQ(creationTime(*read), "2025.06.07.08:09:10");
    for (const char* text :
         {"2025.02.29.08:09:10", "2025.06.07.24:00:00", "2025.06.07.08:60:10",
          "2025.06.07 08:09:10", "2025.06.07.8:09:10", "2025.06.07", "2025.06.07.08:09:1x", ""}) {
        EXPECT_FALSE(parseCreationTime(text)) << text;
    }
}

}  // namespace
}  // namespace zeno::form::test
