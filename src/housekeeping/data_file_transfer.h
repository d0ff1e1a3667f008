// The transfer of saved data files without opening them: copying them out of the data folder,
// copying them in from another folder, deleting them and giving short names a prefix built from
// the header. Only the data file itself moves; renaming takes its ".sel" and ".atc" along so its
// pairing and attachments keep their names. A file another user has open is never deleted,
// renamed or overwritten, and no copy ever goes over its own source (the data folder is refused
// as the other folder); every copy replaces its target through an atomic file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zeno {
class Interaction;
}

namespace zeno::housekeeping {

enum class TransferMode { CopyOut, CopyIn, Delete, Rename };

// Texts of the transfer window (Windows-1250): its caption and its action button.
std::string transferCaption(TransferMode mode);
std::string transferActionText(TransferMode mode);
// "Nincs kiválasztva másolásra egy sor sem !!!\rEgy sort duplakattintással tud kiválasztani !"
// with the operation's word.
std::string nothingMarkedMessage(TransferMode mode);
// "Indulhat az állományok másolása ?" with the operation's word.
std::string startQuestion(TransferMode mode);
// The message that stands in for the rename window when the file-name mask is empty.
std::string noFileMaskMessage();
// Renaming lists only names of at most 12 characters (extension included).
std::optional<std::size_t> listedNameLength(TransferMode mode);
// Why `folder` cannot be the other folder of a copy (it is the data folder); nullopt when it can.
std::optional<std::string> refuseOtherFolder(TransferMode mode, const std::filesystem::path& folder,
                                             const std::filesystem::path& dataDir);
// "A(z) egyik kiválasztott nyomtatvány (<path>)nem archiválható, mert <user> használja !!!": the
// one refusal of a file another user has open, in every window that moves or removes files.
std::string lockedFileMessage(const std::filesystem::path& file, const std::string& user);

// The prefix of a rename for a header's values and the file-name mask: "1" the form identifier
// and "_" always; "2" the tax number (else the tax identifier), "3" the name without
// surrounding blanks (else "Vonatkozik"), "4" the period start, "5" its end, each followed by
// "_" when not empty. "*", "/", "?" and "\" become spaces, control characters are dropped.
struct PrefixValues {
    std::string formId, taxNumber, taxId, name, vonatkozik, periodStart, periodEnd;
};
std::string renamePrefix(const PrefixValues& values, const std::string& mask);

struct DataFileTransferRequest {
    TransferMode mode = TransferMode::CopyOut;
    std::filesystem::path dataDir;      // DataDir: the listed folder, or the target of copying in
    std::filesystem::path archiveDir;   // ArchiveDir: checked for names when copying in
    std::filesystem::path otherFolder;  // the target of copying out, the source of copying in
    // The marked files, in list order, all in the listed folder with the listed status.
    std::vector<std::filesystem::path> files;
    std::string fileMask;  // FileMaszk, for renaming
};

struct DataFileTransferResult {
    std::size_t done = 0;                        // files copied, deleted or renamed
    std::size_t failed = 0;                      // files refused or failed (each with its message)
    bool cancelled = false;                      // stopped between two files
    std::vector<std::filesystem::path> written;  // the new files (copies and new names)
};

// Runs the mode's operation over the files: the state question or warning first, then one file
// at a time with progress; a failing file shows its message and the run goes on. The closing
// message is shown when every file succeeded (renaming has none).
DataFileTransferResult runTransfer(const DataFileTransferRequest& request, Interaction& ui);

}  // namespace zeno::housekeeping
