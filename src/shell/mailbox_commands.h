// The mailbox commands on the open form and the mailbox's settings: marking the open form for
// submission (or preparing it for a digital signature), withdrawing its mark, polling, the
// gateway pages. The main window and zenotool both call these; the decisions and file moves are
// the submission engine's (submission/marking, mailbox_files, mailbox_poll), this class gathers
// the open form's facts, makes its form-data XML and reopens it in its new state.
//
// Settings of zeno.ini, section [Zeno]: BoritekNevter (the envelope namespace), TitkositoIdokorlat
// (seconds the encryption program may run, default 600), UgyfelkapuCim and HivataliKapuCim (the
// gateway pages).
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "submission/encryptor.h"
#include "submission/mailbox.h"
#include "submission/mailbox_files.h"
#include "submission/mailbox_poll.h"

namespace zeno {
class Interaction;
class SystemContext;
namespace reg {
class Store;
}
}  // namespace zeno

namespace zeno::shell {

class FormSession;

struct MailboxSettings {
    std::string envelopeNamespace = submission::kDefaultEnvelopeNamespace;
    std::chrono::seconds encryptorTimeLimit{600};
    std::string gatewayPage;        // "Elektronikus küldés Ügyfélkapun keresztül"
    std::string officeGatewayPage;  // "Elektronikus küldés a Hivatali Kapun keresztül"

    static MailboxSettings read(const std::filesystem::path& iniFile);
};

struct MailboxPlace {
    std::filesystem::path programFolder;
    std::filesystem::path data, archive, temp;
    bool generalMode = false;
    std::string programVersion;
    std::string signatureFolder;  // the option digitalis_alairas_kvt; empty: the default
};

class MailboxCommands {
  public:
    MailboxCommands(MailboxPlace place, reg::Store& registry, Interaction& ui,
                    const SystemContext& system);
    ~MailboxCommands();

    // OpenMailbox (the folders read again): whether the mailbox is available. The commands open
    // it with the message of a missing mailbox; the window start and the polls silently.
    bool open(bool silent = false, bool quiet = true);
    const submission::MailboxFolders& folders() const { return folders_; }
    const MailboxSettings& settings() const { return settings_; }
    submission::SubmissionLog& log() { return *log_; }

    // One poll ("kordon" in the program folder). Opens the mailbox first; an unavailable mailbox
    // is not polled (run MissingOutbox).
    submission::PollOutcome poll();

    // MarkForSubmission on the open form: saves unsaved edits first (a failed save stops), takes
    // the decisions, writes the form-data XML into the temporary folder, and unless `handOver`
    // is false (the developer run, which leaves the XML there) seals it and marks the form. The
    // open form is reopened in its new state. With `signature` the XML and its envelope go to the
    // signature folder instead and the state stays.
    submission::RenameOutcome markForSubmission(FormSession& session, bool interactive,
                                                bool signature, bool handOver = true);

    // WithdrawMark of the open marked form, reopened in its new state.
    submission::RenameOutcome withdrawMark(FormSession& session);

    // RunEncryptor without files ("Titkosító program indítása").
    submission::EncryptorRun startEncryptor();

  private:
    submission::MailboxContext context();
    bool reopen(FormSession& session, const std::filesystem::path& dataFile,
                const std::filesystem::path& templatePath);
    submission::RenameOutcome prepareForSignature(const submission::EnvelopeInput& input,
                                                  const std::filesystem::path& xml,
                                                  const std::filesystem::path& dataFile);

    MailboxPlace place_;
    reg::Store& registry_;
    Interaction& ui_;
    MailboxSettings settings_;
    submission::MailboxFolders folders_;
    std::unique_ptr<submission::SubmissionLog> log_;
};

}  // namespace zeno::shell
