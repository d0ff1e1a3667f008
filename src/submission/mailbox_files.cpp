/*
 * Moves forms and their packages between submission states on disk. RenameWithPairs is the core:
 * it reads a data file's ".sel", renames the data file and each listed sub-form to the state's
 * extension through renameAll, which takes back the renames already done when one fails, and then
 * rewrites the ".sel" with the new names. HandOverPackage puts the encrypted package into the
 * encrypted outbox through movePackageFile and files the XML, envelope and attachment as
 * unencrypted copies. completeMarking runs HandOverPackage before the rename to ".kat".
 * WithdrawMark renames the waiting package aside before the rename to ".dat", so a failure at
 * either step can be taken back.
 */
#include "submission/mailbox_files.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "submission/pairing.h"

namespace fs = std::filesystem;

namespace zeno::submission {

namespace {

std::string pathText(const fs::path& path) {
    return files::textFromPath(path);
}

fs::path withExtension(fs::path path, const char* extension) {
    return path.replace_extension(extension);
}

// Every rename failure is both logged and shown. `why` goes only into the log entry; the dialog
// names just the two paths.
void reportRenameFailure(MailboxContext& mailbox, const fs::path& from, const fs::path& to,
                         const std::string& why) {
    mailbox.log.AppendSubmissionLog(text::W("File átnevezési hiba : ") + pathText(from) + " " +
                                    pathText(to) + " " + why);
    mailbox.ui.error(
        text::W("A bevallás törölve vagy archiválva lett!\rFile átnevezési hiba : \r") +
        pathText(from) + "\r" + pathText(to));
}

// Renames each pair in order; on a failure takes the done ones back and answers the failing pair.
std::optional<std::pair<fs::path, fs::path>> renameAll(
    const std::vector<std::pair<fs::path, fs::path>>& renames, std::string* why) {
    for (std::size_t i = 0; i < renames.size(); ++i) {
        if (files::renameNoReplace(renames[i].first, renames[i].second, why)) continue;
        // `back-- > 0` tests before it decrements, so the undo walks from i-1 down to 0: a failure
        // at pair 2 renames pair 1 and then pair 0 back. Undo results are not checked, and `why`
        // keeps only the forward rename's message.
        for (std::size_t back = i; back-- > 0;)
            files::renameNoReplace(renames[back].second, renames[back].first);
        return renames[i];
    }
    return std::nullopt;
}

// Moves a file of a package: a rename in the same file system, else a copy (through a temporary
// file) and the removal of the source. An existing target is removed first.
bool movePackageFile(MailboxContext& mailbox, const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // A target of the same name is removed before the move. When it cannot be removed, nothing is
    // moved.
    if (fs::exists(to, ec) && !fs::remove(to, ec)) {
        mailbox.ui.error(text::W("Már létezik a ") + pathText(to) +
                         text::W(" file, és nem sikerült törölni!"));
        return false;
    }
    fs::rename(from, to, ec);
    if (!ec) return true;
    // EXDEV means source and target lie on different file systems, where rename cannot work. The
    // copy must succeed before the source is removed, and either step failing gives the copy
    // message.
    if (ec.value() == EXDEV) {
        if (files::copyFileKeepTime(from, to, true) && fs::remove(from, ec)) return true;
        mailbox.ui.error(text::W("A feladás során a file átmásolása nem sikerült\rRégi filenév: ") +
                         pathText(from) + text::W("\rÚj filenév: ") + pathText(to));
        return false;
    }
    mailbox.ui.error(text::W("A feladás során a file átmozgatása nem sikerült\rRégi filenév: ") +
                     pathText(from) + text::W("\rÚj filenév: ") + pathText(to));
    return false;
}

}  // namespace

fs::path envelopeOf(const fs::path& xmlFile) {
    return withExtension(xmlFile, ".mf");
}
fs::path compressedOf(const fs::path& xmlFile) {
    return withExtension(xmlFile, ".bzip2");
}
fs::path encryptedOf(const fs::path& xmlFile) {
    return withExtension(xmlFile, ".kr");
}

RenameOutcome RenameWithPairs(MailboxContext& mailbox, const fs::path& dataFile,
                              SubmissionState state) {
    // The outcome starts with ok false and the old path, which every early return answers
    // unchanged.
    RenameOutcome outcome;
    outcome.dataFile = dataFile;
    const char* extension = extensionOf(state);
    const fs::path folder = dataFile.parent_path();
    const fs::path selFile = pairingFileOf(dataFile);
    // A ".sel" that cannot be read stops everything before any rename.
    ReadValue<std::vector<std::string>> listed = readPairingFile(selFile);
    if (!listed.ok) {
        mailbox.log.AppendSubmissionLog(listed.message);
        mailbox.ui.error(listed.message);
        return outcome;
    }
    std::vector<std::pair<fs::path, fs::path>> renames{
        {dataFile, withExtension(dataFile, extension)}};
    std::vector<std::string> newNames;
    for (const std::string& line : listed.value) {
        const std::optional<fs::path> found =
            files::isPlainName(line) ? files::findCaseInsensitive(folder, line) : std::nullopt;
        // Every line is checked before any file is renamed, so a bad third line leaves the data
        // file and the first two sub-forms untouched.
        if (!files::isPlainName(line)) {
            const std::string refusal = text::W("A(z) ") + pathText(selFile) +
                                        text::W(" file sora nem file név: ") + line +
                                        text::W("\rA nyomtatvány nem lett átnevezve!");
            mailbox.log.AppendSubmissionLog(refusal);
            mailbox.ui.error(refusal);
            return outcome;
        }
        const fs::path from = found ? *found : folder / files::pathFromText(line);
        const fs::path to = withExtension(from, extension);
        renames.emplace_back(from, to);
        // The ".sel" is rewritten with bare file names, so a line "b.dat" becomes "b.kat" when the
        // state is Marked.
        newNames.push_back(pathText(to.filename()));
    }
    std::string why;
    if (const auto failed = renameAll(renames, &why)) {
        reportRenameFailure(mailbox, failed->first, failed->second, why);
        return outcome;
    }
    // With no sub-forms the ".sel" is not written. If writing it fails, every pair is swapped and
    // renamed back, so the files and the ".sel" keep agreeing.
    if (!listed.value.empty() && !writePairingFile(selFile, newNames, &why)) {
        std::vector<std::pair<fs::path, fs::path>> back;
        for (const auto& [from, to] : renames) back.emplace_back(to, from);
        renameAll(back, nullptr);
        reportRenameFailure(mailbox, selFile, selFile, why);
        return outcome;
    }
    outcome.ok = true;
    outcome.dataFile = renames.front().second;
    outcome.pairing = newNames;
    return outcome;
}

bool HandOverPackage(MailboxContext& mailbox, const fs::path& xmlFile) {
    const fs::path encrypted = encryptedOf(xmlFile);
    std::error_code ec;
    // Nothing has been moved yet when the encrypted file is missing.
    if (!fs::is_regular_file(encrypted, ec)) {
        mailbox.ui.error(text::W("A titkosított file nem jött létre!"));
        return false;
    }
    // Creation errors are not checked here; a missing outbox shows up as movePackageFile's
    // failure.
    fs::create_directories(mailbox.folders.encryptedOutbox, ec);
    const fs::path target = mailbox.folders.encryptedOutbox / encrypted.filename();
    // From here on the answer is true, because the package is already in the outbox and the later
    // steps only file copies.
    if (!movePackageFile(mailbox, encrypted, target)) return false;
    const fs::path copies = mailbox.folders.unencrypted();
    mailbox.ui.information(
        text::W("Információ"),
        text::W("Az elküldendő adatokat tartalmazó file létrehozása megtörtént\rElérési útja: ") +
            pathText(target) + text::W("\rA titkosítatlan file elérési útja:") +
            pathText(copies / xmlFile.filename()));
    fs::create_directories(copies, ec);
    const fs::path envelope = envelopeOf(xmlFile);
    // The attachment is moved only when both the XML and the envelope were moved.
    if (movePackageFile(mailbox, xmlFile, copies / xmlFile.filename()) &&
        movePackageFile(mailbox, envelope, copies / envelope.filename())) {
        const fs::path attachment =
            mailbox.folders.attachments() / withExtension(xmlFile.filename(), ".cst");
        if (fs::exists(attachment, ec))
            movePackageFile(mailbox, attachment, copies / attachment.filename());
    }
    return true;
}

RenameOutcome completeMarking(MailboxContext& mailbox, const fs::path& dataFile,
                              const fs::path& xmlFile) {
    // A failed hand-over renamed nothing, so the old data file path is answered.
    if (!HandOverPackage(mailbox, xmlFile)) return {false, dataFile, {}};
    RenameOutcome outcome = RenameWithPairs(mailbox, dataFile, SubmissionState::Marked);
    if (!outcome.ok) {
        std::error_code ec;
        // Only the encrypted file is taken out of the outbox; the unencrypted copies stay where
        // HandOverPackage put them.
        fs::remove(mailbox.folders.encryptedOutbox / encryptedOf(xmlFile).filename(), ec);
        return outcome;
    }
    mailbox.log.AppendSubmissionLog("DAT->KAT " + pathText(outcome.dataFile));
    return outcome;
}

RenameOutcome WithdrawMark(MailboxContext& mailbox, const fs::path& dataFile, bool subForm) {
    if (subForm) {
        const std::string refusal =
            text::W("A visszavonás csak a főnyomtatvány (A) betöltése után lehetséges!");
        mailbox.log.AppendSubmissionLog(refusal);
        mailbox.ui.error(refusal);
        return {false, dataFile, {}};
    }
    if (mailbox.ui.question(text::W("Visszavonja a nyomtatvány megjelölését?")) != Answer::Yes)
        return {false, dataFile, {}};
    const std::string name = pathText(dataFile.stem());
    // The waiting package: the encrypted one, and the first unencrypted one of older clients.
    std::vector<fs::path> waiting;
    // The lookup uses the data file's stem: "abc.kat" looks for "abc.kr", then for the first of
    // "abc.ds", "abc.zdp" and "abc.xml" in that order.
    const auto kr = files::findCaseInsensitive(mailbox.folders.encryptedOutbox, name + ".kr");
    if (kr) waiting.push_back(*kr);
    for (const char* extension : {".ds", ".zdp", ".xml"}) {
        if (auto copy = files::findCaseInsensitive(mailbox.folders.outbox, name + extension)) {
            waiting.push_back(*copy);
            break;
        }
    }
    std::vector<std::pair<fs::path, fs::path>> aside;
    for (const fs::path& file : waiting) {
        fs::path hidden = file;
        hidden += ".visszavonas";
        aside.emplace_back(file, hidden);
    }
    // renameAll answers the failing pair, so a value means an aside rename failed. A missing
    // package and a failed aside rename are both taken to mean the package was sent, and the form
    // stays marked.
    if (aside.empty() || renameAll(aside, nullptr)) {
        const std::string refusal =
            text::W("A visszavonás NEM lehetséges, mert a nyomtatványt időközben elküldték!");
        mailbox.log.AppendSubmissionLog(refusal + " " + pathText(dataFile));
        mailbox.ui.error(refusal);
        return {false, dataFile, {}};
    }
    // The package is only renamed aside until the form is ".dat" again, so a failing form rename
    // can put it back.
    RenameOutcome outcome = RenameWithPairs(mailbox, dataFile, SubmissionState::Editable);
    std::error_code ec;
    if (!outcome.ok) {
        for (const auto& [file, hidden] : aside) files::renameNoReplace(hidden, file);
        return outcome;
    }
    // The unencrypted copies are deleted only when an encrypted package was waiting.
    for (const auto& [file, hidden] : aside) fs::remove(hidden, ec);
    if (kr) {
        for (const char* extension : {".xml", ".mf", ".zdp", ".cst"})
            fs::remove(mailbox.folders.unencrypted() / files::pathFromText(name + extension), ec);
    }
    // The log names the path the form had before it turned ".dat".
    mailbox.log.AppendSubmissionLog("KAT->DAT " + pathText(dataFile));
    return outcome;
}

}  // namespace zeno::submission
