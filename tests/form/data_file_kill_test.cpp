// Saving survives being killed: `zenotool fill ... -o` is killed with SIGKILL at random moments
// around its save, 100 times, alternating between two scripts; after every round the data file
// is wholly one of the two saved versions (or not there yet), never anything in between. The
// lock files the killed runs leave behind are stale and taken over by the next run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts zenotool with the arguments, its output thrown away; answers the process id.
pid_t start(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int run(const std::vector<std::string>& args) {
    int status = 0;
    const pid_t pid = start(args);
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(DataFileKill, SaveIsWhollyOldOrNew) {
    zeno::test::TempDir dir;
    const std::string tool = ZENOTOOL;
    const std::string form = (dir / "Z0101.bev").string();
    ASSERT_EQ(run({tool, "pack", ZENO_SOURCE_DIR "/forms/Z0101/Z0101.bev.txt", "-o", form}), 0);
    const std::string scriptA = ZENO_SOURCE_DIR "/tests/form/fixtures/data_file/golden.keys";
    const std::string scriptB = (dir / "b.keys").string();
    zeno::test::writeFile(scriptB,
                          zeno::test::readFile(scriptA) + "page 01\nset iktatoszam B-2026\n");

    const auto fill = [&](const std::string& script, const fs::path& out) {
        return std::vector<std::string>{tool,
                                        "fill",
                                        form,
                                        "--keys",
                                        script,
                                        "-o",
                                        out.string(),
                                        "--clock",
                                        "2026.01.15 10:30:00",
                                        "--program-version",
                                        "2.45.0"};
    };
    const auto started = Clock::now();
    ASSERT_EQ(run(fill(scriptA, dir / "a.dat")), 0);
    ASSERT_EQ(run(fill(scriptB, dir / "b.dat")), 0);
    const auto whole = (Clock::now() - started) / 2;
    const std::string versionA = zeno::test::readFile(dir / "a.dat");
    const std::string versionB = zeno::test::readFile(dir / "b.dat");
    ASSERT_NE(versionA, versionB);

    const fs::path target = dir / "adat.dat";
    std::mt19937 random(20260115);
    // Mostly late in the run, where the save is; some runs finish before the kill.
    std::uniform_int_distribution<long long> delay(
        std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 3 / 10,
        std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 12 / 10);
    int killed = 0;
    for (int round = 0; round < 100; ++round) {
        const pid_t pid = start(fill(round % 2 == 0 ? scriptA : scriptB, target));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFSIGNALED(status)) ++killed;
        if (!fs::exists(target)) continue;
        const std::string now = zeno::test::readFile(target);
        ASSERT_TRUE(now == versionA || now == versionB)
            << "round " << round << ": " << now.size() << " bytes";
    }
    std::cout << "runs killed before they ended: " << killed << " of 100\n";

    // After all that, a save goes through: the stale lock is taken over.
    ASSERT_EQ(run(fill(scriptB, target)), 0);
    EXPECT_EQ(zeno::test::readFile(target), versionB);
    EXPECT_FALSE(fs::exists(dir / "adat.lck"));
}

}  // namespace
