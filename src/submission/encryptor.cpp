/*
 * Starts the external encryption program and turns its result into an EncryptorRun with one
 * message line. Three entry points share runProgram: sealing, with a time limit and a cancellable
 * progress bar; the plain start of the program's window, with neither; and the self test, with the
 * limit but no cancel. MailboxSealer holds one mailbox's settings. It writes the envelope, adding
 * general data and a matching .cst attachment package when one is there, and then seals through
 * RunEncryptor.
 */
#include "submission/encryptor.h"

#include <utility>

#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

namespace zeno::submission {

namespace {

// Thrown from the wait's breathing when the user cancels: the process runner kills the child.
struct Cancelled {};

// Used only for the message when the program cannot be started. Arguments containing '/' are
// quoted, so "titkosit" and "/a/b.xml" give "prog" titkosit "/a/b.xml".
std::string commandLine(const fs::path& program, const std::vector<std::string>& arguments) {
    std::string line = "\"" + files::textFromPath(program) + "\"";
    for (const std::string& argument : arguments) {
        const auto asText = text::fromUtf8(argument);
        // Paths in double quotes, the verb and the options as they are.
        const bool path = argument.find('/') != std::string::npos;
        line += path ? " \"" + asText.bytes + "\"" : " " + asText.bytes;
    }
    return line;
}

// The first line of the program's error output, as engine text.
std::string firstLine(const std::string& utf8) {
    // Without a newline, npos makes substr take the whole output.
    const std::string line = utf8.substr(0, utf8.find('\n'));
    std::string text = text::fromUtf8(line).bytes;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

EncryptorRun fail(std::string message) {
    EncryptorRun run;
    run.message = std::move(message);
    return run;
}

EncryptorRun runProgram(const EncryptorSettings& settings,
                        const std::vector<std::string>& arguments, bool limited, bool cancellable,
                        Interaction& ui) {
    std::error_code ec;
    if (!fs::exists(settings.program, ec)) {
        // missing lets callers tell a program that is not installed apart from one that failed.
        EncryptorRun run = fail(text::W("Nincs installálva a kliens oldali titkosító!"));
        run.missing = true;
        return run;
    }
    process::Options options;
    options.hidden = true;
    options.captureOutput = true;
    options.captureLimit = 64 * 1024;
    // The limit is in seconds and the runner wants milliseconds; 90 s becomes 90000.
    if (limited) options.timeoutMs = static_cast<int>(settings.timeLimit.count() * 1000);
    // The runner calls this while it waits. When the run is cancellable, a false from stepProgress
    // means the user cancelled, and the throw unwinds out of process::run. Otherwise the interface
    // is only kept responsive.
    options.breathe = [&ui, cancellable] {
        if (cancellable) {
            if (!ui.stepProgress(0)) throw Cancelled{};
        } else {
            ui.breathe();
        }
    };
    // endProgress comes after the try/catch, so the progress opened here is closed whether or not
    // the run was cancelled.
    if (cancellable) ui.beginProgress(text::W("A file titkosítása van folyamatban..."), 0);
    process::Result result;
    bool cancelled = false;
    try {
        result = process::run(settings.program, arguments, options);
    } catch (const Cancelled&) {
        cancelled = true;
    }
    if (cancellable) ui.endProgress();
    if (cancelled) {
        EncryptorRun run = fail(text::W("A titkosítást megszakította."));
        run.cancelled = true;
        return run;
    }
    // The order matters: a run that never started, then a timeout, then a non-zero exit. A
    // timed-out run therefore reports the time limit rather than its exit code.
    if (!result.started) {
        return fail(text::W("Hiba a kliens oldali titkosító meghívása során\r") +
                    commandLine(settings.program, arguments));
    }
    if (result.timedOut) {
        return fail(text::W("A titkosító program hibát jelzett\rA titkosító program ") +
                    std::to_string(settings.timeLimit.count()) +
                    text::W(" másodperc alatt nem végzett, leállítottuk."));
    }
    if (result.exitCode != 0) {
        return fail(text::W("A titkosító program hibát jelzett\r") +
                    firstLine(result.standardError));
    }
    return {true, false, false, {}};
}

}  // namespace

fs::path encryptorProgram(const fs::path& programFolder) {
    return programFolder / "zarvex" / "zarvex";
}

EncryptorRun RunEncryptor(const EncryptorSettings& settings, const fs::path& envelope,
                          const fs::path& compressed, const fs::path& encrypted, Interaction& ui) {
    std::error_code ec;
    // Any earlier output is removed first, so a stale file cannot pass the existence check after
    // the run.
    fs::remove(encrypted, ec);
    EncryptorRun run = runProgram(
        settings, {"titkosit", envelope.string(), compressed.string(), encrypted.string()}, true,
        true, ui);
    // A zero exit code without a regular output file still counts as a failure.
    if (run.ok && !fs::is_regular_file(encrypted, ec))
        run = fail(text::W("A titkosított file nem jött létre!"));
    // On every failure, whatever may have been written at the target is removed.
    if (!run.ok) fs::remove(encrypted, ec);
    return run;
}

EncryptorRun RunEncryptor(const EncryptorSettings& settings, Interaction& ui) {
    // With no arguments, the program opens its window. There is no time limit because the user
    // closes it, and no cancel.
    return runProgram(settings, {}, false, false, ui);
}

EncryptorRun TestEncryptor(const EncryptorSettings& settings, Interaction& ui) {
    // The self test runs under the time limit but cannot be cancelled.
    return runProgram(settings, {"-cmd", "test"}, true, false, ui);
}

MailboxSealer::MailboxSealer(EnvelopeSettings envelope, EncryptorSettings encryptor,
                             fs::path attachments, Interaction& ui, GeneralLookup general)
    : envelope_(std::move(envelope)),
      encryptor_(std::move(encryptor)),
      ui_(ui),
      attachments_(std::move(attachments)),
      general_(std::move(general)) {}

bool MailboxSealer::writeEnvelope(const fs::path& packagedFile,
                                  const EnvelopeParameters& parameters, const fs::path& envelope,
                                  std::string* error) {
    EnvelopeInput input{packagedFile, parameters, {}, std::nullopt};
    // General data is added only outside authority mode and only when a lookup was given, keyed by
    // the package description.
    if (!envelope_.authorityMode && general_)
        input.general = general_(parameters.packageDescription);
    // The attachment is looked up by the packaged file's name with a .cst extension, so ab.xml
    // becomes attachments_/ab.cst. It is used only when the folder is set and the file exists.
    fs::path attachment = attachments_ / packagedFile.filename();
    attachment.replace_extension(".cst");
    std::error_code ec;
    if (!attachments_.empty() && fs::is_regular_file(attachment, ec))
        input.attachmentPackage = attachment;
    return WriteEnvelope(envelope_, input, envelope, error);
}

bool MailboxSealer::encrypt(const fs::path& envelope, const fs::path& compressed,
                            const fs::path& encrypted, std::string* error) {
    const EncryptorRun run = RunEncryptor(encryptor_, envelope, compressed, encrypted, ui_);
    if (!run.ok && error) *error = run.message;
    return run.ok;
}

}  // namespace zeno::submission
