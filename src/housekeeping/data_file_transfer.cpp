/*
 * Copies saved data files out of or into the data folder, deletes them, or renames them with a
 * prefix taken from their header. runTransfer first settles the extension copies get through
 * copiedState, then dispatches each file by mode. Copies out are staged in a CopyBatch and only
 * put in place after the loop, so their counts are corrected once the commit reports failures.
 * Copying in checks both the data and the archive folder for the name. Renaming builds its prefix
 * with renamePrefix and cuts it to fit the name limit, and every failure shows its own message
 * through Interaction.
 */
#include "housekeeping/data_file_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "form/data_file.h"
#include "form/data_file_lock.h"
#include "form/data_file_name.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::housekeeping {

namespace fs = std::filesystem;
using text::W;

namespace {

// The longest file name a Linux file system takes, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

// Only delete and rename have their own word; both copy modes, and any other value, fall through
// to the copy word.
const char* operationWord(TransferMode mode) {
    switch (mode) {
        case TransferMode::Delete:
            return "törlésre";
        case TransferMode::Rename:
            return "átnevezésre";
        case TransferMode::CopyOut:
        case TransferMode::CopyIn:
            break;
    }
    return "másolásra";
}

const char* operationNoun(TransferMode mode) {
    switch (mode) {
        case TransferMode::Delete:
            return "törlése";
        case TransferMode::Rename:
            return "átnevezése";
        case TransferMode::CopyOut:
        case TransferMode::CopyIn:
            break;
    }
    return "másolása";
}

// Both copy directions share the state question and the other-folder refusal.
bool isCopy(TransferMode mode) {
    return mode == TransferMode::CopyOut || mode == TransferMode::CopyIn;
}

std::string shown(const fs::path& path) {
    return files::textFromPath(path);
}

fs::path withExtension(const fs::path& name, const std::string& extension) {
    fs::path out = name;
    out.replace_extension(extension);
    return out;
}

// The extension of a file as it is listed, lower case (".dat", ".kat", ...).
std::string stateOf(const fs::path& file) {
    return text::toLower(files::textFromPath(file.extension()));
}

// Whether another user holds the file's lock; shows the refusal when so.
bool lockedByOther(const fs::path& file, Interaction& ui) {
    // The holder's name goes into the shared refusal text, so every window words it the same way.
    if (const std::optional<std::string> holder = form::lockHolderOf(file)) {
        ui.error(lockedFileMessage(file, *holder));
        return true;
    }
    return false;
}

// Copies out written under temporary names beside their targets and put in place together: one
// syncfs for the batch in place of a flush per file, then the renames and one flush of the
// folder, so a copy is either whole in place or absent. A target that is not a plain file (a
// link, a folder, a device) is left to the one-file copy, which keeps or refuses it.
class CopyBatch {
  public:
    // folder_ is where temporaries are created; it must be the targets' folder so the final rename
    // stays on one file system.
    explicit CopyBatch(fs::path folder) : folder_(std::move(folder)) {}
    CopyBatch(const CopyBatch&) = delete;
    CopyBatch& operator=(const CopyBatch&) = delete;
    // Any copy still pending when the batch dies without a commit has its temporary removed; after
    // commit pending_ is empty and nothing is done.
    ~CopyBatch() {
        for (const Pending& p : pending_) ::unlink(p.temporary.c_str());
    }

    static bool takes(const fs::path& target) {
        struct stat info {};
        // A missing target (ENOENT) or a plain file is taken; a link, a folder, a device, or an
        // lstat failing for another reason goes to the one-file copy instead.
        return ::lstat(target.c_str(), &info) != 0 ? errno == ENOENT : S_ISREG(info.st_mode);
    }

    // Writes the copy under a temporary name; false (nothing left behind) when it fails.
    bool add(const fs::path& from, const fs::path& to) {
        struct stat info {};
        // The whole source is read into memory, and stat gives the mode and times the copy gets.
        const ReadValue<std::string> bytes = files::readFile(from);
        if (!bytes.ok || ::stat(from.c_str(), &info) != 0) return false;
        // mkstemp replaces the trailing XXXXXX in place, so the name is built in a writable string
        // inside the target folder.
        std::string name = (folder_ / ".zeno-copy-XXXXXX").native();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) return false;
        bool ok = true;
        // Loops over short writes: a write of 1000 bytes that returns 600 goes on from byte 600; a
        // return of zero or less stops it as a failure.
        for (std::size_t done = 0; ok && done < bytes.value.size();) {
            const ssize_t n = ::write(fd, bytes.value.data() + done, bytes.value.size() - done);
            ok = n > 0;
            if (ok) done += static_cast<std::size_t>(n);
        }
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        // Only the permission bits are copied, then access and modification times are set from the
        // source.
        ok = ok && ::fchmod(fd, info.st_mode & 0777) == 0 && ::futimens(fd, times) == 0;
        // close runs even after a failure, and its own failure also counts.
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            ::unlink(name.c_str());
            return false;
        }
        pending_.push_back({from, to, name});
        return true;
    }

    // Puts every copy in place; answers the sources and targets of the copies that could not be.
    std::vector<std::pair<fs::path, fs::path>> commit() {
        std::vector<std::pair<fs::path, fs::path>> failed;
        const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // One syncfs for the folder's file system flushes every temporary at once; if it cannot
        // run, no copy is put in place and all are reported.
        const bool synced = dir >= 0 && ::syncfs(dir) == 0;
        for (const Pending& p : pending_) {
            // rename replaces an existing target in one step, so a reader sees the old file or the
            // whole new one.
            if (!synced || ::rename(p.temporary.c_str(), p.target.c_str()) != 0) {
                ::unlink(p.temporary.c_str());
                failed.emplace_back(p.source, p.target);
            }
        }
        pending_.clear();
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return failed;
    }

  private:
    struct Pending {
        fs::path source, target;
        std::string temporary;
    };
    fs::path folder_;
    std::vector<Pending> pending_;
};

bool copyOver(const fs::path& from, const fs::path& to, bool overwrite, Interaction& ui) {
    // overwrite decides whether an existing target may be replaced; any failure shows one message
    // naming the source.
    if (files::copyFileKeepTime(from, to, overwrite)) return true;
    ui.error(W("A(z) ") + shown(from) + W(" NEM másolható !!!"));
    return false;
}

// Copying in one file; the extension the copy gets is given. True when it was copied.
bool copyIn(const fs::path& source, const std::string& extension,
            const DataFileTransferRequest& request, Interaction& ui) {
    // The copy keeps the source's name with the chosen extension, for example "ABC.kat" with
    // ".dat" gives "ABC.dat".
    const fs::path name = withExtension(source.filename(), extension);
    const fs::path target = request.dataDir / name;
    const fs::path archived = request.archiveDir / name;
    std::error_code ec;
    // A dangling link counts as taken in either folder.
    const bool targetExists = fs::exists(fs::symlink_status(target, ec));
    const bool archivedExists = fs::exists(fs::symlink_status(archived, ec));
    if (targetExists || archivedExists) {
        bool copied = false;
        // The overwrite question is asked only when the data-folder file is not held by another
        // user, and a No answer leaves nothing copied.
        if (targetExists && !lockedByOther(target, ui)) {
            const std::string question = W("A(z) ") + shown(name) +
                                         W(" file már létezik az adat könyvtárban !!!\r") +
                                         W("Kívánja felülírni?");
            copied = ui.question(question, Buttons::YesNoSafe) == Answer::Yes &&
                     copyOver(source, target, true, ui);
        }
        // A same name in the archive folder always ends with its message and a false result.
        if (archivedExists) {
            ui.error(W("A(z) ") + shown(name) + W(" file már létezik az archiv könyvtárban."));
            return false;
        }
        return copied;
    }
    // The stem drops the extension, so "ABC.dat" checks "ABC" under any state in both folders.
    const fs::path stem = fs::path(name).replace_extension();
    if (!form::dataFileNameTaken(request.dataDir / stem) &&
        !form::dataFileNameTaken(request.archiveDir / stem)) {
        return copyOver(source, target, false, ui);
    }
    // The name stands with another state: in the data folder (the target itself is not there)
    // or else in the archive folder.
    if (form::dataFileNameTaken(request.dataDir / stem)) {
        ui.error(W("A(z) ") + shown(name) +
                 W(" file már létezik más státusszal az adat vagy archiv könyvtárban !!!"));
    } else {
        ui.error(W("A(z) ") + shown(name) + W(" file már létezik az archiv könyvtárban."));
    }
    return false;
}

bool removeFile(const fs::path& file, Interaction& ui) {
    // A file held by another user is refused before anything is removed.
    if (lockedByOther(file, ui)) return false;
    std::error_code ec;
    if (fs::remove(file, ec)) return true;
    ui.error(W("A(z) ") + shown(file) + W(" NEM törölhető !!!"));
    return false;
}

// The new name of a rename, or nullopt when the header cannot be read. The prefix is cut so
// the name stays within the file system's limit.
std::optional<fs::path> renamedPath(const fs::path& file, const std::string& mask) {
    // Without a readable header there are no values to build the prefix from, so the rename is
    // refused.
    const std::optional<form::BEVREC> header = form::readSummaryFile(file);
    if (!header) return std::nullopt;
    std::string prefix =
        renamePrefix({header->FormId, header->TaxNumber, header->TaxId, header->Name,
                      header->Vonatkozik, header->PeriodStart, header->PeriodEnd},
                     mask);
    // Lengths are measured in bytes of the file-system encoding; a 12-byte name leaves at most 243
    // bytes for the prefix, trimmed one character from the end at a time.
    const std::size_t nameBytes = file.filename().native().size();
    while (!prefix.empty() &&
           files::pathFromText(prefix).native().size() + nameBytes > kMaxNameBytes)
        prefix.pop_back();
    return file.parent_path() / (files::pathFromText(prefix).native() + file.filename().native());
}

bool renameFile(const fs::path& file, const std::string& mask, DataFileTransferResult& result,
                Interaction& ui) {
    if (lockedByOther(file, ui)) return false;
    const std::optional<fs::path> target = renamedPath(file, mask);
    const auto refuse = [&ui, &file] {
        ui.error(W("A(z) ") + shown(file) + W(" file nem nevezhető át !!!"));
        return false;
    };
    // Refused when the header is unreadable, when the new stem is already taken in any state, or
    // when the rename would replace something.
    if (!target || form::dataFileNameTaken(fs::path(*target).replace_extension()) ||
        !files::renameNoReplace(file, *target)) {
        return refuse();
    }
    // The new name is recorded before the companions, since the data file is already renamed
    // whatever happens to them.
    result.written.push_back(*target);
    // The pairing list and the attachment list follow their data file.
    for (const char* companion : {".sel", ".atc"}) {
        const fs::path from = withExtension(file, companion);
        std::error_code ec;
        // A missing companion is skipped; one that fails to move shows a message but does not fail
        // the data file's rename.
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        if (!files::renameNoReplace(from, withExtension(*target, companion))) {
            ui.error(W("A(z) ") + shown(from) + W(" file nem nevezhető át !!!"));
        }
    }
    return true;
}

// Asks or tells how the state of the copies is kept; answers the extension the copies get
// (empty: each keeps its own).
std::string copiedState(const DataFileTransferRequest& request, Interaction& ui) {
    // The first file's state stands for all, since the marked files share the listed status; an
    // empty list behaves like ".dat".
    const std::string state = request.files.empty() ? ".dat" : stateOf(request.files.front());
    if (state == ".dat") return {};
    if (state == ".kat") {
        ui.warning(request.mode == TransferMode::CopyOut
                       ? W("A kimásolt nyomtatványok státusza \"Küldésre megjelölt\"-ről "
                           "\"Módosítható\"-ra változik.")
                       : W("A \"Küldésre megjelölt\" állapotú nyomtatványok\r\"Módosítható\" "
                           "státuszban kerülnek bemásolásra."));
        return ".dat";
    }
    // Yes keeps each file's own extension (empty answer), No turns every copy to ".dat".
    return ui.question(W("Meghagyja a kiválasztott file(ok) státuszát?")) == Answer::Yes
               ? std::string()
               : std::string(".dat");
}

}  // namespace

std::string transferCaption(TransferMode mode) {
    switch (mode) {
        case TransferMode::CopyIn:
            return W("Adatfile-ok másolása Zeno-be");
        case TransferMode::Delete:
            return W("Adatfile-ok törlése");
        case TransferMode::Rename:
            return W("File-ok átnevezése");
        case TransferMode::CopyOut:
            break;
    }
    return W("Adatfile-ok másolása Zeno-ből");
}

std::string transferActionText(TransferMode mode) {
    switch (mode) {
        case TransferMode::Delete:
            return W("Törlés");
        case TransferMode::Rename:
            return W("Átnevezés");
        case TransferMode::CopyOut:
        case TransferMode::CopyIn:
            break;
    }
    return W("Másolás");
}

std::string nothingMarkedMessage(TransferMode mode) {
    return W("Nincs kiválasztva ") + W(operationWord(mode)) +
           W(" egy sor sem !!!\rEgy sort duplakattintással tud kiválasztani !");
}

std::string startQuestion(TransferMode mode) {
    return W("Indulhat az állományok ") + W(operationNoun(mode)) + " ?";
}

std::string noFileMaskMessage() {
    return W(
        "A rövid filenevek hosszúra változtatásához meg kell adnia a 'File maszk'-ot,\r a "
        "beállítások menüpontban !!!");
}

// Only renaming gives a length; every other mode gets nullopt.
std::optional<std::size_t> listedNameLength(TransferMode mode) {
    if (mode == TransferMode::Rename) return 12;
    return std::nullopt;
}

std::optional<std::string> refuseOtherFolder(TransferMode mode, const fs::path& folder,
                                             const fs::path& dataDir) {
    std::error_code ec;
    // equivalent reports false when either path is missing or unreadable, so such a folder is not
    // refused here.
    if (!isCopy(mode) || !fs::equivalent(folder, dataDir, ec)) return std::nullopt;
    return mode == TransferMode::CopyOut ? W("Az adatkönyvtárba nem lehet kimásolni !!!")
                                         : W("Az adatkönyvtárból nem lehet bemásolni !!!");
}

std::string lockedFileMessage(const fs::path& file, const std::string& user) {
    return W("A(z) egyik kiválasztott nyomtatvány (") + shown(file) +
           W(")nem archiválható, mert ") + user + W(" használja !!!");
}

std::string renamePrefix(const PrefixValues& values, const std::string& mask) {
    // Strips spaces only; a value of blanks alone becomes empty.
    const auto trimmed = [](const std::string& s) {
        const std::size_t first = s.find_first_not_of(' ');
        if (first == std::string::npos) return std::string();
        return s.substr(first, s.find_last_not_of(' ') - first + 1);
    };
    std::string prefix;
    const auto part = [&prefix](const std::string& value) {
        // An empty value adds nothing, not even its "_".
        if (!value.empty()) prefix += value + "_";
    };
    // Each digit is handled as often as it appears and other characters are ignored; mask "13"
    // with form "AB" and name " CD " gives "AB_CD_".
    for (const char digit : mask) {
        switch (digit) {
            case '1':
                prefix += values.formId + "_";
                break;
            case '2':
                part(values.taxNumber.empty() ? values.taxId : values.taxNumber);
                break;
            case '3': {
                const std::string name = trimmed(values.name);
                part(name.empty() ? values.vonatkozik : name);
                break;
            }
            case '4':
                part(values.periodStart);
                break;
            case '5':
                part(values.periodEnd);
                break;
            default:
                break;
        }
    }
    std::string out;
    for (const char c : prefix) {
        // Drops control bytes below 0x20; bytes from 0x80 up are kept, so accented letters pass
        // through.
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += (c == '*' || c == '/' || c == '?' || c == '\\') ? ' ' : c;
    }
    return out;
}

DataFileTransferResult runTransfer(const DataFileTransferRequest& request, Interaction& ui) {
    DataFileTransferResult result;
    // The state question comes before the progress window and only for copies; an empty result
    // means each file keeps its own extension.
    const std::string state = isCopy(request.mode) ? copiedState(request, ui) : std::string();
    // The batch is always built on the other folder, but only copying out adds to it.
    CopyBatch batch(request.otherFolder);
    ui.beginProgress(transferCaption(request.mode), request.files.size());
    for (std::size_t i = 0; i < request.files.size(); ++i) {
        if (!ui.stepProgress(i)) {
            result.cancelled = true;
            break;
        }
        const fs::path& file = request.files[i];
        const std::string extension = state.empty() ? stateOf(file) : state;
        bool ok = false;
        switch (request.mode) {
            case TransferMode::CopyOut: {
                const fs::path target =
                    request.otherFolder / withExtension(file.filename(), extension);
                // Only a missing or plain-file target is staged; otherwise, or when staging fails,
                // copyOver replaces it directly.
                if (CopyBatch::takes(target) && batch.add(file, target)) {
                    ok = true;
                } else {
                    ok = copyOver(file, target, true, ui);
                }
                // A staged copy is counted and recorded here even though it is only put in place
                // at commit.
                if (ok) result.written.push_back(target);
                break;
            }
            case TransferMode::CopyIn:
                ok = copyIn(file, extension, request, ui);
                if (ok)
                    result.written.push_back(request.dataDir /
                                             withExtension(file.filename(), extension));
                break;
            case TransferMode::Delete:
                ok = removeFile(file, ui);
                break;
            case TransferMode::Rename:
                ok = renameFile(file, request.fileMask, result, ui);
                break;
        }
        // Increments whichever of the two counters the outcome picks.
        ++(ok ? result.done : result.failed);
    }
    // Commit runs after a cancel too, so copies staged before it still land; each copy that fails
    // is moved back from done to failed and dropped from written.
    for (const auto& [source, target] : batch.commit()) {
        ui.error(W("A(z) ") + shown(source) + W(" NEM másolható !!!"));
        std::erase(result.written, target);
        --result.done;
        ++result.failed;
    }
    ui.endProgress();
    // The closing message needs a clean, uncancelled run and never follows a rename.
    if (result.failed == 0 && !result.cancelled && request.mode != TransferMode::Rename) {
        ui.information(transferCaption(request.mode), request.mode == TransferMode::Delete
                                                          ? W("A törlés megtörtént.")
                                                          : W("A másolás megtörtént."));
    }
    return result;
}

}  // namespace zeno::housekeeping
