#include "shell/form_session.h"

#include "shell/form_session_p.h"

#include <cstdio>

#include "calc/function_library.h"
#include "form/common_items.h"
#include "form/data_file.h"
#include "form/data_file_lock.h"
#include "form/data_types.h"
#include "form/template_reader.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "shell/calc_cache.h"
#include "shell/diagnostic_reports.h"
#include "shell/field_definition_csv.h"
#include "shell/folders.h"
#include "shell/form_gate.h"
#include "shell/message_box.h"
#include "shell/random_fill.h"

namespace zeno::shell {
namespace {

std::string versionText(std::uint16_t version) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Ny : %d.%d", version >> 8, version & 0xFF);
    return buffer;
}

}  // namespace

FormSession::Private::Private(FormSession& owner, FormSessionSettings settings,
                              UserOptions& options, Interaction& ui, const SystemContext& system,
                              reg::Store* registry)
    : owner_(owner),
      settings_(std::move(settings)),
      options_(options),
      ui_(ui),
      system_(system),
      registry_(registry),
      dataFile_(form_, ui_, system_) {
    calc::RegisterBuiltinFunctions(functions_);
    libraries_.SetEvaluationContext(&context_);
    libraries_.LoadGlobal(settings_.programFolder);
    checks_.testMode = settings_.testMode;
    dataFile_.settings.DataDir = settings_.dataDir;
    dataFile_.settings.FileMaszk = settings_.generalMode ? "13" : options_.FileMaszk;
    dataFile_.settings.AlwaysQuerySave = options_.AlwaysQuerySave;
    dataFile_.settings.ProgramVersion = settings_.programVersion;
    dataFile_.settings.Caption = settings_.caption;
    entry_.settings.OverwriteMode = options_.Owerwrite;
    installHooks();
}

FormSession::Private::~Private() {
    closing_ = true;
    libraries_.SetEvaluationContext(nullptr);
}

void FormSession::Private::installHooks() {
    using calc::FieldIndex;
    using calc::PageIndex;
    algorithm_.hooks.setPageEnabled = [this](PageIndex page, bool enabled,
                                             const std::string& reason) {
        pages_.setDisabled(access_.Page(page), !enabled, reason);
    };
    algorithm_.hooks.showInstance = [this](PageIndex page, int instance) {
        return pages_.showInstance(access_.Page(page), instance);
    };
    algorithm_.hooks.overwritable = [this](FieldIndex field) {
        return access_.Field(field).props().OW;
    };
    algorithm_.hooks.visible = [this](FieldIndex field) {
        return access_.Field(field).props().VIS;
    };

    checks_.hooks.valueList = [this](FieldIndex field) { return access_.Field(field).props().VL; };
    checks_.hooks.required = [this](FieldIndex field) { return access_.Field(field).props().REQ; };
    checks_.hooks.firstInstanceOnly = [this](FieldIndex field) {
        return access_.Field(field).props().FPF;
    };
    checks_.hooks.lastInstanceOnly = [this](FieldIndex field) {
        return access_.Field(field).props().LPF;
    };
    checks_.hooks.pageDisabled = [this](PageIndex page) { return access_.Page(page).Disabled; };

    entry_.OnEditExit = [this](form::TDE& field) { fieldLeft(field); };
    // A refused key: the beep came from field entry; the status bar says what the field takes.
    entry_.OnKeyRefused = [this](const std::string& accepts) { status(4, accepts); };
    pages_.OnPageLeave = [this](const std::string& pid) { pageLeft(pid); };
    // An instance inserted or deleted moves the sums, the counts and the chains over the
    // instances: everything is calculated again, as the recalculation command does.
    pages_.OnAfterCreateDPage = [this](form::TPG&, int) { instancesChanged(); };
    pages_.OnDeleteDPage = [this](form::TPG&, int) { instancesChanged(); };
    dataFile_.hooks.PageLeave = [this](const std::string& pid) { pageLeft(pid); };
}

void FormSession::Private::status(int panel, const std::string& text) {
    if (owner_.onStatus) owner_.onStatus(panel, text);
}

void FormSession::Private::reload() {
    if (owner_.onReload) owner_.onReload();
}

std::optional<calc::PageIndex> FormSession::Private::pageIndexOf(const form::TPG& page) const {
    const auto& pages = form_.pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].get() == &page) return static_cast<calc::PageIndex>(i);
    }
    return std::nullopt;
}

// The exit handler of an edited field: its dependants and its page's last-page group are
// recomputed, then its rules are checked when the option "OnExit" is on and the page is enabled.
void FormSession::Private::fieldLeft(form::TDE& field) {
    if (closing_ || !open_) return;
    const calc::FieldIndex index = access_.IndexOf(field);
    if (index < 0) return;
    algorithm_.RecalcAfterFieldChange(index);
    const calc::PageIndex page = access_.FieldPage(index);
    algorithm_.RecalcLastPageGroup(page);
    if (!options_.OnExit || access_.Page(page).Disabled) return;
    if (const auto failure = checks_.CheckFieldOnExit(index)) {
        if (owner_.onExitFailure) {
            owner_.onExitFailure(failure->caption, failure->text, field.DID());
        } else {
            ui_.information(failure->caption, failure->text);
        }
    }
}

void FormSession::Private::instancesChanged() {
    if (closing_ || !open_ || recalculating_) return;
    recalculating_ = true;
    algorithm_.RecalcFull();
    recalculating_ = false;
}

void FormSession::Private::pageLeft(const std::string& pid) {
    if (closing_ || !open_) return;
    if (form::TPG* page = form_.pageByPid(pid)) {
        if (const auto index = pageIndexOf(*page)) algorithm_.RecalcLastPageGroup(*index);
    }
}

// Forgets the loaded template with everything loaded for it.
void FormSession::Private::unload() {
    closing_ = true;
    entry_.leave();
    if (entry_.valueList()) entry_.closeValueList(false);
    closing_ = false;
    open_ = false;
    algorithm_.ClearAlgorithm();
    libraries_.UnloadPerForm();
    checks_.Clear();
    form_.Clear();
    access_.Reindex();
    templatePath_.clear();
    description_ = TNyKInfo{};
    // The view lets go of the freed pages before any message box runs an event loop.
    reload();
}

bool FormSession::Private::refuse(const std::string& message) {
    if (!message.empty()) ui_.error(message);
    closeForm();
    return false;
}

bool FormSession::Private::openTemplate(const std::filesystem::path& templatePath, bool withNotices,
                                        bool filingNotice) {
    const std::string stem = files::textFromPath(templatePath.stem());
    status(4, text::W("A(z) ") + stem + text::W(" nyomtatvány betöltése ... "));
    packageRefused_ = false;
    packageUnverified_ = false;
    unload();
    const form::TemplateReadResult read = form::loadTemplateFile(form_, templatePath);
    if (!read.isTemplate() || form_.Empty()) {
        form_.Clear();
        access_.Reindex();
        status(4, "");
        // A file that is no template says so too (a -s list names it in aut.log).
        ui_.error(read.message.empty()
                      ? files::textFromPath(templatePath) + text::W(": nem nyomtatványsablon")
                      : read.message);
        reload();
        return false;
    }
    access_.Reindex();
    templatePath_ = templatePath;
    const CompanionDescription companion =
        readCompanionDescription(templatePath, settings_.generalMode);
    description_ = companion.value;

    const LegacyFormIds legacy = LegacyFormIds::load(settings_.programFolder / kLegacyFormIdsFile);
    PackageGateRequest request;
    request.templatePath = templatePath;
    request.formId = form_.FormId;
    request.generalMode = settings_.generalMode;
    request.programFolder = settings_.programFolder;
    request.legacyFormIds = &legacy;
    std::error_code sameError;
    request.startedOnTemplate =
        settings_.startTemplate &&
        std::filesystem::equivalent(*settings_.startTemplate, templatePath, sameError);
    request.ViewMode = viewMode_;
    const GateDecision gate = checkPackage(request, companion.ifFound());
    packageUnverified_ = gate.PackageUnverified;
    if (gate.PackageRefused) {
        packageRefused_ = true;
        std::string purpose;
        status(3, "");
        status(4, "");
        return refuse(refusalMessage(purpose).value_or(""));
    }

    if (withNotices && !settings_.generalMode) {
        const IniFile zenoIni = IniFile::load(settings_.programFolder / "zeno.ini").value;
        if (isTemplateVersionOld(form_.FormVersion, configuredFormVersion(zenoIni, form_.FormId)))
            ui_.warning(oldTemplateVersionMessage());
    }
    status(1, versionText(form_.FormVersion));
    status(2, form_.FormId);
    if (settings_.generalMode) status(5, description_.HNev);
    open_ = true;

    std::filesystem::path algorithmFile = templatePath;
    algorithmFile.replace_extension(".alg");
    std::error_code ec;
    if (std::filesystem::exists(algorithmFile, ec)) {
        // Only a package that passed its gate on its own may bring native code.
        libraries_.LoadPerForm(templatePath, gate.mayLoadLibrary());
        if (!viewMode_ && algorithm_.LoadAlgorithm(templatePath, form_.FormId))
            algorithm_.ApplyDisableRules();
    }

    if (withNotices && filingNotice && !settings_.generalMode) showFilingNotice();

    if (form::firstUnknownCapableItem(form_) != nullptr) {
        status(4, "");
        return refuse(form::commonItemVersionMessage());
    }
    status(4, "");
    if (form::TPG* active = form_.activePage()) pages_.activatePage(*active);
    reload();
    return true;
}

void FormSession::Private::showFilingNotice() {
    const std::string& id = form_.FormId;
    std::string text;
    if (id == "0453" || id == "0565" || form_.SubmissionClass == "1") {
        text = text::W("Ez a nyomtatvány okmányirodai regisztrációt követően az Ügyfélkapun (") +
               settings_.gatewayAddress + text::W(") keresztül  elektronikusan is beadható!");
    } else if (form_.SubmissionClass == "3") {
        text =
            text::W(
                "Ez a nyomtatvány okmányirodai regisztrációt követően kizárólag az Ügyfélkapun (") +
            settings_.gatewayAddress + text::W(") keresztül elektronikusan adható be!");
    } else {
        return;
    }
    const auto suppressed = options_.formNoticeSuppressed.find(id);
    if (suppressed != options_.formNoticeSuppressed.end() && suppressed->second) return;
    Notice notice;
    notice.caption = kWarningCaption;
    notice.paragraphs = {
        text, text::W("Bővebb tájékoztatás az adóhatóság és az Ügyfélkapu honlapján olvasható.")};
    notice.checkBoxText = text::W("Ez a figyelmeztetés többet NE jelenjen meg!!!");
    notice.buttonText = "Ok";
    if (ui_.notice(notice)) {
        options_.formNoticeSuppressed[id] = true;
        if (registry_ != nullptr) options_.write(*registry_, !settings_.generalMode);
    }
}

void FormSession::Private::calculateNewForm() {
    restoredFromCache_ = false;
    const CalcCacheKey key = calcCacheKey(templatePath_, form_.FormId);
    if (const CalcCacheRead cached = readCalcCache(templatePath_, key); cached.ok) {
        for (const CalcCacheEntry& entry : cached.value) {
            const auto index = access_.FindFieldById(entry.fieldId);
            if (!index) continue;
            const form::FieldProps& props = access_.Field(*index).props();
            if (props.RO || !props.VIS) access_.WriteFieldValue(*index, entry.value);
        }
        restoredFromCache_ = true;
        algorithm_.RecalcAll(false);
    } else {
        ui_.showWait(packageCheckWaitBox().text);
        algorithm_.RecalcFull();
        ui_.hideWait();
        if (usesCalcCache(form_.FormId)) {
            std::vector<CalcCacheEntry> entries;
            for (int i = 0; i < access_.FieldCount(); ++i) {
                const form::FieldProps& props = access_.Field(i).props();
                if (!props.RO && props.VIS) continue;
                std::string value = access_.ReadFieldValue(i);
                if (!value.empty()) entries.push_back({access_.FieldId(i), std::move(value)});
            }
            // A cache that cannot be written only costs the next new form its speed; it is
            // written only beside an installed template, never into a folder of the user's.
            if (isInstalledTemplate(templatePath_, settings_.programFolder))
                writeCalcCache(templatePath_, key, entries);
        }
    }
    algorithm_.RecalcConditionalAssignments();
}

bool FormSession::Private::newForm(const std::filesystem::path& templatePath) {
    viewMode_ = false;
    setCalcOn(true);
    dataFile_.close();
    if (!openTemplate(templatePath, true)) return false;
    form_.Editable = true;
    dataFile_.extras = form::DataFileExtras{};
    checks_.compareCalculated = false;
    status(4, text::W("A mezőértékek újraszámolása ..."));
    calculateNewForm();
    fillBarcodeFromFile();
    status(4, "");
    reload();
    return true;
}

// A "vkod.txt" in the current directory hands a barcode to new forms: its first line goes into
// the common item "Vonalkód" and everything is calculated again.
void FormSession::Private::fillBarcodeFromFile() {
    const auto text = files::readFile(kBarcodeFileName, 64 * 1024);
    if (!text.ok) return;
    const std::string line = text.value.substr(0, text.value.find_first_of("\r\n"));
    if (line.empty()) return;
    fillCommonItem(text::W("Vonalkód"), line);
    algorithm_.RecalcFull();
}

bool FormSession::Private::openDataFile(const std::filesystem::path& dataFile,
                                        const std::filesystem::path& templatePath, bool viewMode,
                                        bool copy) {
    const bool ownLock = dataFile_.holdingLock() && dataFile_.CurrentDataFile == dataFile;
    if (const auto holder = form::lockHolderOf(dataFile); holder && !ownLock) {
        ui_.error(text::W("A nyomtatvány nem nyitható meg, mert ") + *holder +
                  text::W(" használja !!!"));
        viewMode_ = false;
        return false;
    }
    dataFile_.close();
    viewMode_ = viewMode;
    if (!openTemplate(templatePath, true)) {
        viewMode_ = false;
        return false;
    }
    dataFile_.CurrentDataFile = dataFile;
    if (!viewMode && !copy && !dataFile_.lockDataFile(dataFile)) {
        closeForm();
        return false;
    }
    const form::DataLoadResult result = dataFile_.loadCurrentDataFile();
    if (!result.ok) {
        ui_.warning(text::W("Figyelem !\rA(z) ") + files::textFromPath(dataFile) +
                    text::W(" nem nyitható meg, mert hiba van az adatfileban !!!\r") +
                    text::W("Ezért látható az üres nyomtatvány !!!"));
        dataFile_.close();
    } else {
        checks_.compareCalculated = dataFile_.extras.DataOrigin != form::kOriginProgram;
        if (checks_.compareCalculated) {
            // Another program's values stay as they came: the check compares them with the
            // formulas.
            algorithm_.RecalcSpecials();
            algorithm_.RecalcAll(false);
            algorithm_.RecalcConditionalAssignments();
        } else {
            algorithm_.RecalcFull();
        }
    }
    if (!form_.pages().empty()) {
        form::TPG& first = *form_.pages().front();
        if (first.Dynamic()) pages_.showInstance(first, 0);
    }
    form_.Editable = !viewMode;
    if (copy) dataFile_.close();
    reload();
    return true;
}

bool FormSession::Private::close(SaveQuestionCaller caller) {
    const SaveQuestionForm question{open_, form_.Editable, viewMode_, modified(),
                                    [this] { return save(); }};
    if (askToSave(caller, question, ui_) == SaveQuestionOutcome::Cancelled) return false;
    closeForm();
    return true;
}

void FormSession::Private::closeForm() {
    unload();
    dataFile_.close();
    form_.Editable = true;
    viewMode_ = false;
    setCalcOn(true);
    for (int panel : {1, 2, 3, 5}) status(panel, "");
    reload();
}

bool FormSession::Private::save() {
    if (!open_ || !form_.Editable) return false;
    if (!SaveGuard::check(form_, GuardPurpose::Save, ui_)) return false;
    return dataFile_.save();
}

bool FormSession::Private::clearData() {
    if (!editable()) return false;
    if (ui_.question(text::W("Törli a nyomtatvány eddigi adatait ?"), Buttons::YesNoSafe) !=
        Answer::Yes)
        return false;
    const std::filesystem::path templatePath = templatePath_;
    if (!openTemplate(templatePath, false)) return false;
    form_.Editable = true;
    calculateNewForm();
    reload();
    return true;
}

bool FormSession::Private::recalculate(bool ask) {
    if (!open_ || !calcOn()) return false;
    if (ask && ui_.question(text::W("Indulhat a számított mezők újraszámítása ?"),
                            Buttons::YesNoSafe) != Answer::Yes)
        return false;
    recalculateAll();
    reload();
    return true;
}

void FormSession::Private::recalculateAll() {
    algorithm_.RecalcFull();
}

void FormSession::Private::runCheck() {
    checks_.RunFormCheck();
}

void FormSession::Private::fillCommonItem(std::string_view itemName, const std::string& value,
                                          bool append) {
    if (!open_ || value.empty()) return;
    const int did = form_.commonItemDataEdit(std::string(itemName));
    if (did < 0 || did > 0xFFFF) return;
    const auto index = access_.FindFieldById(did);
    if (!index) return;
    const std::string old = access_.ReadFieldInstance(0, *index);
    access_.PutFieldText(0, *index, append && !old.empty() ? old + " " + value : value);
    algorithm_.RecalcAfterFieldChange(*index);
}

void FormSession::Private::setCalcOn(bool on) {
    algorithm_.calcHandlingOn = on;
    entry_.settings.ManageCalculatedFields = on;
}

bool FormSession::Private::formHasChecks() const {
    return open_ && algorithm_.HasRules();
}

OpenFormState FormSession::Private::openFormState() {
    OpenFormState state;
    state.open = open_;
    state.editable = open_ && form_.Editable;
    state.modified = modified();
    state.save = [this] { return save(); };
    return state;
}

// ---- the door ----

FormSession::FormSession(FormSessionSettings settings, UserOptions& options, Interaction& ui,
                         const SystemContext& system, reg::Store* registry)
    : d(std::make_unique<Private>(*this, std::move(settings), options, ui, system, registry)) {}

FormSession::~FormSession() = default;

bool FormSession::openTemplate(const std::filesystem::path& templatePath, bool withNotices,
                               bool filingNotice) {
    return d->openTemplate(templatePath, withNotices, filingNotice);
}

bool FormSession::newForm(const std::filesystem::path& templatePath) {
    return d->newForm(templatePath);
}

bool FormSession::openDataFile(const std::filesystem::path& dataFile,
                               const std::filesystem::path& templatePath, bool viewMode,
                               bool copy) {
    return d->openDataFile(dataFile, templatePath, viewMode, copy);
}

bool FormSession::close(SaveQuestionCaller caller) {
    return d->close(caller);
}

void FormSession::closeForm() {
    d->closeForm();
}

bool FormSession::save() {
    return d->save();
}

bool FormSession::clearData() {
    return d->clearData();
}

bool FormSession::recalculate(bool ask) {
    return d->recalculate(ask);
}

void FormSession::recalculateAll() {
    d->recalculateAll();
}

void FormSession::runCheck() {
    d->runCheck();
}

void FormSession::setCalcOn(bool on) {
    d->setCalcOn(on);
}

void FormSession::fillCommonItem(std::string_view itemName, const std::string& value, bool append) {
    d->fillCommonItem(itemName, value, append);
}

bool FormSession::setFieldValue(std::string_view vid, const std::string& value) {
    form::TDE* field = d->form().fieldByVid(vid);
    if (field == nullptr) return false;
    d->form().setFieldValue(*field, value);
    return true;
}

void FormSession::fillRandomly(std::uint32_t seed) {
    randomFill(d->access(), seed);
}

bool FormSession::leaveField() {
    form::FieldEntry& entry = d->entry();
    if (entry.focused() == nullptr) return false;
    entry.leave();
    return true;
}

bool FormSession::goToField(calc::FieldIndex field, int instance) {
    calc::FormModelAccess& access = d->access();
    if (field < 0 || field >= access.FieldCount()) return false;
    form::TDE& target = access.Field(field);
    form::TPG* page = d->form().pageOfId(target.DID());
    if (page == nullptr) return false;
    leaveField();
    if (page != d->form().activePage()) d->pages().requestPage(*page);
    if (instance >= 0 && page->Dynamic()) d->pages().showInstance(*page, instance);
    d->entry().focus(target);
    return true;
}

bool FormSession::focusFieldById(std::uint16_t did) {
    form::TDE* target = isOpen() ? d->form().fieldById(did) : nullptr;
    return target != nullptr && d->entry().focus(*target);
}

const std::string& FormSession::comment() const {
    return d->dataFile().extras.DataRemark;
}

void FormSession::setComment(std::string text) {
    d->dataFile().extras.DataRemark = std::move(text);
}

bool FormSession::saveFieldDefinitions(const std::filesystem::path& startFolder) {
    return saveFieldDefinitionFile(d->form(), d->ui(), startFolder);
}

bool FormSession::recalculateDataFile(const std::filesystem::path& dataFile) {
    if (!form::loadDataFile(d->form(), dataFile).ok) return false;
    d->recalculateAll();
    return true;
}

std::string FormSession::dataFileReport() {
    return shell::dataFileReport(d->algorithm(), d->access(), formId(), formVersion());
}

std::string FormSession::compileDiagnostics(const std::filesystem::path& templatePath) {
    calc::TAlgoritmus& algorithm = d->algorithm();
    algorithm.collectDiagnostics = true;
    d->openTemplate(templatePath, false);
    std::string lines = errorListLines(algorithm);
    d->closeForm();
    algorithm.collectDiagnostics = false;
    return lines;
}

std::string FormSession::calcListBlock(const calc::AlgorithmFile& content,
                                       const std::string& fileName) {
    return shell::calcListBlock(d->algorithm(), content, d->access(), fileName);
}

bool FormSession::isOpen() const {
    return d->isOpen();
}

bool FormSession::editable() const {
    return d->editable();
}

bool FormSession::viewMode() const {
    return d->viewMode();
}

bool FormSession::calcOn() const {
    return d->calcOn();
}

bool FormSession::modified() const {
    return d->modified();
}

bool FormSession::packageRefused() const {
    return d->packageRefused();
}

bool FormSession::packageUnverified() const {
    return d->packageUnverified();
}

bool FormSession::restoredFromCache() const {
    return d->restoredFromCache();
}

const TNyKInfo& FormSession::packageDescription() const {
    return d->packageDescription();
}

const std::filesystem::path& FormSession::templatePath() const {
    return d->templatePath();
}

bool FormSession::formHasChecks() const {
    return d->formHasChecks();
}

OpenFormState FormSession::openFormState() {
    return d->openFormState();
}

FormDisplayState FormSession::displayedState() const {
    FormDisplayState state;
    const bool open = isOpen();
    state.open = open;
    state.editable = !open || editable();
    state.viewMode = open && viewMode();
    state.modified = modified();
    state.calcOn = calcOn();
    state.hasChecks = formHasChecks();
    state.attachmentsAllowed = open && packageDescription().Attachment;
    state.guideExists = open && companionFile(templatePath(), ".pdf").has_value();
    return state;
}

const std::string& FormSession::formId() const {
    return d->form().FormId;
}

std::uint16_t FormSession::formVersion() const {
    return d->form().FormVersion;
}

const std::filesystem::path& FormSession::dataFilePath() const {
    return d->dataFile().CurrentDataFile;
}

const std::string& FormSession::libraryVersion() const {
    return d->libraries().GlobalVersion();
}

FormSession::ViewParts FormSession::viewParts() {
    return {d->form(), d->pages(), d->entry(), d->checks()};
}

}  // namespace zeno::shell
