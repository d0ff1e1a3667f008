/*
 * Checks runArchive, which moves chosen data files between the data and archive folders in either
 * direction, together with the state and count texts shown beside them. Folders makes both folders
 * in a temporary directory, and request lists the chosen files from the side the direction reads
 * from. put writes each file with its own name as content, so reading a file back shows which one
 * landed where. Outcomes are read from ArchiveResult's moved, refused and stopped, and from the
 * errors RecordingInteraction records.
 */
#include "housekeeping/data_file_archive.h"

#include <gtest/gtest.h>

#include "form/data_file_lock.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::housekeeping {
namespace {

namespace fs = std::filesystem;
using text::W;

struct Folders {
    Folders() {
        fs::create_directories(data);
        fs::create_directories(archive);
    }
    ArchiveRequest request(std::vector<const char*> names,
                           ArchiveDirection direction = ArchiveDirection::Archive) const {
        ArchiveRequest r{direction, data, archive, {}};
        // Archiving reads from the data folder and restoring reads from the archive folder.
        const fs::path& from = direction == ArchiveDirection::Archive ? data : archive;
        for (const char* name : names) r.files.push_back(from / name);
        return r;
    }
    void put(const fs::path& folder, std::vector<const char*> names) const {
        for (const char* name : names) zeno::test::writeFile(folder / name, name);
    }
    zeno::test::TempDir dir;
    fs::path data = dir / "adat";
    fs::path archive = dir / "archiv";
    RecordingInteraction ui;
};

TEST(DataFileArchive, TheDataFileMovesWithItsTextCompanionOnly) {
    Folders f;
    f.put(f.data, {"a.dat", "a.htx", "a.vko", "a.hno", "a.sel", "a.atc", "b.kat"});
    // The stamp is set 50 hours back so the move can be seen to keep the modification time rather
    // than renew it.
    const auto stamp = fs::last_write_time(f.data / "a.dat") - std::chrono::hours(50);
    fs::last_write_time(f.data / "a.dat", stamp);
    const ArchiveResult result = runArchive(f.request({"a.dat", "b.kat"}), f.ui);
    // moved counts the two chosen files; the .htx that goes with a.dat is not counted.
    EXPECT_EQ(result.moved, 2u);
    EXPECT_EQ(zeno::test::readFile(f.archive / "a.dat"), "a.dat");
    EXPECT_EQ(fs::last_write_time(f.archive / "a.dat"), stamp);
    EXPECT_EQ(zeno::test::readFile(f.archive / "a.htx"), "a.htx");
    EXPECT_TRUE(fs::exists(f.archive / "b.kat"));  // with its state extension
    // Only the .htx companion travels; these other files with the same stem stay in the data
    // folder.
    for (const char* stays : {"a.vko", "a.hno", "a.sel", "a.atc"}) {
        EXPECT_TRUE(fs::exists(f.data / stays)) << stays;
        EXPECT_FALSE(fs::exists(f.archive / stays)) << stays;
    }
    EXPECT_FALSE(fs::exists(f.data / "a.dat"));
    EXPECT_FALSE(fs::exists(f.data / "a.htx"));
    EXPECT_TRUE(f.ui.texts("error").empty());

    // And back.
    const ArchiveResult back = runArchive(f.request({"a.dat"}, ArchiveDirection::Restore), f.ui);
    EXPECT_EQ(back.moved, 1u);
    EXPECT_EQ(zeno::test::readFile(f.data / "a.htx"), "a.htx");
    EXPECT_FALSE(fs::exists(f.archive / "a.dat"));
}

TEST(DataFileArchive, LockedAndAlreadyArchivedFilesStayTheOthersMove) {
    Folders f;
    f.put(f.data, {"a.dat", "b.dat", "c.dat"});
    zeno::test::writeFile(f.archive / "b.dat", "older");
    form::DataFileLock lock;
    // The lock is taken on the lock path that belongs to a.dat, under the user name the refusal
    // message then quotes.
    ASSERT_TRUE(lock.lock(form::lockPathOf(f.data / "a.dat"), "kovacs", f.ui));
    const ArchiveResult result = runArchive(f.request({"a.dat", "b.dat", "c.dat"}), f.ui);
    EXPECT_EQ(result.moved, 1u);
    EXPECT_EQ(result.refused, 2u);
    // Refusals for a locked file or an existing target do not stop the run, so c.dat still moves.
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(fs::exists(f.data / "a.dat"));
    EXPECT_EQ(zeno::test::readFile(f.archive / "b.dat"), "older");  // never replaced
    EXPECT_TRUE(fs::exists(f.data / "b.dat"));
    EXPECT_TRUE(fs::exists(f.archive / "c.dat"));
    EXPECT_EQ(f.ui.texts("error"),
              (std::vector<std::string>{W("A(z) egyik kiválasztott nyomtatvány (") +
                                            files::textFromPath(f.data / "a.dat") +
                                            W(")nem archiválható, mert kovacs használja !!!"),
                                        W("A(z) ") + files::textFromPath(f.archive / "b.dat") +
                                            W(" file már létezik, nem írható felül !!!")}));
}

TEST(DataFileArchive, AFailureStopsTheRunWithTheEarlierFilesMoved) {
    Folders f;
    f.put(f.data, {"a.dat", "b.dat", "c.dat"});
    // Unlike an existing file, which is refused, a failed copy stops the run. a.dat has already
    // moved, while b.dat and c.dat stay.
    fs::create_directories(f.archive / "b.dat");  // a folder stands at the target
    const ArchiveResult result = runArchive(f.request({"a.dat", "b.dat", "c.dat"}), f.ui);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.moved, 1u);
    EXPECT_TRUE(fs::exists(f.archive / "a.dat"));
    EXPECT_TRUE(fs::exists(f.data / "b.dat"));
    EXPECT_TRUE(fs::exists(f.data / "c.dat"));
    EXPECT_EQ(f.ui.texts("error"),
              std::vector<std::string>{W("A(z) ") + files::textFromPath(f.data / "b.dat") +
                                       W(" nem másolható át az ") +
                                       files::textFromPath(f.archive / "b.dat") + W("re !!!")});
}

TEST(DataFileArchive, StateTextsAndCount) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.dat", "Módosítható"}, {"a.KAT", "Küldésre megjelölt"},
        {"a.elk", "Elküldött"},   {"a.fog", "Elfogadott"},
        {"a.hib", "Hibás"},       {"a.txt", "???"}};
    for (const auto& [file, state] : cases)
        EXPECT_EQ(stateText(file), W("Státusz : ") + W(state)) << file;
    EXPECT_EQ(chosenCountText(3), W("Kiválasztva 3 darab"));
}

}  // namespace
}  // namespace zeno::housekeeping
