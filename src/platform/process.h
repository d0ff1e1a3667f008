// Child processes: started from an argument list, never through a shell, and waited for while
// the user interface keeps breathing.
//
// Program paths and arguments are passed to the system as they are (bytes, UTF-8 on disk);
// convert engine texts with text::toUtf8 first.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zeno::process {

struct Options {
    // Working folder of the child; empty keeps the caller's.
    std::filesystem::path workingFolder;
    // Variables added to (or replacing those of) the caller's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // No output on the terminal: standard output and error go to /dev/null unless captured.
    bool hidden = false;
    // Collects standard output and error into the result (at most captureLimit bytes each;
    // the rest is read and dropped so that the child never blocks on a full pipe).
    bool captureOutput = false;
    std::size_t captureLimit = 16u * 1024 * 1024;
    // Milliseconds after which the child and its process group are killed; 0: no limit.
    int timeoutMs = 0;
    // Called at every poll of the wait (every 50 ms), so that the UI can process its events.
    std::function<void()> breathe;
};

struct Result {
    bool started = false;
    int exitCode = -1;      // the child's exit status; -1 when it ended by a signal or never ran
    int signal = 0;         // the signal that ended it, 0 when it exited
    bool timedOut = false;  // killed after Options::timeoutMs
    std::string error;      // Windows-1250; empty when the child ran and exited by itself
    std::string standardOutput;
    std::string standardError;
};

// Runs `program` with `arguments` (argv[1...]) and waits for it. A program name without "/"
// is looked up in the caller's PATH (not in Options::environment); a relative path with "/"
// is taken from the caller's working folder, not the child's.
// Standard input is /dev/null. The child leads a process group of its own.
Result run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
           const Options& options = {});

// Opens a document or web address with the desktop's handler: `xdg-open <target>` started
// detached (own session, no terminal output) and not waited for. False when it could not be
// started. A target beginning with "-" is passed as "./-..." so that it is never an option.
bool openWithDesktop(const std::string& target, std::string* error = nullptr);

}  // namespace zeno::process
