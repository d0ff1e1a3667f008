// Recovery images survive being killed: `zenotool fill --recovery` (the form session the main
// window uses) saves the demo form, then types one income after another, keeping its image after
// each, and is killed with SIGKILL at a random moment. After every round the image left behind
// reads whole (one version, never a mix), is offered as the start-up does (its owner ended), and
// restores a form that holds at least every income whose image the run had reported written;
// the saved data file is never touched. ZENO_KILL_ROUNDS sets the rounds (a few by default; the
// long run is scripts/recovery-kill-rounds).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "form/form_model.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "shell/form_session.h"
#include "shell/recovery_image.h"
#include "shell/user_options.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEdits = 60;

struct Child {
    pid_t pid = -1;
    int output = -1;  // the read end of its stdout
};

Child start(const std::vector<std::string>& args) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(pipeEnds[1], 1);
        ::dup2(null, 2);
        ::close(pipeEnds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    return {pid, pipeEnds[0]};
}

// Everything the child has written so far.
void drain(int fd, std::string& into) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        into.append(buffer, static_cast<std::size_t>(n));
}

// The incomes whose image the run reported written: "recovery <file>" lines after the save.
int reportedWrites(const std::string& output) {
    int count = 0;
    for (std::size_t at = output.find("\nrecovery Z0101"); at != std::string::npos;
         at = output.find("\nrecovery Z0101", at + 1))
        ++count;
    return count;
}

std::string income(int edit) {
    return std::to_string(edit) + "000";
}

TEST(RecoveryKill, ImageIsWholeOfferedAndHoldsEveryReportedEdit) {
    test::TempDir dir;
    const std::string tool = ZENOTOOL;
    const fs::path form = dir / "Z0101.bev";
    fs::copy_file(fs::path(ZENO_PROG_DIR) / "bev" / "Z0101.bev", form);
    fs::copy_file(fs::path(ZENO_PROG_DIR) / "bev" / "Z0101.alg", dir / "Z0101.alg");
    std::string script = "focus nev\ntype Teszt Elek\nleave\nsave\n";
    for (int edit = 1; edit <= kEdits; ++edit)
        script += "focus bevetel\ntype " + income(edit) + "\nleave\nrecovery\n";
    test::writeFile(dir / "edits.keys", script);
    const fs::path recovery = dir / "recovery";
    const std::vector<std::string> args = {
        tool,         "fill",           form.string(), "--keys", (dir / "edits.keys").string(),
        "--recovery", recovery.string()};

    // One whole run measures how long the edits take.
    const auto started = Clock::now();
    Child whole = start(args);
    ASSERT_GT(whole.pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(whole.pid, &status, 0), whole.pid);
    ::close(whole.output);
    const auto length =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const char* roundsText = std::getenv("ZENO_KILL_ROUNDS");
    const int rounds = roundsText != nullptr ? std::max(1, std::atoi(roundsText)) : 4;
    std::mt19937 random(20261214);
    std::uniform_int_distribution<long long> delay(length.count() / 5, length.count());
    int killedWithImage = 0;
    for (int round = 0; round < rounds; ++round) {
        fs::remove_all(recovery);
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().extension() == ".dat" || entry.path().extension() == ".lck")
                fs::remove(entry.path());
        }
        Child child = start(args);
        ASSERT_GT(child.pid, 0);
        std::string output;
        std::string savedBytes;
        fs::path dataFile;
        const auto killAt = Clock::now() + std::chrono::microseconds(delay(random));
        while (Clock::now() < killAt) {
            drain(child.output, output);
            // Once the first image is reported, the save before it has ended: its bytes.
            if (dataFile.empty() && reportedWrites(output) > 0) {
                for (const auto& entry : fs::directory_iterator(dir.path())) {
                    if (entry.path().extension() == ".dat") dataFile = entry.path();
                }
                ASSERT_FALSE(dataFile.empty()) << "round " << round;
                savedBytes = test::readFile(dataFile);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(child.pid, SIGKILL);
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        drain(child.output, output);
        ::close(child.output);
        const int reported = reportedWrites(output);
        if (!dataFile.empty()) {
            EXPECT_EQ(test::readFile(dataFile), savedBytes) << "round " << round;
        }

        const std::vector<RecoveryEntry> listed = listRecoveryImages(recovery);
        for (const RecoveryEntry& entry : listed) {
            ASSERT_TRUE(entry.read.ok) << "round " << round << ": " << entry.file;
            EXPECT_FALSE(entry.ownerAlive) << "round " << round;
        }
        if (reported == 0) continue;
        const std::vector<RecoveryEntry> offers = recoveryOffers(recovery);
        ASSERT_EQ(offers.size(), 1u) << "round " << round;
        ++killedWithImage;

        FixedSystemContext system;
        system.instant = std::chrono::system_clock::now();
        RecordingInteraction ui;
        UserOptions options;
        options.AlwaysQuerySave = false;
        FormSessionSettings settings;
        settings.programFolder = dir.path();
        settings.dataDir = dir.path();
        settings.programVersion = "2.45.0";
        settings.startTemplate = form;
        settings.recoveryFolder = dir / "restored";
        FormSession session(settings, options, ui, system);
        ASSERT_TRUE(session.restoreRecovery(offers[0].file)) << "round " << round;
        form::TNY& model = session.viewParts().form;
        const std::string restored = model.fieldValue(*model.fieldByVid("bevetel"));
        int edit = 0;
        for (int k = 1; k <= kEdits; ++k) {
            if (restored == income(k)) edit = k;
        }
        EXPECT_GE(edit, reported) << "round " << round << ": " << restored;
        EXPECT_TRUE(session.modified());
        session.closeForm();
    }
    std::cout << "rounds killed with an image to offer: " << killedWithImage << " of " << rounds
              << '\n';
}

}  // namespace
}  // namespace zeno::shell
