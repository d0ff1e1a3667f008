/*
 * Starts child programs with posix_spawnp and waits for them. run builds argv and a merged
 * environment, puts the child in its own process group with stdin from /dev/null and, on request,
 * pipes for stdout and stderr, then polls waitpid every 50 ms while reading output, calling the
 * breathe callback and checking the timeout, before filling a Result. ChildGuard kills and reaps
 * the child when the wait loop is left by an exception. openWithDesktop launches xdg-open in a new
 * session with all output discarded and reaps it from a detached thread. SpawnSetup holds the
 * spawn attributes and file actions that both launch paths share.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::process {

namespace fs = std::filesystem;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// The attributes every child gets: default handling of every signal (an ignored SIGPIPE of
// ours must not be inherited) and no blocked signals.
class SpawnSetup {
  public:
    // `flags` adds the caller's spawn flags (process group or session) to the two signal flags set
    // here.
    explicit SpawnSetup(short flags) {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
        sigset_t none;
        sigset_t all;
        ::sigemptyset(&none);
        ::sigfillset(&all);
        ::sigdelset(&all, SIGKILL);
        ::sigdelset(&all, SIGSTOP);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setsigdefault(&attributes, &all);
        ::posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK |
                                                                   POSIX_SPAWN_SETSIGDEF));
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The open happens in the child, replacing `fd` there before the program runs.
    void toDevNull(int fd, int mode) {
        ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", mode, 0);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// The pointers point into the strings' buffers, so `texts` must outlive the result and stay
// unmodified; the trailing nullptr ends the list as exec requires.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Drops every inherited entry whose name matches an addition and appends the additions in order,
// so PATH given as an addition replaces the inherited PATH.
std::vector<std::string> mergedEnvironment(
    const std::vector<std::pair<std::string, std::string>>& additions) {
    std::vector<std::string> result;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [addedName, value] : additions) replaced = replaced || addedName == name;
        if (!replaced) result.emplace_back(text);
    }
    for (const auto& [name, value] : additions) result.push_back(name + "=" + value);
    return result;
}

// One captured output stream: the read end of its pipe and what was read so far.
struct Capture {
    int readEnd = -1;
    int writeEnd = -1;
    std::string text;

    Capture() = default;
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() {
        closeWriteEnd();
        if (readEnd >= 0) ::close(readEnd);
    }

    bool open() {
        int ends[2];
        // O_CLOEXEC keeps the original pipe ends out of the child; the dup2 onto stdout and stderr
        // gives the child its own copies.
        if (::pipe2(ends, O_CLOEXEC) != 0) return false;
        readEnd = ends[0];
        writeEnd = ends[1];
        ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) | O_NONBLOCK);
        return true;
    }
    // The parent must drop its write end after the spawn, or the stream never reaches its end.
    void closeWriteEnd() {
        if (writeEnd >= 0) ::close(writeEnd);
        writeEnd = -1;
    }
    // Reads what the pipe holds now; at the end of the stream the pipe is closed.
    void readAvailable(std::size_t limit) {
        char buffer[16384];
        while (readEnd >= 0) {
            ssize_t n = ::read(readEnd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // End of stream, or any error other than EAGAIN, closes the read end; EAGAIN only
            // means nothing more is there yet.
            if (n <= 0) {
                if (n == 0 || errno != EAGAIN) {
                    ::close(readEnd);
                    readEnd = -1;
                }
                return;
            }
            // Reading continues past the limit so the pipe keeps draining and the child is not
            // blocked on a full pipe; bytes beyond the limit are discarded.
            std::size_t room = limit > text.size() ? limit - text.size() : 0;
            text.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        }
    }
};

// Waits up to one poll interval, reading whatever output arrives meanwhile.
void waitOneInterval(Capture* captures, std::size_t count, std::size_t limit) {
    // Room for two entries: stdout and stderr are the only captures.
    pollfd fds[2];
    nfds_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (captures[i].readEnd >= 0) fds[used++] = pollfd{captures[i].readEnd, POLLIN, 0};
    }
    // With no open stream (output not captured, or both ended) this is just a pause.
    if (used == 0) {
        std::this_thread::sleep_for(kPollInterval);
        return;
    }
    ::poll(fds, used, static_cast<int>(kPollInterval.count()));
    // Every capture is read after the poll whatever it returned; the non-blocking reads make this
    // harmless, and a closed capture is skipped.
    for (std::size_t i = 0; i < count; ++i) captures[i].readAvailable(limit);
}

// Kills and reaps a child that its waiter abandons (a breathe callback that throws).
struct ChildGuard {
    pid_t pid;
    bool reaped = false;
    ~ChildGuard() {
        if (reaped) return;
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
};

std::string processFailure(std::string_view whatUtf8, const fs::path& program, int errorNumber) {
    std::string text = text::W(whatUtf8) + ": " + files::textFromPath(program);
    if (errorNumber != 0) text += " (" + files::osErrorText(errorNumber) + ")";
    return text;
}

}  // namespace

Result run(const fs::path& program, const std::vector<std::string>& arguments,
           const Options& options) {
    Result result;
    // A relative path with a folder part is meant from here, not from the child's folder.
    fs::path executable = program;
    // A bare name such as "tool" is left as is so that posix_spawnp searches PATH for it.
    if (executable.is_relative() && program.string().find('/') != std::string::npos) {
        std::error_code ec;
        executable = fs::absolute(program, ec);
    }
    std::vector<std::string> argvTexts{executable.string()};
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointersTo(argvTexts);
    std::vector<std::string> envTexts = mergedEnvironment(options.environment);
    std::vector<char*> envp = pointersTo(envTexts);

    // Process group 0 makes the child the leader of a new group, so kill(-pid) later reaches its
    // descendants in that group too.
    SpawnSetup setup(POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&setup.attributes, 0);
    setup.toDevNull(STDIN_FILENO, O_RDONLY);
    Capture captures[2];
    if (options.captureOutput) {
        if (!captures[0].open() || !captures[1].open()) {
            // errno here comes from the failed pipe2.
            result.error = processFailure("A program nem indítható", program, errno);
            return result;
        }
        ::posix_spawn_file_actions_adddup2(&setup.actions, captures[0].writeEnd, STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(&setup.actions, captures[1].writeEnd, STDERR_FILENO);
    } else if (options.hidden) {
        setup.toDevNull(STDOUT_FILENO, O_WRONLY);
        setup.toDevNull(STDERR_FILENO, O_WRONLY);
    }
    if (!options.workingFolder.empty()) {
        ::posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingFolder.c_str());
    }

    pid_t pid = 0;
    int spawnError = ::posix_spawnp(&pid, executable.c_str(), &setup.actions, &setup.attributes,
                                    argv.data(), envp.data());
    // Done on success and failure alike, so the parent holds no write end and sees end of stream
    // once the child side closes.
    for (Capture& capture : captures) capture.closeWriteEnd();
    if (spawnError != 0) {
        result.error = processFailure("A program nem indítható", program, spawnError);
        return result;
    }
    result.started = true;

    // From here on the child is killed and reaped if anything leaves this function early.
    ChildGuard guard{pid};
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // EINTR simply retries; any other error means the child cannot be waited for.
        if (done < 0 && errno != EINTR) {
            guard.reaped = true;  // nothing left to reap (someone else collected it)
            result.error = processFailure("A program állapota nem kérdezhető le", program, errno);
            return result;
        }
        // A timeout of zero or less means waiting without limit.
        if (options.timeoutMs > 0 && std::chrono::steady_clock::now() - start >=
                                         std::chrono::milliseconds(options.timeoutMs)) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            // A blocking wait after SIGKILL collects the status so no zombie is left.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.timedOut = true;
            break;
        }
        // A breathe callback that throws leaves the loop, and ChildGuard then kills and reaps the
        // child.
        if (options.breathe) options.breathe();
        waitOneInterval(captures, 2, options.captureLimit);
    }
    // The child has been reaped on every path reaching here, so the guard must not kill or wait
    // again.
    guard.reaped = true;

    // What the child wrote before it ended is in the pipes; a grandchild that keeps them open
    // must not hold us here, so read only what is there.
    for (Capture& capture : captures) capture.readAvailable(options.captureLimit);
    result.standardOutput = std::move(captures[0].text);
    result.standardError = std::move(captures[1].text);

    // A timed-out child is reported as killed by SIGKILL; otherwise the status gives either an
    // exit code or the terminating signal.
    if (result.timedOut) {
        result.signal = SIGKILL;
        result.error = processFailure("A program nem fejeződött be időben", program, 0);
    } else if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.error = processFailure("A program jelzéssel leállt", program, 0) + " (" +
                       std::to_string(result.signal) + ")";
    }
    return result;
}

bool openWithDesktop(const std::string& target, std::string* error) {
    const fs::path opener = "xdg-open";
    if (target.empty()) {
        if (error != nullptr) *error = processFailure("Nincs megnyitandó cél", opener, 0);
        return false;
    }
    // A target starting with "-" gets "./" in front so xdg-open cannot take it for an option: "-x"
    // becomes "./-x".
    std::vector<std::string> argvTexts{opener.string(),
                                       target.front() == '-' ? "./" + target : target};
    std::vector<char*> argv = pointersTo(argvTexts);

    // A new session detaches the opener from our terminal and process group.
    SpawnSetup setup(POSIX_SPAWN_SETSID);
    setup.toDevNull(STDIN_FILENO, O_RDONLY);
    setup.toDevNull(STDOUT_FILENO, O_WRONLY);
    setup.toDevNull(STDERR_FILENO, O_WRONLY);
    pid_t pid = 0;
    int spawnError = ::posix_spawnp(&pid, opener.c_str(), &setup.actions, &setup.attributes,
                                    argv.data(), environ);
    if (spawnError != 0) {
        if (error != nullptr)
            *error = processFailure("A program nem indítható", opener, spawnError);
        return false;
    }
    // Not waited for here; collected when it ends, so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace zeno::process
