// The text body: elements of NAME=value lines, inheritance, skipped lines, the base block,
// user-string moves, and damaged bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/common_items.h"
#include "form/template_loader.h"
#include "form/template_reader.h"
#include "form_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form::test {
namespace {

using text::W;

// Wraps the lines with textTemplate, expects the result to load as a template with no message, and
// returns the form passed in.
TNY& load(TNY& form, std::string_view lines) {
    const TemplateReadResult read = loadTemplate(form, textTemplate(lines));
    EXPECT_TRUE(read.isTemplate()) << read.message;
    EXPECT_EQ(read.message, "");
    return form;
}

TEST(TextBody, InheritanceAndSkippedLines) {
    TNY form;
    // Each line is split at its first '=', and names match regardless of case (vid, id). Unknown
    // names and lines without '=' are skipped. An unknown kind ":X" is skipped together with its
    // lines, so field 99 never exists. Each element starts from the previous element of its kind,
    // so the second field takes F, HNT and NAM from the first.
    load(form,
         ":P\r\nPID=1\r\n"
         ":D\r\nDID=1\r\nVID=a\r\nF=###\r\nHNT=x=y=z\r\nNAM=elso\r\nNOSUCH=5\r\njust some "
         "words\r\nORD=4\r\n"
         ":X\r\nDID=99\r\n"  // an unknown kind: skipped with its lines
         ":D\r\nDID=2\r\nvid=b\r\n"
         ":T\r\nTEX=" +
             W("Első szöveg") +
             "\r\nid=3\r\n"
             ":T\r\nL=5\r\nID=4\r\n");
    ASSERT_EQ(form.AllFields().size(), 2u);
    const TDE& first = *form.fieldById(1);
    const TDE& second = *form.fieldById(2);
    EXPECT_EQ(form.fieldById(99), nullptr);
    EXPECT_EQ(get(first, "_HNT"), "x=y=z");  // everything after the first "="
    EXPECT_EQ(get(second, "_VID"), "b");
    EXPECT_EQ(get(second, "_F"), "###");  // from the previous field
    EXPECT_EQ(get(second, "_W"), "300");
    EXPECT_EQ(get(second, "_HNT"), "x=y=z");
    EXPECT_EQ(get(second, "_NAM"), "elso");
    EXPECT_EQ(get(first, "_ORD"), "1");  // _ORD is not inherited (renumbered: 0, 4 → 0, 1)
    EXPECT_EQ(get(second, "_ORD"), "0");
    const auto& texts = form.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(get(*texts[1], "_TEX"), W("Első szöveg"));
    EXPECT_EQ(get(*texts[1], "_L"), "5");
    // rangeTexts writes a run of ids as "first.last", so texts 3 and 4 give "3.4".
    EXPECT_EQ(form.idSet(ElementKind::Text).rangeTexts(), std::vector<std::string>{"3.4"});
    EXPECT_EQ(form.idSet(ElementKind::Field).rangeTexts(), std::vector<std::string>{"1.2"});
}

TEST(TextBody, BlockDirectlyAfterAPageIsItsBaseBlock) {
    TNY form;
    // A block that comes right after a page becomes that page's base block, not an extra one, and
    // elements before any page are dropped. FIC=255 sets Color to 255, and the next block inherits
    // FIC. A page with no block line gets a base block with an empty BID, which holds the text.
    load(form,
         ":D\nDID=50\n"  // before any page: skipped
         ":B\nBID=zz\n"  // likewise
         ":P\nPID=1\n"
         ":B\nBID=base\nFIC=255\nID=0\n"
         ":D\nDID=1\n"
         ":B\nBID=second\nID=1\n"
         ":T\nTEX=t\n"
         ":P\nPID=2\n"
         ":T\nTEX=u\n");
    ASSERT_EQ(form.pages().size(), 2u);
    const TPG& first = *form.pages()[0];
    const TPG& second = *form.pages()[1];
    EXPECT_EQ(form.fieldById(50), nullptr);
    ASSERT_EQ(first.blocks().size(), 2u);
    EXPECT_EQ(get(first.BaseBlock(), "_BID"), "base");
    EXPECT_EQ(first.BaseBlock().Color, 255);
    EXPECT_EQ(first.BaseBlock().children().size(), 1u);  // the field
    const TBL& block = *first.blocks()[1];
    EXPECT_EQ(get(block, "_BID"), "second");
    EXPECT_EQ(get(block, "_FIC"), "255");  // from the previous block
    ASSERT_EQ(block.children().size(), 1u);
    // The text in the second block has OID 1, that block's ID.
    EXPECT_EQ(get(*block.children()[0], "_OID"), "1");
    ASSERT_EQ(second.blocks().size(), 1u);
    EXPECT_EQ(get(second.BaseBlock(), "_BID"), "");
    EXPECT_EQ(get(*second.BaseBlock().children().at(0), "_TEX"), "u");
}

TEST(TextBody, UserStringsMoveToTheirNewPlaces) {
    TNY form;
    // Old user-string names move to new slots, and the old names are left empty. _PGUSR, _BLUSR
    // and _TEUSR go to their 0 or 00 slots, and the one-digit _DEUSRn go to __DEUSR0n. Here
    // __DEUSR02 ends with "d2", not the explicit "old", while the two-digit _DEUSR19 keeps its
    // value.
    load(form,
         ":P\n_PGUSR=pu\n"
         ":B\n_BLUSR=bu\n"
         ":D\n_DEUSR0=d0\n_DEUSR1=d1\n_DEUSR2=d2\n_DEUSR02=old\n_DEUSR19=keep\n"
         ":T\n_TEUSR=tu\n");
    const TPG& page = *form.pages().at(0);
    const TElement& field = *form.AllFields().at(0);
    const TElement& text = *form.texts().at(0);
    const std::vector<std::tuple<const TElement*, const char*, const char*>> expected = {
        {&page, "__PGUSR", ""},
        {&page, "__PGUSR0", "pu"},
        {&page.BaseBlock(), "__BLUSR", ""},
        {&page.BaseBlock(), "__BLUSR0", "bu"},
        {&field, "__DEUSR0", ""},
        {&field, "__DEUSR1", ""},
        {&field, "__DEUSR2", ""},
        {&field, "__DEUSR00", "d0"},
        {&field, "__DEUSR01", "d1"},
        {&field, "__DEUSR02", "d2"},
        {&field, "__DEUSR19", "keep"},
        {&text, "__TEUSR", ""},
        {&text, "__TEUSR00", "tu"},
    };
    for (const auto& [element, name, value] : expected)
        EXPECT_EQ(get(*element, name), value) << name;
}

TEST(TextBody, LineEndsAndCommonItems) {
    TNY form;
    // CR, LF and CRLF line ends are all accepted and empty lines are skipped. An ":A" element adds
    // a common item with its category, name, DataEdit and capability, and firstUnknownCapableItem
    // returns it.
    load(form,
         "\r\n:P\rPID=1\n\n:D\r\nDID=4\r\n\r\n"
         ":A\nCATEGORY=" +
             W("Saját") + "\nNAME=" + W("Jövőbeli adat") + "\nDATAEDIT=4\nCAPABILITY=TRUE\n");
    EXPECT_EQ(get(*form.pages().at(0), "_PID"), "1");
    EXPECT_NE(form.fieldById(4), nullptr);
    ASSERT_EQ(form.CommonItems().size(), 1u);
    EXPECT_EQ(form.commonItemDataEdit(W("Jövőbeli adat")), 4);
    EXPECT_EQ(form.CommonItems()[0]->props().Category, W("Saját"));
    EXPECT_NE(firstUnknownCapableItem(form), nullptr);
}

TEST(TextBody, DamagedTemplatesLeaveTheFormEmpty) {
    const std::string good = textTemplate(":P\nPID=1\n:D\nDID=1\n");
    // Each damaged input is loaded into a form that already holds a good template. The failure
    // must clear it completely, leave Loading false and give the expected message; the bzip2 cases
    // expect the error codes shown.
    const std::string compressed = good.substr(header().size());
    std::string manyTexts;
    // One ":T" more than kMaxElementsPerKind goes over the per-kind limit.
    for (std::size_t i = 0; i <= TemplateLoader::kMaxElementsPerKind; ++i) manyTexts += ":T\n";
    // A 1 MiB text followed by 70 more texts is refused with the same message as too many
    // elements.
    const std::string bigText = ":P\n:T\nTEX=" + std::string(1024 * 1024, 'x') + "\n" + [] {
        std::string more;
        for (int i = 0; i < 70; ++i) more += ":T\n";
        return more;
    }();
    const std::string tooLarge =
        W("A nyomtatványsablon sérült: túl sok elemet vagy szöveget tartalmaz.");
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"not bzip2 after the signature", header() + "BZh9" + std::string(40, 'x'), "error -4"},
        {"a cut stream", good.substr(0, good.size() - 10), "error -7"},
        {"a stream unpacking beyond 64 MiB", header() + fixture("body_over_64mib.bz2"), "error -8"},
        {"bytes after the stream", good + "junk", "error -5"},
        {"too many elements of a kind", header() + bzip2::compress(":P\n" + manyTexts), tooLarge},
        {"too much text", header() + bzip2::compress(bigText), tooLarge},
        {"a header cut short", header().substr(0, 10), truncatedTemplateMessage()},
    };
    (void)compressed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TNY form;
        ASSERT_TRUE(loadTemplate(form, good).isTemplate());
        const TemplateReadResult read = loadTemplate(form, c.bytes);
        EXPECT_FALSE(read.ok);
        // beganWithN is false even for good+"junk", whose first byte is 'N': a failed load never
        // reports the marker.
        EXPECT_FALSE(read.beganWithN);
        EXPECT_EQ(read.message, c.error);
        EXPECT_TRUE(form.Empty());
        EXPECT_TRUE(form.pages().empty());
        EXPECT_TRUE(form.AllFields().empty());
        EXPECT_TRUE(form.CommonItems().empty());
        EXPECT_EQ(form.FormId, "");
        EXPECT_FALSE(form.Loading);
    }
}

TEST(TextBody, OtherMarkerReadsAllTheSame) {
    // A first byte other than 'N' still loads the body (one page) with no message, only
    // isTemplate() is false. Loading "" afterwards empties the form.
    std::string bytes = textTemplate(":P\nPID=1\n");
    bytes[0] = 'M';
    TNY form;
    const TemplateReadResult read = loadTemplate(form, bytes);
    EXPECT_FALSE(read.isTemplate());
    EXPECT_EQ(read.message, "");
    EXPECT_EQ(form.pages().size(), 1u);
    EXPECT_FALSE(loadTemplate(form, "").isTemplate());
    EXPECT_TRUE(form.Empty());
}

// What the answer tells apart: read with "N", read without it, an empty template (an empty
// form, read) and a damaged one (not read, with the reason).
TEST(TextBody, AnswerTellsReadWithoutMarkerFromFailed) {
    // ok is true for both markers and for empty input, since an empty form counts as read. Only
    // damaged input gives ok false together with a message. isTemplate() is false for the other
    // marker even though ok is true.
    const std::string good = textTemplate(":P\nPID=1\n");
    std::string otherMarker = good;
    otherMarker[0] = 'M';
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        bool beganWithN;
        bool hasMessage;
        std::size_t pages;
    };
    const Case cases[] = {
        {"began with N", good, true, true, false, 1},
        {"another marker", otherMarker, true, false, false, 1},
        {"empty", "", true, false, false, 0},
        {"cut short", good.substr(0, 10), false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TNY form;
        const TemplateReadResult read = loadTemplate(form, c.bytes);
        EXPECT_EQ(read.ok, c.ok);
        EXPECT_EQ(read.beganWithN, c.beganWithN);
        EXPECT_EQ(!read.message.empty(), c.hasMessage) << read.message;
        EXPECT_EQ(form.pages().size(), c.pages);
    }
}

TEST(TextBody, LoadFromFile) {
    TempDir dir;
    writeFile(dir / "minta.bev", textTemplate(":P\nPID=1\n"));
    TNY form;
    int raised = 0;
    form.OnLoadFromFile = [&](TNY&) { ++raised; };
    // TemplatePath becomes the file path without ".bev". A missing file fails with no message and
    // empties the form. OnLoadFromFile is raised for both loads, including the missing file.
    EXPECT_TRUE(loadTemplateFile(form, dir / "minta.bev").isTemplate());
    EXPECT_EQ(form.TemplatePath, (dir / "minta").string());
    const TemplateReadResult missing = loadTemplateFile(form, dir / "nincs.bev");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, "");
    EXPECT_TRUE(form.Empty());
    EXPECT_EQ(raised, 2);
}

}  // namespace
}  // namespace zeno::form::test
