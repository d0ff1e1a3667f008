// The start of the main program, up to the moment its main window is created:
//   1. options: the zeno.ini conversion, the user options read, written back and read again;
//   2. the required outside libraries;
//   3. the program version;
//   4. the encryption program's self test;
//   5. the operating mode and the organisation.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "shell/operating_mode.h"
#include "shell/user_options.h"
#include "shell/zeno_ini.h"

namespace zeno::shell {

// The outside libraries the program refuses to run without, in the order they are checked.
inline constexpr const char* kRequiredLibraries[] = {"libpdfenc.so", "libeuvat.so"};

// Everything the rest of the program needs to know about its start.
struct StartupState {
    std::filesystem::path programFolder;
    ZenoIni ini;
    UserOptions options;
    OperatingMode mode;
    std::string ProgramVersion;
    bool TestMode = false;    // a file "teszt" in the program folder
    bool PublicMode = false;  // [Options] Publikus
    LegacyConversion conversion;
};

// The shared services of the shell.
struct ShellServices {
    reg::Store& registry;
    Interaction& ui;
    const SystemContext& system;
};

class Startup {
  public:
    Startup(std::filesystem::path programFolder, ShellServices services);

    // Step 1. Answers the options as read after the write-back.
    void initOptions();
    // Step 2: false, after the message, when a required library is missing.
    bool checkRequiredLibraries();
    // Step 4: runs "zarvex/zarvex -cmd test" when present; a failure, a non-zero exit or a run
    // longer than `timeout` shows the warning unless it was switched off. Answers whether the
    // encryption program works (false when it is missing, too).
    bool runEncryptionSelfTest(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Step 5.
    void decideMode(const std::vector<std::string>& args);

    // The whole sequence; false when the program must end (missing library).
    bool run(const std::vector<std::string>& args);

    StartupState& state() { return state_; }

  private:
    ShellServices services_;
    StartupState state_;
};

}  // namespace zeno::shell
