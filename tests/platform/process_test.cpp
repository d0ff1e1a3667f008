/*
 * Tests process::run, which starts a program from a list of arguments and reports how it ended,
 * and openWithDesktop, which hands one target to xdg-open. Options control capture of output with
 * a size limit, hiding output, the working folder, extra environment entries, a time-out and a
 * breathe callback that runs while waiting. Many cases use /bin/sh scripts that write a pid to a
 * file. The parent uses that pid to check through waitpid and /proc that children and
 * grandchildren really ended and were reaped.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform_test_support.h"

namespace zeno::process {
namespace {

namespace fs = std::filesystem;
using zeno::testing::readBytes;
using zeno::testing::ScopedEnv;
using zeno::testing::TempFolder;
using zeno::testing::writeBytes;

// Capture options with a bounded wait, shared by the tests that read output.
Options captured() {
    Options options;
    options.captureOutput = true;
    options.timeoutMs = 20000;  // a hang fails the test instead of blocking the run
    return options;
}

TEST(Process, ExitCodesArePassedOn) {
    // 255 is the highest exit status a process can report.
    for (int code : {0, 1, 42, 255}) {
        Result result = run("/bin/sh", {"-c", "exit " + std::to_string(code)});
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.exitCode, code);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.error, "");
    }
    // A name without a slash is searched for in PATH.
    Result found = run("true", {});  // looked up in PATH
    EXPECT_TRUE(found.started);
    EXPECT_EQ(found.exitCode, 0);
}

TEST(Process, ArgumentsReachTheProgramUnchanged) {
    // Characters a shell would interpret, an empty argument, a line break and raw non-UTF-8 bytes;
    // any quoting or word splitting on the way would change them.
    const std::vector<std::string> arguments = {
        "a b",         "\"quoted\"",       "it's",   "$HOME",       "*",          "",
        "back\\slash", "semi;colon|pipe&", "`date`", "line\nbreak", "\xE1rv\xEDz"};
    // printf reuses its format for every argument, so "%s|" prints each argument followed by a
    // bar.
    std::vector<std::string> printfArguments{"%s|"};
    printfArguments.insert(printfArguments.end(), arguments.begin(), arguments.end());
    Result result = run("printf", printfArguments, captured());
    ASSERT_TRUE(result.started) << result.error;
    std::string expected;
    for (const std::string& argument : arguments) expected += argument + "|";
    EXPECT_EQ(result.standardOutput, expected);
}

TEST(Process, MissingProgramIsNotStarted) {
    TempFolder folder;
    writeBytes(folder / "not-executable", "#!/bin/sh\n");
    // A name not in PATH, a missing path, a file without execute permission and a folder: none
    // starts, and each gives an error text and exit code -1.
    for (const fs::path& program : {fs::path("zeno-no-such-program"), folder / "missing",
                                    folder / "not-executable", folder.path()}) {
        Result result = run(program, {"x"});
        EXPECT_FALSE(result.started) << program;
        EXPECT_FALSE(result.error.empty()) << program;
        EXPECT_EQ(result.exitCode, -1);
    }
    Options badFolder;
    badFolder.workingFolder = folder / "no-such-folder";
    // A missing working folder also prevents the start.
    EXPECT_FALSE(run("true", {}, badFolder).started);
}

TEST(Process, TimeOutKillsTheWholeProcessGroup) {
    TempFolder folder;
    const fs::path pidFile = folder / "grandchild.pid";
    Options options;
    options.timeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    // The shell starts a grandchild and waits for it; both must die.
    Result result =
        run("/bin/sh", {"-c", "sleep 10 & echo $! > \"$0\"; wait", pidFile.string()}, options);
    // The shell writes the background sleep's pid ($!) to the file named by $0, the first argument
    // after the script, and then waits. The 300 ms time-out must end both processes.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_FALSE(result.error.empty());
    // The 5-second bound shows run did not wait out the 10-second sleep.
    EXPECT_LT(elapsed, std::chrono::seconds(5));

    const std::string grandchild = readBytes(pidFile);
    ASSERT_FALSE(grandchild.empty());
    // The state field in /proc/<pid>/stat comes after the command name in parentheses; rfind finds
    // the last ')', so a ')' inside the name does not mislead it.
    const fs::path stat = "/proc/" + grandchild.substr(0, grandchild.find('\n')) + "/stat";
    bool gone = false;
    // Up to 100 polls 20 ms apart, about 2 seconds, because the grandchild's death and its reaping
    // by an adopter happen apart from this process.
    for (int i = 0; i < 100 && !gone; ++i) {
        // Gone, or a zombie waiting for whoever adopted it.
        std::string text = readBytes(stat);
        std::size_t end = text.rfind(')');
        // end + 2 steps over ')' and the following space to reach the state letter; an empty read
        // is taken to mean the process is gone.
        gone = text.empty() || (end != std::string::npos && text.substr(end + 2, 1) == "Z");
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(gone);
}

TEST(Process, WaitBreathesWhileTheChildRuns) {
    int breaths = 0;
    Options options;
    // breathe is called again and again during the wait; half a second of sleep must give at least
    // two calls.
    options.breathe = [&breaths] { ++breaths; };
    Result result = run("sleep", {"0.5"}, options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_GE(breaths, 2);
}

TEST(Process, BreatheThatThrowsLeavesNoChildBehind) {
    TempFolder folder;
    const fs::path pidFile = folder / "child.pid";
    Options options;
    options.timeoutMs = 10000;
    // It throws once the child has written its pid, so the exception leaves run while the child is
    // still sleeping.
    options.breathe = [&pidFile] {
        if (!readBytes(pidFile).empty()) throw std::runtime_error("stop");
    };
    EXPECT_THROW(
        run("/bin/sh", {"-c", "echo $$ > \"$0\"; exec sleep 10", pidFile.string()}, options),
        std::runtime_error);
    // The child was killed and reaped on the way out.
    const pid_t child = std::stoi(readBytes(pidFile));
    // ECHILD shows the pid is no longer an unreaped child of this process, and the missing /proc
    // entry shows it is not alive.
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(child)));
}

TEST(Process, OutputIsCapturedHiddenOrLimited) {
    Result both = run("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, captured());
    EXPECT_EQ(both.exitCode, 3);
    EXPECT_EQ(both.standardOutput, "out\n");
    EXPECT_EQ(both.standardError, "err\n");

    // Standard input is empty, not the terminal.
    Result input = run("cat", {}, captured());
    EXPECT_EQ(input.exitCode, 0);
    EXPECT_EQ(input.standardOutput, "");

    // Beyond the limit the output is dropped but still read: the child does not block.
    Options limited = captured();
    limited.captureLimit = 1000;
    // A million zero bytes against a limit of 1000: exactly the first 1000 are kept, and the child
    // still finishes within the time-out.
    Result big = run("head", {"-c", "1000000", "/dev/zero"}, limited);
    EXPECT_EQ(big.exitCode, 0);
    EXPECT_FALSE(big.timedOut);
    EXPECT_EQ(big.standardOutput, std::string(1000, '\0'));

    TempFolder folder;
    Options hidden;
    hidden.hidden = true;
    // With output hidden nothing can be captured, so the script reads where its descriptors 1 and
    // 2 point through /proc/$$/fd and writes that to a file.
    Result quiet = run("/bin/sh",
                       {"-c",
                        "a=$(readlink /proc/$$/fd/1); b=$(readlink /proc/$$/fd/2); "
                        "printf '%s\\n%s\\n' \"$a\" \"$b\" > \"$0\"",
                        (folder / "where").string()},
                       hidden);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(readBytes(folder / "where"), "/dev/null\n/dev/null\n");
}

TEST(Process, WorkingFolderAndEnvironment) {
    TempFolder folder;
    Options options = captured();
    options.workingFolder = folder.path();
    // Both the new variable and the overriding HOME must reach the child.
    options.environment = {{"ZENO_TEST_VALUE", "value with spaces"}, {"HOME", "/nowhere"}};
    Result result =
        run("/bin/sh", {"-c", "pwd; echo \"$ZENO_TEST_VALUE\"; echo \"$HOME\""}, options);
    EXPECT_EQ(result.exitCode, 0);
    // Compared in canonical form, so a symbolic link in the temporary path does not affect what
    // pwd prints.
    EXPECT_EQ(result.standardOutput,
              fs::canonical(folder.path()).string() + "\nvalue with spaces\n/nowhere\n");
}

TEST(Process, SignalEndsTheChild) {
    // The shell kills itself with SIGTERM: the result reports the signal, exit code -1 and an
    // error text, but no time-out.
    Result result = run("/bin/sh", {"-c", "kill -TERM $$"}, captured());
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_FALSE(result.error.empty());
}

TEST(OpenWithDesktop, StartsXdgOpenWithTheTargetAsOneArgument) {
    TempFolder folder;
    const fs::path out = folder / "args";
    // A fake xdg-open, first in PATH, records its arguments. It writes a .part file and renames
    // it, so the polling loop never reads a half-written file.
    writeBytes(folder / "xdg-open",
               "#!/bin/sh\nprintf '%s|' \"$@\" > \"$ZENO_FAKE_OUT.part\"\n"
               "mv \"$ZENO_FAKE_OUT.part\" \"$ZENO_FAKE_OUT\"\n");
    ::chmod((folder / "xdg-open").c_str(), 0755);
    ScopedEnv path("PATH", folder.path().string() + ":/usr/bin:/bin");
    ScopedEnv sink("ZENO_FAKE_OUT", out.string());

    struct Case {
        std::string target;
        std::string argument;
    };
    // A target starting with '-' must arrive as ./-help.pdf so it cannot be taken as an option;
    // other targets, spaces and shell characters included, arrive as one unchanged argument.
    for (const Case& c :
         {Case{"https://example.org/a b?x=1&y=$HOME", ""}, Case{"/home/anna/bevallás 2025.pdf", ""},
          Case{"-help.pdf", "./-help.pdf"}}) {
        fs::remove(out);
        std::string error;
        ASSERT_TRUE(openWithDesktop(c.target, &error)) << error;
        // openWithDesktop can return before the fake has run, so the test polls for its output for
        // up to 250 × 20 ms = 5 seconds.
        for (int i = 0; i < 250 && !fs::exists(out); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(readBytes(out), (c.argument.empty() ? c.target : c.argument) + "|");
    }
}

TEST(OpenWithDesktop, FailsWithoutXdgOpen) {
    TempFolder folder;
    // PATH holds only an empty folder, so xdg-open cannot be found.
    ScopedEnv path("PATH", folder.path().string());
    std::string error;
    EXPECT_FALSE(openWithDesktop("https://example.org", &error));
    EXPECT_FALSE(error.empty());
    // An empty target also fails, here called without an error pointer.
    EXPECT_FALSE(openWithDesktop(""));
}

}  // namespace
}  // namespace zeno::process
