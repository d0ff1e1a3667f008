// The mailbox verbs, with scripted interaction (messages on stderr as "caption | text"; questions
// answered "Nem" unless --yes answers "Igen"). The mailbox is the one the registry store names
// (PostaDir); the program folder holds zeno.ini, zeno.asc, zeno.log and "kordon".
//   zenotool mark <adat.dat> [--signature] [--no-hand-over] [--yes]
//       marks the saved form for submission: prints the new data file and the encrypted file in
//       the outbox; exit 1 when the form's state did not change. --no-hand-over is the
//       developer run (the XML stays in the temporary folder), --signature prepares the form for
//       a digital signature.
//   zenotool poll [--data <DataDir>]
//       one poll; prints each transition ("KAT->ELK <path>"); exit 3 when another instance
//       holds "kordon", 4 when the outboxes are not there.
//   zenotool withdraw <adat.kat> [--yes]
//       withdraws the mark; prints the data file; exit 1 when it was refused.
//   zenotool gateway-sim <PostaDir> take|answer [--reject <text>|--malformed]
//                        [--secret-key <file>] [--watch <s>]
//       the gateway client's part for tests and the demo: "take" moves each waiting ".kr" of
//       KR/Kuldendo into <PostaDir>/szimulator when it is encrypted to the program key's
//       encryption subkey (else answers "0" at once); --secret-key decrypts it there too.
//       "answer" writes fogad/<name>.res for each taken package: "1" and a 10-digit barcode from
//       its SHA-1, or "0" and the text, or three lines (--malformed). --watch repeats both.
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

#include "form/data_file.h"
#include "platform/checksum.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/interaction.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/folders.h"
#include "shell/form_session.h"
#include "shell/mailbox_commands.h"
#include "shell/program_version.h"
#include "shell/user_options.h"
#include "shell/zeno_ini.h"
#include "submission/mailbox_files.h"
#include "submission/submission_state.h"
#include "tools/verbs.h"

namespace fs = std::filesystem;

namespace zeno::tool {
namespace {

using text::W;

void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

// Scripted answers: "Igen" to every question when asked to.
class AnsweringInteraction : public ScriptedInteraction {
  public:
    explicit AnsweringInteraction(bool yes) : yes_(yes) {}
    Answer question(const std::string& text, Buttons buttons) override {
        ScriptedInteraction::question(text, buttons);
        return yes_ ? Answer::Yes : Answer::No;
    }

  private:
    bool yes_;
};

// The program folder's places for the mailbox, with the data folder given.
shell::MailboxPlace placeOf(const fs::path& dataFolder, const SystemContext& system) {
    const fs::path program = files::programFolder();
    const shell::ZenoIni ini =
        shell::ZenoIni::read(IniFile::load(shell::zenoIniPath(program)).value);
    const shell::Folders folders = shell::Folders::derive(program, ini, false, system);
    shell::MailboxPlace place;
    place.programFolder = program;
    place.data = dataFolder.empty() ? folders.data : dataFolder;
    place.archive = folders.archive;
    place.temp = folders.temp;
    place.programVersion = shell::programVersion();
    return place;
}

// A form session over a saved data file with the mailbox commands beside it.
class MailboxRun {
  public:
    MailboxRun(const fs::path& dataFile, bool yes)
        : ui_(yes),
          registry_(reg::Store::fromEnvironment()),
          commands_(placeOf(fs::absolute(dataFile).parent_path(), system_), registry_, ui_,
                    system_) {
        const fs::path file = fs::absolute(dataFile);
        const auto templateFile = templateOfDataFile(file);
        if (!templateFile) return;
        shell::FormSessionSettings settings;
        settings.programFolder = files::programFolder();
        settings.dataDir = file.parent_path();
        settings.programVersion = shell::programVersion();
        settings.caption = "zenotool";
        session = std::make_unique<shell::FormSession>(std::move(settings), options_, ui_, system_);
        const bool editable =
            submission::SubmissionStateOf(file) == submission::SubmissionState::Editable;
        ready = session->openDataFile(file, *templateFile, !editable) &&
                session->dataFilePath() == file;
    }
    ~MailboxRun() {
        if (session) session->closeForm();
    }
    MailboxRun(const MailboxRun&) = delete;
    MailboxRun& operator=(const MailboxRun&) = delete;

    shell::MailboxCommands& commands() { return commands_; }
    std::unique_ptr<shell::FormSession> session;
    bool ready = false;

  private:
    RealSystemContext system_;
    shell::UserOptions options_;
    AnsweringInteraction ui_;
    reg::Store registry_;
    shell::MailboxCommands commands_;
};

int markVerb(const Args& args) {
    std::optional<fs::path> dataFile;
    bool signature = false, handOver = true, yes = false;
    for (const std::string& arg : args) {
        if (arg == "--signature") {
            signature = true;
        } else if (arg == "--no-hand-over") {
            handOver = false;
        } else if (arg == "--yes") {
            yes = true;
        } else if (!dataFile && !arg.starts_with("-")) {
            dataFile = arg;
        } else {
            dataFile.reset();
            break;
        }
    }
    if (!dataFile) {
        printError(W("Használat: zenotool mark <adat.dat> [--signature] [--no-hand-over] [--yes]"));
        return 2;
    }
    MailboxRun run(*dataFile, yes);
    if (!run.ready) return 1;
    const submission::RenameOutcome outcome =
        run.commands().markForSubmission(*run.session, true, signature, handOver);
    if (!outcome.ok) return 1;
    std::cout << outcome.dataFile.string() << '\n';
    if (handOver && !signature) {
        std::cout << (run.commands().folders().encryptedOutbox /
                      submission::encryptedOf(outcome.dataFile.filename()))
                         .string()
                  << '\n';
    }
    const bool changed = outcome.dataFile != fs::absolute(*dataFile);
    return changed || !handOver || signature ? 0 : 1;
}

int withdrawVerb(const Args& args) {
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--yes")) {
        printError(W("Használat: zenotool withdraw <adat.kat> [--yes]"));
        return 2;
    }
    MailboxRun run(args[0], args.size() == 2);
    if (!run.ready) return 1;
    const submission::RenameOutcome outcome = run.commands().withdrawMark(*run.session);
    if (!outcome.ok) return 1;
    std::cout << outcome.dataFile.string() << '\n';
    return 0;
}

int pollVerb(const Args& args) {
    fs::path dataFolder;
    if (args.size() == 2 && args[0] == "--data") {
        dataFolder = fs::absolute(args[1]);
    } else if (!args.empty()) {
        printError(W("Használat: zenotool poll [--data <adatkönyvtár>]"));
        return 2;
    }
    RealSystemContext system;
    ScriptedInteraction ui;
    reg::Store registry = reg::Store::fromEnvironment();
    shell::MailboxCommands commands(placeOf(dataFolder, system), registry, ui, system);
    const submission::PollOutcome outcome = commands.poll();
    for (const std::string& transition : outcome.transitions)
        std::cout << text::toUtf8(transition) << '\n';
    if (outcome.run == submission::PollRun::Held) return 3;
    if (outcome.run == submission::PollRun::MissingOutbox) return 4;
    return 0;
}

// --- The gateway simulator ---

struct SimulatorOptions {
    fs::path postDir;
    std::string mode;
    std::optional<std::string> reject;
    bool malformed = false;
    std::optional<fs::path> secretKey;
    int watchSeconds = 0;
};

// The key id of the program key's encryption subkey (16 hex digits, upper case).
std::optional<std::string> encryptionSubkeyId() {
    process::Options options;
    options.captureOutput = true;
    options.timeoutMs = 30000;
    const process::Result shown = process::run(
        "gpg",
        {"--batch", "--with-colons", "--show-keys", (files::programFolder() / "zeno.asc").string()},
        options);
    if (!shown.started || shown.exitCode != 0) return std::nullopt;
    for (const std::string& line : submission::splitLines(shown.standardOutput)) {
        if (!line.starts_with("sub:")) continue;
        std::vector<std::string> fields;
        for (std::size_t at = 0; at <= line.size();) {
            std::size_t next = line.find(':', at);
            if (next == std::string::npos) next = line.size();
            fields.push_back(line.substr(at, next - at));
            at = next + 1;
        }
        if (fields.size() > 11 && fields[11].find('e') != std::string::npos) return fields[4];
    }
    return std::nullopt;
}

// The key id of the first packet of an encrypted file (a public-key encrypted session key).
std::optional<std::string> recipientOf(const fs::path& encrypted) {
    process::Options options;
    options.captureOutput = true;
    options.timeoutMs = 30000;
    const process::Result listed = process::run(
        "gpg", {"--batch", "--list-packets", "--list-only", encrypted.string()}, options);
    const std::string all = listed.standardOutput + listed.standardError;
    const std::size_t at = all.find("keyid ");
    if (at == std::string::npos) return std::nullopt;
    return text::toUpper(all.substr(at + 6, 16));
}

void writeReceipt(const fs::path& inbox, const std::string& name, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(inbox, ec);
    files::writeFileAtomic(inbox / (name + ".res"), bytes);
}

int simulatorTake(const SimulatorOptions& o) {
    const fs::path outbox = submission::mailboxSubfolder(o.postDir, "KR\\Kuldendo");
    const fs::path taken = o.postDir / "szimulator";
    const fs::path inbox = submission::mailboxSubfolder(o.postDir, "fogad");
    const std::optional<std::string> subkey = encryptionSubkeyId();
    std::error_code ec;
    fs::create_directories(taken, ec);
    for (const auto& entry : fs::directory_iterator(outbox, ec)) {
        if (!text::equalsIgnoreCase(files::textFromPath(entry.path().extension()), ".kr")) continue;
        const std::string name = entry.path().stem().string();
        if (!subkey || recipientOf(entry.path()) != subkey) {
            writeReceipt(inbox, name, "0\r\nA csomag nem a program kulcsával titkosított.\r\n");
            fs::remove(entry.path(), ec);
            std::cout << "elutasitva " << name << '\n';
            continue;
        }
        const fs::path target = taken / entry.path().filename();
        fs::rename(entry.path(), target, ec);
        if (ec) continue;
        std::cout << "atveve " << name << '\n';
        if (o.secretKey) {
            const fs::path home = taken / ".gnupg";
            fs::create_directories(home, ec);
            fs::permissions(home, fs::perms::owner_all, ec);
            process::Options quiet;
            quiet.hidden = true;
            quiet.timeoutMs = 60000;
            const std::vector<std::string> base = {
                "--homedir", home.string(),  "--batch", "--pinentry-mode",
                "loopback",  "--passphrase", ""};
            std::vector<std::string> import = base;
            import.insert(import.end(), {"--import", o.secretKey->string()});
            process::run("gpg", import, quiet);
            std::vector<std::string> decrypt = base;
            decrypt.insert(decrypt.end(), {"--output", (taken / (name + ".tar")).string(),
                                           "--decrypt", target.string()});
            process::run("gpg", decrypt, quiet);
            process::run("gpgconf", {"--homedir", home.string(), "--kill", "gpg-agent"}, quiet);
        }
    }
    return 0;
}

int simulatorAnswer(const SimulatorOptions& o) {
    const fs::path taken = o.postDir / "szimulator";
    const fs::path inbox = submission::mailboxSubfolder(o.postDir, "fogad");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(taken, ec)) {
        if (entry.path().extension() != ".kr") continue;
        const std::string name = entry.path().stem().string();
        std::string receipt;
        if (o.malformed) {
            receipt = "1\r\n0123456789\r\ntöbblet sor\r\n";
        } else if (o.reject) {
            receipt = "0\r\n" + text::fromUtf8(*o.reject).bytes + "\r\n";
        } else {
            const ReadValue<std::string> bytes = files::readFile(entry.path());
            const std::string digest = checksum::sha1Hex(bytes.value);
            std::string barcode;
            for (std::size_t i = 0; barcode.size() < 10 && i < digest.size(); ++i)
                if (std::isdigit(static_cast<unsigned char>(digest[i]))) barcode += digest[i];
            while (barcode.size() < 10) barcode += '0';
            receipt = "1\r\n" + barcode + "\r\n";
        }
        writeReceipt(inbox, name, receipt);
        fs::path answered = entry.path();
        answered += ".valaszolt";
        fs::rename(entry.path(), answered, ec);
        std::cout << "valasz " << name << '\n';
    }
    return 0;
}

int gatewaySimVerb(const Args& args) {
    SimulatorOptions o;
    bool ok = args.size() >= 2 && (args[1] == "take" || args[1] == "answer");
    for (std::size_t i = 2; ok && i < args.size(); ++i) {
        if (args[i] == "--reject" && i + 1 < args.size()) {
            o.reject = args[++i];
        } else if (args[i] == "--malformed") {
            o.malformed = true;
        } else if (args[i] == "--secret-key" && i + 1 < args.size()) {
            o.secretKey = fs::absolute(args[++i]);
        } else if (args[i] == "--watch" && i + 1 < args.size()) {
            o.watchSeconds = std::atoi(args[++i].c_str());
        } else {
            ok = false;
        }
    }
    if (!ok) {
        printError(
            W("Használat: zenotool gateway-sim <PostaDir> take|answer [--reject <szöveg>|"
              "--malformed] [--secret-key <file>] [--watch <mp>]"));
        return 2;
    }
    o.postDir = fs::absolute(args[0]);
    o.mode = args[1];
    for (;;) {
        if (o.watchSeconds <= 0) return o.mode == "take" ? simulatorTake(o) : simulatorAnswer(o);
        simulatorTake(o);
        simulatorAnswer(o);
        std::this_thread::sleep_for(std::chrono::seconds(o.watchSeconds));
    }
}

const RegisterVerb kMark{
    {"mark", "mark <adat.dat> [--signature] [--no-hand-over] [--yes]", markVerb}};
const RegisterVerb kPoll{{"poll", "poll [--data <adatkönyvtár>]", pollVerb}};
const RegisterVerb kWithdraw{{"withdraw", "withdraw <adat.kat> [--yes]", withdrawVerb}};
const RegisterVerb kGatewaySim{
    {"gateway-sim",
     "gateway-sim <PostaDir> take|answer [--reject <szöveg>|--malformed] [--secret-key <file>] "
     "[--watch <mp>]",
     gatewaySimVerb}};

}  // namespace
}  // namespace zeno::tool
