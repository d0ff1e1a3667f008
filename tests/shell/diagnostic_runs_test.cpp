// The command-line runs over a program folder holding the demo return: the batch log, the
// reports beside the data files, the two lists of the test runs, and the log interaction that
// keeps every message out of a modal box.
#include "shell/diagnostic_runs.h"

#include <gtest/gtest.h>

#include <memory>

#include "form/data_file.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "shell/demo_program.h"
#include "shell/diagnostic_reports.h"
#include "shell/form_session.h"
#include "shell/form_session_p.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using text::W;
using zeno::test::readFile;
using zeno::test::TempDir;
using zeno::test::writeFile;

// Each test gets a temporary program folder with the demo installed. Pointing kTestFolderVariable
// at lists keeps the list runs from asking for a folder, and the fixed system context gives every
// log line the same clock.
class DiagnosticRunsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bev = test::installDemoProgram(folder.path(), system);
        fs::create_directories(lists);
        system.env = {{kTestFolderVariable, lists.string()}};
    }

    FormSession& session() {
        // Built on first use, after SetUp has prepared the folder and environment; the same
        // session then serves both the run and the assertions.
        if (!session_)
            session_ = std::make_unique<FormSession>(test::demoSessionSettings(folder.path()),
                                                     options, log, system);
        return *session_;
    }

    DiagnosticRunContext context() {
        // Each call builds a fresh context around the shared session, clock and log interaction;
        // its two callbacks record the captions and the status texts.
        return DiagnosticRunContext{
            session(),
            folder / "bev",
            folder / "adat",
            BatchLog(logFile),
            system,
            log,
            [this](const std::string& caption) { captions.push_back(caption); },
            [this](int panel, const std::string& text) {
                // Empty texts and other panels are not counted; the batch test expects one status
                // text per template found.
                if (panel == 4 && !text.empty()) statusTexts.push_back(text);
            }};
    }

    // A log file that does not exist yet reads as empty text.
    std::string logText() const { return fs::exists(logFile) ? readFile(logFile) : std::string(); }

    // A demo form with values, saved into the data folder by the session; answers its file.
    fs::path savedDemoData() {
        EXPECT_TRUE(session().newForm(bev));
        calc::FormModelAccess& access = session().internals().access();
        const auto write = [&](const char* vid, const char* value) {
            const auto field = access.FindFieldByVid(vid);
            // ASSERT inside the lambda returns only from the lambda, so a missing field is
            // reported and the remaining writes still go on.
            ASSERT_TRUE(field) << vid;
            access.WriteFieldValue(*field, value);
        };
        write("nev", "Teszt Elek");
        write("adoszam", "12345678112");
        write("adoazonosito", "8123456789");
        write("bevetel", "1800000");
        EXPECT_TRUE(session().save());
        const fs::path file = session().dataFilePath();
        // The form is closed so that a later run starts with no form open in the session.
        session().closeForm();
        return file;
    }

    // Declared first because lists and logFile are built from it, and logFile comes before log,
    // which takes a BatchLog on it.
    TempDir folder;
    fs::path bev;
    fs::path lists = folder / "lists";
    fs::path logFile = folder / "aut.log";
    FixedSystemContext system;
    RecordingInteraction inner;
    LoggingInteraction log{BatchLog(logFile), inner};
    UserOptions options;
    std::vector<std::string> captions;
    std::vector<std::string> statusTexts;
    std::unique_ptr<FormSession> session_;
};

TEST_F(DiagnosticRunsTest, BatchRunLogsEachTemplateAndTheMissingOnes) {
    CommandLine commandLine;
    commandLine.kind = RequestKind::Batch;
    commandLine.firstArgument = "-s@lista.txt";
    const fs::path missing = folder / "bev" / "NINCS.bev";
    // The missing template sits between two copies of the demo: the numbering counts all three,
    // the missing one gets a log line but no caption or status text, and the session ends closed.
    commandLine.batchTemplates = {bev, missing, bev};
    DiagnosticRunContext run = context();
    ASSERT_TRUE(runDiagnostic(run, commandLine));

    const std::string path = files::textFromPath(bev);
    EXPECT_EQ(logText(),
              "Start 2026.01.15 10:30:00 Params=-s@lista.txt\r\n"
              "  [1/3] <<" +
                  path +
                  ">>\r\n"
                  "!!! Nincs meg a file  " +
                  files::textFromPath(missing) +
                  "\r\n"
                  "  [3/3] <<" +
                  path +
                  ">>\r\n"
                  "End 2026.01.15 10:30:00\r\n");
    EXPECT_EQ(captions,
              (std::vector<std::string>{batchCaption(1, 3, path), batchCaption(3, 3, path)}));
    EXPECT_EQ(statusTexts, (std::vector<std::string>{batchStatusText(), batchStatusText()}));
    EXPECT_FALSE(session().isOpen());
    EXPECT_TRUE(inner.records().empty()) << "nothing reaches a dialog";
}

TEST_F(DiagnosticRunsTest, BatchRunLogsTheMessagesOfARefusedAlgorithmFile) {
    std::string algorithm = readFile(folder / "bev" / "Z0101.alg");
    algorithm[algorithm.size() - 3] ^= 0x20;  // the payload no longer matches its CRC
    writeFile(folder / "bev" / "Z0101.alg", algorithm);
    CommandLine commandLine;
    commandLine.kind = RequestKind::Batch;
    commandLine.firstArgument = "-sz0101";
    commandLine.batchTemplates = {bev};
    DiagnosticRunContext run = context();
    // The result is not checked; the test is about the log: the refused file shows up as an error
    // line, and the End line is still the last one.
    runDiagnostic(run, commandLine);

    const std::string text = logText();
    EXPECT_NE(text.find("\r\nHiba !!! "), std::string::npos) << text;
    EXPECT_EQ(text.rfind("End ", std::string::npos),
              text.size() - std::string("End 2026.01.15 10:30:00\r\n").size());
    EXPECT_TRUE(inner.records().empty());
}

// Three data files: one saved by the session, one with garbage bytes, and one of form X9999, whose
// template is not installed.
TEST_F(DiagnosticRunsTest, DataFileReportsBesideEachDataFile) {
    const fs::path good = savedDemoData();
    writeFile(folder / "adat" / "serult.dat", "D4 not a data file");
    // A data file of a form that is not installed.
    form::TNY other;
    other.FormId = "X9999";
    writeFile(folder / "adat" / "mas.dat",
              form::serializeDataFile(other, {}, {"2.45.0", {2026, 1, 15}, {}}).bytes);
    DiagnosticRunContext run = context();
    runDataFileReports(run);

    const std::string report = readFile(dataFileReportPath(good));
    // The first twelve bytes are the form id line and the version line, each ending in CR LF.
    EXPECT_EQ(report.substr(0, 12), "Z0101\r\n1.0\r\n") << report;
    // The calculated balance of the demo: the yearly table on the income.
    EXPECT_NE(report.find("\r\n213="), std::string::npos) << report;
    // The damaged file gets no report beside it; both failures are logged instead.
    EXPECT_FALSE(fs::exists(dataFileReportPath(folder / "adat" / "serult.dat")));
    const std::string text = logText();
    // The log is in UTF-8: "telepítve" and "megsérült" as a text editor shows them.
    EXPECT_NE(text.find(text::toUtf8(
                  missingTemplateMessage(files::textFromPath(folder / "bev" / "X9999.bev")))),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(text::toUtf8(
                  damagedDataFileMessage(files::textFromPath(folder / "adat" / "serult.dat")))),
              std::string::npos)
        << text;
    EXPECT_FALSE(session().isOpen());
}

TEST_F(DiagnosticRunsTest, LoadAllListsTheCompilationDiagnostics) {
    std::string source = test::demoSource(".alg.txt");
    const std::size_t formula = source.find("= m302 * m303");
    ASSERT_NE(formula, std::string::npos);
    // 13 is the length of "= m302 * m303", so the whole formula is replaced by "= m302 +* m303",
    // which does not compile.
    source.replace(formula, 13, "= m302 +* m303");
    const ReadValue<calc::AlgorithmFile> content = calc::ReadAlgorithmSource(source);
    ASSERT_TRUE(content.ok) << text::toUtf8(content.message);
    std::string bytes;
    std::string problem;
    ASSERT_TRUE(calc::WriteAlgorithmFile(content.value, bytes, problem));
    writeFile(folder / "bev" / "Z0101.alg", bytes);
    DiagnosticRunContext run = context();
    runLoadAll(run);

    const std::string list = readFile(lists / kErrorListName);
    // The list's first line is the text of the failing formula, without its leading "= ".
    EXPECT_EQ(list.substr(0, list.find("\r\n")), "m302 +* m303");
    EXPECT_NE(list.find("\r\nError: "), std::string::npos);
    // runLoadAll turns collectDiagnostics off again when it is done.
    EXPECT_FALSE(session().internals().algorithm().collectDiagnostics);
}

TEST_F(DiagnosticRunsTest, TestListFolderComesFromTheDialogWithoutTheSetting) {
    system.env = {{kTestFolderVariable, ""}};
    // With the setting empty, the chooser is asked once, and its one queued answer names the lists
    // folder.
    inner.addAnswer(lists.string());
    DiagnosticRunContext run = context();
    runLoadAll(run);
    ASSERT_EQ(inner.records().size(), 1u);
    EXPECT_EQ(inner.records()[0].kind, "chooser");
    EXPECT_EQ(inner.records()[0].caption, testFolderDialogTitle());
    EXPECT_TRUE(fs::exists(lists / kErrorListName));

    // Cancelled: nothing is written.
    fs::remove(lists / kErrorListName);
    runLoadAll(run);
    EXPECT_FALSE(fs::exists(lists / kErrorListName));
}

TEST_F(DiagnosticRunsTest, CalcListFillsSavesAndDescribesEveryTemplateTheSameWayEachRun) {
    DiagnosticRunContext run = context();
    runCalcList(run);
    const std::string first = readFile(lists / kCalcListName);
    EXPECT_EQ(first.substr(0, first.find("\r\n")), "[Z0101.bev]");
    for (const char* section :
         {"\r\nMezok:\r\n", "\r\nMezovalid:\r\n", "\r\nLapengedelyezes:\r\n", "\r\nValtozok:\r\n",
          "\r\nSzamitott mezok:\r\n", "\r\nBevallashoz kotott:\r\n"}) {
        EXPECT_NE(first.find(section), std::string::npos) << section;
    }
    // The random values went in and were saved as a data file of the form.
    EXPECT_EQ(first.find("\r\n    201=\r\n"), std::string::npos) << "the income was filled";
    int dataFiles = 0;
    // A bool adds 0 or 1, so this counts the .dat files; exactly one shows the filled form was
    // saved once.
    for (const auto& entry : fs::directory_iterator(folder / "adat"))
        dataFiles += entry.path().extension() == ".dat";
    EXPECT_EQ(dataFiles, 1) << logText();

    runCalcList(run);
    // A second run over the same folder produces byte-identical text, so the random values repeat
    // from run to run.
    EXPECT_EQ(readFile(lists / kCalcListName), first);
}

TEST(LoggingInteraction, MessagesBecomeLogLinesAndNothingIsChanged) {
    TempDir folder;
    RecordingInteraction inner;
    LoggingInteraction log(BatchLog(folder / "aut.log"), inner);
    // Each message becomes one log line: a CR becomes a space, a notice's paragraphs follow its
    // caption, and a choice logs only its caption with a trailing space, not its items.
    log.error(W("egy\rkettő"));
    log.warning("figyelem");
    // Every modal call is answered without asking: a question gets No, a notice false, and a
    // choice its preselected index.
    EXPECT_EQ(log.question("Mehet?", Buttons::YesNoCancel), Answer::No);
    Notice notice;
    notice.caption = W("Figyelmeztetés");
    notice.paragraphs = {"elso", "masodik"};
    notice.checkBoxText = "ne";
    EXPECT_FALSE(log.notice(notice));
    Choice choice;
    choice.caption = "Valasz";
    choice.items = {"a", "b"};
    choice.preselected = 1;
    EXPECT_EQ(log.choose(choice), 1u);
    // The log is in UTF-8, as every text only people read.
    EXPECT_EQ(readFile(folder / "aut.log"), std::string("Hiba !!! egy kettő\r\n") +
                                                "Figyelem ! figyelem\r\n" +
                                                text::toUtf8(kQuestionCaption) + " Mehet?\r\n" +
                                                "Figyelmeztetés elso masodik\r\n" + "Valasz \r\n");
    EXPECT_TRUE(inner.records().empty());
}

}  // namespace
}  // namespace zeno::shell
