/*
 * Checks runTransfer in its four modes: copying out to another folder, copying in from it,
 * deleting and renaming. It also checks the rename prefix and the window texts. Folders makes
 * data, archive and "other" folders, and request fills a DataFileTransferRequest with mask "13"
 * for renaming. save writes a real data file whose body becomes its form id, which formIdOf reads
 * back to tell the "NEW" copy from an "OLD" one. Answers queued with addAnswer are used by the
 * questions in the order they are asked, and recorded texts are checked by kind.
 */
#include "housekeeping/data_file_transfer.h"

#include <gtest/gtest.h>

#include "form/data_file_lock.h"
#include "form/fixtures/data_file/saved_data_file.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::housekeeping {
namespace {

namespace fs = std::filesystem;
using form::test::writeDataFile;
using text::W;

// A data folder, an archive folder and another folder, with the recorded messages.
struct Folders {
    Folders() {
        fs::create_directories(data);
        fs::create_directories(archive);
        fs::create_directories(other);
    }
    DataFileTransferRequest request(TransferMode mode, std::vector<fs::path> files) const {
        DataFileTransferRequest r;
        r.mode = mode;
        r.dataDir = data;
        r.archiveDir = archive;
        r.otherFolder = other;
        r.files = std::move(files);
        r.fileMask = "13";
        return r;
    }
    void save(const fs::path& folder, const char* name, const char* body = "T1") const {
        writeDataFile(folder, {name, body, "12345678241", "Kiss Anna", "", "", ""});
    }
    zeno::test::TempDir dir;
    fs::path data = dir / "adat";
    fs::path archive = dir / "archiv";
    fs::path other = dir / "pendrive";
    RecordingInteraction ui;
};

// "-" stands for a file whose summary cannot be read, such as one that does not exist.
std::string formIdOf(const fs::path& file) {
    const std::optional<form::BEVREC> header = form::readSummaryFile(file);
    return header ? header->FormId : "-";
}

TEST(DataFileTransfer, CopyingOutMarkedForSendingGivesModifiableCopiesAfterTheWarning) {
    Folders f;
    std::vector<fs::path> files;
    for (const char* name : {"a.kat", "b.kat", "c.kat"}) {
        f.save(f.data, name);
        files.push_back(f.data / name);
    }
    const DataFileTransferResult result =
        runTransfer(f.request(TransferMode::CopyOut, files), f.ui);
    EXPECT_EQ(result.done, 3u);
    // Files marked for sending arrive as .dat after a single warning, with no question asked.
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) EXPECT_TRUE(fs::exists(f.other / name));
    EXPECT_FALSE(fs::exists(f.other / "a.kat"));
    EXPECT_EQ(f.ui.texts("warning"),
              std::vector<std::string>{W("A kimásolt nyomtatványok státusza \"Küldésre "
                                         "megjelölt\"-ről \"Módosítható\"-ra változik.")});
    EXPECT_TRUE(f.ui.texts("question").empty());
    EXPECT_EQ(f.ui.texts("information"), std::vector<std::string>{W("A másolás megtörtént.")});
}

TEST(DataFileTransfer, CopyingOutReplacesFilesKeepsTimesAndReportsAFolderInTheWay) {
    Folders f;
    for (const char* name : {"a.dat", "b.dat"}) f.save(f.data, name);
    // The stamp is set 30 hours back so the copy can be seen to keep the source's modification
    // time.
    const auto stamp = fs::last_write_time(f.data / "a.dat") - std::chrono::hours(30);
    fs::last_write_time(f.data / "a.dat", stamp);
    zeno::test::writeFile(f.other / "a.dat", "older");
    fs::create_directories(f.other / "b.dat");
    const DataFileTransferResult result =
        runTransfer(f.request(TransferMode::CopyOut, {f.data / "a.dat", f.data / "b.dat"}), f.ui);
    EXPECT_EQ(result.done, 1u);
    // written lists only the copies that succeeded; b.dat failed because a folder stands at its
    // name.
    EXPECT_EQ(result.written, std::vector<fs::path>{f.other / "a.dat"});
    EXPECT_EQ(zeno::test::readFile(f.other / "a.dat"), zeno::test::readFile(f.data / "a.dat"));
    EXPECT_EQ(fs::last_write_time(f.other / "a.dat"), stamp);
    EXPECT_TRUE(fs::is_directory(f.other / "b.dat"));
    EXPECT_EQ(f.ui.texts("error"),
              std::vector<std::string>{W("A(z) ") + files::textFromPath(f.data / "b.dat") +
                                       W(" NEM másolható !!!")});
    // An error suppresses the closing information message.
    EXPECT_TRUE(f.ui.texts("information").empty());
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.other), fs::directory_iterator()), 2);
}

TEST(DataFileTransfer, CopyingOutKeepsTheStateOnlyWhenAsked) {
    for (const char* answer : {"igen", "nem"}) {
        SCOPED_TRACE(answer);
        Folders f;
        f.save(f.data, "a.elk");
        f.ui.addAnswer(answer);
        runTransfer(f.request(TransferMode::CopyOut, {f.data / "a.elk"}), f.ui);
        EXPECT_EQ(f.ui.texts("question"),
                  std::vector<std::string>{W("Meghagyja a kiválasztott file(ok) státuszát?")});
        // "igen" keeps the .elk state on the copy, and "nem" turns it into .dat.
        EXPECT_EQ(fs::exists(f.other / "a.elk"), std::string(answer) == "igen");
        EXPECT_EQ(fs::exists(f.other / "a.dat"), std::string(answer) == "nem");
    }
}

// Copying in: what stands in the data and archive folders, the answers, and the outcome.
struct CopyInCase {
    const char* name;
    const char* source;                  // in the other folder
    std::vector<const char*> inData;     // files already in the data folder (form "OLD")
    std::vector<const char*> inArchive;  // files in the archive folder
    std::vector<const char*> answers;    // keep-state question, then overwrite question
    const char* target;                  // the data-folder file looked at afterwards
    bool copied;                         // whether it holds the source's form "NEW" then
    std::vector<const char*> errors;     // the error texts (UTF-8), "%s" the target name
};

class CopyIn : public testing::TestWithParam<CopyInCase> {};

TEST_P(CopyIn, FollowsTheConflictSteps) {
    const CopyInCase& c = GetParam();
    Folders f;
    f.save(f.other, c.source, "NEW");
    for (const char* name : c.inData) f.save(f.data, name, "OLD");
    for (const char* name : c.inArchive) f.save(f.archive, name, "OLD");
    for (const char* answer : c.answers) f.ui.addAnswer(answer);
    const DataFileTransferResult result =
        runTransfer(f.request(TransferMode::CopyIn, {f.other / c.source}), f.ui);
    // The target holds "NEW" only if the source was copied over it; a kept "OLD" file or a missing
    // one fails this.
    EXPECT_EQ(formIdOf(f.data / c.target) == "NEW", c.copied);
    EXPECT_EQ(result.done, c.copied ? 1u : 0u);
    std::vector<std::string> errors;
    // "%s" is replaced by the target's name before the text is passed to W, so the expected texts
    // name the file the test looks at.
    for (std::string e : c.errors) errors.push_back(W(e.replace(e.find("%s"), 2, c.target)));
    EXPECT_EQ(f.ui.texts("error"), errors);
    // The closing message appears only for a copy made without errors.
    EXPECT_EQ(f.ui.texts("information").size(), c.copied && errors.empty() ? 1u : 0u);
}

// This is the overwrite question, not an error. "A(z) " is five bytes, so "%s" starts at offset 5,
// which the question test below replaces.
constexpr const char* kDataExists =
    "A(z) %s file már létezik az adat könyvtárban !!!\r"
    "Kívánja felülírni?";
constexpr const char* kInArchive = "A(z) %s file már létezik az archiv könyvtárban.";
constexpr const char* kOtherState =
    "A(z) %s file már létezik más státusszal az adat vagy archiv könyvtárban !!!";

INSTANTIATE_TEST_SUITE_P(
    DataFileTransfer, CopyIn,
    testing::Values(
        CopyInCase{"NewName", "a.dat", {}, {}, {}, "a.dat", true, {}},
        CopyInCase{"TargetExistsYes", "a.dat", {"a.dat"}, {}, {"igen"}, "a.dat", true, {}},
        CopyInCase{"TargetExistsNo", "a.dat", {"a.dat"}, {}, {"nem"}, "a.dat", false, {}},
        CopyInCase{"InArchive", "a.dat", {}, {"a.dat"}, {}, "a.dat", false, {kInArchive}},
        CopyInCase{"InArchiveOtherState", "a.dat", {}, {"a.kat"}, {}, "a.dat", false, {kInArchive}},
        CopyInCase{"SentWithModifiableTwinKept",
                   "a.elk",
                   {"a.dat"},
                   {},
                   {"igen"},
                   "a.elk",
                   false,
                   {kOtherState}},
        CopyInCase{"SentWithModifiableTwinNotKeptYes",
                   "a.elk",
                   {"a.dat"},
                   {},
                   {"nem", "igen"},
                   "a.dat",
                   true,
                   {}},
        CopyInCase{"MarkedBecomesModifiableAndMeetsSent",
                   "a.kat",
                   {"a.elk"},
                   {},
                   {},
                   "a.dat",
                   false,
                   {kOtherState}}),
    [](const testing::TestParamInfo<CopyInCase>& row) { return std::string(row.param.name); });

TEST(DataFileTransfer, CopyInAskedBeforeOverwritingTellsBothQuestions) {
    Folders f;
    f.save(f.other, "a.elk", "NEW");
    f.save(f.data, "a.dat", "OLD");
    f.ui.addAnswer("nem");
    f.ui.addAnswer("igen");
    runTransfer(f.request(TransferMode::CopyIn, {f.other / "a.elk"}), f.ui);
    EXPECT_EQ(f.ui.texts("question"),
              (std::vector<std::string>{W("Meghagyja a kiválasztott file(ok) státuszát?"),
                                        W(std::string(kDataExists).replace(5, 2, "a.dat"))}));
    // Overwriting asks with "Nem" as the default button.
    EXPECT_EQ(f.ui.questionButtons().back(), Buttons::YesNoSafe);
}

TEST(DataFileTransfer, TheDataFolderIsRefusedAsTheOtherFolder) {
    Folders f;
    EXPECT_TRUE(refuseOtherFolder(TransferMode::CopyIn, f.data, f.data));
    // The path is compared after resolving "..", so an indirect spelling of the data folder is
    // refused too. Delete uses no other folder and is never refused.
    EXPECT_TRUE(refuseOtherFolder(TransferMode::CopyOut, f.dir / "adat/../adat", f.data));
    EXPECT_FALSE(refuseOtherFolder(TransferMode::CopyOut, f.other, f.data));
    EXPECT_FALSE(refuseOtherFolder(TransferMode::Delete, f.data, f.data));
}

TEST(DataFileTransfer, DeletingRemovesOnlyTheDataFilesAndSparesLockedOnes) {
    Folders f;
    for (const char* name : {"a.dat", "b.dat"}) f.save(f.data, name);
    zeno::test::writeFile(f.data / "a.sel", "x");
    zeno::test::writeFile(f.data / "a.atc", "x");
    form::DataFileLock lock;
    ASSERT_TRUE(lock.lock(form::lockPathOf(f.data / "b.dat"), "kovacs", f.ui));

    const DataFileTransferResult result =
        runTransfer(f.request(TransferMode::Delete, {f.data / "a.dat", f.data / "b.dat"}), f.ui);
    EXPECT_EQ(result.done, 1u);
    EXPECT_FALSE(fs::exists(f.data / "a.dat"));
    // Deleting removes only the data file; .sel and .atc files with the same stem stay.
    EXPECT_TRUE(fs::exists(f.data / "a.sel"));
    EXPECT_TRUE(fs::exists(f.data / "a.atc"));
    EXPECT_TRUE(fs::exists(f.data / "b.dat"));
    // A locked file gets the same text as in archiving.
    EXPECT_EQ(f.ui.texts("error"),
              std::vector<std::string>{W("A(z) egyik kiválasztott nyomtatvány (") +
                                       files::textFromPath(f.data / "b.dat") +
                                       W(")nem archiválható, mert kovacs használja !!!")});
    EXPECT_TRUE(f.ui.texts("information").empty());
}

TEST(DataFileTransfer, RenamingPrefixesTheNameAndTakesThePairingAlong) {
    Folders f;
    writeDataFile(f.data, {"ABCD1234.dat", "0608A", "", " Kft ", "", "", ""});
    zeno::test::writeFile(f.data / "ABCD1234.sel", "sel");
    zeno::test::writeFile(f.data / "ABCD1234.atc", "atc");
    const DataFileTransferResult result =
        runTransfer(f.request(TransferMode::Rename, {f.data / "ABCD1234.dat"}), f.ui);
    EXPECT_EQ(result.done, 1u);
    // Mask "13" takes values 1 and 3, here "0608A" and " Kft " trimmed to "Kft", each followed by
    // '_'. The .sel and .atc files are renamed along with the data file.
    EXPECT_TRUE(fs::exists(f.data / "0608A_Kft_ABCD1234.dat"));
    EXPECT_EQ(zeno::test::readFile(f.data / "0608A_Kft_ABCD1234.sel"), "sel");
    EXPECT_EQ(zeno::test::readFile(f.data / "0608A_Kft_ABCD1234.atc"), "atc");
    EXPECT_FALSE(fs::exists(f.data / "ABCD1234.dat"));
    EXPECT_TRUE(f.ui.texts("error").empty());
    EXPECT_TRUE(f.ui.texts("information").empty());  // renaming has no closing message
}

TEST(DataFileTransfer, RenamingOntoANameTakenInAnyStateOrALockedFileIsRefused) {
    Folders f;
    writeDataFile(f.data, {"AB.dat", "0608A", "", "Kft", "", "", ""});
    writeDataFile(f.data, {"CD.dat", "0608A", "", "Bt", "", "", ""});
    // Only a .kat holds the new name, yet AB.dat is still refused, because a name taken in any
    // state counts.
    zeno::test::writeFile(f.data / "0608A_Kft_AB.kat", "taken");
    form::DataFileLock lock;
    ASSERT_TRUE(lock.lock(form::lockPathOf(f.data / "CD.dat"), "kovacs", f.ui));
    const DataFileTransferResult result =
        runTransfer(f.request(TransferMode::Rename, {f.data / "AB.dat", f.data / "CD.dat"}), f.ui);
    // Both files are refused, and failed counts each of them.
    EXPECT_EQ(result.failed, 2u);
    EXPECT_TRUE(fs::exists(f.data / "AB.dat"));
    EXPECT_TRUE(fs::exists(f.data / "CD.dat"));
    EXPECT_EQ(
        f.ui.texts("error"),
        (std::vector<std::string>{
            W("A(z) ") + files::textFromPath(f.data / "AB.dat") + W(" file nem nevezhető át !!!"),
            W("A(z) egyik kiválasztott nyomtatvány (") + files::textFromPath(f.data / "CD.dat") +
                W(")nem archiválható, mert kovacs használja !!!")}));
}

TEST(DataFileTransfer, RenamePrefixFromTheMask) {
    const PrefixValues v{"0608A", "12345678241", "8123456789", "  Kiss*Anna/Bt?  ",
                         "X\\Y",  "20250101",    "20250131"};
    // Spaces are trimmed from the ends of the name first; '*', '/' and '?' then become spaces, so
    // "Kiss Anna Bt " keeps a trailing space before '_'.
    EXPECT_EQ(renamePrefix(v, "13"), "0608A_Kiss Anna Bt _");
    // Values follow the mask's digit order, not their own order, and each is followed by '_'.
    EXPECT_EQ(renamePrefix(v, "2451"), "12345678241_20250101_20250131_0608A_");
    // A digit with no value adds nothing.
    EXPECT_EQ(renamePrefix(v, "9"), "");
    PrefixValues empty{"0608A", "", "8123456789", "   ", "X\\Y", "", ""};
    // As these expectations show, digit 2 falls back to taxId when its own value is empty, and
    // digit 3 falls back to vonatkozik when the name is blank. Empty values such as 4 and 5 add
    // nothing, and '\' becomes a space.
    EXPECT_EQ(renamePrefix(empty, "12345"), "0608A_8123456789_X Y_");
    empty.taxId.clear();
    empty.vonatkozik = "a\tb";
    // With taxId cleared too, digit 2 adds nothing, and the tab in vonatkozik is dropped rather
    // than replaced.
    EXPECT_EQ(renamePrefix(empty, "123"), "0608A_ab_");
}

TEST(DataFileTransfer, ARenamedNameStaysWithinTheFileSystemLimit) {
    Folders f;
    // 240 bytes of name: the prefix is cut from its end, the old name stays whole.
    const std::string old = std::string(236, 'z') + ".dat";
    writeDataFile(f.data, {old.c_str(), "0608A", "", "Kiss Anna", "", "", ""});
    const DataFileTransferResult result =
        runTransfer(f.request(TransferMode::Rename, {f.data / old}), f.ui);
    ASSERT_EQ(result.written.size(), 1u);
    // "0608A_Kiss Anna_" is cut to 15 bytes, so 15 + 240 = 255 bytes in all; the cut falls on the
    // prefix's trailing '_'.
    EXPECT_EQ(result.written[0].filename().native(), "0608A_Kiss Anna" + old);
}

// Cancelling stops between two files: each is done or untouched.
class CancellingInteraction : public RecordingInteraction {
  public:
    // stepProgress answers false once one file is done, so a.dat is copied, b.dat is untouched and
    // no closing message follows.
    bool stepProgress(std::size_t done) override { return done < 1; }
};

TEST(DataFileTransfer, CancelStopsBetweenFiles) {
    Folders f;
    CancellingInteraction ui;
    for (const char* name : {"a.dat", "b.dat"}) f.save(f.data, name);
    const DataFileTransferResult result =
        runTransfer(f.request(TransferMode::CopyOut, {f.data / "a.dat", f.data / "b.dat"}), ui);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(fs::exists(f.other / "a.dat"));
    EXPECT_FALSE(fs::exists(f.other / "b.dat"));
    EXPECT_TRUE(ui.texts("information").empty());
}

TEST(DataFileTransfer, WindowTexts) {
    EXPECT_EQ(nothingMarkedMessage(TransferMode::Delete),
              W("Nincs kiválasztva törlésre egy sor sem !!!\rEgy sort duplakattintással tud "
                "kiválasztani !"));
    EXPECT_EQ(startQuestion(TransferMode::Rename), W("Indulhat az állományok átnevezése ?"));
    EXPECT_EQ(transferCaption(TransferMode::Rename), W("File-ok átnevezése"));
    // Renaming lists names cut to 12 characters; copying in sets no limit.
    EXPECT_EQ(listedNameLength(TransferMode::Rename), 12u);
    EXPECT_EQ(listedNameLength(TransferMode::CopyIn), std::nullopt);
}

}  // namespace
}  // namespace zeno::housekeeping
