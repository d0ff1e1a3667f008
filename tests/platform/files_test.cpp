/*
 * Checks the file helpers on a POSIX system. They cover where the program folder is, how
 * Windows-style relative paths join onto a base, conversion between Windows-1250 text and UTF-8
 * disk names, which names count as plain, and case-insensitive lookup that respects accents. They
 * also cover capped reading that refuses non-regular files, atomic saving through writeFileAtomic
 * and AtomicFile, renaming without overwriting, and copying that keeps the modification time. Most
 * failing cases check that the old target stays and that no extra name is left in the folder.
 * Cases that need an alarm or a file size limit run in a child process, so the limit never reaches
 * the test process.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "platform_test_support.h"

namespace zeno::files {
namespace {

namespace fs = std::filesystem;
using text::W;
using zeno::testing::readBytes;
using zeno::testing::ScopedEnv;
using zeno::testing::TempFolder;
using zeno::testing::writeBytes;

// The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so results compare with plain octal modes.
mode_t modeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// When ZENO_HOME is unset or empty, the folder holding the platform_tests executable is used. A
// non-empty value is used as it stands.
TEST(ProgramFolder, ExecutableFolderUnlessZenoHomeIsSet) {
    {
        ScopedEnv home("ZENO_HOME", std::nullopt);
        EXPECT_TRUE(fs::exists(programFolder() / "platform_tests")) << programFolder();
    }
    {
        ScopedEnv home("ZENO_HOME", "");
        EXPECT_TRUE(fs::exists(programFolder() / "platform_tests")) << programFolder();
    }
    {
        ScopedEnv home("ZENO_HOME", "/srv/zeno");
        EXPECT_EQ(programFolder(), fs::path("/srv/zeno"));
    }
}

TEST(Join, WindowsAndPosixSeparatorsBecomeNativeParts) {
    const fs::path base = "/base";
    struct Case {
        std::string relative;
        fs::path expected;
    };
    // Backslash and slash both separate parts. A leading separator never makes the result
    // absolute, so "/etc/passwd" stays under the base. An empty relative path gives the base
    // itself.
    const std::vector<Case> cases = {
        {"kr\\kuldendo", "/base/kr/kuldendo"},
        {"kr/kuldendo", "/base/kr/kuldendo"},
        {"\\kr\\\\kuldendo\\", "/base/kr/kuldendo"},  // empty parts skipped, never the root
        {"/etc/passwd", "/base/etc/passwd"},
        {"", "/base"},
        {"bev", "/base/bev"},
        {W("árvíz\\tükörfúrógép"), "/base/árvíz/tükörfúrógép"},  // UTF-8 on disk
    };
    for (const Case& c : cases) EXPECT_EQ(join(base, c.relative), c.expected) << c.relative;
}

TEST(PathText, ConvertsBetweenWindows1250AndDiskNames) {
    // W turns the UTF-8 literal into the program's Windows-1250 text, and pathFromText turns it
    // back into a UTF-8 disk name.
    EXPECT_EQ(pathFromText(W("ŐSZ_ű.dat")), fs::path("ŐSZ_ű.dat"));
    EXPECT_EQ(textFromPath("/adat/ŐSZ_ű.dat"), W("/adat/ŐSZ_ű.dat"));
    EXPECT_EQ(textFromPathExact("/adat/ŐSZ_ű.dat"), W("/adat/ŐSZ_ű.dat"));

    // A character Windows-1250 lacks: shown as "?", and no exact text at all (dropping it
    // would name another file).
    EXPECT_EQ(textFromPath("a日b.dat"), "a?b.dat");
    EXPECT_EQ(textFromPathExact("a日b.dat"), std::nullopt);
    EXPECT_EQ(textFromPath("x\xFFy"), "x?y");            // malformed UTF-8
    // "\xC3" alone is one broken byte and "\xE2\x82" is a cut-off sequence of two, so three "?" in
    // all.
    EXPECT_EQ(textFromPath("x\xC3y\xE2\x82"), "x?y??");  // one "?" per broken byte
}

TEST(IsPlainName, RefusesEverythingThatCouldLeaveTheFolder) {
    struct Case {
        std::string name;
        bool plain;
    };
    // Among dot names only "." and ".." are refused; "...", "..a" and "a..b" are plain.
    // Separators, drive prefixes such as "C:", control characters, DEL and bytes that Windows-1250
    // leaves undefined are all refused.
    const std::vector<Case> cases = {
        {"adat.dat", true}, {W("árvíz tükörfúrógép.DAT"), true},
        {"..a", true},      {"a..b", true},
        {"...", true},      {"", false},
        {".", false},       {"..", false},
        {"a/b", false},     {"a\\b", false},
        {"/etc", false},    {"\\\\server", false},
        {"C:x", false},     {"C:", false},
        {"a\tb", false},    {"a\nb", false},
        {"a\rb", false},    {std::string("a\0b", 3), false},
        {"a\x7F", false},   {"a\x81", false},  // undefined in Windows-1250
        {"a\x98", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isPlainName(c.name), c.plain) << c.name;
}

TEST(FindCaseInsensitive, MatchesAccentedNamesWithoutRegardToCase) {
    TempFolder folder;
    // "Both.dat" and "both.dat" differ only in case, to test which match wins. "tükör日.dat" holds
    // a character that Windows-1250 cannot represent.
    for (const char* name :
         {"ÁRVÍZ.dat", "Other.TXT", "ŐSZ.txt", "Both.dat", "both.dat", "tükör日.dat"}) {
        writeBytes(folder / name, "x");
    }
    // A file one level up, which "../outside" would reach if a name were allowed out of the
    // folder.
    writeBytes(folder.path().parent_path() / "outside", "x");

    struct Case {
        std::string name;
        std::optional<std::string> found;
    };
    const std::vector<Case> cases = {
        {W("árvíz.DAT"), "ÁRVÍZ.dat"},  {W("ÁRVÍZ.dat"), "ÁRVÍZ.dat"},
        {"other.txt", "Other.TXT"},     {W("ősz.TXT"), "ŐSZ.txt"},
        {"both.dat", "both.dat"},        // the exact match wins
        {"BOTH.DAT", "Both.dat"},        // else the smallest name
        {W("tükör.dat"), std::nullopt},  // "tükör日.dat" is not "tükör.dat"
        {"arviz.dat", std::nullopt},     // accents matter
        {"missing", std::nullopt},      {"../outside", std::nullopt},
        {"..\\outside", std::nullopt},  {"", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<fs::path> found = findCaseInsensitive(folder.path(), c.name);
        if (c.found) {
            EXPECT_EQ(found, folder / *c.found) << c.name;
        } else {
            EXPECT_EQ(found, std::nullopt) << c.name;
        }
    }
    // A folder that does not exist gives nullopt and throws nothing.
    EXPECT_EQ(findCaseInsensitive(folder / "no-such-folder", "x"), std::nullopt);
}

TEST(ReadFile, ReadsWholeFilesUpToTheCap) {
    TempFolder folder;
    writeBytes(folder / "ten", std::string("0123456789"));
    writeBytes(folder / "binary", std::string("a\0\xFF\r\n", 5));

    // The cap is inclusive: a 10-byte file reads whole under a cap of 10. readFileStart instead
    // returns at most the count asked for, or less when the file is shorter.
    EXPECT_EQ(readFile(folder / "ten", 10).value, "0123456789");
    EXPECT_EQ(readFile(folder / "binary").value, std::string("a\0\xFF\r\n", 5));
    EXPECT_EQ(readFileStart(folder / "ten", 4).value, "0123");
    EXPECT_EQ(readFileStart(folder / "ten", 40).value, "0123456789");

    // A file over its cap is refused whole, not cut short. A missing file, a folder and a missing
    // file for readFileStart are refused too. Each gives ok false, a message and an empty value.
    for (const ReadValue<std::string>& refused :
         {readFile(folder / "ten", 9), readFile(folder / "missing", 100),
          readFile(folder.path(), 100), readFileStart(folder / "missing", 4)}) {
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.message.empty());
        EXPECT_EQ(refused.value, "");
    }
}

// A FIFO or a device named as a file is refused at once: the reader never waits for a writer.
// The read runs in a child with an alarm, so that a reader that blocks fails the test instead
// of hanging it.
TEST(ReadFile, RefusesAFifoWithoutWaitingForAWriter) {
    TempFolder folder;
    const fs::path fifo = folder / "adat.dat";
    // With no writer on the FIFO, an ordinary open for reading would block.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (bool wholeFile : {true, false}) {
        const int result = zeno::testing::exitCodeInChild([&] {
            ::alarm(1);
            const ReadValue<std::string> read =
                wholeFile ? readFile(fifo) : readFileStart(fifo, 64);
            // Exit 0 only when the read is refused with exactly this message followed by the
            // FIFO's path.
            return !read.ok && read.message == W("Nem közönséges fájl: ") + textFromPath(fifo) ? 0
                                                                                               : 1;
        });
        EXPECT_EQ(result, 0) << (wholeFile ? "readFile" : "readFileStart");
    }
    // A character device is refused the same way; /dev/zero never blocks, so no child is needed.
    const ReadValue<std::string> device = readFile("/dev/zero", 100);
    EXPECT_FALSE(device.ok);
    EXPECT_EQ(device.message, W("Nem közönséges fájl: /dev/zero"));
}

TEST(WriteFileAtomic, WritesNewAndReplacesOldLeavingNoTemporaryFile) {
    TempFolder folder;
    const fs::path target = folder / "adat.dat";
    ASSERT_TRUE(writeFileAtomic(target, "first"));
    EXPECT_EQ(readBytes(target), "first");
    ASSERT_TRUE(writeFileAtomic(target, std::string("second\0", 7)));
    EXPECT_EQ(readBytes(target), std::string("second\0", 7));
    // Only the target remains, so neither save left its temporary file.
    EXPECT_EQ(folder.names(), std::set<std::string>{"adat.dat"});
}

TEST(WriteFileAtomic, NewFilesFollowTheUmaskAndOldFilesKeepTheirMode) {
    TempFolder folder;
    // With umask 022 a new file is expected at 0644. The old mask is restored before any
    // assertion, so a failing check cannot leave it changed for later tests.
    const mode_t oldMask = ::umask(022);
    const bool written = writeFileAtomic(folder / "new.ini", "x");
    ::umask(oldMask);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(folder / "new.ini"), 0644u);

    // An existing 0600 file keeps 0600 after it is replaced, even though the umask alone would
    // give 0644.
    writeBytes(folder / "private.dat", "old");
    ::chmod((folder / "private.dat").c_str(), 0600);
    ASSERT_TRUE(writeFileAtomic(folder / "private.dat", "new"));
    EXPECT_EQ(modeOf(folder / "private.dat"), 0600u);
}

TEST(WriteFileAtomic, FailureLeavesTheOldFileWholeAndNoTemporaryFile) {
    TempFolder folder;
    const fs::path target = folder / "adat.dat";
    writeBytes(target, "old content");

    // The write itself fails part way: the file size limit stops it after 100 bytes. Run in
    // a child so that the limit stays there.
    const int childResult = zeno::testing::exitCodeInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool ok = writeFileAtomic(target, std::string(5000, 'n'), &error);
        // Exit 1 if the save wrongly succeeded, 2 if it failed with no message, and 0 if it failed
        // as expected.
        return ok ? 1 : error.empty() ? 2 : 0;
    });
    EXPECT_EQ(childResult, 0);
    EXPECT_EQ(readBytes(target), "old content");
    EXPECT_EQ(folder.names(), std::set<std::string>{"adat.dat"});

    // The target cannot be replaced (it is a folder): nothing changes.
    fs::create_directory(folder / "taken");
    writeBytes(folder / "taken" / "inside", "kept");
    std::string error;
    EXPECT_FALSE(writeFileAtomic(folder / "taken", "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(folder / "taken" / "inside"), "kept");
    EXPECT_EQ(folder.names(), (std::set<std::string>{"adat.dat", "taken"}));

    // The folder does not exist.
    error.clear();
    // The target's parent folder does not exist.
    EXPECT_FALSE(writeFileAtomic(folder / "missing" / "a.dat", "new", &error));
    EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, OnlyACommitTouchesTheTarget) {
    TempFolder folder;
    const fs::path target = folder / "list.txt";
    writeBytes(target, "old");
    {
        // create opens the save without touching the target, and each write appends to what is
        // already written.
        std::optional<AtomicFile> out = AtomicFile::create(target);
        ASSERT_TRUE(out);
        ASSERT_TRUE(out->write("new "));
        ASSERT_TRUE(out->write("text"));
        EXPECT_EQ(readBytes(target), "old");
    }  // dropped without a commit
    // Dropping the object without commit discards everything written and leaves no temporary file.
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_EQ(folder.names(), std::set<std::string>{"list.txt"});

    std::optional<AtomicFile> refused = AtomicFile::create(target);
    ASSERT_TRUE(refused);
    ASSERT_TRUE(refused->write("new"));
    std::string error;
    // With false an existing target is not overwritten: commit fails with a message and the target
    // keeps "old".
    EXPECT_FALSE(refused->commit(false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_EQ(folder.names(), std::set<std::string>{"list.txt"});

    std::optional<AtomicFile> pieces = AtomicFile::create(target);
    ASSERT_TRUE(pieces);
    ASSERT_TRUE(pieces->write("new "));
    ASSERT_TRUE(pieces->write("text"));
    // With true the target is replaced by both writes together, "new text".
    ASSERT_TRUE(pieces->commit(true));
    EXPECT_EQ(readBytes(target), "new text");
    EXPECT_EQ(folder.names(), std::set<std::string>{"list.txt"});
}

// Lists every name in a given folder; it is used for the "elsewhere" subfolder.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// lstat does not follow a symbolic link, so a link is reported as "symlink" and not as whatever it
// names.
std::string kindOf(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return "missing";
    if (S_ISLNK(info.st_mode)) return "symlink";
    if (S_ISREG(info.st_mode)) return "regular";
    if (S_ISDIR(info.st_mode)) return "directory";
    if (S_ISFIFO(info.st_mode)) return "fifo";
    if (S_ISCHR(info.st_mode)) return "device";
    return "other";
}

// Every kind of thing that can sit at a save's target path, saved over: only a regular file (or
// the regular file a link names) is replaced; everything else is refused with its reason and
// stays what it was; no temporary file is left in either folder.
TEST(AtomicFile, SavesOnlyOverRegularFilesAndKeepsLinksLinks) {
    struct Case {
        const char* name;
        // Makes the target; false when this system cannot (a device node needs root).
        std::function<bool(const fs::path& target, const fs::path& elsewhere)> make;
        bool saved;
        std::string message;  // the start of the message (UTF-8), empty when saved
        std::string kindAfter;
        // nullopt where the content is not checked through the target path: a dangling link, a
        // FIFO, a device or a folder.
        std::optional<std::string> bytesAfter;  // read through the target path
    };
    const std::vector<Case> cases = {
        {"regular file",
         [](const fs::path& t, const fs::path&) {
             writeBytes(t, "old");
             return true;
         },
         true, "", "regular", "new"},
        {"symlink to a regular file",
         [](const fs::path& t, const fs::path& elsewhere) {
             writeBytes(elsewhere / "real.dat", "old");
             fs::create_symlink(elsewhere / "real.dat", t);
             return true;
         },
         true, "", "symlink", "new"},
        {"dangling symlink",
         [](const fs::path& t, const fs::path& elsewhere) {
             fs::create_symlink(elsewhere / "gone.dat", t);
             return true;
         },
         false, "A hivatkozás célja nem érhető el: ", "symlink", std::nullopt},
        {"FIFO", [](const fs::path& t, const fs::path&) { return ::mkfifo(t.c_str(), 0600) == 0; },
         false, "Nem közönséges fájl, nem írható felül: ", "fifo", std::nullopt},
        {"device node",
         [](const fs::path& t, const fs::path&) {
             // The euid check comes first, so mknod is only tried when the process runs as root.
             return ::geteuid() == 0 && ::mknod(t.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         },
         false, "Nem közönséges fájl, nem írható felül: ", "device", std::nullopt},
        {"directory", [](const fs::path& t, const fs::path&) { return fs::create_directory(t); },
         false, "Nem közönséges fájl, nem írható felül: ", "directory", std::nullopt},
        {"read-only file",
         [](const fs::path& t, const fs::path&) {
             writeBytes(t, "old");
             return ::chmod(t.c_str(), 0444) == 0;
         },
         false, "A fájl írásvédett, nem írható felül: ", "regular", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        fs::create_directory(folder / "elsewhere");
        const fs::path target = folder / "adat.dat";
        // When a target cannot be made, the case is reported as skipped and the loop moves on.
        if (!c.make(target, folder / "elsewhere")) {
            std::cout << "[  SKIPPED ] " << c.name << ": cannot be made here (not root)\n";
            continue;
        }
        // Names are taken before the save, so any leftover temporary file in either folder shows
        // as a difference.
        const std::set<std::string> namesBefore = folder.names();
        const std::set<std::string> elsewhereBefore = namesIn(folder / "elsewhere");

        std::string error;
        EXPECT_EQ(writeFileAtomic(target, "new", &error), c.saved);
        if (c.saved) {
            EXPECT_EQ(error, "");
        } else {
            // rfind(prefix, 0) == 0 checks that the error starts with the expected text followed
            // by the target's path.
            EXPECT_EQ(error.rfind(W(c.message) + textFromPath(target), 0), 0u) << error;
        }
        // A symlink that was saved through stays a symlink; the new bytes read back through it
        // come from the file it names.
        EXPECT_EQ(kindOf(target), c.kindAfter);
        if (c.bytesAfter) {
            EXPECT_EQ(readBytes(target), *c.bytesAfter);
        }
        EXPECT_EQ(folder.names(), namesBefore);
        EXPECT_EQ(namesIn(folder / "elsewhere"), elsewhereBefore);
    }
}

// What is at the target is looked at again when the save is put in place: a FIFO made there
// after the temporary file was opened is not replaced either.
TEST(AtomicFile, CommitRefusesATargetThatChangedKind) {
    TempFolder folder;
    const fs::path target = folder / "adat.dat";
    // The target does not exist yet when the save is created; the FIFO appears between create and
    // commit.
    std::optional<AtomicFile> out = AtomicFile::create(target);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->write("new"));
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    std::string error;
    // Even with overwriting allowed, commit refuses because the target is now a FIFO.
    EXPECT_FALSE(out->commit(true, &error));
    EXPECT_EQ(error.rfind(W("Nem közönséges fájl, nem írható felül: "), 0), 0u) << error;
    EXPECT_EQ(kindOf(target), "fifo");
    EXPECT_EQ(folder.names(), std::set<std::string>{"adat.dat"});
}

TEST(RenameNoReplace, NeverOverwrites) {
    TempFolder folder;
    writeBytes(folder / "a.dat", "a");
    writeBytes(folder / "b.kat", "b");

    std::string error;
    // b.kat already exists, so the rename is refused and both files keep their content.
    EXPECT_FALSE(renameNoReplace(folder / "a.dat", folder / "b.kat", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(folder / "a.dat"), "a");
    EXPECT_EQ(readBytes(folder / "b.kat"), "b");

    ASSERT_TRUE(renameNoReplace(folder / "a.dat", folder / "a.kat"));
    EXPECT_FALSE(fs::exists(folder / "a.dat"));
    EXPECT_EQ(readBytes(folder / "a.kat"), "a");

    error.clear();
    // A missing source fails and creates nothing at the destination.
    EXPECT_FALSE(renameNoReplace(folder / "gone.dat", folder / "c.kat", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(folder / "c.kat"));
}

TEST(CopyFileKeepTime, CopiesContentAndModificationTime) {
    TempFolder folder;
    const fs::path source = folder / "source.dat";
    writeBytes(source, std::string(200000, 'x') + "end");
    // utimensat takes the access time first and the modification time second. The modification
    // time has nanoseconds, so the check below shows full precision is copied.
    const timespec times[2] = {{981158400, 0}, {981173045, 123456789}};  // 2001-02-03
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    ::chmod(source.c_str(), 0640);

    // false means an existing target may not be overwritten; copy.dat does not exist yet, so the
    // copy goes ahead.
    ASSERT_TRUE(copyFileKeepTime(source, folder / "copy.dat", false));
    EXPECT_EQ(readBytes(folder / "copy.dat"), readBytes(source));
    struct stat copied {};
    ASSERT_EQ(::stat((folder / "copy.dat").c_str(), &copied), 0);
    EXPECT_EQ(copied.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(copied.st_mtim.tv_nsec, times[1].tv_nsec);
    // The permission bits are copied along with the time.
    EXPECT_EQ(modeOf(folder / "copy.dat"), 0640u);
}

TEST(CopyFileKeepTime, OverwritesOnlyWhenAsked) {
    TempFolder folder;
    writeBytes(folder / "source.dat", "new");
    writeBytes(folder / "target.dat", "old");

    std::string error;
    // Without overwrite an existing target is refused with a message and keeps "old".
    EXPECT_FALSE(copyFileKeepTime(folder / "source.dat", folder / "target.dat", false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(folder / "target.dat"), "old");

    EXPECT_TRUE(copyFileKeepTime(folder / "source.dat", folder / "target.dat", true));
    EXPECT_EQ(readBytes(folder / "target.dat"), "new");

    error.clear();
    EXPECT_FALSE(copyFileKeepTime(folder / "missing.dat", folder / "other.dat", true, &error));
    EXPECT_FALSE(error.empty());
    // A folder as the source is refused too. The final name check shows neither failed copy
    // created other.dat.
    EXPECT_FALSE(copyFileKeepTime(folder.path(), folder / "other.dat", true));
    EXPECT_EQ(folder.names(), (std::set<std::string>{"source.dat", "target.dat"}));
}

}  // namespace
}  // namespace zeno::files
