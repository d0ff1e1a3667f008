/*
 * Tests a lock held both as a file and as an OS lock. acquire writes the holder's text: user, host
 * and pid lines by default, or only a length-prefixed user name in the UserName layout. holderOf
 * reports who holds the lock, and release or destruction removes the file. Other holders are tried
 * from this process and from forked children through exitCodeInChild and holdInChild, because the
 * OS lock must be seen across processes. A stale file left by a dead holder must be taken over and
 * rewritten whole. Anything at the path that is not one of these locks must be refused and left
 * exactly as it was.
 */
#include "platform/lock_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <tuple>

#include "platform/text_codec.h"
#include "platform_test_support.h"

namespace zeno {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// A holder's fields as a tuple, which the test framework compares and prints.
std::tuple<std::string, std::string, long> fields(const LockHolder& holder) {
    return {holder.user, holder.host, holder.pid};
}

// Optional overload, so holderOf's result can be compared directly: no holder maps to nullopt and
// a holder to its tuple.
std::optional<std::tuple<std::string, std::string, long>> fields(
    const std::optional<LockHolder>& holder) {
    if (!holder) return std::nullopt;
    return fields(*holder);
}

// The holder this process uses in every test; the pid is the real one, so expected file bytes and
// holderOf results are also built from ::getpid().
LockHolder me() {
    return LockHolder{text::W("Árvíz Anna"), "gep1", static_cast<long>(::getpid())};
}

// The holder text is three lines, each ending in a newline: user, host and pid. Leaving the inner
// scope destroys the lock, which must delete the file, and holderOf then finds nobody.
TEST(LockFile, HolderTextIsWrittenAndTheFileGoesOnRelease) {
    TempFolder folder;
    const fs::path file = folder / "adat.lck";
    {
        std::optional<LockFile> lock = LockFile::acquire(file, me());
        ASSERT_TRUE(lock);
        EXPECT_EQ(lock->path(), file);
        // Exact bytes: with a pid of 1234 the file is the user text followed by "\ngep1\n1234\n".
        EXPECT_EQ(readBytes(file),
                  text::W("Árvíz Anna") + "\ngep1\n" + std::to_string(::getpid()) + "\n");
        EXPECT_EQ(fields(LockFile::holderOf(file)), fields(me()));
    }
    // The destructor alone, with no call to release(), must remove the file.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(LockFile::holderOf(file));
}

TEST(LockFile, SecondAcquireIsRefusedAndSeesTheHolder) {
    TempFolder folder;
    const fs::path file = folder / "kordon";
    std::optional<LockFile> lock = LockFile::acquire(file, me());
    ASSERT_TRUE(lock);

    // In this process (another open of the file)...
    LockHolder current;
    std::string error;
    // A second open of the same path from the same process must still be refused; the optional
    // out-parameters receive the current holder and an error message.
    EXPECT_FALSE(LockFile::acquire(file, LockHolder{"other", "gep2", 1}, &current, &error));
    EXPECT_EQ(fields(current), fields(me()));
    EXPECT_FALSE(error.empty());

    // ...and in another process.
    const LockHolder expected = me();
    // The child returns a separate code for each failed check: 1 if it got the lock, 2 if it saw
    // the wrong holder, 3 if holderOf disagrees. The parent's single EXPECT_EQ therefore shows
    // which step failed.
    const int childResult = testing::exitCodeInChild([&] {
        LockHolder seen;
        if (LockFile::acquire(file, LockHolder{"child", "gep2", 2}, &seen)) return 1;
        if (fields(seen) != fields(expected)) return 2;
        return fields(LockFile::holderOf(file)) == fields(expected) ? 0 : 3;
    });
    EXPECT_EQ(childResult, 0);
    // The refused attempts, here and in the child, must not have rewritten the holder text.
    EXPECT_EQ(readBytes(file),
              text::W("Árvíz Anna") + "\ngep1\n" + std::to_string(::getpid()) + "\n");

    // After an explicit release, the path is free for a new holder.
    lock->release();
    EXPECT_TRUE(LockFile::acquire(file, LockHolder{"other", "gep2", 1}));
}

TEST(LockFile, LockOfAKilledProcessIsStaleAndTakenOver) {
    TempFolder folder;
    const fs::path file = folder / "adat.lck";
    // Static: the child keeps the lock until it is killed.
    const pid_t child = zeno::test::holdInChild([&] {
        static std::optional<LockFile> lock;
        lock = LockFile::acquire(file, LockHolder{"child", "gep2", static_cast<long>(::getpid())});
        return lock.has_value();
    });
    ASSERT_GT(child, 0);

    // The child wrote its own getpid(), which is the pid the parent got back for it.
    EXPECT_EQ(fields(LockFile::holderOf(file)),
              fields(LockHolder{"child", "gep2", static_cast<long>(child)}));
    // While the child lives, the lock is held across processes and this process is refused.
    EXPECT_FALSE(LockFile::acquire(file, me()));

    ::kill(child, SIGKILL);
    int status = 0;
    // Reaping the child makes sure it has exited and its OS lock is gone; only then is the file
    // stale.
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    // The file is still there, with the dead holder's text, but nobody holds it.
    ASSERT_TRUE(fs::exists(file));
    // A file whose OS lock nobody holds reports no holder, whatever holder text it still contains.
    EXPECT_FALSE(LockFile::holderOf(file));
    std::optional<LockFile> lock = LockFile::acquire(file, me());
    ASSERT_TRUE(lock);
    EXPECT_EQ(fields(LockFile::holderOf(file)), fields(me()));
}

// The stale text is longer than the new one, so the file must be truncated. Writing in place would
// leave the tail of the old bytes after "bea\nh\n7\n".
TEST(LockFile, StaleFileWithLongerTextIsRewrittenWhole) {
    TempFolder folder;
    const fs::path file = folder / "adat.lck";
    writeBytes(file, "a-much-longer-user-name\nsome-far-away-host\n99999999\nextra\n");
    // Nothing holds the OS lock on a file made by writeBytes, so it counts as stale.
    EXPECT_FALSE(LockFile::holderOf(file));

    std::optional<LockFile> lock = LockFile::acquire(file, LockHolder{"bea", "h", 7});
    ASSERT_TRUE(lock);
    EXPECT_EQ(readBytes(file), "bea\nh\n7\n");
}

// The path is deleted and then taken by a second holder. Releasing the first lock must not delete
// the second holder's file, so release must tell that the path no longer names its own file.
TEST(LockFile, ReleaseLeavesANewerHoldersFileAlone) {
    TempFolder folder;
    const fs::path file = folder / "adat.lck";
    std::optional<LockFile> first = LockFile::acquire(file, LockHolder{"first", "h", 1});
    ASSERT_TRUE(first);
    fs::remove(file);  // someone deleted it by hand...
    std::optional<LockFile> second = LockFile::acquire(file, LockHolder{"second", "h", 2});
    ASSERT_TRUE(second);  // ...so a new holder could take the path

    first->release();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fields(LockFile::holderOf(file)), fields(LockHolder{"second", "h", 2}));
}

// Moving passes ownership. Destroying the moved-from object must neither release the lock nor
// remove the file; only resetting the last owner does.
TEST(LockFile, MovedLockStaysHeldUntilItsLastOwnerReleases) {
    TempFolder folder;
    const fs::path file = folder / "adat.lck";
    std::optional<LockFile> moved;
    {
        std::optional<LockFile> lock = LockFile::acquire(file, me());
        ASSERT_TRUE(lock);
        moved.emplace(std::move(*lock));
    }  // the moved-from object is gone
    EXPECT_EQ(fields(LockFile::holderOf(file)), fields(me()));
    moved.reset();
    EXPECT_FALSE(fs::exists(file));
}

TEST(LockFile, UnusableLocationIsAnError) {
    TempFolder folder;
    std::string error;
    // The parent folder does not exist, so the file cannot be created: acquire returns no lock and
    // sets the error text.
    EXPECT_FALSE(LockFile::acquire(folder / "missing" / "adat.lck", me(), nullptr, &error));
    EXPECT_FALSE(error.empty());
}

// What sits at a lock path and is no lock of ours is refused with its reason and left exactly as
// it was: a file of someone else's, a hard link to a file elsewhere, a FIFO, a symbolic link.
TEST(LockFile, FilesThatAreNoLocksAreLeftUntouchedAndRefused) {
    // Each case builds something at the lock path, names the content layout to try and gives the
    // expected start of the error. The symbolic-link case expects a different, shorter prefix than
    // the others.
    struct Case {
        const char* name;
        LockContent content;
        // make gets the lock path and a sibling folder outside it, which holds the targets of the
        // hard link and the symbolic link.
        std::function<void(const fs::path& lock, const fs::path& elsewhere)> make;
        std::string reason;  // the start of the message (UTF-8)
    };
    const std::string notALock =
        "Nem sikerült zárolni, a zárolófájl helyén más fájl van, nem írható felül: ";
    const std::vector<Case> cases = {
        {"unrelated text file", LockContent::UserName,
         [](const fs::path& lock, const fs::path&) { writeBytes(lock, "my notes\n"); }, notALock},
        {"unrelated two-line file", LockContent::HolderText,
         [](const fs::path& lock, const fs::path&) { writeBytes(lock, "anna\nhost\nlunch\n"); },
         notALock},
        {"hard link to a file elsewhere", LockContent::UserName,
         [](const fs::path& lock, const fs::path& elsewhere) {
             // An empty file elsewhere, hard-linked into the lock path, so the lock path has a
             // link count of two.
             writeBytes(elsewhere / "outside.lck", "");
             fs::create_hard_link(elsewhere / "outside.lck", lock);
         },
         notALock},
        {"FIFO", LockContent::UserName,
         [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         notALock},
        {"symbolic link", LockContent::HolderText,
         [](const fs::path& lock, const fs::path& elsewhere) {
             writeBytes(elsewhere / "target", "");
             fs::create_symlink(elsewhere / "target", lock);
         },
         "Nem sikerült zárolni: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so no case sees another case's leftovers.
        TempFolder folder;
        fs::create_directory(folder / "elsewhere");
        const fs::path lock = folder / "notes.lck";
        c.make(lock, folder / "elsewhere");
        struct stat before {};
        // lstat, not stat, so for the symbolic link the link itself is recorded rather than its
        // target.
        ASSERT_EQ(::lstat(lock.c_str(), &before), 0);
        // Only a regular file is read for the byte comparison; opening the FIFO to read it would
        // block.
        const std::string bytesBefore = S_ISREG(before.st_mode) ? readBytes(lock) : "";

        // A bounded wait: a lock that opened the FIFO blocking would hang here.
        const int childResult = testing::exitCodeInChild([&] {
            ::alarm(2);
            std::string error;
            // The attempt runs in a child so that a hang, ended by the 2-second alarm's SIGALRM,
            // kills only the child; exitCodeInChild then answers -1 instead of 0.
            if (LockFile::acquire(lock, me(), nullptr, &error, c.content)) return 1;
            // rfind starting at position 0 can only match at the start, so this is a prefix test.
            if (error.rfind(text::W(c.reason), 0) != 0) return 2;
            return LockFile::holderOf(lock, c.content) ? 3 : 0;
        });
        EXPECT_EQ(childResult, 0);

        struct stat after {};
        ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
        // Same inode, type, link count and size: the path was not replaced, unlinked, truncated or
        // turned into something else.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_size, before.st_size);
        if (S_ISREG(before.st_mode)) {
            EXPECT_EQ(readBytes(lock), bytesBefore);
        }
        // The hard link's target must still be empty, so nothing was written through the link.
        EXPECT_EQ(readBytes(folder / "elsewhere" / "outside.lck"), "");
    }
}

// The data-file layout: u16 length (name + zero byte), the name, a zero byte; the same OS lock.
TEST(LockFile, UserNameLayoutIsWrittenReadAndRefusedToOthers) {
    TempFolder folder;
    const fs::path file = folder / "adat.lck";
    const std::string name = text::W("Árvíz Anna");
    std::optional<LockFile> lock =
        LockFile::acquire(file, me(), nullptr, nullptr, LockContent::UserName);
    ASSERT_TRUE(lock);
    // In this layout only the user name is written; the holder's host and pid do not appear in the
    // bytes.
    EXPECT_EQ(readBytes(file), std::string("\x0B\x00", 2) + name + std::string(1, '\0'));

    const int childResult = testing::exitCodeInChild([&] {
        LockHolder seen;
        // The child gives an empty host; with this layout, only the user name comes back in seen.
        if (LockFile::acquire(file, LockHolder{"child", "", 2}, &seen, nullptr,
                              LockContent::UserName))
            return 1;
        if (seen.user != name) return 2;
        const std::optional<LockHolder> holder = LockFile::holderOf(file, LockContent::UserName);
        return holder && holder->user == name ? 0 : 3;
    });
    EXPECT_EQ(childResult, 0);
    lock->release();
    EXPECT_FALSE(fs::exists(file));

    // A stale file of the layout, left by a holder that died, is nobody's.
    writeBytes(file, std::string("\x04\x00", 2) + "bea" + std::string(1, '\0'));
    // A length of 4 covers "bea" (3 bytes) plus its zero byte, low byte first; no process holds
    // the OS lock on it, so there is no holder and it can be taken over.
    EXPECT_FALSE(LockFile::holderOf(file, LockContent::UserName));
    EXPECT_TRUE(LockFile::acquire(file, me(), nullptr, nullptr, LockContent::UserName));
}

}  // namespace
}  // namespace zeno
