// The locks that keep two program instances from editing one data file: a ".lck" file beside
// the data file (its extension replaced), holding the user name in the data-file lock layout
// and held with an OS lock for as long as the data file is open. A lock file whose holder has
// ended is stale: the next look finds nobody, the next lock takes it over.
//
// TLockFile is the same lock for files outside the data folder: its lock file lies in TempDir,
// named after the locked file with the extension ".lck".
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/lock_file.h"

namespace zeno {
class Interaction;
}

namespace zeno::form {

// The lock path of a data file: the extension replaced by ".lck".
std::filesystem::path lockPathOf(const std::filesystem::path& file);

// Who holds the lock of `file` (the lock file beside it): the user name, or nullopt when
// nobody live holds it.
std::optional<std::string> lockHolderOf(const std::filesystem::path& file);

// One held lock. lock() releases any lock held first; a failure shows
// "Hiba a(z) <lock path> létrehozásakor !" with the reason on a line of its own, and holds
// nothing.
class DataFileLock {
  public:
    bool lock(const std::filesystem::path& lockPath, const std::string& user, Interaction& ui);
    void release();
    bool holding() const { return held_.has_value(); }
    // The lock file's path while holding, else empty.
    std::filesystem::path lockPath() const;

  private:
    std::optional<LockFile> held_;
};

class TLockFile {
  public:
    explicit TLockFile(std::filesystem::path tempDir) : tempDir_(std::move(tempDir)) {}
    // Locks `file` with a lock file in TempDir.
    bool lock(const std::filesystem::path& file, const std::string& user, Interaction& ui);
    void release();
    bool holding() const { return lock_.holding(); }
    const std::filesystem::path& LockPath() const { return lockPath_; }
    const std::filesystem::path& LockedFile() const { return lockedFile_; }

  private:
    std::filesystem::path tempDir_;
    std::filesystem::path lockPath_;
    std::filesystem::path lockedFile_;
    DataFileLock lock_;
};

}  // namespace zeno::form
