// Small helpers of the platform tests: an environment variable set for one test and running a
// piece of a test in a forked child, beside the shared scratch folder and file helpers.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "test_support.h"

namespace zeno::testing {

// A fresh folder under the temporary folder, removed with everything in it at the end.
using TempFolder = zeno::test::TempDir;

// Sets (or with nullopt unsets) an environment variable until the end of the scope.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        apply(value);
    }
    ~ScopedEnv() { apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void apply(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    std::string name_;
    std::optional<std::string> old_;
};

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    zeno::test::writeFile(file, bytes);
}

inline std::string readBytes(const std::filesystem::path& file) {
    return zeno::test::readFile(file);
}

// Runs `body` in a forked child and answers its exit code (-1 when it did not exit normally).
// The child never returns into the test framework.
inline int exitCodeInChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace zeno::testing
