// FormSession's recovery images: writing the open form's image while it differs from its last
// load or save, dropping it when the data went into the data file or were given up, and
// restoring an image another session left behind.
#include <iostream>
#include <system_error>

#include "form/data_file.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "shell/form_session.h"
#include "shell/form_session_p.h"

namespace zeno::shell {

void FormSession::Private::dropRecovery() {
    if (recovery_) recovery_->remove();
    recoveryWritten_.clear();
}

void FormSession::keepRecovery(bool now) {
    Private& p = *d;
    if (!p.settings_.recoveryFolder || !p.open_ || p.viewMode_ || !p.form_.Editable) return;
    const auto clock = p.system_.now();
    if (!now &&
        (!p.recoveryDue_ || (p.recoveryTime_ && clock - *p.recoveryTime_ < kRecoveryInterval)))
        return;
    p.recoveryDue_ = false;
    RecoveryImage image;
    image.image = p.dataFile_.serialize().bytes;
    const std::string& snapshot = p.dataFile_.snapshot();
    if (form::sameData(image.image, snapshot.empty() ? p.openedImage_ : snapshot)) {
        p.dropRecovery();
        return;
    }
    if (image.image == p.recoveryWritten_) return;
    image.formId = p.form_.FormId;
    image.templateFile = std::filesystem::absolute(p.templatePath_);
    image.templateCrc = templateCrc(p.templatePath_).value_or(0);
    if (!p.dataFile_.CurrentDataFile.empty())
        image.dataFile = std::filesystem::absolute(p.dataFile_.CurrentDataFile);
    const LocalDateTime local = p.system_.localNow();
    image.time = num::formatDate(local.date) + " " + num::formatTime(local.time);
    image.programVersion = p.settings_.programVersion;
    if (!p.recovery_) p.recovery_.emplace(*p.settings_.recoveryFolder, p.system_);
    std::string error;
    if (p.recovery_->write(image, &error)) {
        p.recoveryWritten_ = std::move(image.image);
        p.recoveryTime_ = clock;
        p.recoveryFailure_.clear();
        return;
    }
    // Tried again after the interval; the same reason is not reported again.
    p.recoveryTime_ = clock;
    p.recoveryDue_ = true;
    if (error == p.recoveryFailure_) return;
    p.recoveryFailure_ = error;
    const std::string message = text::W("A helyreállítási állomány nem írható: ") + error;
    std::cerr << text::toUtf8(message) << '\n';
    p.status(4, message);
}

bool FormSession::restoreRecovery(const std::filesystem::path& file) {
    Private& p = *d;
    const ReadValue<RecoveryImage> read = readRecoveryImage(file);
    if (!read.ok) {
        p.ui_.error(read.message);
        return false;
    }
    const RecoveryImage& image = read.value;
    if (const std::string refusal = recoveryRefusal(image); !refusal.empty()) {
        p.ui_.error(refusal);
        return false;
    }
    std::error_code ec;
    const bool withFile = !image.dataFile.empty() && std::filesystem::exists(image.dataFile, ec);
    const bool opened = withFile ? openDataFile(image.dataFile, image.templateFile, false)
                                 : newForm(image.templateFile);
    if (!opened) return false;
    const form::DataLoadResult loaded = p.dataFile_.loadOverSnapshot(image.image);
    if (!loaded.ok) {
        p.ui_.error(loaded.message);
        closeForm();
        return false;
    }
    p.algorithm_.RecalcFull();
    p.history_.reset();
    p.reload();
    // The values are safe in this session's own image before the old one goes.
    keepRecovery(true);
    if (!p.recoveryWritten_.empty()) removeRecoveryImage(file);
    return true;
}

std::filesystem::path FormSession::recoveryFile() const {
    return d->recovery_ ? d->recovery_->file() : std::filesystem::path();
}

}  // namespace zeno::shell
