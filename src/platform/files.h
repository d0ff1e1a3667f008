// Files and folders: the program folder, path joining, names read from files, the one reader of
// a regular file, atomic writes, no-replace renames and time-keeping copies.
//
// Nothing here trusts a path to be what its name suggests: the reader refuses anything but a
// regular file without ever blocking on it, and a save never replaces a folder, a device, a FIFO
// or a read-only file, and keeps a symbolic link a link.
//
// Paths on disk are UTF-8 (std::filesystem::path); engine texts are Windows-1250. pathFromText
// and textFromPath convert at that edge.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/read_result.h"

namespace zeno::files {

// The largest file readFile takes unless told otherwise.
inline constexpr std::size_t kMaxReadBytes = std::size_t{256} * 1024 * 1024;

// The folder of the running executable, or ZENO_HOME when it is set and not empty.
std::filesystem::path programFolder();

// Joins a relative path written with "\" or "/" separators ("kr\kuldendo") onto a base folder
// as a native path. The relative path is Windows-1250 text like every engine text. Empty parts
// are skipped, so a leading separator never leaves the base folder.
std::filesystem::path join(const std::filesystem::path& base, std::string_view relative);

// Windows-1250 text ↔ path (UTF-8 on disk). textFromPath writes "?" for a character that
// Windows-1250 cannot hold (for showing a name); textFromPathExact answers nullopt then, for
// every use where the text must lead back to the same file.
std::filesystem::path pathFromText(std::string_view cp1250);
std::string textFromPath(const std::filesystem::path& path);
std::optional<std::string> textFromPathExact(const std::filesystem::path& path);

// The system's description of an errno value, in English whatever the locale (ASCII, so it is
// valid Windows-1250), for the detail part of a message.
std::string osErrorText(int errorNumber);

// A plain name: not empty, no "/" or "\", not "." or "..", no control character, not absolute,
// no ":" (a drive), none of the five bytes Windows-1250 leaves undefined. Names read from files
// (lists, packages, catalogues) must be plain.
bool isPlainName(std::string_view name);

// Looks a plain name up in a folder without regard to case (Windows-1250 case table over the
// UTF-8 names on disk). An exact match wins; among several case variants the smallest name
// (by bytes) is taken; nullopt when no entry matches or the name is not plain.
std::optional<std::filesystem::path> findCaseInsensitive(const std::filesystem::path& folder,
                                                         std::string_view name);

// The one reader of a whole file. It opens without blocking (a FIFO or a device named as the
// file never hangs the caller), refuses anything that is not a regular file (a symbolic link to
// one is read), refuses a file over maxBytes before reading it, then reads it. The message names
// the file and the reason.
ReadValue<std::string> readFile(const std::filesystem::path& file,
                                std::size_t maxBytes = kMaxReadBytes);
// The same reader for a file's header: the first `count` bytes, fewer when the file is shorter.
ReadValue<std::string> readFileStart(const std::filesystem::path& file, std::size_t count);

// Makes the file-size limit (ulimit -f) an ordinary write error (EFBIG, with its message and
// the clean-up of the failed save) instead of a signal that kills the process mid-save. Every
// program of ours calls it first thing in main().
void ignoreFileSizeSignal();

// Document-like write: a temporary file in the same folder, written, flushed (fsync), then
// renamed over the target (and the folder synced). On failure returns false with a reason in
// `error`, removes the temporary file and leaves the old target whole. The target rules are
// AtomicFile's.
bool writeFileAtomic(const std::filesystem::path& file, std::string_view bytes,
                     std::string* error = nullptr);
// A text only people read (a report, log or list), held in Windows-1250 as the engine holds
// text: written by writeFileAtomic in UTF-8 without a byte-order mark, line ends as given. Files
// the program, a peer or the authority reads back keep their bytes and never come here.
bool writeTextForPeople(const std::filesystem::path& file, std::string_view cp1250,
                        std::string* error = nullptr);

// Rename that never overwrites (renameat2 RENAME_NOREPLACE, or link+unlink where the file
// system lacks it): false when the target exists or the rename fails.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string* error = nullptr);

// Copies a file keeping the source's modification time; with overwrite false an existing
// target makes it fail. The copy goes through a temporary file and a rename.
bool copyFileKeepTime(const std::filesystem::path& from, const std::filesystem::path& to,
                      bool overwrite, std::string* error = nullptr);

// A file written under a temporary name in its target's folder (the building block of the
// writes above, for writers that produce their output piece by piece). commit() flushes it to
// disk and puts it in place of the target in one step; an AtomicFile dropped before a
// successful commit removes its temporary file and leaves the target untouched. A new file
// takes the target's permission bits, or 0666 less the umask when there is no target yet.
//
// An existing target must be a regular file the user may write (its write bits set, access
// W_OK): a folder, a device, a FIFO, a socket, a dangling link or a read-only file is refused
// with a message at create() and again at commit(), and stays as it was. A symbolic link to a
// regular file stays a link: the new file is written beside the file it names and replaces that.
class AtomicFile {
  public:
    static std::optional<AtomicFile> create(const std::filesystem::path& target,
                                            std::string* error = nullptr);
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    bool write(std::string_view bytes, std::string* error = nullptr);
    // With replace false an existing target makes the commit fail (no-replace rename).
    bool commit(bool replace, std::string* error = nullptr);

    // The open temporary file, for setting its mode or times before the commit.
    int descriptor() const { return fd_; }
    const std::filesystem::path& temporaryPath() const { return temporary_; }

  private:
    AtomicFile(std::filesystem::path target, std::filesystem::path temporary, int fd);
    void discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};

}  // namespace zeno::files
