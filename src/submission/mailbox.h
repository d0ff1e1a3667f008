// The submission mailbox: the gateway client's folders (outbox "kuld", inbox "fogad", encrypted
// outbox "KR/Kuldendo" under PostaDir) beside the program's data, archive and unencrypted-copy
// folders; opening it by the ini file's "vixa" switch; the submission log "zeno.log"; and the
// duplicate-name check. Folder names are looked up without regard to case (the installer and the
// gateway client spell them differently) and created with the installer's spelling.
//
// The log keeps at most 1,000 lines and is rewritten whole under a lock, so that several program
// instances sharing the program folder lose no entry.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zeno {
class Interaction;
class SystemContext;
namespace reg {
class Store;
}
}  // namespace zeno

namespace zeno::submission {

struct MailboxFolders {
    std::filesystem::path postDir;          // empty when the mailbox is not configured
    std::filesystem::path outbox;           // PostaDir/kuld
    std::filesystem::path inbox;            // PostaDir/fogad
    std::filesystem::path encryptedOutbox;  // PostaDir/KR/Kuldendo
    std::filesystem::path data;             // DataDir
    std::filesystem::path archive;          // ArchiveDir
    std::filesystem::path unencrypted() const { return data / "titkositatlan"; }
    std::filesystem::path attachments() const { return data / "csatolmany"; }
    bool available = false;  // PostaDir set and its outbox exists
};

// The lines of a text: CR LF or LF ends, a final break adds no line.
std::vector<std::string> splitLines(const std::string& bytes);

// A sub-folder of `base` named by `relative` ("kr\kuldendo"), each part looked up without
// regard to case; parts that do not exist keep the spelling given.
std::filesystem::path mailboxSubfolder(const std::filesystem::path& base,
                                       std::string_view relative);

// The folders under `postDir` (Windows-1250 text as the registry holds it; empty: none).
MailboxFolders mailboxFolders(const std::string& postDir, const std::filesystem::path& data,
                              const std::filesystem::path& archive);

struct MailboxOpening {
    bool read = false;  // false when [Options] vixa is -1: the mailbox is never read
    MailboxFolders folders;
};

// OpenMailbox: when [Options] vixa of `iniFile` is not -1 (missing counts as 0), reads PostaDir
// from the registry, derives the folders, writes vixa=1 and decides availability. When the
// mailbox was read but is not available and neither `silent` nor `quiet` is set, shows "Az ZENO
// nem megfelelően telepített,\rkérem telepítse újra rendszergazdaként!". The polling timer, the
// duplicate check and the first poll that follow an opening are the caller's.
MailboxOpening OpenMailbox(const std::filesystem::path& iniFile, const reg::Store& registry,
                           const std::filesystem::path& data, const std::filesystem::path& archive,
                           bool silent, bool quiet, Interaction& ui);

// The submission log.
class SubmissionLog {
  public:
    // `handle` is written as the entry's "Handle" (the process id).
    SubmissionLog(std::filesystem::path file, const SystemContext& system, std::string version,
                  long handle);
    // Appends "<user>@<host> dátum : <date time> Handle : <handle> Verzio : <version>" and
    // "<message> <(number)>" (nothing for number 0), then keeps the last 1,000 lines. False when
    // the lock could not be taken or the file not written; the entry is lost then.
    bool AppendSubmissionLog(const std::string& message, int number = 0);
    const std::filesystem::path& file() const { return file_; }
    const SystemContext& system() const { return system_; }

  private:
    std::filesystem::path file_;
    const SystemContext& system_;
    std::string version_;
    long handle_;
};

inline constexpr std::size_t kSubmissionLogLines = 1000;

// What a mailbox operation works with: the folders, the log and the user.
struct MailboxContext {
    MailboxFolders folders;
    SubmissionLog& log;
    Interaction& ui;
};

// The duplicate-name check: data files (".dat", ".kat", ".elk", ".fog", ".hib") of the data and
// archive folders whose names agree without regard to case and extension. Each duplicate is
// logged and shown; answers the duplicate names (lower case, Windows-1250) in order.
std::vector<std::string> checkDuplicateNames(MailboxContext& mailbox);

}  // namespace zeno::submission
