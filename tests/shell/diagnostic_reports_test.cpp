// The texts of the diagnostic runs against golden texts: the "aut.log" lines of the batch
// recalculation, the report of one data file, the diagnostics of a load and the calculation
// block of one template.
#include "shell/diagnostic_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "calc/algorithm_file.h"
#include "calc/algorithm_object.h"
#include "calc/algorithm_source.h"
#include "calc/eval_context.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/memory_form.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using calc::MemoryForm;
using calc::TDataType;
using text::W;

// Windows-1250 with CR LF line ends, from a UTF-8 golden text written with "\n".
std::string golden(std::string_view utf8) {
    std::string out;
    for (const char c : W(utf8)) {
        // W converts first, so the CR goes into the converted bytes before each LF: "T\n2.5\n"
        // becomes "T\r\n2.5\r\n", and a lone "\r" in the input is left as it is.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A small form: page "01" (fixed) with m1 = 5, m2 = 7 (editable), m3 (calculated, read-only) and
// m4 = "abc"; page "04" (dynamic, 2 instances) with m401 (calculated, read-only) and m402 with 1
// and 9.
class ReportForm {
  public:
    // Builtin functions are registered before any algorithm is loaded. Page index 0 is "01" and
    // index 1 is the dynamic "04", following the order of the AddPage calls; Add's page argument
    // uses these indexes.
    ReportForm() {
        calc::RegisterBuiltinFunctions(functions);
        form.AddPage({"01", "01", false, 1, 0, -1});
        form.AddPage({"04", "04", true, 2, 0, -1});
        Add(1, TDataType::dtMoney, "5");
        Add(2, TDataType::dtMoney, "7");
        Add(3, TDataType::dtMoney, "", 0, true);
        Add(4, TDataType::dtAll, "abc");
        Add(401, TDataType::dtMoney, "", 1, true);
        Add(402, TDataType::dtMoney, "1", 1);
        // Instance values are set after AddField through FieldById, so each field keeps its single
        // value ("1" for 402) beside its instance list; the reports print 401's instances 2 and 18
        // even when no rule has run.
        form.FieldById(402).instances = {"1", "9"};
        form.FieldById(401).instances = {"2", "18"};
    }
    void Add(int id, TDataType type, std::string value, calc::PageIndex page = 0,
             bool readOnly = false) {
        // Identifiers are derived from the id: 402 gets vid "f402" and cid "0A0001C402A"; the page
        // defaults to 0, page "01".
        MemoryForm::Field field;
        field.id = id;
        field.vid = "f" + std::to_string(id);
        field.dataType = type;
        field.page = page;
        field.value = std::move(value);
        field.readOnly = readOnly;
        field.cid = "0A0001C" + std::to_string(id) + "A";
        form.AddField(field);
    }
    void Load(const std::string& utf8Source) {
        // Each source gets a form id in front, is written to the binary algorithm format and is
        // loaded back from those bytes, while content keeps the parsed source for calcListBlock. A
        // failing ASSERT here returns only from Load, and the test goes on.
        const ReadValue<calc::AlgorithmFile> read =
            calc::ReadAlgorithmSource("FormId=T\n" + utf8Source);
        ASSERT_TRUE(read.ok) << text::toUtf8(read.message);
        content = read.value;
        std::string problem, bytes;
        ASSERT_TRUE(calc::WriteAlgorithmFile(content, bytes, problem));
        ASSERT_TRUE(algorithm.LoadAlgorithmBytes(bytes, "T", "t.alg"));
    }

    // Members are built in declaration order, so form, messages and functions exist before context
    // takes pointers to them, and context exists before algorithm.
    MemoryForm form;
    RecordingInteraction messages;
    calc::FunctionDispatcher functions{&messages};
    calc::EvalContext context{&form, functions, &messages};
    calc::TAlgoritmus algorithm{context, &messages};
    calc::AlgorithmFile content;
};

// Worked through with m1 = 5 and m2 = 7: m3 becomes 12; only false rules are reported, so m1 > 10
// is and m1 < 100 is not; the unknown name in field 2's rule is an error; the rule of 402 fails on
// its second instance, 9; m4 holds "abc", so the check against "abd" fails.
const char* const kSource =
    "Calc=3\n= m1+m2\n"
    "FieldRules=1\n= m1 > 10\n> #w#Kicsi az érték\n= m1 < 100\n> Nagy\n"
    "FieldRules=2\n= m2 > nincs_ilyen\n> Rossz\n"
    "FieldRules=402\n= m402 < 5\n> Túl nagy\n"
    "FormChecks\n= m4 = \"abd\"\n> Nem egyezik\n= m1 > 0\n> Üres\n"
    "Var=ossz;number\n= m1+m2\n"
    "Var=$sum_f402;number\n= 0\n"
    "PageRules=04_eng\n= m1 > 0\n> Nincs adat\n";

TEST(DiagnosticReports, BatchLogLines) {
    const num::Date date{2026, 3, 7};
    const num::Time time{9, 5, 3};
    EXPECT_EQ(batchStartLine(date, time, "-sZ0101;Z0102"),
              "Start 2026.03.07 09:05:03 Params=-sZ0101;Z0102\r\n");
    EXPECT_EQ(batchEndLine(date, {23, 59, 59}), "End 2026.03.07 23:59:59\r\n");
    const std::string caption = batchCaption(2, 3, "/prog/bev/Z0102.bev");
    EXPECT_EQ(caption, "Zeno 2003 [2/3] <</prog/bev/Z0102.bev>>");
    // batchTemplateLine drops the caption's "Zeno 2003 " lead and indents by two spaces; "short",
    // shorter than that lead, leaves only the indent.
    EXPECT_EQ(batchTemplateLine(caption), "  [2/3] <</prog/bev/Z0102.bev>>\r\n");
    EXPECT_EQ(batchTemplateLine("short"), "  \r\n");
    EXPECT_EQ(batchMissingFileLine("/prog/bev/Z0103.bev"),
              "!!! Nincs meg a file  /prog/bev/Z0103.bev\r\n");
    // A CR inside the message becomes a space, so the entry stays on one log line.
    EXPECT_EQ(batchErrorLine(W("Első\rmásodik")), golden("Hiba !!! Első második\n"));
    EXPECT_EQ(batchStatusText(), W("A mezőértékek újraszámolása ..."));
    EXPECT_EQ(missingTemplateMessage("/prog/bev/Z0101.bev"),
              W("A(z) /prog/bev/Z0101.bev nincs telepítve !!!"));
    EXPECT_EQ(damagedDataFileMessage("a.dat"), W("Az a.dat megsérült !!!"));
    EXPECT_EQ(dataFileReportPath("/adat/a.dat"), std::filesystem::path("/adat/a.dat.txt"));
    EXPECT_EQ(testFolderDialogTitle(), W("Tesztállomány helye"));
}

TEST(DiagnosticReports, DataFileReport) {
    ReportForm k;
    k.Load(kSource);
    k.algorithm.RecalcAll(true);
    // The version argument 2 * 256 + 5 = 517 prints as "2.5" (and 1 as "0.1" below): high byte
    // before the dot, low byte after. The report lists the calculated read-only fields, instances
    // as id[n], then each failing rule with its message and the field values it read.
    const std::string report = dataFileReport(k.algorithm, k.form, "T", 2 * 256 + 5);
    EXPECT_EQ(report, golden("T\n"
                             "2.5\n"
                             "3=12\n"
                             "401[1]=2\n"
                             "401[2]=18\n"
                             "m1 > 10\n"
                             "#w#Kicsi az érték\n"
                             "  m1=\"5\"\n"
                             "Hibas keplet : m2 > nincs_ilyen\n"
                             "Ismeretlen típus feldolgozáskor! (nincs_ilyen)\n"
                             "m402 < 5\n"
                             "Túl nagy 2.oldal\n"
                             "  m402=\"9\"\n"
                             "m4 = \"abd\"\n"
                             "Nem egyezik\n"
                             "  m4=\"abc\"\n"))
        << text::toUtf8(report);
    // The report leaves the instance formulas read and the check switch as they were.
    EXPECT_EQ(k.form.EvalInstance(1), -1);
    EXPECT_FALSE(k.context.checkRunInProgress);
    EXPECT_TRUE(k.messages.records().empty());
}

TEST(DiagnosticReports, DataFileReportWithoutRules) {
    ReportForm k;
    // Without a loaded algorithm nothing is calculated, so m3 prints empty and no rule lines
    // follow.
    EXPECT_EQ(dataFileReport(k.algorithm, k.form, "T", 1),
              golden("T\n0.1\n3=\n401[1]=2\n401[2]=18\n"));
}

TEST(DiagnosticReports, CalcListBlock) {
    ReportForm k;
    k.Load(kSource);
    k.algorithm.RecalcAll(true);
    // Unlike the data file report, every formula is listed here, true or false, each with value,
    // warning and error lines under its section.
    const std::string block = calcListBlock(k.algorithm, k.content, k.form, "T.bev");
    const auto formula = [](const char* text, const char* value, const char* error = "") {
        return std::string("    ") + text + "\n        Value: " + value +
               "\n        Warning: \n        Error: " + error + "\n";
    };
    EXPECT_EQ(
        block,
        golden("[T.bev]\n"
               "Mezok:\n"
               "    1=5\n"
               "    2=7\n"
               "    3=12\n"
               "    4=abc\n"
               "    401=\n"
               "    402=1\n"
               "Mezovalid:\n" +
               formula("m1 > 10", "false") + formula("m1 < 100", "true") +
               formula("m2 > nincs_ilyen", "", "Ismeretlen típus feldolgozáskor! (nincs_ilyen)") +
               formula("m402 < 5", "true") +  // on the instance shown
               "Lapengedelyezes:\n" + formula("m1 > 0", "true") + "Valtozok:\n" +
               formula("m1+m2", "12") + "Szamitott mezok:\n" + formula("m1+m2", "12") +
               "Lapszamitasok:\n" + formula("0", "10") +  // the sum over both instances
               "Bevallashoz kotott:\n" + formula("m4 = \"abd\"", "false") +
               formula("m1 > 0", "true") + "\n"))
        << text::toUtf8(block);
    EXPECT_EQ(k.form.FieldById(3).value, "12");
    EXPECT_FALSE(k.context.checkRunInProgress);
}

TEST(DiagnosticReports, ErrorListLinesOfOneLoad) {
    ReportForm k;
    // Diagnostics are collected only while this switch is on; the second Load replaces the list,
    // and a clean source gives an empty text.
    k.algorithm.collectDiagnostics = true;
    k.Load("Calc=3\n= m1 +* 2\nFieldRules=1\n= m1 > 0\n> jó\n");
    EXPECT_EQ(errorListLines(k.algorithm),
              golden("m1 +* 2\nWarning: \nError: Ismeretlen típus feldolgozáskor! ()\n"));
    k.Load("Calc=3\n= m1 + 2\n");
    EXPECT_EQ(errorListLines(k.algorithm), "");
}

}  // namespace
}  // namespace zeno::shell
