/*
 * Finds and takes the ".lck" locks of data files through LockFile, with the user name as the lock
 * content. lockHolderOf asks the lock file for a live holder; when none answers but the file is
 * still there, it takes the lock and lets it go at once, which clears a stale file. DataFileLock
 * owns one LockFile for as long as the lock is held. TLockFile builds its lock path in its temp
 * folder and hands it to a DataFileLock.
 */
#include "form/data_file_lock.h"

#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::form {

namespace fs = std::filesystem;

fs::path lockPathOf(const fs::path& file) {
    fs::path lock = file;
    lock.replace_extension(".lck");
    return lock;
}

std::optional<std::string> lockHolderOf(const fs::path& file) {
    const fs::path lockPath = lockPathOf(file);
    if (const std::optional<LockHolder> holder =
            LockFile::holderOf(lockPath, LockContent::UserName)) {
        return holder->user;
    }
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(lockPath, ec))) return std::nullopt;
    // A stale lock file: taking it over and letting it go removes it. Someone who locked it in
    // the meantime is the holder.
    LockHolder current;
    // The acquired LockFile is a temporary that ends with this statement, so a lock won here is
    // released at once; when acquiring fails, `current` is read as the holder that got there
    // first.
    if (LockFile::acquire(lockPath, LockHolder{}, &current, nullptr, LockContent::UserName))
        return std::nullopt;
    if (!current.user.empty()) return current.user;
    return std::nullopt;
}

bool DataFileLock::lock(const fs::path& lockPath, const std::string& user, Interaction& ui) {
    // Releasing first means a lock() that fails leaves nothing held, not even the earlier lock.
    release();
    std::string reason;
    held_ = LockFile::acquire(lockPath, LockHolder{user, {}, 0}, nullptr, &reason,
                              LockContent::UserName);
    if (!held_) {
        ui.error(text::W("Hiba a(z) ") + files::textFromPath(lockPath) +
                 text::W(" létrehozásakor !") + (reason.empty() ? "" : "\r" + reason));
    }
    return held_.has_value();
}

void DataFileLock::release() {
    held_.reset();
}

fs::path DataFileLock::lockPath() const {
    return held_ ? held_->path() : fs::path();
}

bool TLockFile::lock(const fs::path& file, const std::string& user, Interaction& ui) {
    release();
    // Only the locked file's name is used, so files of the same name in different folders map to
    // the same lock file in tempDir_.
    lockPath_ = tempDir_ / file.filename();
    lockPath_.replace_extension(".lck");
    lockedFile_ = file;
    return lock_.lock(lockPath_, user, ui);
}

void TLockFile::release() {
    lock_.release();
}

}  // namespace zeno::form
