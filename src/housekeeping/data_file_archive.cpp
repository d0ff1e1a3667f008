/*
 * Moves chosen data files between the data folder and the archive folder one at a time, and gives
 * the texts of the archive window. runArchive drives the run through Interaction's progress calls.
 * For each file it checks the lock and the target, then hands the file to moveFileNoReplace. That
 * function renames without replacing, and falls back to copy-then-delete only when the target is
 * free and the two sides lie on different file systems. A refused file is counted and skipped,
 * while a failed move ends the run with the earlier files already moved.
 */
#include "housekeeping/data_file_archive.h"

#include <sys/stat.h>

#include <system_error>

#include "form/data_file_lock.h"
#include "housekeeping/data_file_transfer.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::housekeeping {

namespace fs = std::filesystem;
using text::W;

namespace {

std::string shown(const fs::path& path) {
    return files::textFromPath(path);
}

// Compares the device numbers of the file and the target folder; when either stat fails the answer
// is false, so the move goes on to the copy.
bool sameFileSystem(const fs::path& file, const fs::path& folder) {
    struct stat a {};
    struct stat b {};
    return ::stat(file.c_str(), &a) == 0 && ::stat(folder.c_str(), &b) == 0 && a.st_dev == b.st_dev;
}

// Uses symlink_status so a dangling link still counts as present; an error reading the entry
// counts as absent.
bool entryExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A link counts whatever it points to; a folder with the target's name is not caught here and is
// left to the move.
bool isFileEntry(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return fs::is_regular_file(status) || fs::is_symlink(status);
}

}  // namespace

std::string archiveCaption(ArchiveDirection direction) {
    return direction == ArchiveDirection::Archive ? W("Adatok archiválása")
                                                  : W("Adatok visszatöltése");
}

std::string archiveActionText(ArchiveDirection direction) {
    return direction == ArchiveDirection::Archive ? W("Archiválás") : W("Visszatöltés");
}

std::string archiveStartQuestion(ArchiveDirection direction) {
    return direction == ArchiveDirection::Archive ? W("Indulhat az adatok archiválása ?")
                                                  : W("Indulhat az adatok visszatöltés ?");
}

std::string nothingChosenMessage() {
    return W("Nincs semmi kijelölve !!!");
}

std::string chosenCountText(std::size_t count) {
    return W("Kiválasztva ") + std::to_string(count) + " darab";
}

std::string stateText(const fs::path& file) {
    const std::string extension = text::toLower(files::textFromPath(file.extension()));
    const char* state = "???";
    if (extension == ".dat") state = "Módosítható";
    if (extension == ".kat") state = "Küldésre megjelölt";
    if (extension == ".elk") state = "Elküldött";
    if (extension == ".fog") state = "Elfogadott";
    if (extension == ".hib") state = "Hibás";
    return W("Státusz :") + " " + W(state);
}

bool moveFileNoReplace(const fs::path& from, const fs::path& to, std::string* error) {
    if (files::renameNoReplace(from, to, error)) return true;
    // Reached only after the rename failed: a taken target or a shared file system means copying
    // would not help, so the rename's failure stands.
    if (entryExists(to) || sameFileSystem(from, to.parent_path())) return false;
    // The copy is asked not to overwrite, so a target that appeared after the check above still
    // makes the move fail.
    if (!files::copyFileKeepTime(from, to, false, error)) return false;
    std::error_code ec;
    // The move counts as done only once the source is gone.
    if (fs::remove(from, ec)) return true;
    // The source stays: take the copy back so the file is in one place.
    fs::remove(to, ec);
    if (error) *error = W("A(z) ") + shown(from) + W(" törlése NEM lehetséges !!!");
    return false;
}

ArchiveResult runArchive(const ArchiveRequest& request, Interaction& ui) {
    ArchiveResult result;
    const bool archiving = request.direction == ArchiveDirection::Archive;
    const fs::path& targetFolder = archiving ? request.archiveDir : request.dataDir;
    // Progress counts files, and stepProgress is asked before each one, so a cancel falls between
    // two files and never inside a move.
    ui.beginProgress(archiveCaption(request.direction), request.files.size());
    for (std::size_t i = 0; i < request.files.size(); ++i) {
        if (!ui.stepProgress(i)) {
            result.cancelled = true;
            break;
        }
        const fs::path& source = request.files[i];
        const fs::path target = targetFolder / source.filename();
        // A lock held by another user refuses this file only; the run goes on with the next.
        if (const std::optional<std::string> holder = form::lockHolderOf(source)) {
            ui.error(lockedFileMessage(source, *holder));
            ++result.refused;
            continue;
        }
        if (isFileEntry(target)) {
            ui.error(W("A(z) ") + shown(target) + W(" file már létezik, nem írható felül !!!"));
            ++result.refused;
            continue;
        }
        // No error text is asked for here, so the message names only the two paths.
        if (!moveFileNoReplace(source, target)) {
            ui.error(W("A(z) ") + shown(source) + W(" nem másolható át az ") + shown(target) +
                     W("re !!!"));
            result.stopped = true;
            break;
        }
        ++result.moved;
        // The text companion goes along; a failure there leaves the data file moved.
        fs::path companion = source;
        companion.replace_extension(".htx");
        // Only the ".htx" companion follows; when it is missing nothing is said.
        if (entryExists(companion)) {
            fs::path companionTarget = target;
            companionTarget.replace_extension(".htx");
            if (!moveFileNoReplace(companion, companionTarget)) {
                ui.error(W("A(z) ") + shown(companion) + W(" nem másolható át az ") +
                         shown(companionTarget) + W("re !!!"));
            }
        }
    }
    ui.endProgress();
    return result;
}

}  // namespace zeno::housekeeping
