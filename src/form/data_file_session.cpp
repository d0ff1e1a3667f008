/*
 * Ties one form to its data file on disk: loading, saving, writing a package, the lock and the
 * check for unsaved changes. Each successful load or save stores the serialized image in
 * snapshot_, and modified() compares a fresh serialization with it through sameData. A new file
 * name is chosen and locked only when the first save or package write finds CurrentDataFile empty.
 * close() drops the lock, the name, the snapshot and the extras together.
 */
#include "form/data_file_session.h"

#include <system_error>

#include "form/data_file_name.h"
#include "form/data_package.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"

namespace zeno::form {

namespace {

namespace fs = std::filesystem;

// replace_extension swaps the data file's own extension, so a marker file such as ".elk" or ".atc"
// is found by the same base name.
bool existsWithExtension(const fs::path& file, const char* extension) {
    fs::path sibling = file;
    sibling.replace_extension(extension);
    std::error_code ec;
    return fs::exists(fs::symlink_status(sibling, ec));
}

}  // namespace

DataFileSession::DataFileSession(TNY& form, Interaction& ui, const SystemContext& system)
    : form_(form), ui_(ui), system_(system) {}

DataFileWriterContext DataFileSession::writerContext() const {
    // The saving date is taken anew on every serialization; sameData leaves it out, so a change of
    // date alone never marks the form modified.
    return DataFileWriterContext{settings.ProgramVersion, system_.localNow().date,
                                 hooks.ElectronicTaxpayer};
}

DataImage DataFileSession::serialize() const {
    return serializeDataFile(form_, extras, writerContext());
}

DataLoadResult DataFileSession::load(std::string_view image) {
    // The snapshot is cleared first, so after a refused image the form counts as modified: an
    // empty snapshot equals no serialized image.
    snapshot_.clear();
    return loaded(loadDataImage(form_, image, &extras));
}

DataLoadResult DataFileSession::loadCurrentDataFile() {
    snapshot_.clear();
    return loaded(loadDataFile(form_, CurrentDataFile, &extras));
}

// Unlike load(), snapshot_ is kept, so what this image changes against the last saved state still
// counts as modified.
DataLoadResult DataFileSession::loadOverSnapshot(std::string_view image) {
    DataLoadResult result = loadDataImage(form_, image, &extras);
    if (result.ok && hooks.Refresh) hooks.Refresh();
    return result;
}

// Refresh runs before the snapshot is taken, so anything it changes in the form belongs to the
// saved state rather than counting as a modification.
DataLoadResult DataFileSession::loaded(DataLoadResult result) {
    if (!result.ok) return result;
    if (hooks.Refresh) hooks.Refresh();
    snapshot_ = serialize().bytes;
    return result;
}

bool DataFileSession::modified() const {
    // AlwaysQuerySave makes every non-empty form count as modified.
    return settings.AlwaysQuerySave || differsFromSnapshot();
}

bool DataFileSession::differsFromSnapshot() const {
    return !sameData(serialize().bytes, snapshot_);
}

bool DataFileSession::askToSave() {
    // True lets the caller go on; an empty or unchanged form goes on without a question.
    if (form_.Empty() || !modified()) return true;
    const bool xmlCheck = hooks.XmlCheckHolds && hooks.XmlCheckHolds();
    // A form that is not editable is asked about only while the XML check holds.
    if (!form_.Editable && !xmlCheck) return true;
    switch (ui_.question(text::W("Kívánja az adatokat menteni?"), Buttons::YesNoCancel)) {
        case Answer::Cancel:
            // Cancel during an XML check ends the check and makes the form editable again, then
            // refuses to go on.
            if (xmlCheck) {
                if (hooks.EndXmlCheck) hooks.EndXmlCheck();
                form_.Editable = true;
            }
            return false;
        case Answer::Yes:
            // A save that failed must not let the form go with its data.
            return save();
        case Answer::No:
            break;
    }
    return true;
}

std::optional<fs::path> DataFileSession::newDataFileName() const {
    return form::newDataFileName(form_, settings.FileMaszk, settings.DataDir, system_);
}

bool DataFileSession::lockDataFile(const fs::path& file) {
    return lock_.lock(lockPathOf(file), system_.userName(), ui_);
}

bool DataFileSession::assignNewName(const char* extension) {
    const std::optional<fs::path> base = newDataFileName();
    if (!base) {
        ui_.error(text::W("Nem sikerült új adatfile-nevet képezni a(z) ") +
                  files::textFromPath(settings.DataDir) + text::W(" könyvtárban !"));
        return false;
    }
    CurrentDataFile = *base;
    CurrentDataFile += extension;
    // The lock's failure is shown; the name is new, so the save goes on.
    lockDataFile(CurrentDataFile);
    return true;
}

bool DataFileSession::writeImage(const std::string& bytes) {
    std::error_code ec;
    // Checked before writing, only so the error can add that the earlier file was left as it was.
    const bool hadEarlier = fs::exists(fs::symlink_status(CurrentDataFile, ec));
    std::string error;
    if (files::writeFileAtomic(CurrentDataFile, bytes, &error)) return true;
    ui_.error(text::W("Hiba a(z) ") + files::textFromPath(CurrentDataFile) +
              text::W(" mentésekor !\r") + error +
              (hadEarlier ? text::W("\rA korábbi állomány változatlan maradt.") : ""));
    return false;
}

bool DataFileSession::save(bool skipAttachmentCheck) {
    // PageLeave runs for the active page before any check, so it runs even when the save is then
    // refused.
    if (hooks.PageLeave && form_.activePage() != nullptr)
        hooks.PageLeave(form_.activePage()->props().PID);
    if (form_.FormId.empty()) {
        ui_.error(text::W("Nincs megadva a nyomtvány file IDje!\rA mentés NEM lehetséges !!!"));
        return false;
    }
    // Checked only for a name already assigned: an ".elk" file beside it blocks the save, and the
    // message names that file.
    if (!CurrentDataFile.empty() && existsWithExtension(CurrentDataFile, ".elk")) {
        fs::path marked = CurrentDataFile;
        marked.replace_extension(".elk");
        ui_.information(settings.Caption,
                        text::W("A(z) ") + files::textFromPath(marked) +
                            text::W(" nyomtatvány már létezik, a mentés nem lehetséges!"));
        return false;
    }
    // The first save picks and locks a new ".dat" name; when no free name is found, the save
    // stops.
    if (CurrentDataFile.empty() && !assignNewName(".dat")) return false;
    // Attachments stop the save only when the EncryptorWithoutAttachments hook is set and answers
    // true; skipAttachmentCheck passes over this check.
    if (!skipAttachmentCheck && existsWithExtension(CurrentDataFile, ".atc") &&
        hooks.EncryptorWithoutAttachments && hooks.EncryptorWithoutAttachments()) {
        ui_.information(settings.Caption,
                        text::W("A csatolmányok kezelése a Java titkosító használatával telepített "
                                "nyomtatványkitöltő program esetén lehetséges!"));
        ui_.information(
            settings.Caption,
            text::W(
                "A művelet nem hajtható végre! A nyomtatvány csatolmányokat tartalmaz.\rKérjük "
                "telepítse újra a Nyomtatványkitöltő programot a JAVA titkosító használatával."));
        return false;
    }
    DataImage image = serialize();
    // Values too long for the image are reported, and the save goes on without them.
    if (!image.skipped.empty()) ui_.error(skippedValuesMessage(image.skipped));
    if (!writeImage(image.bytes)) return false;
    // The snapshot moves only after a successful write, so a failed save still counts as modified.
    snapshot_ = std::move(image.bytes);
    return true;
}

bool DataFileSession::writePackage(const fs::path& templateFile) {
    if (form_.FormId.empty()) {
        ui_.error(text::W("Nincs megadva a nyomtvány file IDje!\rA mentés NEM lehetséges !!!"));
        return false;
    }
    // A new name gets ".zdp"; neither the ".elk" check nor the attachment check of save() is made
    // here.
    if (CurrentDataFile.empty() && !assignNewName(".zdp")) return false;
    DataImage image = serialize();
    if (!image.skipped.empty()) ui_.error(skippedValuesMessage(image.skipped));
    snapshot_ = image.bytes;
    const ReadValue<std::string> templateBytes = files::readFile(templateFile);
    if (!templateBytes.ok) {
        ui_.error(text::W("A nyomtatványsablon nem olvasható: ") +
                  files::textFromPath(templateFile) + " (" + templateBytes.message + ")");
        return false;
    }
    // The package is built from the data image and the template's bytes and written to
    // CurrentDataFile.
    return writeImage(buildPackage(image.bytes, templateBytes.value));
}

void DataFileSession::close() {
    lock_.release();
    CurrentDataFile.clear();
    snapshot_.clear();
    extras = DataFileExtras{};
}

}  // namespace zeno::form
