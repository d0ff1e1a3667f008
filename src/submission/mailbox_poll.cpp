/*
 * Runs one poll of the mailbox under the lock file `kordon`, giving up with Held when the lock
 * cannot be taken. It lists the data folder and both outboxes, finds the marked ".kat" forms whose
 * package has left the outboxes, and renames them with their sub-forms to the sent state. It then
 * lists the data folder again and matches each inbox ".res" to a sent ".elk" form of the same
 * stem. Each matched form is renamed to received or rejected, and the companion files that opening
 * the form reads are written. All names are compared through lower-case listings.
 */
#include "submission/mailbox_poll.h"

#include <unistd.h>

#include <map>
#include <optional>

#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/lock_file.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "submission/mailbox_files.h"
#include "submission/pairing.h"

namespace fs = std::filesystem;

namespace zeno::submission {

namespace {

// A receipt is two short lines; anything far larger is not one.
constexpr std::size_t kMaxReceiptBytes = 1024 * 1024;

// One listing of a folder: each entry's name in lower case → its real path.
using Listing = std::map<std::string, fs::path>;

// Listing errors give an empty or partial listing. When two names differ only in case, the listing
// keeps whichever the iterator yields first.
Listing listFolder(const fs::path& folder) {
    Listing listing;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        listing.emplace(text::toLower(files::textFromPath(entry.path().filename())), entry.path());
    return listing;
}

bool endsWith(const std::string& name, std::string_view tail) {
    // The name must be longer than the tail, so a file named just ".kat" has no stem and is
    // ignored.
    return name.size() > tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

std::string stemOf(const std::string& name, std::string_view extension) {
    return name.substr(0, name.size() - extension.size());
}

// A marked form's package still waits in an outbox.
bool packageWaits(const std::string& stem, const Listing& outbox, const Listing& encrypted) {
    // Keys are lower case, so stem "abc" matches "ABC.ZDP" on disk. Any of these names in the
    // outbox, or "abc.kr" in the encrypted outbox, keeps the form marked.
    for (const char* extension : {".dat", ".ds", ".zdp", ".xml", ".zdp_sent"})
        if (outbox.count(stem + extension)) return true;
    return encrypted.count(stem + ".kr") != 0;
}

// Marked forms whose package has gone, less the sub-forms that move with their main form.
std::map<std::string, fs::path> sentForms(const Listing& data, const Listing& outbox,
                                          const Listing& encrypted) {
    std::map<std::string, fs::path> sent;
    for (const auto& [name, path] : data) {
        if (endsWith(name, ".kat") && !packageWaits(stemOf(name, ".kat"), outbox, encrypted))
            sent.emplace(name, path);
    }
    // Sub-forms are dropped because RenameWithPairs renames them with their main form. Only a
    // ".sel" whose main form is ".kat" is read, and its lines are lowercased to match the keys.
    for (const auto& [name, path] : data) {
        if (!endsWith(name, ".sel") || !data.count(stemOf(name, ".sel") + ".kat")) continue;
        const ReadValue<std::vector<std::string>> listed = readPairingFile(path);
        for (const std::string& line : listed.value) sent.erase(text::toLower(line));
    }
    return sent;
}

bool writeCompanion(MailboxContext& mailbox, const fs::path& file, const std::string& bytes) {
    std::string why;
    if (files::writeFileAtomic(file, bytes, &why)) return true;
    mailbox.log.AppendSubmissionLog(text::W("A(z) ") + files::textFromPath(file) +
                                    text::W(" mentése NEM sikerült !!! ") + why);
    return false;
}

// Applies one receipt to its sent form; true when the receipt may go.
bool applyReceipt(MailboxContext& mailbox, const fs::path& sentFile, const Receipt& receipt,
                  std::vector<std::string>& transitions) {
    // A malformed receipt arrives with accepted false, so it marks the form rejected, and its
    // format message becomes the ".htx" text.
    const SubmissionState state =
        receipt.accepted ? SubmissionState::Received : SubmissionState::Rejected;
    const RenameOutcome renamed = RenameWithPairs(mailbox, sentFile, state);
    // A failed rename answers false, which keeps the receipt in the inbox for a later poll.
    if (!renamed.ok) return false;
    const std::string transition =
        (receipt.accepted ? "ELK->FOG " : "ELK->HIB ") + files::textFromPath(sentFile);
    mailbox.log.AppendSubmissionLog(transition);
    transitions.push_back(transition);
    fs::path companion = renamed.dataFile;
    // Acceptance writes the receipt text into ".vko". Rejection writes ".htx" and an empty ".hno",
    // which the notification flag and the opening step look for.
    if (receipt.accepted)
        return writeCompanion(mailbox, companion.replace_extension(".vko"), receipt.text);
    return writeCompanion(mailbox, companion.replace_extension(".htx"), receipt.text) &&
           writeCompanion(mailbox, companion.replace_extension(".hno"), {});
}

}  // namespace

Receipt readReceipt(std::string_view bytes, const std::string& shownName) {
    const std::string formatMessage =
        text::W("Hibás az eredmény file formátuma !\rA file neve : ") + shownName;
    const std::vector<std::string> lines = splitLines(std::string(bytes));
    // Exactly two lines are needed, the first "1" or "0" and the second the text. Any other line
    // count gives the format message alone; a wrong first line adds the raw bytes after CR LF.
    if (lines.size() != 2) return {false, true, formatMessage};
    if (lines[0] == "1") return {true, false, lines[1]};
    if (lines[0] == "0") return {false, false, lines[1]};
    return {false, true, formatMessage + "\r\n" + std::string(bytes)};
}

PollOutcome PollMailbox(MailboxContext& mailbox, const fs::path& kordon) {
    PollOutcome outcome;
    const SystemContext& system = mailbox.log.system();
    // The lock records user, host and process id.
    const std::optional<LockFile> lock = LockFile::acquire(
        kordon, {system.userName(), system.hostName(), static_cast<long>(::getpid())});
    if (!lock) {
        outcome.run = PollRun::Held;
        return outcome;
    }
    std::error_code ec;
    if (!fs::is_directory(mailbox.folders.outbox, ec) ||
        !fs::is_directory(mailbox.folders.encryptedOutbox, ec)) {
        outcome.run = PollRun::MissingOutbox;
        return outcome;
    }

    // Sent detection uses listings taken before any rename in this poll.
    const auto sent =
        sentForms(listFolder(mailbox.folders.data), listFolder(mailbox.folders.outbox),
                  listFolder(mailbox.folders.encryptedOutbox));
    for (const auto& [name, path] : sent) {
        if (!RenameWithPairs(mailbox, path, SubmissionState::Sent).ok) continue;
        const std::string transition = "KAT->ELK " + files::textFromPath(path);
        mailbox.log.AppendSubmissionLog(transition);
        outcome.transitions.push_back(transition);
    }

    // The data folder is listed again after the renames above, so a form that turned ".elk" in
    // this poll takes its receipt in the same poll.
    const Listing data = listFolder(mailbox.folders.data);
    for (const auto& [name, receiptFile] : listFolder(mailbox.folders.inbox)) {
        if (!endsWith(name, ".res")) continue;
        const std::string stem = stemOf(name, ".res");
        const auto sentFile = data.find(stem + ".elk");
        // A receipt with no ".elk" form, or whose stem already has a ".fog", is left in the inbox.
        if (sentFile == data.end() || data.count(stem + ".fog")) continue;
        const std::string shownName = files::textFromPath(receiptFile);
        const ReadValue<std::string> bytes = files::readFile(receiptFile, kMaxReceiptBytes);
        // An unreadable receipt is read as empty text, which counts as a format error.
        const Receipt receipt = readReceipt(bytes.ok ? bytes.value : std::string(), shownName);
        if (receipt.formatError) {
            // Only the text before CR LF is logged and shown; the raw bytes go only into the
            // ".htx".
            const std::string message = receipt.text.substr(0, receipt.text.find("\r\n"));
            mailbox.log.AppendSubmissionLog(message);
            mailbox.ui.error(message);
        }
        // When a companion write fails the form is already renamed. Its receipt stays in the
        // inbox, but later polls find no ".elk" for it and skip it.
        if (!applyReceipt(mailbox, sentFile->second, receipt, outcome.transitions)) continue;
        if (!fs::remove(receiptFile, ec)) {
            mailbox.log.AppendSubmissionLog(text::W("A(z) ") + shownName +
                                            text::W(" file törlése nem sikerült !!!"));
        }
    }

    // Set when any ".vko" or ".hno" is in the data folder, whether written by this poll or an
    // earlier one.
    for (const auto& [name, path] : listFolder(mailbox.folders.data))
        outcome.notification =
            outcome.notification || endsWith(name, ".vko") || endsWith(name, ".hno");
    return outcome;
}

}  // namespace zeno::submission
