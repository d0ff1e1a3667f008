/*
 * Finds the mailbox folders, opens the mailbox from ini and registry settings, keeps a bounded
 * submission log shared between instances, and reports data files whose names clash. OpenMailbox
 * reads the ini switch first, then the registry folder, and stores "1" back into the ini.
 * Appending to the log takes a lock file, reads the old log, adds the entry, keeps only the last
 * kSubmissionLogLines lines and writes atomically, in that order.
 */
#include "submission/mailbox.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "form/data_file_name.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/interaction.h"
#include "platform/lock_file.h"
#include "platform/num_text.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

namespace zeno::submission {

namespace {

constexpr const char* kOptions = "Options";
// How long an entry waits for another instance's hold on the log.
constexpr auto kLogLockWait = std::chrono::seconds(10);

// Truncates by bytes.
std::string cut(std::string text, std::size_t limit) {
    if (text.size() > limit) text.resize(limit);
    return text;
}

}  // namespace

// Splits on LF and drops one trailing CR per line. "a\r\nb\r\n" gives {"a","b"} with no empty last
// line, "a\n\nb" keeps its empty middle line, and empty input gives no lines.
std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Each segment, split on either slash, reuses an existing entry of any letter case and is
// otherwise appended as written. So "KR\\Kuldendo" finds "kr/KULDENDO" on a case-sensitive file
// system. Empty segments from doubled or leading separators are skipped.
fs::path mailboxSubfolder(const fs::path& base, std::string_view relative) {
    fs::path folder = base;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view part = relative.substr(start, end - start);
        if (!part.empty()) {
            const auto found = files::findCaseInsensitive(folder, part);
            folder = found ? *found : folder / files::pathFromText(part);
        }
        start = end + 1;
    }
    return folder;
}

// Without a post folder only data and archive are set. Availability is judged by the outbox alone.
MailboxFolders mailboxFolders(const std::string& postDir, const fs::path& data,
                              const fs::path& archive) {
    MailboxFolders folders;
    folders.data = data;
    folders.archive = archive;
    if (postDir.empty()) return folders;
    folders.postDir = files::pathFromText(postDir);
    folders.outbox = mailboxSubfolder(folders.postDir, "kuld");
    folders.inbox = mailboxSubfolder(folders.postDir, "fogad");
    folders.encryptedOutbox = mailboxSubfolder(folders.postDir, "KR\\Kuldendo");
    std::error_code ec;
    folders.available = fs::is_directory(folders.outbox, ec);
    return folders;
}

MailboxOpening OpenMailbox(const fs::path& iniFile, const reg::Store& registry,
                           const fs::path& data, const fs::path& archive, bool silent, bool quiet,
                           Interaction& ui) {
    MailboxOpening opening;
    opening.folders = mailboxFolders({}, data, archive);
    ReadValue<IniFile> ini = IniFile::load(iniFile);
    // An ini value of -1 switches the mailbox off: read stays false and only data and archive are
    // set. A missing key reads as 0 and the opening goes on.
    if (ini.value.readInteger(kOptions, "vixa", 0) == -1) return opening;
    opening.read = true;
    const std::optional<std::string> postDir =
        registry.readString(reg::Root::LocalMachine, "SOFTWARE\\TORV\\VIXA", "PostaDir");
    opening.folders = mailboxFolders(postDir.value_or(""), data, archive);
    // The ini is rewritten only when it loaded and its value is not already exactly "1".
    if (ini.ok && ini.value.value(kOptions, "vixa") != std::optional<std::string>("1")) {
        ini.value.writeInteger(kOptions, "vixa", 1);
        ini.value.save(iniFile);
    }
    if (!opening.folders.available && !silent && !quiet) {
        ui.error(
            text::W("Az ZENO nem megfelelően telepített,\rkérem telepítse újra "
                    "rendszergazdaként!"));
    }
    return opening;
}

SubmissionLog::SubmissionLog(fs::path file, const SystemContext& system, std::string version,
                             long handle)
    : file_(std::move(file)), system_(system), version_(std::move(version)), handle_(handle) {}

// The lock is a sibling ".lck" file tagged with user, host and process id. It is retried every 5
// ms for up to ten seconds, after which the entry is dropped with false.
bool SubmissionLog::AppendSubmissionLog(const std::string& message, int number) {
    const LockHolder holder{system_.userName(), system_.hostName(), static_cast<long>(::getpid())};
    fs::path lockPath = file_;
    lockPath += ".lck";
    std::optional<LockFile> lock;
    const auto deadline = std::chrono::steady_clock::now() + kLogLockWait;
    while (!(lock = LockFile::acquire(lockPath, holder))) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::error_code ec;
    std::string bytes;
    if (fs::exists(file_, ec)) {
        ReadValue<std::string> old = files::readFile(file_);
        if (!old.ok) return false;  // never write over a log we could not read
        bytes = std::move(old.value);
    }
    const LocalDateTime now = system_.localNow();
    // Each entry is two lines. The first holds the user and host, each cut to 200 bytes, with the
    // date, time, handle and version. The second holds the message and a space, then "(number)"
    // when the number is not 0.
    const std::string entry =
        cut(system_.userName(), 200) + "@" + cut(system_.hostName(), 200) + text::W(" dátum : ") +
        num::formatDate(now.date) + " " + num::formatTime(now.time) +
        " Handle : " + std::to_string(handle_) + " Verzio : " + version_ + "\r\n" + message + " " +
        (number != 0 ? "(" + std::to_string(number) + ")" : std::string()) + "\r\n";
    std::vector<std::string> lines = splitLines(bytes + text::toUtf8(entry));
    // Only the newest kSubmissionLogLines lines are kept: with one line short of the limit already
    // held, the two-line entry pushes out the oldest line. Every kept line ends in CR LF,
    // including old lines that had only LF.
    const std::size_t drop =
        lines.size() > kSubmissionLogLines ? lines.size() - kSubmissionLogLines : 0;
    std::string kept;
    for (std::size_t i = drop; i < lines.size(); ++i) kept += lines[i] + "\r\n";
    return files::writeFileAtomic(file_, kept);
}

// Groups the state files of both folders by lower-case stem. So "A.kat" in data and "a.KAT" in
// archive clash, as do two state extensions of one name in a single folder. A folder that cannot
// be read yields an end iterator and is skipped. Each group is logged under its first sorted
// path's folder, warned about, and its lower-case name returned in map order.
std::vector<std::string> checkDuplicateNames(MailboxContext& mailbox) {
    // name (lower case) → the folder and real names met
    std::map<std::string, std::vector<fs::path>> seen;
    std::vector<std::string> duplicates;
    for (const fs::path& folder : {mailbox.folders.data, mailbox.folders.archive}) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string extension = files::textFromPath(entry.path().extension());
            const bool dataFile =
                std::any_of(form::kStateExtensions.begin(), form::kStateExtensions.end(),
                            [&](const char* e) { return text::equalsIgnoreCase(extension, e); });
            if (!dataFile) continue;
            std::vector<fs::path>& met =
                seen[text::toLower(files::textFromPath(entry.path().stem()))];
            met.push_back(entry.path());
        }
    }
    for (auto& [name, paths] : seen) {
        if (paths.size() < 2) continue;
        std::sort(paths.begin(), paths.end());
        std::string variants;
        for (const fs::path& path : paths) variants += " " + files::textFromPath(path);
        mailbox.log.AppendSubmissionLog(text::W("File átnevezesi hiba ") +
                                        files::textFromPath(paths.front().parent_path()) +
                                        variants);
        mailbox.ui.warning(text::W("Figyelem!\rTöbb azonos nevü file van az adat vagy az archiv "
                                   "könyvtárban!\rA file neve: ") +
                           name + text::W("\rKérem, törölje a .kat kiterjesztésű file-t!"));
        duplicates.push_back(name);
    }
    return duplicates;
}

}  // namespace zeno::submission
