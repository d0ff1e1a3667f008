// Archiving saved data files: moving them from the data folder into the archive folder and back,
// with their ".htx" companion; every other companion stays. A move never replaces a file: a
// same-named file in the other folder is an error for that entry, and across file systems the
// file is copied under a temporary name keeping its time, then deleted. A file another user has
// open stays; a failure that is neither stops the run with the earlier files moved.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zeno {
class Interaction;
}

namespace zeno::housekeeping {

enum class ArchiveDirection { Archive, Restore };

// Texts of the archive window (Windows-1250).
std::string archiveCaption(ArchiveDirection direction);     // "Adatok archiválása"
std::string archiveActionText(ArchiveDirection direction);  // "Archiválás" / "Visszatöltés"
std::string archiveStartQuestion(ArchiveDirection direction);
std::string nothingChosenMessage();              // "Nincs semmi kijelölve !!!"
std::string chosenCountText(std::size_t count);  // "Kiválasztva %d darab"
// "Státusz :" with the state its extension gives: "Módosítható", "Küldésre megjelölt",
// "Elküldött", "Elfogadott", "Hibás", or "???".
std::string stateText(const std::filesystem::path& file);

// Moves a file without replacing anything at the target; across file systems a copy keeping the
// time (through a temporary name), then the source is deleted. `error` names the reason.
bool moveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::string* error = nullptr);

struct ArchiveRequest {
    ArchiveDirection direction = ArchiveDirection::Archive;
    std::filesystem::path dataDir;
    std::filesystem::path archiveDir;
    // The marked files of the listed folder, in entry order.
    std::vector<std::filesystem::path> files;
};

struct ArchiveResult {
    std::size_t moved = 0;
    std::size_t refused = 0;  // locked or with a same-named file at the target
    bool stopped = false;     // a read or write failure ended the run
    bool cancelled = false;   // stopped between two files
};

// Moves the files one at a time with progress, after no question (the window asks first).
ArchiveResult runArchive(const ArchiveRequest& request, Interaction& ui);

}  // namespace zeno::housekeeping
