/*
 * Runs the shell's start sequence against one StartupState that each step fills for the next. The
 * options and the ini come first because the self-test warning switch and the mode decision read
 * state_.options and state_.ini. run() calls the steps in a fixed order and stops only when a
 * required library is missing; a failed self test never stops the start. ShellServices holds
 * references, so the registry and user interface must outlive this object.
 */
#include "shell/startup.h"

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_codec.h"
#include "shell/program_version.h"

namespace zeno::shell {

Startup::Startup(std::filesystem::path programFolder, ShellServices services)
    : services_(services) {
    state_.programFolder = std::move(programFolder);
}

void Startup::initOptions() {
    const auto iniPath = zenoIniPath(state_.programFolder);
    UserOptions& options = state_.options;
    // The signature folder default is seeded before the legacy conversion and the registry read,
    // both of which receive the options after it.
    options.digitalis_alairas_kvt = UserOptions::defaultSignatureFolder(services_.registry);
    state_.conversion = convertLegacyOptions(iniPath, options);
    // A failed conversion does not stop the start: the warning ends with the conversion's own
    // error text, and the options go on from defaults and the registry.
    if (!state_.conversion.saved) {
        services_.ui.warning(text::W("A zeno.ini nem olvasható vagy nem írható, a program az "
                                     "alapbeállításokkal folytatja. A korábbi állomány "
                                     "változatlan maradt.\r") +
                             state_.conversion.error);
    }
    // The options are read, written back in authority mode, then read again, so the options kept
    // afterwards are the ones the store gives back after the write-back.
    options.read(services_.registry);
    options.write(services_.registry, /*authorityMode=*/true);
    options.read(services_.registry);
    // A damaged settings file set aside, or settings another program holds: said once here.
    for (const std::string& notice : services_.registry.takeNotices()) services_.ui.warning(notice);

    // The ini is loaded again after the conversion, so the later steps see the file as the
    // conversion left it.
    state_.ini = ZenoIni::read(IniFile::load(iniPath).value);
    state_.PublicMode = state_.ini.Publikus;
    std::error_code ec;
    // Only the existence of an entry named "teszt" counts, whatever its kind; an error while
    // checking leaves TestMode false.
    state_.TestMode = std::filesystem::exists(state_.programFolder / "teszt", ec);
}

bool Startup::checkRequiredLibraries() {
    for (const char* library : kRequiredLibraries) {
        std::error_code ec;
        // Libraries are checked in kRequiredLibraries order, and the first missing one ends the
        // check with its message, so at most one library is named per start.
        if (!std::filesystem::is_regular_file(state_.programFolder / library, ec)) {
            services_.ui.error(text::W("A(z) ") + library +
                               text::W(" futáshoz szükséges fájl hiányzik!\r A hiba elhárításához "
                                       "telepítse újra az ZENO-et!"));
            return false;
        }
    }
    return true;
}

bool Startup::runEncryptionSelfTest(std::chrono::milliseconds timeout) {
    const auto program = state_.programFolder / "zarvex" / "zarvex";
    std::error_code ec;
    // A missing program answers false without any message.
    if (!std::filesystem::is_regular_file(program, ec)) return false;
    // A program of 5'000'000 bytes or more, or one whose size can't be read, is never run and
    // silently counts as not working.
    if (std::filesystem::file_size(program, ec) >= 5'000'000 || ec) return false;

    process::Options runOptions;
    runOptions.timeoutMs = static_cast<int>(timeout.count());
    runOptions.hidden = true;
    runOptions.breathe = [this] { services_.ui.breathe(); };
    const process::Result result = process::run(program, {"-cmd", "test"}, runOptions);
    if (!result.started) {
        services_.ui.error(text::W("Hiba a kliens oldali titkosító meghívása során\r") +
                           files::textFromPath(program) + " -cmd test");
    }
    // The program works only when it started, finished inside the timeout and exited with 0; a run
    // that exits with 1, or is stopped at the 30-second default, answers false.
    const bool works = result.started && !result.timedOut && result.exitCode == 0;
    // The long notice is skipped once the user has switched it off; the start-failure error above
    // is shown either way.
    if (!works && !state_.options.Zeno_jre_error_no_query) {
        Notice notice;
        notice.caption = text::W("Figyelmeztetés");
        notice.title = "Figyelem!";
        notice.paragraphs = {
            text::W("A Java titkosító nem működőképes!"),
            text::W("Amennyiben Ön elektronikusan kívánja beküldeni bevallását, kérjük telepítse a "
                    "Java futtató környezetet az alábbi helyről:  "),
        };
        notice.linkText = state_.ini.encryptionInfoPage;
        notice.linkTarget = state_.ini.encryptionInfoPage;
        notice.paragraphs.push_back(
            text::W("vagy telepítse ismételten az ZENO-et nem Java titkosítóval (telepítéskor a "
                    "\"Java titkosító használata\" ne legyen bepipált állapotban)!"));
        notice.paragraphs.push_back(text::W(
            "Amennyiben Ön nem elektronikus bevalló, úgy nincs szüksége a titkosító program "
            "használatára, jelölje be hogy nem kéri újra megjeleníteni ezt a "
            "hibaüzenetet!"));
        notice.checkBoxText = text::W("Többet ne jelenjen meg ez az üzenet");
        notice.buttonText = "Rendben";
        const bool ticked = services_.ui.notice(notice);
        // The checkbox result is kept both in memory and in the registry; an unticked box writes
        // 0, so the notice returns at the next failing start.
        state_.options.Zeno_jre_error_no_query = ticked;
        services_.registry.write(reg::Root::CurrentUser, kOptionsKey, "Zeno_jre_error_no_query",
                                 reg::Value::dword(ticked ? 1 : 0));
    }
    return works;
}

void Startup::decideMode(const std::vector<std::string>& args) {
    state_.mode = decideOperatingMode(args, state_.programFolder, state_.ini.authorityNamespace,
                                      state_.options, services_.registry, services_.ui);
}

bool Startup::run(const std::vector<std::string>& args) {
    initOptions();
    if (!checkRequiredLibraries()) return false;
    // The version is read only after the library check, so a start that ends for a missing library
    // never reads it.
    state_.ProgramVersion = programVersion();
    // Its answer is not used here: an encryption program that does not work only warns.
    runEncryptionSelfTest();
    decideMode(args);
    return true;
}

}  // namespace zeno::shell
