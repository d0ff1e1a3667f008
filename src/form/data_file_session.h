// The data file of the open form: CurrentDataFile, the snapshot of the last load or save that
// "modified" compares against, the lock held on the data file, DataOrigin and DataRemark; the
// save question, saving, first names, and the data packages of the mailbox. The form model
// itself knows nothing of data files; the main window owns one session beside its form.
//
// What comes from the program around it (folders, options, the program version, the page-leave
// step of the calculation engine, the taxpayer master data, the XML check state, the
// encryption program's variant) is given in DataFileSettings and DataFileHooks.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "form/data_file.h"
#include "form/data_file_lock.h"

namespace zeno {
class Interaction;
class SystemContext;
}  // namespace zeno

namespace zeno::form {

class TNY;

struct DataFileSettings {
    std::filesystem::path DataDir;
    std::string FileMaszk = "13";  // the naming mask
    bool AlwaysQuerySave = true;   // "Mindig rákérdez a mentésre"
    std::string ProgramVersion;    // Windows-1250
    std::string Caption;           // the program's caption, for information boxes
};

struct DataFileHooks {
    // Focuses the form and runs the calculation engine's page-leave step for the active page.
    std::function<void(const std::string& pid)> PageLeave;
    // The taxpayer master data: is the taxpayer (key as in DataFileWriterContext) recorded with
    // the electronic submission type.
    std::function<bool(const std::string& key)> ElectronicTaxpayer;
    // The client-side encryption program is the variant that cannot carry attachments.
    std::function<bool()> EncryptorWithoutAttachments;
    // The XML check holds the form; ending that state makes the form Editable again.
    std::function<bool()> XmlCheckHolds;
    std::function<void()> EndXmlCheck;
    // Refreshes the main window and the navigator after a load.
    std::function<void()> Refresh;
};

class DataFileSession {
  public:
    DataFileSession(TNY& form, Interaction& ui, const SystemContext& system);

    DataFileSettings settings;
    DataFileHooks hooks;
    DataFileExtras extras;
    // The open form's data file (with its extension); empty for a new, unsaved form.
    std::filesystem::path CurrentDataFile;

    // The form as an image now (saving date from the clock).
    DataImage serialize() const;
    const std::string& snapshot() const { return snapshot_; }

    // Loads an image into the form (which holds its template); on success the snapshot is
    // taken. The snapshot is emptied first in any case.
    DataLoadResult load(std::string_view image);
    // Loads CurrentDataFile.
    DataLoadResult loadCurrentDataFile();
    // Loads an image over the form keeping the snapshot, so that the form counts as changed
    // where the image differs from the last load or save (a recovered image).
    DataLoadResult loadOverSnapshot(std::string_view image);

    // Whether the form differs from the snapshot (always with AlwaysQuerySave).
    bool modified() const;
    // Whether the form's data differ from the snapshot, whatever AlwaysQuerySave says.
    bool differsFromSnapshot() const;
    // The save question when a form is closed or replaced; false: do not go on.
    bool askToSave();
    // Saves into CurrentDataFile (a new name and its lock on the first save). The file is
    // replaced in one step: a failed write is reported and leaves the old file whole.
    bool save(bool skipAttachmentCheck = false);

    // A free name for a new data file (without extension) in DataDir; nullopt when none.
    std::optional<std::filesystem::path> newDataFileName() const;

    // The lock of the data file: the lock file beside it with the user's name.
    bool lockDataFile(const std::filesystem::path& file);
    void releaseLock() { lock_.release(); }
    bool holdingLock() const { return lock_.holding(); }

    // Writes CurrentDataFile as a data package (the form's image and its template file);
    // a new form gets a new name with ".zdp" and its lock first.
    bool writePackage(const std::filesystem::path& templateFile);

    // The form is closed: the lock goes, CurrentDataFile and the snapshot are forgotten.
    void close();

  private:
    DataFileWriterContext writerContext() const;
    // After a load attempt: on success the refresh and the snapshot.
    DataLoadResult loaded(DataLoadResult result);
    // The first save's name with `extension`, locked; false when no name could be found.
    bool assignNewName(const char* extension);
    bool writeImage(const std::string& bytes);

    TNY& form_;
    Interaction& ui_;
    const SystemContext& system_;
    std::string snapshot_;
    DataFileLock lock_;
};

}  // namespace zeno::form
