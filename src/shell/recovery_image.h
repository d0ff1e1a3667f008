// Recovery images: what was typed into an open form survives a crash, a power cut or a killed
// session. An image is the data-file image a save writes, behind a short text header naming the
// form, its template with the template's CRC-32, the data file it belongs to (none for a new
// form), the time and the program version, and the image's own length and CRC-32. It is written
// atomically into the per-user recovery folder, so a reader finds one whole version or the one
// before it, never a mix; it never goes where the data file is.
//
// Each writer holds a lock file beside its image (user, host and process id under an OS lock,
// the lock-file rules), so an image whose owner has ended is recognisably left behind, and the
// next start can offer it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/lock_file.h"
#include "platform/read_result.h"
#include "shell/message_box.h"

namespace zeno {
class SystemContext;
}

namespace zeno::shell {

inline constexpr const char* kRecoveryExtension = ".zrec";

struct RecoveryImage {
    std::string formId;  // Windows-1250
    std::filesystem::path templateFile;
    std::uint32_t templateCrc = 0;
    std::filesystem::path dataFile;  // empty for a new form
    std::string time;                // "yyyy.mm.dd hh:mm:ss"
    std::string programVersion;      // Windows-1250
    std::string image;               // the data-file image
};

// The file's bytes: the header lines (CR LF) and the image.
std::string recoveryBytes(const RecoveryImage& image);

// The whole file read back; a header out of order, a length or CRC that does not match the
// image (a damaged or cut file) is refused with its message.
ReadValue<RecoveryImage> readRecoveryImage(const std::filesystem::path& file);

// The per-user recovery folder: $XDG_STATE_HOME/zeno/recovery, else
// $HOME/.local/state/zeno/recovery.
std::filesystem::path recoveryFolder(const SystemContext& system);

// The CRC-32 of the template file; nullopt when it cannot be read.
std::optional<std::uint32_t> templateCrc(const std::filesystem::path& templateFile);

// Why the image must not be loaded: its template is missing or is not the template the image
// was written from (its CRC differs). Empty when it may be loaded. Windows-1250.
std::string recoveryRefusal(const RecoveryImage& image);

// One image found in a recovery folder.
struct RecoveryEntry {
    std::filesystem::path file;
    ReadValue<RecoveryImage> read;
    bool ownerAlive = false;  // the lock beside it is held by a live process
};

// The images of `folder`, by file name; a missing folder has none.
std::vector<RecoveryEntry> listRecoveryImages(const std::filesystem::path& folder);

// The images to offer when the program starts (`dataFile` unset) or when `dataFile` is opened
// (only the images that belong to it): those read whole whose owner has ended.
std::vector<RecoveryEntry> recoveryOffers(
    const std::filesystem::path& folder,
    const std::optional<std::filesystem::path>& dataFile = std::nullopt);

enum class RecoveryChoice { Restore, Discard, Later };

// The question asked once for each image offered: the form, its data file (or that it was never
// saved) and the time, with the buttons "Helyreállítás", "Elvetés" and "Később".
MessageBoxContent recoveryQuestion(const RecoveryImage& image);
// The choice of the pressed button; a box closed otherwise is "Később".
RecoveryChoice recoveryChoice(MessageButton pressed);

// Removes an image and its lock file, unless a live owner holds it; false when it stays.
bool removeRecoveryImage(const std::filesystem::path& file);

// The writer of one open form's image: the first write picks a free name in the folder and
// takes the lock beside it; every later write replaces the same file.
class RecoveryWriter {
  public:
    RecoveryWriter(std::filesystem::path folder, const SystemContext& system)
        : folder_(std::move(folder)), system_(system) {}

    // False with the reason in `error` when the folder, the lock or the write failed (the
    // previous image stays whole).
    bool write(const RecoveryImage& image, std::string* error = nullptr);
    // The image and its lock go.
    void remove();
    // The image written last; empty before the first write.
    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path folder_;
    const SystemContext& system_;
    std::filesystem::path file_;
    std::optional<LockFile> lock_;
};

}  // namespace zeno::shell
