#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// u16 L, then L bytes: the user name up to its zero byte.
LockHolder parseUserName(std::string_view text, bool* complete) {
    LockHolder holder;
    *complete = false;
    if (text.size() < 2) return holder;
    const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(text[0])) |
                               static_cast<std::size_t>(static_cast<unsigned char>(text[1])) << 8;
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
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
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
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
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
