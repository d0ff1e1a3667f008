/*
 * Checks the control-file export from data values to files on disk. It covers reading data images
 * without their form template, building output and summary names, and turning values into
 * fixed-width records. It also covers the two-step flow: buildControlExport gathers records and
 * refuses bad requests without touching the disk, then writeControlExport writes the outputs, the
 * .kif summary and the appended logfile.txt. Data files are images made by fixture::dataImage, and
 * Fixture pins the clock so summary and log timestamps can be compared exactly.
 */
#include "housekeeping/control_export.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "housekeeping/control_fixture.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::housekeeping {
namespace {

namespace fs = std::filesystem;
using text::W;

using fixture::DataContent;
using fixture::dataImage;

// outputCount and the single block agree, as a parsed description with one output would.
ControlDescription oneOutput(std::string extension, std::vector<ControlField> fields) {
    ControlDescription d;
    d.formType = "Z0101";
    d.outputCount = 1;
    d.outputs.push_back({std::move(extension), std::move(fields)});
    return d;
}

// The name is the letter plus "mezo", e.g. 'B' gives "Bmezo", which is what the cut list reports
// as the field.
ControlField formField(char letter, std::size_t length, std::vector<int> ids) {
    ControlField f;
    f.name = std::string(1, letter) + "mezo";
    f.letter = letter;
    f.length = length;
    f.ids = std::move(ids);
    return f;
}

TEST(DataValues, ReadsAnImageWithoutItsTemplate) {
    DataContent content;
    content.remark = W("megjegyzés");
    content.fixed = {{10, "a"}, {12, "b"}};
    // Three copies of one page group, the middle one empty; the fixture writes every copy under
    // page id "P2".
    content.copies = {{{20, "x"}}, {}, {{20, "z"}, {21, "w"}}};
    const std::string image = dataImage(content);
    const form::DataValues values = form::readDataValues(image);
    ASSERT_TRUE(values.ok) << values.message;
    EXPECT_EQ(values.header.FormId, "Z0101");
    EXPECT_EQ(values.header.DataRemark, W("megjegyzés"));
    ASSERT_EQ(values.statics.size(), 2u);
    EXPECT_EQ(values.statics[1].did, 12);
    EXPECT_EQ(values.statics[1].value, "b");
    ASSERT_EQ(values.pages.size(), 1u);
    EXPECT_EQ(values.pages[0].pid, "P2");
    ASSERT_EQ(values.pages[0].instances.size(), 3u);
    EXPECT_TRUE(values.pages[0].instances[1].empty());
    EXPECT_EQ(values.pages[0].instances[2][1].value, "w");

    // One byte short of the image is refused, and so is a header starting "D2" instead of "D4".
    EXPECT_FALSE(form::readDataValues(image.substr(0, image.size() - 1)).ok);
    EXPECT_FALSE(form::readDataValues("D2" + image.substr(2)).ok);
}

TEST(ControlNames, BuiltFromPlainCharactersOnly) {
    struct Case {
        const char* name;
        std::string tax, extension, formType;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"thirteen_characters_give_eight", "12345678-1-12", "ABC", "Z0101", "12345678.ABC_0"},
        {"other_lengths_kept", "1234567890", "ABC", "Z0101", "1234567890.ABC_0"},
        {"form_2004K_HP_without_underscore", "12345678-1-12", "HP", "2004k_hp", "12345678.HP0"},
        {"separators_replaced", "../x", "a/b\\c:d", "Z0101", "_._x.a_b_c_d_0"},
        {"control_characters_replaced", "1\t2", "A\x01", "Z0101", "1_2.A__0"},
        {"undefined_byte_refused", "1", "A\x81", "Z0101", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(controlOutputName(c.tax, c.extension, c.formType), c.expected) << c.name;
    // Summary names join the full tax number and the extension with '-' and replace separators
    // too, so "." and "/" give "_-_.kif".
    EXPECT_EQ(controlSummaryName("12345678-1-12", "ABC"), "12345678-1-12-ABC.kif");
    EXPECT_EQ(controlSummaryName(".", "/"), "_-_.kif");
    // Only an 11-digit number gets dashes, split 8-1-2; ten digits are shown unchanged.
    EXPECT_EQ(shownTaxNumber("12345678112"), "12345678-1-12");
    EXPECT_EQ(shownTaxNumber("1234567811"), "1234567811");
}

// Records of one data file, as text lines without CR LF.
std::vector<std::string> recordsOf(const ControlDescription& d, const DataContent& content,
                                   ControlRecords* all = nullptr) {
    const std::string image = dataImage(content);
    ControlRecordBuilder builder(d);
    builder.add({"a.dat", form::readDataValues(image)});
    ControlRecords records = builder.take();
    std::vector<std::string> lines;
    for (const std::string_view line : controlLines(records.outputs[0])) lines.emplace_back(line);
    // The records are moved out only after the lines were copied, because the string_views from
    // controlLines point into records.outputs[0].
    if (all != nullptr) *all = std::move(records);
    return lines;
}

TEST(ControlRecords, ValuesByIdAndCopyWithTheirPadding) {
    ControlField constant;
    constant.letter = 'K';
    constant.constant = "K1";
    ControlField counter;
    counter.letter = 'R';
    counter.length = 3;
    const ControlDescription d =
        oneOutput("E", {constant, counter, formField('B', 4, {10}), formField('S', 5, {20})});
    DataContent content;
    content.fixed = {{10, "ab"}};
    content.copies = {{{20, "12"}}, {{20, "X"}}, {{21, "mas"}}};
    // The third copy holds no value of the output, yet its fixed value keeps the record.
    EXPECT_EQ(recordsOf(d, content),
              (std::vector<std::string>{"K1001ab  00012", "K1002ab  00001", "K1003ab  00000"}));
}

TEST(ControlRecords, CutValuesAreKeptAndListedOnce) {
    const ControlDescription d = oneOutput("E", {formField('B', 2, {10}), formField('S', 2, {20})});
    DataContent content;
    content.fixed = {{10, W("hosszú")}};
    content.copies = {{{20, "123"}}, {{20, "12"}}};
    ControlRecords records;
    // Both records cut to two characters: "hosszú" to "ho" and "123" to "12". The fixed value
    // appears in both records but is listed as a cut only once, next to the copy value.
    EXPECT_EQ(recordsOf(d, content, &records), (std::vector<std::string>{"ho12", "ho12"}));
    ASSERT_EQ(records.cuts.size(), 2u);
    EXPECT_EQ(records.cuts[0].value, W("hosszú"));
    EXPECT_EQ(records.cuts[0].field, "Bmezo");
    EXPECT_EQ(records.cuts[1].value, "123");
    EXPECT_EQ(records.cuts[1].dataFile, "a.dat");
}

TEST(ControlRecords, OemCodePageAndWhatItLacks) {
    const ControlDescription d = oneOutput("E", {formField('B', 4, {10})});
    DataContent content;
    content.fixed = {{10, W("ő€")}};
    ControlRecords records;
    // ő becomes the single OEM byte expected here. €, which the code page lacks, becomes '?' and
    // is counted once in unmappable, and spaces pad the two bytes to four.
    EXPECT_EQ(recordsOf(d, content, &records), (std::vector<std::string>{"\x8B?  "}));
    EXPECT_EQ(records.unmappable, 1u);
}

struct Fixture : ::testing::Test {
    test::TempDir dir;
    // The control folder is never created here, so tests can assert that a refused build leaves it
    // absent.
    fs::path folder = dir / "prog" / "Kontroll";

    ControlExportRequest request(ControlDescription d, std::vector<DataContent> contents) {
        ControlExportRequest r;
        r.description = std::move(d);
        r.taxNumber = "12345678-1-12";
        r.folder = folder;
        // The fixed clock gives the "2026.12.14 09:05:07" stamp that the summary and log
        // expectations contain.
        r.clock = {{2026, 12, 14}, {9, 5, 7}};
        for (std::size_t i = 0; i < contents.size(); ++i) {
            const fs::path file = dir / ("f" + std::to_string(i) + ".dat");
            test::writeFile(file, dataImage(contents[i]));
            r.dataFiles.push_back(file);
        }
        return r;
    }
    DataContent anna() {
        DataContent content;
        content.fixed = {{10, "Anna"}};
        return content;
    }
};

TEST_F(Fixture, WritesOutputsSummaryAndAppendsTheLog) {
    const ControlExportRequest r = request(oneOutput("ABC", {formField('B', 5, {10})}), {anna()});
    // Running twice shows the output and summary are rewritten to the same bytes, while the log
    // gets a second identical entry appended.
    for (int run = 0; run < 2; ++run) {
        const ControlExport built = buildControlExport(r);
        ASSERT_TRUE(built.ok) << built.message;
        const ControlWriteResult written = writeControlExport(built);
        ASSERT_TRUE(written.ok) << written.message;
        EXPECT_TRUE(written.logWritten);
        const std::string output = files::textFromPath(folder / "12345678.ABC_0");
        EXPECT_EQ(written.message, W("A kontroll állomány(ok) létrehozása véget ért !\r\rFile : ") +
                                       output + W("    Rekordszám = 1"));
    }
    EXPECT_EQ(test::readFile(folder / "12345678.ABC_0"), "Anna \r\n");
    EXPECT_EQ(test::readFile(folder / "12345678-1-12-ABC.kif"),
              "12345678-1-12\r\nZ0101\r\n1\r\n2026.12.14 09:05:07\r\n" +
                  (folder / "12345678.ABC_0").string() + "\r\n");
    const std::string entry =
        "\r\n2026.12.14 09:05:07\r\n\r\nFile : " + (folder / "12345678.ABC_0").string() +
        "    Rekordszám = 1\r\n" + std::string(80, '-') + "\r\n";
    EXPECT_EQ(test::readFile(folder / "logfile.txt"), entry + entry);
}

TEST_F(Fixture, RefusalsWriteNothing) {
    ControlDescription many = oneOutput("A", {formField('B', 5, {10})});
    // 101 with no blocks is what the parser yields past the cap, and the build refuses it.
    many.outputCount = 101;
    many.outputs.clear();
    struct Case {
        const char* name;
        ControlExportRequest request;
        std::string message;
    };
    DataContent other = anna();
    other.formId = "Z0102";
    Case cases[] = {
        {"more_than_a_hundred_outputs", request(many, {anna()}),
         W("A program jelenleg maximum 100 filet kezel !!!")},
        {"nothing_chosen", request(oneOutput("A", {formField('B', 5, {10})}), {}),
         W("Kérem válasszon ki egy sort !!!")},
        {"name_not_plain", request(oneOutput("A\x81", {formField('B', 5, {10})}), {anna()}),
         W("A(z) \"12345678-1-12.A") + "\x81" +
             W("\" név nem használható állománynévként, a kontroll állomány nem készül el.")},
        {"another_form", request(oneOutput("A", {formField('B', 5, {10})}), {other}), ""},
    };
    for (Case& c : cases) {
        const ControlExport built = buildControlExport(c.request);
        EXPECT_FALSE(built.ok) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(built.message, c.message) << c.name;
        }
        // Refused builds create no folder, because nothing is written before writeControlExport.
        EXPECT_FALSE(fs::exists(folder)) << c.name;
    }
    ControlExportRequest damaged = request(oneOutput("A", {formField('B', 5, {10})}), {anna()});
    // "D4\x10" is only the start of a header, so reading the data file fails and the message says
    // it is damaged.
    test::writeFile(damaged.dataFiles[0], "D4\x10");
    const ControlExport built = buildControlExport(damaged);
    EXPECT_FALSE(built.ok);
    EXPECT_NE(built.message.find(W("sérült")), std::string::npos) << built.message;
}

// Cancelling between data files builds nothing.
struct CancellingInteraction : RecordingInteraction {
    bool stepProgress(std::size_t done) override { return done < 2; }
};

TEST_F(Fixture, CancelWritesNothing) {
    CancellingInteraction ui;
    const ControlExport built = buildControlExport(
        request(oneOutput("A", {formField('B', 5, {10})}), {anna(), anna(), anna()}), &ui);
    EXPECT_FALSE(built.ok);
    EXPECT_TRUE(built.cancelled);
    // Only one progress text is recorded before the cancel.
    EXPECT_EQ(ui.texts("progress").size(), 1u);
}

TEST_F(Fixture, AFailedWriteReportsAndLeavesNoSummary) {
    const ControlExportRequest r = request(oneOutput("ABC", {formField('B', 5, {10})}), {anna()});
    // The output cannot be written, and the failure stops the write before the summary and the
    // log, so neither exists afterwards.
    fs::create_directories(folder / "12345678.ABC_0");  // a folder stands at the output
    const ControlWriteResult written = writeControlExport(buildControlExport(r));
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.message.find("12345678.ABC_0"), std::string::npos) << written.message;
    EXPECT_FALSE(fs::exists(folder / "12345678-1-12-ABC.kif"));
    EXPECT_FALSE(fs::exists(folder / "logfile.txt"));
}

TEST_F(Fixture, ALogThatCannotBeOpenedIsTriedTwentyTimes) {
    const ControlExportRequest r = request(oneOutput("ABC", {formField('B', 5, {10})}), {anna()});
    fs::create_directories(folder / "logfile.txt");
    std::vector<std::chrono::milliseconds> waits;
    const ControlWriteResult written = writeControlExport(
        buildControlExport(r), [&waits](std::chrono::milliseconds ms) { waits.push_back(ms); });
    ASSERT_TRUE(written.ok);
    EXPECT_FALSE(written.logWritten);
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(19, std::chrono::milliseconds(500)));
    // A log that cannot be written does not fail the export: ok stays true, the outputs remain and
    // the message gains a closing warning.
    EXPECT_TRUE(written.message.ends_with(W("\rA log file NEM írható !!!")));
    EXPECT_TRUE(fs::exists(folder / "12345678.ABC_0"));
}

TEST_F(Fixture, AControlFolderThatCannotBeMadeIsReported) {
    // A plain file named prog stands where the folder chain must be created.
    test::writeFile(dir / "prog", "a file where the program folder should be");
    const ControlWriteResult written = writeControlExport(
        buildControlExport(request(oneOutput("ABC", {formField('B', 5, {10})}), {anna()})));
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.message, controlFolderMessage(folder));
}

}  // namespace
}  // namespace zeno::housekeeping
