// The form session's part in the pairing of main forms and sub-forms and in the form-data XML:
// where the session loads the pairing and sums the sub-forms, locks the key fields, confirms the
// pairing window, and drives the open form through the sub-form loop of the XML writer.
#include <optional>

#include "form/data_file.h"
#include "form/data_types.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "shell/form_session.h"
#include "shell/form_session_p.h"
#include "submission/form_data_xml.h"
#include "submission/form_data_xml_reader.h"
#include "submission/form_families.h"
#include "submission/pairing.h"
#include "submission/pairing_choice.h"
#include "submission/xml_check.h"

namespace zeno::shell {
namespace {

// Every value of the open form emptied, each dynamic page back to one empty instance.
void clearValues(FormSession::Private& p) {
    // Both loops below run inside one loading scope on the form, which ends only when the function
    // returns.
    form::LoadingScope loading(p.form());
    for (const auto& page : p.form().pages()) {
        // Static pages are skipped here; their fields are emptied by the second loop.
        if (!page->Dynamic()) continue;
        while (page->InstanceCount > 1) p.pages().deleteInstance(*page, page->InstanceCount - 1);
        // The remaining instance is deleted as well, so the values of dynamic pages go entirely
        // through the page commands. That is why the loop below leaves fields on dynamic pages
        // alone.
        p.pages().deleteInstance(*page, 0);
    }
    for (form::TDE* field : p.form().AllFields()) {
        // Only fields on non-dynamic pages get the empty value assigned.
        if (!field->page()->Dynamic()) form::assignValue(p.form(), *field, "");
    }
}

}  // namespace

// The open form as the XML writer's sub-form loop drives it. The main form is kept as a data
// image in memory before the first sub-form replaces it, and put back from that image, so
// unsaved values survive the run.
class SessionFormDataDriver final : public submission::FormDataDriver {
  public:
    // exportFormDataXml builds this driver on the stack for one GenerateFormDataXml call, so both
    // references outlive it.
    SessionFormDataDriver(FormSession& session, FormSession::Private& p)
        : session_(session), p_(p) {}

    const form::TNY& form() const override { return p_.form_; }
    // While a sub-form is open, this gives the remark read from the sub-form's data file.
    // Otherwise it gives the main form's data remark.
    std::string note() const override {
        return subFormOpen_ ? subNote_ : p_.dataFile_.extras.DataRemark;
    }

    // The main form's current values and remark are serialized before openTemplate replaces the
    // form, together with its template path and editability. The sub-form's template is searched
    // case-insensitively as formId + ".bev" in the main template's folder. subFormOpen_ is set
    // before the lookup, so even after a failure note() answers with the sub-form's remark.
    ReadResult openSubForm(const std::string& formId) override {
        mainImage_ =
            form::serializeDataFile(p_.form_, p_.dataFile_.extras, form::DataFileWriterContext{})
                .bytes;
        mainTemplate_ = p_.templatePath_;
        mainEditable_ = p_.form_.Editable;
        subFormOpen_ = true;
        const auto found = files::findCaseInsensitive(mainTemplate_.parent_path(), formId + ".bev");
        if (!found)
            return ReadResult::failure(text::W("A(z) ") + formId + text::W(" nem található !"));
        if (!session_.openTemplate(*found, false))
            return ReadResult::failure(text::W("A(z) ") + formId + text::W(" nem tölthető be !"));
        return ReadResult::success();
    }

    // Values are cleared first, so nothing of the main form or of the previous sub-form is left
    // under the loaded data. A failed load is returned as it is, and the remark and recalculation
    // are then skipped. The sub-form's remark goes into its own extras, keeping the main form's
    // extras untouched.
    ReadResult loadSubForm(const std::filesystem::path& dataFile) override {
        clearValues(p_);
        form::DataFileExtras extras;
        const form::DataLoadResult loaded = form::loadDataFile(p_.form_, dataFile, &extras);
        if (!loaded.ok) return loaded;
        subNote_ = extras.DataRemark;
        p_.algorithm_.RecalcFull();
        return ReadResult::success();
    }

    // subFormOpen_ drops first, so note() returns the main remark even when reopening the template
    // fails. In that case the function returns without loading the kept image.
    void restoreMainForm() override {
        subFormOpen_ = false;
        if (!session_.openTemplate(mainTemplate_, false)) return;
        {
            // The loading scope closes before RecalcAll runs on the restored values.
            form::LoadingScope loading(p_.form_);
            form::loadDataImage(p_.form_, mainImage_);
        }
        p_.algorithm_.RecalcAll(true);
        // Editability is put back only after the recalculation. The pairing lock and the page
        // reload then follow the restored state.
        p_.form_.Editable = mainEditable_;
        session_.applyPairingLock(true, false);
        p_.reload();
    }

  private:
    FormSession& session_;
    FormSession::Private& p_;
    // Filled by openSubForm as data-file bytes and read back by restoreMainForm.
    std::string mainImage_;
    std::filesystem::path mainTemplate_;
    bool mainEditable_ = true;
    bool subFormOpen_ = false;
    std::string subNote_;
};

// The session as the XML check drives it: each form opened as a new form from the program
// folder's templates, its values taken as another program's (the calculated fields compared,
// not recalculated).
class SessionXmlCheckDriver final : public submission::XmlCheckDriver {
  public:
    // Used by checkXmlFile for one CheckXmlFile call.
    SessionXmlCheckDriver(FormSession& session, FormSession::Private& p)
        : session_(session), p_(p) {}

    // The template is looked up in the program folder's "bev" subfolder, and the id must also pass
    // isPlainName before the template is opened. Only a successful open switches the checks to
    // comparing calculated fields and makes the form read-only.
    bool openForm(const std::string& formId) override {
        const auto found =
            files::findCaseInsensitive(p_.settings_.programFolder / "bev", formId + ".bev");
        if (!found || !files::isPlainName(formId) || !session_.openTemplate(*found, false))
            return false;
        p_.checks_.compareCalculated = true;
        p_.form_.Editable = false;
        return true;
    }
    void clearForm() override { clearValues(p_); }
    form::TNY& form() override { return p_.form_; }
    form::DynamicPages& pages() override { return p_.pages_; }
    submission::SubFormTotals& totals() override { return p_.totals_; }
    // The order is fixed: specials first, then all fields without the flag RecalcAll(true) gets
    // elsewhere, and the conditional assignments last.
    void recalculate() override {
        p_.algorithm_.RecalcSpecials();
        p_.algorithm_.RecalcAll(false);
        p_.algorithm_.RecalcConditionalAssignments();
    }
    // Returns the status text of the silent check and appends one line per check item to items
    // without clearing it. Lines of items with no field carry only the text.
    std::string silentCheck(std::vector<submission::XmlCheckItem>& items) override {
        const std::string status = p_.checks_.SilentCheck();
        for (const calc::CheckItem& item : p_.checks_.Items()) {
            submission::XmlCheckItem line;
            line.text = item.text;
            if (item.field) {
                line.field = &p_.access_.Field(*item.field);
                line.code = p_.checks_.ItemCode(item);
                // An instance text that parses as a number reads that instance's value. Otherwise
                // the field's plain value is read.
                const auto instance = num::parseInt(item.instance);
                line.value = instance ? p_.access_.ReadFieldInstance(static_cast<int>(*instance),
                                                                     *item.field)
                                      : p_.access_.ReadFieldValue(*item.field);
            }
            items.push_back(std::move(line));
        }
        return status;
    }

  private:
    FormSession& session_;
    FormSession::Private& p_;
};

// The pairing list and totals are emptied first, so every early return leaves them empty. Returns
// true when there is nothing to pair: no open form, a form that is not a pairing main form, or an
// unsaved one. Without keepEditable, a read-only form gives false, and otherwise the form stays
// editable only when LoadPairing returns true. Sub-form totals and the recalculation happen only
// then.
bool FormSession::loadPairing(bool keepEditable) {
    Private& p = *d;
    p.pairing_.clear();
    p.totals_.ClearTotals();
    const std::filesystem::path& dataFile = p.dataFile_.CurrentDataFile;
    if (!p.open_ || !submission::IsPairingMainForm(p.form_.FormId) || dataFile.empty()) return true;
    if (!keepEditable && !p.form_.Editable) return false;
    const bool all = submission::LoadPairing(dataFile, p.pairing_, p.ui_);
    if (!keepEditable) p.form_.Editable = all;
    if (all) {
        submission::SumPairedSubForms(p.totals_, dataFile.parent_path(), p.pairing_,
                                      submission::SubFormIdOf(p.form_.FormId));
        p.algorithm_.RecalcAll(true);
    }
    return all;
}

const std::vector<std::string>& FormSession::pairingList() const {
    return d->pairing_;
}

// The tax ids and file names are collected in the same order as the checked rows. A duplicate tax
// id refuses before anything is written. The pairing file is written before pairing_ changes, so a
// write failure keeps the old list. An empty selection calls applyPairingLock with false; any
// other calls it with true.
bool FormSession::confirmPairing(const std::vector<submission::Candidate>& checkedRows) {
    Private& p = *d;
    const std::filesystem::path& dataFile = p.dataFile_.CurrentDataFile;
    if (!p.open_ || !p.form_.Editable || dataFile.empty() ||
        !submission::IsPairingMainForm(p.form_.FormId))
        return false;
    std::vector<std::string> ids, names;
    for (const submission::Candidate& row : checkedRows) {
        ids.push_back(row.employeeTaxId);
        names.push_back(row.fileName);
    }
    if (const auto duplicate = submission::firstDuplicate(ids)) {
        p.ui_.error(submission::duplicateMessage(*duplicate));
        return false;
    }
    std::string error;
    if (!submission::writePairingFile(submission::pairingFileOf(dataFile), names, &error)) {
        p.ui_.error(error);
        return false;
    }
    p.pairing_ = names;
    applyPairingLock(!names.empty(), false);
    submission::SumPairedSubForms(p.totals_, dataFile.parent_path(), names,
                                  submission::SubFormIdOf(p.form_.FormId));
    p.algorithm_.RecalcAll(true);
    p.reload();
    return true;
}

// Field entry is left before the data file is checked. An unsaved form only gets the save-first
// notice. The returned window's confirmation calls back into this session through this, so it must
// not outlive the session.
std::unique_ptr<submission::PairingChoice> FormSession::pairingChoice() {
    Private& p = *d;
    if (!p.open_ || !submission::IsPairingMainForm(p.form_.FormId)) return nullptr;
    p.entry_.leave();
    const std::filesystem::path& dataFile = p.dataFile_.CurrentDataFile;
    if (dataFile.empty()) {
        p.ui_.information(p.settings_.caption, submission::saveFirstMessage());
        return nullptr;
    }
    return std::make_unique<submission::PairingChoice>(
        p.form_, dataFile, p.form_.Editable, p.pairing_, p.ui_,
        [this](const std::vector<submission::Candidate>& rows) { return confirmPairing(rows); });
}

// Nothing happens without an open form.
void FormSession::applyPairingLock(bool lock, bool warn) {
    Private& p = *d;
    if (!p.open_) return;
    submission::ApplyPairingLock(p.form_, p.dataFile_.CurrentDataFile, lock, warn, p.ui_);
}

std::string FormSession::subFormTotal(std::string_view key) const {
    return d->totals_.SubFormTotal(key);
}

// A given pairing list replaces the session's own, and std::nullopt uses pairing_. The sub-forms
// are sought in the data file's folder, which is an empty path for an unsaved form.
submission::GenerationResult FormSession::exportFormDataXml(
    const std::filesystem::path& target, const std::string& formNamespace,
    const std::optional<std::vector<std::string>>& pairing,
    submission::GenerationProgress* progress) {
    Private& p = *d;
    submission::GenerationSettings settings;
    settings.generalMode = p.settings_.generalMode;
    settings.formNamespace = formNamespace;
    settings.pairing = pairing.value_or(p.pairing_);
    settings.folder = p.dataFile_.CurrentDataFile.parent_path();
    p.entry_.leave();
    SessionFormDataDriver driver(*this, p);
    return submission::GenerateFormDataXml(driver, settings, target, progress, &p.ui_);
}

// Only an XML whose form id equals the open form's id is accepted; the id is copied before the
// read. The comment is set only on success, while the undo history is reset and the pages reloaded
// either way. A failure without a message gets one naming both form ids.
submission::FormDataXmlRead FormSession::readFormDataXml(const std::filesystem::path& file) {
    Private& p = *d;
    p.entry_.leave();
    const std::string formId = p.form_.FormId;
    submission::FormDataXmlRead read = submission::ReadFormDataXml(
        p.form_, p.pages_, file,
        [&formId](const std::string& id, const std::string&) { return id == formId; });
    if (read.ok) setComment(read.note);
    p.history_.reset();
    if (!read.ok && read.message.empty()) {
        read.message = text::W("Az XML állomány a(z) ") + read.formId +
                       text::W(" nyomtatványé, nem a(z) ") + formId + text::W(" nyomtatványé.");
    }
    p.reload();
    return read;
}

// The data file is closed and the pairing list cleared before the check opens its own templates in
// this session. Afterwards the form in the session is left read-only.
submission::XmlCheckResult FormSession::checkXmlFile(const std::filesystem::path& file,
                                                     const submission::XmlCheckSettings& settings,
                                                     submission::XmlCheckProgress* progress) {
    Private& p = *d;
    p.entry_.leave();
    p.dataFile_.close();
    p.pairing_.clear();
    SessionXmlCheckDriver driver(*this, p);
    submission::XmlCheckResult result =
        submission::CheckXmlFile(driver, settings, file, progress, &p.ui_);
    p.form_.Editable = false;
    p.reload();
    return result;
}

}  // namespace zeno::shell
