#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno {

namespace fs = std::filesystem;

namespace {

// A lock held by nobody but someone looking at it (a shared probe) clears within moments;
// an acquire waits for that this many times before it gives up.
constexpr int kAcquireAttempts = 50;
// A new holder writes its text right after taking the lock; a reader that finds the text
// incomplete looks again this many times.
constexpr int kReadAttempts = 20;
constexpr auto kPause = std::chrono::milliseconds(5);
// The longest user name a data-file lock holds (readText reads 4,096 bytes).
constexpr std::size_t kMaxUserName = 1024;
constexpr std::string_view kNotALock =
    "Nem sikerült zárolni, a zárolófájl helyén más fájl van, nem írható felül";

void setError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

std::string lockFailure(std::string_view whatUtf8, const fs::path& file, int errorNumber) {
    std::string text = text::W(whatUtf8) + ": " + files::textFromPath(file);
    if (errorNumber != 0) text += " (" + files::osErrorText(errorNumber) + ")";
    return text;
}

bool sameFile(int fd, const fs::path& path) {
    struct stat mine {};
    struct stat atPath {};
    return ::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &atPath) == 0 &&
           mine.st_dev == atPath.st_dev && mine.st_ino == atPath.st_ino;
}

std::string readText(int fd) {
    std::string text(4096, '\0');
    ssize_t n;
    do {
        n = ::pread(fd, text.data(), text.size(), 0);
    } while (n < 0 && errno == EINTR);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// "user\nhost\npid\n"; a CR before a line end (a hand-edited file) is dropped.
LockHolder parseHolder(std::string_view text, bool* complete) {
    LockHolder holder;
    std::string_view lines[3];
    int count = 0;
    while (count < 3) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) break;
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines[count++] = line;
        text.remove_prefix(end + 1);
    }
    *complete = count == 3;
    if (count > 0) holder.user = std::string(lines[0]);
    if (count > 1) holder.host = std::string(lines[1]);
    if (count > 2) {
        long pid = 0;
        auto [ptr, ec] = std::from_chars(lines[2].data(), lines[2].data() + lines[2].size(), pid);
        if (ec == std::errc() && ptr == lines[2].data() + lines[2].size()) holder.pid = pid;
    }
    return holder;
}

// The u16 L (little-endian) that opens the data-file lock layout.
std::size_t lengthField(std::string_view text) {
    return static_cast<std::size_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::size_t>(static_cast<unsigned char>(text[1])) << 8;
}

// u16 L, then L bytes: the user name up to its zero byte.
LockHolder parseUserName(std::string_view text, bool* complete) {
    LockHolder holder;
    *complete = false;
    if (text.size() < 2) return holder;
    const std::size_t length = lengthField(text);
    std::string_view name = text.substr(2, length);
    *complete = name.size() == length;
    const std::size_t zero = name.find('\0');
    holder.user = std::string(name.substr(0, zero));
    return holder;
}

std::string contentText(const LockHolder& holder, LockContent content) {
    if (content == LockContent::HolderText) {
        return holder.user + "\n" + holder.host + "\n" + std::to_string(holder.pid) + "\n";
    }
    // The length counts the zero byte; a name is cut to what a reader takes in one read.
    const std::string name = holder.user.substr(0, holder.user.find('\0')).substr(0, kMaxUserName);
    const std::size_t length = name.size() + 1;
    std::string text;
    text += static_cast<char>(length & 0xFF);
    text += static_cast<char>(length >> 8);
    text += name;
    text += '\0';
    return text;
}

// The holder text of a lock that someone holds.
LockHolder readHolder(int fd, LockContent content) {
    for (int attempt = 1;; ++attempt) {
        bool complete = false;
        const std::string text = readText(fd);
        LockHolder holder = content == LockContent::HolderText ? parseHolder(text, &complete)
                                                               : parseUserName(text, &complete);
        if (complete || attempt >= kReadAttempts) return holder;
        std::this_thread::sleep_for(kPause);
    }
}

// Whether an existing file may be taken over as a lock: empty (a holder that died before it
// wrote), or in the layout of `content`. Anything else is somebody's file.
bool isLockLayout(std::string_view text, LockContent content) {
    if (text.empty()) return true;
    if (content == LockContent::UserName)
        return text.size() >= 3 && text.size() == 2 + lengthField(text) && text.back() == '\0';
    // "user\nhost\npid\n" and what a longer earlier text left after it: the third line a number.
    bool complete = false;
    parseHolder(text, &complete);
    if (!complete) return false;
    std::size_t start = 0;
    for (int line = 0; line < 2; ++line) start = text.find('\n', start) + 1;
    std::string_view pid = text.substr(start, text.find('\n', start) - start);
    if (!pid.empty() && pid.back() == '\r') pid.remove_suffix(1);
    return !pid.empty() &&
           std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Opens what is already at a lock path, without following a link or blocking on a FIFO;
// -1 with errno set, or with `notLock` set when it is no file a lock could be (not regular, or
// linked from elsewhere, or too long).
int openExisting(const fs::path& file, int flags, bool* notLock) {
    *notLock = false;
    int fd = ::open(file.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        info.st_size > 4096) {
        ::close(fd);
        *notLock = true;
        return -1;
    }
    return fd;
}

bool writeHolder(int fd, const LockHolder& holder, LockContent content) {
    const std::string text = contentText(holder, content);
    if (::ftruncate(fd, 0) != 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

LockFile::LockFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}

LockFile::LockFile(LockFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

LockFile::~LockFile() {
    release();
}

std::optional<LockFile> LockFile::acquire(const fs::path& file, const LockHolder& holder,
                                          LockHolder* current, std::string* error,
                                          LockContent content) {
    for (int attempt = 0; attempt < kAcquireAttempts; ++attempt) {
        // A new lock file is created, never opened over something that is there.
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        const bool created = fd >= 0;
        if (!created && errno == EEXIST) {
            bool notLock = false;
            fd = openExisting(file, O_RDWR, &notLock);
            if (notLock) {
                setError(error, lockFailure(kNotALock, file, 0));
                return std::nullopt;
            }
            if (fd < 0 && errno == ENOENT) continue;  // released in the meantime
        }
        if (fd < 0) {
            setError(error, lockFailure("Nem sikerült zárolni", file, errno));
            return std::nullopt;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int reason = errno;
            if (reason != EWOULDBLOCK) {
                ::close(fd);
                setError(error, lockFailure("Nem sikerült zárolni", file, reason));
                return std::nullopt;
            }
            // A shared lock can be had while only someone looking (holderOf) is there; it
            // cannot while a holder keeps its exclusive lock.
            if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
                ::flock(fd, LOCK_UN);
                ::close(fd);
                std::this_thread::sleep_for(kPause);
                continue;
            }
            LockHolder found = readHolder(fd, content);
            ::close(fd);
            setError(error, lockFailure("A zárolást más tartja", file, 0));
            if (current != nullptr) *current = std::move(found);
            return std::nullopt;
        }
        // Locked, but the file may have been released (deleted) by its holder between our open
        // and our lock, and the path may already name a newer lock file: start again then.
        if (!sameFile(fd, file)) {
            ::close(fd);
            continue;
        }
        // Nobody holds it: a lock left by a holder that is gone is taken over; any other file
        // is not ours to rewrite.
        if (!created && !isLockLayout(readText(fd), content)) {
            ::flock(fd, LOCK_UN);
            ::close(fd);
            setError(error, lockFailure(kNotALock, file, 0));
            return std::nullopt;
        }
        if (!writeHolder(fd, holder, content)) {
            int reason = errno;
            ::unlink(file.c_str());
            ::close(fd);
            setError(error, lockFailure("Nem sikerült zárolni", file, reason));
            return std::nullopt;
        }
        return LockFile(file, fd);
    }
    setError(error, lockFailure("Nem sikerült zárolni", file, EBUSY));
    return std::nullopt;
}

std::optional<LockHolder> LockFile::holderOf(const fs::path& file, LockContent content) {
    bool notLock = false;
    int fd = openExisting(file, O_RDONLY, &notLock);
    if (fd < 0) return std::nullopt;
    std::optional<LockHolder> holder;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);  // nobody holds it: missing holder, stale file
    } else if (errno == EWOULDBLOCK) {
        holder = readHolder(fd, content);
    }
    ::close(fd);
    return holder;
}

void LockFile::release() {
    if (fd_ < 0) return;
    // Delete while still locked, so that nobody takes the lock on a file about to vanish; and
    // only our own file: a path that names another file now belongs to someone else.
    if (sameFile(fd_, path_)) ::unlink(path_.c_str());
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace zeno
