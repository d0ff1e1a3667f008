/*
 * Implements path and text conversion, the single bounded reader of regular files, and the
 * temporary-file-plus-rename save that AtomicFile, writeFileAtomic and copyFileKeepTime share.
 * create() resolves the target through saveDestination and opens a hidden mkostemp file beside it;
 * write() appends, and commit() fsyncs, closes, checks the target again and renames, either
 * replacing or through renameNoReplace. Any failure on that path calls discard(), which closes the
 * descriptor and unlinks the temporary file, and the destructor does the same, so an abandoned
 * save leaves only the old target. Error texts are built by failure() in Windows-1250 with the OS
 * reason appended.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/text_codec.h"

namespace zeno::files {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBlock = 64 * 1024;

// "<what>: <name> (<reason>)" in Windows-1250.
std::string failure(std::string_view whatUtf8, const fs::path& name, int errorNumber) {
    // The UTF-8 description goes through text::W and the path through textFromPath, so the whole
    // message is Windows-1250. An errorNumber of 0 leaves out the parenthesised reason, as for a
    // size refusal.
    std::string text = text::W(whatUtf8);
    text += ": ";
    text += textFromPath(name);
    if (errorNumber != 0) {
        text += " (";
        text += osErrorText(errorNumber);
        text += ")";
    }
    return text;
}

// Every error report goes through here, so each function accepts a null error pointer.
void setError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

// The process's file-creation mask, read without changing it (umask() would, for a moment,
// for every thread).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            // rfind at position 0 tests for the prefix. The text after the six bytes of "Umask:"
            // is parsed as octal, and strtoul skips the tab, so "Umask:\t0022" gives 022.
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    // When the file cannot be read or has no such line, 022 is assumed.
    return 022;
}

bool writeAll(int fd, std::string_view bytes) {
    // write may take fewer bytes than asked, so the loop drops what was written and retries with
    // the rest. EINTR retries; any other error returns false with errno left for the caller's
    // message.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Only reads interrupted by a signal are retried; 0 (end of file) and other errors go back as they
// are, with errno kept.
ssize_t readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Makes a finished rename durable; a file system that cannot sync folders is no failure.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A bare file name has an empty parent, which is turned into "." for the open and mkostemp calls
// that use the folder.
fs::path folderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Closes the descriptor on every return path of the function that holds it; a negative fd is left
// alone.
struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// The file a save of `target` replaces: `target` itself, or the regular file a symbolic link
// there names (so that the link stays a link); nullopt with the reason when what is there must
// not be replaced. A missing target is written new.
std::optional<fs::path> saveDestination(const fs::path& target, std::string* error) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) return target;  // missing: the create says why not
    fs::path destination = target;
    if (S_ISLNK(info.st_mode)) {
        std::error_code ec;
        // canonical follows the whole chain of links, so the destination is the final file; a
        // dangling link fails here with ec set.
        destination = fs::canonical(target, ec);
        if (ec || ::stat(destination.c_str(), &info) != 0) {
            setError(error,
                     failure("A hivatkozás célja nem érhető el", target, ec ? ec.value() : errno));
            return std::nullopt;
        }
    }
    // After a link is resolved, info describes the file it names, so a link to a folder or a
    // device is refused as well.
    if (!S_ISREG(info.st_mode)) {
        setError(error, failure("Nem közönséges fájl, nem írható felül", target, 0));
        return std::nullopt;
    }
    // Write bits cleared mark a read-only file also for a user (root) whom access() lets write.
    const int denied = ::access(destination.c_str(), W_OK) != 0 ? errno
                       : (info.st_mode & 0222) == 0             ? EACCES
                                                                : 0;
    // Example: root saving over a file with mode 0444. access grants W_OK, but 0444 & 0222 is 0,
    // so EACCES is reported.
    if (denied != 0) {
        setError(error, failure("A fájl írásvédett, nem írható felül", target, denied));
        return std::nullopt;
    }
    // The resolved path is returned, so the temporary file is made beside the linked-to file and
    // the rename replaces that file, not the link.
    return destination;
}

}  // namespace

fs::path programFolder() {
    // A set, non-empty ZENO_HOME wins. It is made absolute, and the raw value is used when that
    // fails.
    if (const char* home = std::getenv("ZENO_HOME"); home != nullptr && *home != '\0') {
        std::error_code ec;
        fs::path absolute = fs::absolute(home, ec);
        return ec ? fs::path(home) : absolute;
    }
    std::error_code ec;
    // /proc/self/exe links to the running executable. When it cannot be read, the current folder
    // is used, and that is an empty path if it fails too.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

fs::path join(const fs::path& base, std::string_view relative) {
    fs::path result = base;
    // Each run between separators is one component. "\kr\\kuldendo\" splits into "", "kr", "",
    // "kuldendo" and "", and only the two non-empty parts are appended, giving base/kr/kuldendo.
    while (!relative.empty()) {
        std::size_t end = relative.find_first_of("\\/");
        std::string_view part = relative.substr(0, end);
        if (!part.empty()) result /= pathFromText(part);
        // With no separator left, this part was the last.
        if (end == std::string_view::npos) break;
        relative.remove_prefix(end + 1);
    }
    return result;
}

fs::path pathFromText(std::string_view cp1250) {
    return fs::path(text::toUtf8(cp1250));
}

std::string textFromPath(const fs::path& path) {
    const std::string utf8 = path.string();
    text::EncodeResult encoded = text::fromUtf8(utf8);
    // The whole name is converted at once first; only a name with something unconvertible goes
    // character by character.
    if (encoded.ok()) return std::move(encoded.bytes);
    // Convert character by character so that each one Windows-1250 cannot hold (or each
    // malformed sequence) becomes one "?" in its place.
    std::string result;
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length: C2–DF two bytes, E0–EF three, F0–F4 four, and
        // anything else (ASCII or a stray byte) one.
        std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 1;
        // Clamped so that a sequence cut off by the end of the name reads no further than the
        // string.
        length = std::min(length, utf8.size() - i);
        // Example: a CJK character (three bytes, lead E6) converts as one unit that fails, adding
        // one "?" and advancing 3.
        text::EncodeResult one = text::fromUtf8(std::string_view(utf8).substr(i, length));
        if (one.ok()) {
            result += one.bytes;
        } else {
            result += '?';
            // A malformed sequence ends where it breaks: the next byte may start a character.
            bool malformed = std::find(one.unmappable.begin(), one.unmappable.end(), U'\uFFFD') !=
                             one.unmappable.end();
            // Example: bytes C3 41 form a two-byte candidate that fails as malformed, so only C3
            // becomes "?" and 41 is converted on the next round as "A".
            if (malformed) length = 1;
        }
        i += length;
    }
    return result;
}

std::optional<std::string> textFromPathExact(const fs::path& path) {
    text::EncodeResult encoded = text::fromUtf8(path.string());
    if (!encoded.ok()) return std::nullopt;
    return std::move(encoded.bytes);
}

std::string osErrorText(int errorNumber) {
    // strerrordesc_np is the glibc call that gives the untranslated description. It returns null
    // for a number it does not know, which then reads "error " and the number.
    const char* description = ::strerrordesc_np(errorNumber);
    if (description != nullptr) return description;
    return "error " + std::to_string(errorNumber);
}

bool isPlainName(std::string_view name) {
    // "." and ".." are refused by value, since their bytes would pass the test below.
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Each byte is judged alone: separators, the colon, C0 controls and DEL, and any byte
        // text::toUnicode maps to U+FFFD. A leading "/" is caught as a separator.
        auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F ||
               text::toUnicode(byte) == U'\uFFFD';
    });
}

std::optional<fs::path> findCaseInsensitive(const fs::path& folder, std::string_view name) {
    if (!isPlainName(name)) return std::nullopt;
    std::error_code ec;
    fs::path exact = folder / pathFromText(name);
    // symlink_status, not status, so any entry under the exact name, a dangling link included, is
    // returned without scanning the folder.
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;

    std::optional<fs::path> best;
    std::string bestName;
    // An error opening or advancing the iterator ends the scan quietly with what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        fs::path entry = it->path().filename();
        // A name Windows-1250 cannot hold equals no Windows-1250 text; dropping its
        // unmappable characters would make it look like another name.
        std::optional<std::string> entryText = textFromPathExact(entry);
        if (!entryText || !text::equalsIgnoreCase(*entryText, name)) continue;
        // Comparing the UTF-8 names makes the choice independent of listing order: of "ABC" and
        // "abc", "ABC" wins, as 0x41 is below 0x61.
        if (!best || entry.string() < bestName) {
            bestName = entry.string();
            best = folder / entry;
        }
    }
    return best;
}

namespace {

// The reader under readFile and readFileStart: `limit` bytes at most; with `whole` a file
// longer than that is refused, without it the first `limit` bytes are the answer.
ReadValue<std::string> readRegular(const fs::path& file, std::size_t limit, bool whole) {
    using Result = ReadValue<std::string>;
    // Without O_NONBLOCK the open of a FIFO waits for a writer, before any check could run.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Result::failure(failure("A fájl nem olvasható", file, errno));
    FileCloser closer{fd};
    struct stat info {};
    // fstat on the open descriptor examines the very file that will be read, not whatever the name
    // points to later.
    if (::fstat(fd, &info) != 0)
        return Result::failure(failure("A fájl nem olvasható", file, errno));
    // A folder gets the EISDIR reason rather than the generic non-regular message.
    if (S_ISDIR(info.st_mode))
        return Result::failure(failure("A fájl nem olvasható", file, EISDIR));
    if (!S_ISREG(info.st_mode)) return Result::failure(failure("Nem közönséges fájl", file, 0));
    if (whole && static_cast<std::uint64_t>(info.st_size) > limit)
        return Result::failure(failure("A fájl túl nagy", file, 0));
    std::string content;
    // The reservation is capped by the limit, so asking for the first few bytes of a huge file
    // reserves only that many.
    content.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
    // For a small limit the buffer is one byte larger than it. With whole and a limit of 10, an
    // 11-byte file yields 11 in one read and is refused. A limit of 0 still gets a 1-byte buffer,
    // so a read can tell data from end of file.
    std::vector<char> buffer(std::min(kCopyBlock, limit + 1));
    for (;;) {
        ssize_t n = readSome(fd, buffer.data(), buffer.size());
        if (n < 0) return Result::failure(failure("A fájl nem olvasható", file, errno));
        if (n == 0) break;
        // The size seen at the start is no promise: a growing file is capped here too.
        if (content.size() + static_cast<std::size_t>(n) > limit) {
            if (whole) return Result::failure(failure("A fájl túl nagy", file, 0));
            // Example: limit 10 without whole, file of 30 bytes. The buffer is 11, the first read
            // returns 11, and 0 + 11 > 10, so the first 10 bytes are kept and reading stops.
            content.append(buffer.data(), limit - content.size());
            break;
        }
        content.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return Result::success(std::move(content));
}

}  // namespace

ReadValue<std::string> readFile(const fs::path& file, std::size_t maxBytes) {
    return readRegular(file, maxBytes, true);
}

ReadValue<std::string> readFileStart(const fs::path& file, std::size_t count) {
    return readRegular(file, count, false);
}

void ignoreFileSizeSignal() {
    ::signal(SIGXFSZ, SIG_IGN);
}

// ---------------------------------------------------------------------------------------------
// AtomicFile

AtomicFile::AtomicFile(fs::path target, fs::path temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)) {
    // A moved-from path is not promised to be empty, so it is cleared; otherwise the source's
    // destructor would unlink the temporary file this object now owns.
    other.temporary_.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        // This object's own unfinished temporary file is dropped before the other's is taken over.
        discard();
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
        other.temporary_.clear();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

AtomicFile::~AtomicFile() {
    discard();
}

// After one call fd_ is -1 and temporary_ is empty, so later calls and the destructor do nothing.
void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

std::optional<AtomicFile> AtomicFile::create(const fs::path& requested, std::string* error) {
    // Links are resolved first, so target_ is the file actually replaced, and a refused target
    // fails before any temporary file exists.
    const std::optional<fs::path> destination = saveDestination(requested, error);
    if (!destination) return std::nullopt;
    const fs::path& target = *destination;
    const fs::path folder = folderOf(target);
    // ".<name>.XXXXXX": hidden, and no listing by extension mistakes it for the real file.
    std::string base(1, '.');
    base += target.filename().string();
    // The cut keeps the temporary name, with its seven-byte ".XXXXXX" suffix, at 207 bytes at
    // most.
    if (base.size() > 200) base.resize(200);
    std::string pattern = (folder / (base + ".XXXXXX")).string();
    // mkostemp rewrites the six X's inside pattern and creates the file exclusively, so pattern
    // then holds the real temporary path.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, failure("Nem sikerült ideiglenes fájlt létrehozni", folder, errno));
        return std::nullopt;
    }
    struct stat existing {};
    // The old file's permission bits carry over, set-id and sticky bits included. A new file gets
    // 0666 less the umask (0644 with umask 022) instead of the 0600 that mkostemp creates with.
    mode_t mode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                      ? (existing.st_mode & 07777)
                      : (0666 & ~currentUmask());
    ::fchmod(fd, mode);
    return AtomicFile(target, fs::path(pattern), fd);
}

bool AtomicFile::write(std::string_view bytes, std::string* error) {
    // After a failed write or commit the object has been discarded, so a later call fails here
    // with EBADF.
    if (fd_ < 0) {
        setError(error, failure("Nem sikerült írni", target_, EBADF));
        return false;
    }
    if (!writeAll(fd_, bytes)) {
        setError(error, failure("Nem sikerült írni", target_, errno));
        // A failed write ends the save: the partial temporary file is removed at once.
        discard();
        return false;
    }
    return true;
}

bool AtomicFile::commit(bool replace, std::string* error) {
    if (fd_ < 0) {
        setError(error, failure("Nem sikerült írni", target_, EBADF));
        return false;
    }
    // Data that never reached the disk would surface only at fsync or close.
    if (::fsync(fd_) != 0) {
        setError(error, failure("Nem sikerült írni", target_, errno));
        discard();
        return false;
    }
    // fd_ becomes -1 before close's result is known, so discard() after a failed close does not
    // close the number again.
    int closed = ::close(std::exchange(fd_, -1));
    if (closed != 0) {
        setError(error, failure("Nem sikerült írni", target_, errno));
        discard();
        return false;
    }
    if (replace) {
        // What is at the target now, not what was there at create(), is what the rename replaces.
        std::optional<fs::path> still = saveDestination(target_, error);
        // target_ was resolved at create(). If it has since become a link, saveDestination returns
        // a different path and the save stops with a message set here. If saveDestination refused
        // the target, it has already set its own message.
        if (!still || *still != target_) {
            if (still)
                setError(error, failure("Nem közönséges fájl, nem írható felül", target_, 0));
            discard();
            return false;
        }
        // rename replaces the target in one step: a reader sees either the old file or the new
        // one.
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            setError(error, failure("Nem sikerült lecserélni", target_, errno));
            discard();
            return false;
        }
    } else if (!renameNoReplace(temporary_, target_, error)) {
        discard();
        return false;
    }
    // Cleared so the destructor does not unlink the file that now lives under the target's name.
    temporary_.clear();
    syncFolder(folderOf(target_));
    return true;
}

// ---------------------------------------------------------------------------------------------

bool writeFileAtomic(const fs::path& file, std::string_view bytes, std::string* error) {
    // The && chain stops at the first failure, and the optional going out of scope then removes
    // the temporary file.
    std::optional<AtomicFile> out = AtomicFile::create(file, error);
    return out && out->write(bytes, error) && out->commit(true, error);
}

bool writeTextForPeople(const fs::path& file, std::string_view cp1250, std::string* error) {
    return writeFileAtomic(file, text::toUtf8(cp1250), error);
}

bool renameNoReplace(const fs::path& from, const fs::path& to, std::string* error) {
    // renameat2 is called through syscall with AT_FDCWD, so relative paths resolve against the
    // current folder; RENAME_NOREPLACE makes the kernel fail with EEXIST instead of replacing.
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    int reason = errno;
    // EINVAL or ENOSYS is taken to mean the file system or kernel lacks the flag.
    if (reason == EINVAL || reason == ENOSYS) {
        // The file system cannot rename without replacing: a hard link cannot replace either.
        if (::link(from.c_str(), to.c_str()) == 0) {
            // With the link in place, removing the old name completes the move. If that unlink
            // fails, the new link is removed so the file is again only at from, and that errno is
            // reported.
            if (::unlink(from.c_str()) == 0) return true;
            reason = errno;
            ::unlink(to.c_str());
        } else {
            reason = errno;
        }
    }
    // link also reports an existing target as EEXIST, so both routes give the same message.
    if (reason == EEXIST) {
        setError(error, failure("A cél már létezik", to, 0));
    } else {
        setError(error,
                 failure("Nem sikerült átnevezni", from, reason) + " -> " + textFromPath(to));
    }
    return false;
}

bool copyFileKeepTime(const fs::path& from, const fs::path& to, bool overwrite,
                      std::string* error) {
    int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        setError(error, failure("A fájl nem olvasható", from, errno));
        return false;
    }
    FileCloser closer{source};
    struct stat info {};
    if (::fstat(source, &info) != 0) {
        setError(error, failure("A fájl nem olvasható", from, errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        setError(error, failure("Nem közönséges fájl", from, 0));
        return false;
    }
    struct stat existing {};
    // lstat makes even a dangling link at the target count as existing.
    if (!overwrite && ::lstat(to.c_str(), &existing) == 0) {
        setError(error, failure("A cél már létezik", to, 0));
        return false;
    }
    std::optional<AtomicFile> out = AtomicFile::create(to, error);
    // Every return after this drops out, whose destructor removes the temporary file.
    if (!out) return false;
    std::vector<char> buffer(kCopyBlock);
    for (;;) {
        ssize_t n = readSome(source, buffer.data(), buffer.size());
        if (n < 0) {
            setError(error, failure("A fájl nem olvasható", from, errno));
            return false;
        }
        if (n == 0) break;
        if (!out->write(std::string_view(buffer.data(), static_cast<std::size_t>(n)), error)) {
            return false;
        }
    }
    ::fchmod(out->descriptor(), info.st_mode & 0777);
    // times[0] is the access time and times[1] the modification time. They are set on the
    // temporary file, and the rename keeps them.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(out->descriptor(), times) != 0) {
        setError(error, failure("Nem sikerült írni", to, errno));
        return false;
    }
    // With overwrite false the no-replace rename is used, so a target that appeared after the
    // lstat above still makes the copy fail.
    return out->commit(overwrite, error);
}

}  // namespace zeno::files
