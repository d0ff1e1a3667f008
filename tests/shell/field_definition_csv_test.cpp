#include "shell/field_definition_csv.h"

#include <gtest/gtest.h>

#include "form/form_model.h"
#include "form/template_source.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;

// Two pages, the second dynamic. The tab order (_ORD) differs from the _DID order, the dates
// have a plain and a worded mask, the field codes are long, exactly ten and short. (An element
// of the source starts from the values of the one before, so each field names them all.)
std::string field(int did, const char* vid, const char* type, const char* mask, int ml, int row,
                  int col, int order, const char* cid) {
    return ":D\r\nDID=" + std::to_string(did) + "\r\nVID=" + vid + "\r\nDT=" + type +
           "\r\nF=" + mask + "\r\nML=" + std::to_string(ml) + "\r\nROW=" + std::to_string(row) +
           "\r\nCOL=" + std::to_string(col) + "\r\nORD=" + std::to_string(order) +
           "\r\nCID=" + cid + "\r\n";
}

const std::string kSource = "FormId=T0001\r\nFormVersion=1.0\r\n:P\r\nPID=01\r\nMPC=1\r\n" +
                            field(5, "nev", "DTALL", "%", 40, 1, 0, 1, "0A0002C004B") +
                            field(3, "datum", "DTDATE", "####.##.##", 8, 0, 0, 0, "") +
                            field(7, "kelt", "DTDATE", "####év##hó##nap!9", 8, 0, 0, 2, "") +
                            field(4, "jelolo", "DTLOGICAL", "%", 1, 0, 0, 3, "0A0001") +
                            field(6, "összeg", "DTMONEY", "%", 12, 2, 3, 4, "0A0001D001") +
                            field(8, "kod", "DTCODE", "%", 6, 0, 0, 5, "") +
                            field(9, "darab", "DTNUMS", "%", 3, 0, 0, 6, "") +
                            ":P\r\nPID=02\r\nMPC=5\r\n" +
                            field(10, "tetel", "DTSMONEY", "%", 9, 4, 1, 7, "0B0003E002A");

class FieldDefinitionCsvTest : public ::testing::Test {
  protected:
    FieldDefinitionCsvTest() {
        const ReadResult read = form::readTemplateSource(form, kSource);
        EXPECT_TRUE(read.ok) << read.message;
    }
    form::TNY form;
};

const std::string kExpected =
    "Nyomtatvany,Kod,Adoazon ,Adattipus,Max_hossz,Lap,Sor,Oszlop,Dinamikus,EAZON\r\n"
    "T0001,3,datum,N,8,01,0,0,F,\r\n"
    "T0001,5,nev,S,40,01,1,0,F,0A0001C004B\r\n"
    "T0001,7,kelt,N,15,01,0,0,F,\r\n"
    "T0001,4,jelolo,L,1,01,0,0,F,\r\n" +
    W("T0001,6,összeg,N,12,01,2,3,F,\r\n") +
    "T0001,8,kod,S,6,01,0,0,F,\r\n"
    "T0001,9,darab,N,3,01,0,0,F,\r\n"
    "T0001,10,tetel,N,9,02,4,1,T,0B0001E002A\r\n";

TEST_F(FieldDefinitionCsvTest, OneLinePerFieldInTabOrder) {
    ASSERT_EQ(form.AllFields().size(), 8u);
    EXPECT_EQ(fieldDefinitionCsv(form), kExpected);
}

TEST_F(FieldDefinitionCsvTest, CommandWritesTheChosenFile) {
    zeno::test::TempDir dir;
    struct Case {
        const char* answer;   // the chosen name; "" cancels
        const char* written;  // the file expected, "" for none
    };
    const Case cases[] = {
        {"mezok", "mezok.CSV"},      // no extension: ".CSV" is added
        {"lista.txt", "lista.txt"},  // a given extension stays
        {"", ""},                    // cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        RecordingInteraction ui;
        ui.addAnswer(*c.answer ? (dir / c.answer).string() : std::string());
        EXPECT_EQ(saveFieldDefinitionFile(form, ui, dir.path()), *c.written != '\0');
        ASSERT_EQ(ui.records().size(), 1u);
        EXPECT_EQ(ui.records()[0].kind, "chooser");
        EXPECT_EQ(ui.records()[0].caption, W("CSV állomány mentése"));
        if (*c.written) {
            // In UTF-8: "összeg" reads as it should in a spreadsheet on Linux.
            EXPECT_EQ(zeno::test::readFile(dir / c.written), text::toUtf8(kExpected));
        }
    }
    EXPECT_EQ(dir.names(), (std::set<std::string>{"lista.txt", "mezok.CSV"}));
}

TEST_F(FieldDefinitionCsvTest, FailedWriteIsReported) {
    zeno::test::TempDir dir;
    RecordingInteraction ui;
    const std::filesystem::path target = dir / "nincs" / "mezok.csv";
    ui.addAnswer(target.string());
    EXPECT_FALSE(saveFieldDefinitionFile(form, ui, dir.path()));
    ASSERT_EQ(ui.texts("error").size(), 1u);
    EXPECT_EQ(
        ui.texts("error")[0].rfind(W("Hiba a(z) ") + target.string() + W(" mentésekor !\r"), 0),
        0u);
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace zeno::shell
