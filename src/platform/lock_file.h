// Lock files: held with an OS lock (flock) for as long as the LockFile object lives, holding the
// holder's user name, host and process id as text ("user\nhost\npid\n"), or, for the locks of
// data files that other programs read, the user name alone in the data-file lock layout (u16
// length L = name length + 1, the name, a zero byte). Another process sees who holds a lock; a
// lock file whose holder died carries no OS lock any more and is stale: the next acquire takes
// it over.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zeno {

struct LockHolder {
    std::string user;  // Windows-1250
    std::string host;
    long pid = 0;
};

// What a lock file holds.
enum class LockContent {
    HolderText,  // "user\nhost\npid\n"
    UserName,    // u16 L (little-endian), then L bytes: the user name and a zero byte
};

class LockFile {
  public:
    LockFile(LockFile&& other) noexcept;
    LockFile& operator=(LockFile&& other) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    ~LockFile();  // releases: unlocks and deletes the file

    // Takes the lock at `file` for `holder`. When another live process holds it, returns nullopt
    // and fills `current` with that holder (when given). A stale lock is taken over.
    static std::optional<LockFile> acquire(const std::filesystem::path& file,
                                           const LockHolder& holder, LockHolder* current = nullptr,
                                           std::string* error = nullptr,
                                           LockContent content = LockContent::HolderText);

    // Who holds the lock at `file` now; nullopt when nobody live holds it (missing or stale).
    // With LockContent::UserName only `user` is filled.
    static std::optional<LockHolder> holderOf(const std::filesystem::path& file,
                                              LockContent content = LockContent::HolderText);

    const std::filesystem::path& path() const { return path_; }
    void release();

  private:
    LockFile(std::filesystem::path path, int fd);
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace zeno
