/*
 * Runs one form-filling session. FormSession forwards to a Private that holds the form model,
 * algorithm, checks, field entry, page handling, data file, history and libraries, and its
 * constructor wires these together with hooks. openTemplate unloads whatever was open, reads the
 * template and its package description, and passes the package gate before it loads the algorithm
 * and per-form library. newForm calculates a fresh form, from a calc cache when one reads;
 * openDataFile locks, loads and recalculates a data file. The open_, closing_ and recalculating_
 * flags keep the hooks idle while the model is torn down or fully recalculated.
 */
#include "shell/form_session.h"

#include "shell/form_session_p.h"

#include <cstdio>

#include "calc/function_library.h"
#include "calc/sub_form_totals.h"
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
#include "shell/master_data_fill.h"
#include "shell/message_box.h"
#include "shell/random_fill.h"
#include "submission/form_families.h"

namespace zeno::shell {
namespace {

// Example: 0x0203 gives "Ny : 2.3", the high byte as major and the low byte as minor.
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
    // globsum answers the totals of this session's paired sub-forms.
    calc::RegisterBuiltinFunctions(
        functions_, [this](std::string_view key) { return totals_.SubFormTotal(key); });
    // The evaluation context is set before the global libraries load, so they load with it in
    // place.
    libraries_.SetEvaluationContext(&context_);
    libraries_.LoadGlobal(settings_.programFolder);
    checks_.testMode = settings_.testMode;
    dataFile_.settings.DataDir = settings_.dataDir;
    dataFile_.settings.ProgramVersion = settings_.programVersion;
    dataFile_.settings.Caption = settings_.caption;
    applyOptions();
    installHooks();
}

void FormSession::Private::applyOptions() {
    // General mode uses the fixed mask "13" whatever the user option says.
    dataFile_.settings.FileMaszk = settings_.generalMode ? "13" : options_.FileMaszk;
    dataFile_.settings.AlwaysQuerySave = options_.AlwaysQuerySave;
    entry_.settings.OverwriteMode = options_.Owerwrite;
}

FormSession::Private::~Private() {
    // Set first, so hooks fired while members are destroyed return at once; the context is then
    // detached from the libraries.
    closing_ = true;
    libraries_.SetEvaluationContext(nullptr);
}

void FormSession::Private::installHooks() {
    using calc::FieldIndex;
    using calc::PageIndex;
    // Each hook turns calc indices into model pages and fields through access_, so the algorithm
    // and checks never touch the form directly.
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
    pages_.OnAfterCreateDPage = [this](form::TPG& page, int) { instancesChanged(page); };
    pages_.OnDeleteDPage = [this](form::TPG& page, int) { instancesChanged(page); };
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
    // Ignored while closing or with no template open, and for a field that access_ does not index.
    if (closing_ || !open_) return;
    const calc::FieldIndex index = access_.IndexOf(field);
    if (index < 0) return;
    // The recalculations below run inside a StepScope placed at the field's page and DID.
    const StepScope step(*this, placeOf(*field.page(), field.DID()));
    algorithm_.RecalcAfterFieldChange(index);
    const calc::PageIndex page = access_.FieldPage(index);
    algorithm_.RecalcLastPageGroup(page);
    // The rule check runs only with the "OnExit" option on and the field's page enabled.
    if (!options_.OnExit || access_.Page(page).Disabled) return;
    if (const auto failure = checks_.CheckFieldOnExit(index)) {
        // A caller-supplied failure handler replaces the information box.
        if (owner_.onExitFailure) {
            owner_.onExitFailure(failure->caption, failure->text, field.DID());
        } else {
            ui_.information(failure->caption, failure->text);
        }
    }
}

void FormSession::Private::instancesChanged(const form::TPG& page) {
    // recalculating_ stops a nested full recalculation if instance hooks fire again while one
    // runs.
    if (closing_ || !open_ || recalculating_) return;
    const StepScope step(*this, placeOf(page));
    recalculating_ = true;
    algorithm_.RecalcFull();
    recalculating_ = false;
}

form::EditPlace FormSession::Private::placeOf(const form::TPG& page, int did) const {
    // A page not in the form gives page index 0.
    return {did, static_cast<std::size_t>(pageIndexOf(page).value_or(0)), page.CurrentInstance};
}

bool FormSession::Private::replayStep(bool backward) {
    if (!open_) return false;
    // The field being edited ends its step first.
    entry_.leave();
    const form::EditPlace* next = backward ? history_.nextUndo() : history_.nextRedo();
    if (next == nullptr) return false;
    const form::EditPlace place = *next;
    form::TPG& page = *form_.pages()[place.page];
    form::TDE* field =
        place.did >= 0 ? form_.fieldById(static_cast<std::uint16_t>(place.did)) : nullptr;
    const auto refused = [this] {
        ui_.beep();
        return false;
    };
    // A refused step beeps and returns false, leaving the history untouched.
    if (viewMode_ || !form_.Editable || !form_.FillMode || page.Disabled) return refused();
    // A true answer from requestPage counts as a refused move to the step's page.
    if (&page != form_.activePage() && pages_.requestPage(page)) return refused();
    if (field != nullptr && page.Dynamic()) pages_.showInstance(page, place.instance);
    if (field != nullptr && !entry_.writable(*field)) return refused();
    // What moving there calculated is no part of the step.
    history_.absorb();
    if (backward) {
        history_.undo();
    } else {
        history_.redo();
    }
    if (field != nullptr) entry_.focus(*field);
    // Marks the recovery data as due after every replayed step.
    recoveryDue_ = true;
    return true;
}

void FormSession::Private::startHistory() {
    history_.reset();
    // Keeps the serialized data as the session's opened image when history starts.
    openedImage_ = dataFile_.serialize().bytes;
    recoveryDue_ = true;
}

void FormSession::Private::pageLeft(const std::string& pid) {
    if (closing_ || !open_) return;
    if (form::TPG* page = form_.pageByPid(pid)) {
        if (const auto index = pageIndexOf(*page)) algorithm_.RecalcLastPageGroup(*index);
    }
}

// Forgets the loaded template with everything loaded for it.
void FormSession::Private::unload() {
    // closing_ is held while the edited field is left, so its exit hook does not recalculate a
    // form about to be cleared.
    dropRecovery();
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
    history_.reset();
    templatePath_.clear();
    description_ = TNyKInfo{};
    // The view lets go of the freed pages before any message box runs an event loop.
    reload();
}

// Returns false so callers can return its result; an empty message closes the form silently.
bool FormSession::Private::refuse(const std::string& message) {
    if (!message.empty()) ui_.error(message);
    owner_.closeForm();
    return false;
}

void FormSession::Private::showFilingNotice() {
    const std::string& id = form_.FormId;
    std::string text;
    // The notice text is chosen by form identifier or submission class "1" or "3"; any other form
    // gets no notice.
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
    // Suppression is kept per form identifier.
    if (suppressed != options_.formNoticeSuppressed.end() && suppressed->second) return;
    Notice notice;
    notice.caption = kWarningCaption;
    notice.paragraphs = {
        text, text::W("Bővebb tájékoztatás az adóhatóság és az Ügyfélkapu honlapján olvasható.")};
    notice.checkBoxText = text::W("Ez a figyelmeztetés többet NE jelenjen meg!!!");
    notice.buttonText = "Ok";
    // A true answer records the suppression, and writes the options when a registry store was
    // given.
    if (ui_.notice(notice)) {
        options_.formNoticeSuppressed[id] = true;
        if (registry_ != nullptr) options_.write(*registry_, !settings_.generalMode);
    }
}

void FormSession::Private::calculateNewForm() {
    restoredFromCache_ = false;
    // The cache is keyed by template path and form identifier.
    const CalcCacheKey key = calcCacheKey(templatePath_, form_.FormId);
    if (const CalcCacheRead cached = readCalcCache(templatePath_, key); cached.ok) {
        for (const CalcCacheEntry& entry : cached.value) {
            const auto index = access_.FindFieldById(entry.fieldId);
            if (!index) continue;
            const form::FieldProps& props = access_.Field(*index).props();
            // Only read-only or invisible fields are restored from the cache, the same set that is
            // written below; the rest are then calculated with RecalcAll(false).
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
                // Skips editable visible fields, and empty values are not stored.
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
    // Runs on both paths, after the cached or full calculation.
    algorithm_.RecalcConditionalAssignments();
}

// A "vkod.txt" in the current directory hands a barcode to new forms: its first line goes into
// the common item "Vonalkód" and everything is calculated again.
void FormSession::Private::fillBarcodeFromFile() {
    // Reads at most 64 KiB; a missing file leaves the form as it is.
    const auto text = files::readFile(kBarcodeFileName, 64 * 1024);
    if (!text.ok) return;
    // The first line ends at the first CR or LF.
    const std::string line = text.value.substr(0, text.value.find_first_of("\r\n"));
    if (line.empty()) return;
    owner_.fillCommonItem(text::W("Vonalkód"), line);
    algorithm_.RecalcFull();
}

// ---- the door ----

FormSession::FormSession(FormSessionSettings settings, UserOptions& options, Interaction& ui,
                         const SystemContext& system, reg::Store* registry)
    : d(std::make_unique<Private>(*this, std::move(settings), options, ui, system, registry)) {}

// Defaulted here, where Private is a complete type, as unique_ptr needs.
FormSession::~FormSession() = default;

bool FormSession::openTemplate(const std::filesystem::path& templatePath, bool withNotices,
                               bool filingNotice) {
    Private& p = *d;
    const std::string stem = files::textFromPath(templatePath.stem());
    p.status(4, text::W("A(z) ") + stem + text::W(" nyomtatvány betöltése ... "));
    // Both gate flags are reset first, so a failed open leaves them false unless the gate sets
    // them below.
    p.packageRefused_ = false;
    p.packageUnverified_ = false;
    p.unload();
    const form::TemplateReadResult read = form::loadTemplateFile(p.form_, templatePath);
    // A template without content counts as no template: the model is cleared and an error is
    // shown.
    if (!read.isTemplate() || p.form_.Empty()) {
        p.form_.Clear();
        p.access_.Reindex();
        p.status(4, "");
        // A file that is no template says so too (a -s list names it in aut.log).
        p.ui_.error(read.message.empty()
                        ? files::textFromPath(templatePath) + text::W(": nem nyomtatványsablon")
                        : read.message);
        p.reload();
        return false;
    }
    p.access_.Reindex();
    p.templatePath_ = templatePath;
    const CompanionDescription companion =
        readCompanionDescription(templatePath, p.settings_.generalMode);
    p.description_ = companion.value;

    const LegacyFormIds legacy =
        LegacyFormIds::load(p.settings_.programFolder / kLegacyFormIdsFile);
    PackageGateRequest request;
    request.templatePath = templatePath;
    request.formId = p.form_.FormId;
    request.generalMode = p.settings_.generalMode;
    request.programFolder = p.settings_.programFolder;
    request.legacyFormIds = &legacy;
    std::error_code sameError;
    // An error comparing the paths makes startedOnTemplate false.
    request.startedOnTemplate =
        p.settings_.startTemplate &&
        std::filesystem::equivalent(*p.settings_.startTemplate, templatePath, sameError);
    request.ViewMode = p.viewMode_;
    const GateDecision gate = checkPackage(request, companion.ifFound());
    p.packageUnverified_ = gate.PackageUnverified;
    if (gate.PackageRefused) {
        p.packageRefused_ = true;
        // An empty purpose is neither import nor load, so the full message is shown without the
        // view-only hint.
        std::string purpose;
        p.status(3, "");
        p.status(4, "");
        return p.refuse(refusalMessage(purpose).value_or(""));
    }

    // The minimum-version warning is given only with notices on and in authority mode.
    if (withNotices && !p.settings_.generalMode) {
        const IniFile zenoIni = IniFile::load(p.settings_.programFolder / "zeno.ini").value;
        if (isTemplateVersionOld(p.form_.FormVersion,
                                 configuredFormVersion(zenoIni, p.form_.FormId)))
            p.ui_.warning(oldTemplateVersionMessage());
    }
    p.status(1, versionText(p.form_.FormVersion));
    p.status(2, p.form_.FormId);
    if (p.settings_.generalMode) p.status(5, p.description_.HNev);
    // Set before the algorithm loads, so the hooks work from here on.
    p.open_ = true;

    std::filesystem::path algorithmFile = templatePath;
    algorithmFile.replace_extension(".alg");
    std::error_code ec;
    // Without an ".alg" file, neither the per-form library nor the algorithm is loaded; view mode
    // loads the library but no algorithm.
    if (std::filesystem::exists(algorithmFile, ec)) {
        // Only a package that passed its gate on its own may bring native code.
        p.libraries_.LoadPerForm(templatePath, gate.mayLoadLibrary());
        if (!p.viewMode_ && p.algorithm_.LoadAlgorithm(templatePath, p.form_.FormId))
            p.algorithm_.ApplyDisableRules();
    }

    if (withNotices && filingNotice && !p.settings_.generalMode) p.showFilingNotice();

    // A template with a common item it does not know is refused after everything else has loaded.
    if (form::firstUnknownCapableItem(p.form_) != nullptr) {
        p.status(4, "");
        return p.refuse(form::commonItemVersionMessage());
    }
    p.status(4, "");
    if (form::TPG* active = p.form_.activePage()) p.pages_.activatePage(*active);
    p.reload();
    return true;
}

bool FormSession::newForm(const std::filesystem::path& templatePath) {
    return newForm(templatePath, {});
}

bool FormSession::newForm(const std::filesystem::path& templatePath,
                          const std::vector<CommonItemFill>& masterData) {
    Private& p = *d;
    // View mode and calculation are reset before the template opens, and the previous data file,
    // pairing and totals are dropped.
    p.viewMode_ = false;
    setCalcOn(true);
    p.dataFile_.close();
    p.pairing_.clear();
    p.totals_.ClearTotals();
    if (!openTemplate(templatePath, true)) return false;
    p.form_.Editable = true;
    p.dataFile_.extras = form::DataFileExtras{};
    // Values come from this program's own calculation, so the check does not compare them.
    p.checks_.compareCalculated = false;
    p.status(4, text::W("A mezőértékek újraszámolása ..."));
    p.calculateNewForm();
    // Master data goes in after the calculation; each fill recalculates its dependants.
    for (const CommonItemFill& fill : masterData)
        fillCommonItem(fill.item, fill.value, fill.append);
    p.fillBarcodeFromFile();
    // History starts after the fills, so they cannot be undone.
    p.startHistory();
    p.status(4, "");
    p.reload();
    return true;
}

bool FormSession::openDataFile(const std::filesystem::path& dataFile,
                               const std::filesystem::path& templatePath, bool viewMode,
                               bool copy) {
    Private& p = *d;
    // Reopening the file this session itself holds locked is not blocked by its own lock.
    const bool ownLock = p.dataFile_.holdingLock() && p.dataFile_.CurrentDataFile == dataFile;
    if (const auto holder = form::lockHolderOf(dataFile); holder && !ownLock) {
        p.ui_.error(text::W("A nyomtatvány nem nyitható meg, mert ") + *holder +
                    text::W(" használja !!!"));
        // On failure, view mode is reset so the next open starts clean.
        p.viewMode_ = false;
        return false;
    }
    p.dataFile_.close();
    p.pairing_.clear();
    p.totals_.ClearTotals();
    p.viewMode_ = viewMode;
    if (!openTemplate(templatePath, true)) {
        p.viewMode_ = false;
        return false;
    }
    p.dataFile_.CurrentDataFile = dataFile;
    // Only an in-place edit locks the file; a failed lock closes the template again.
    if (!viewMode && !copy && !p.dataFile_.lockDataFile(dataFile)) {
        closeForm();
        return false;
    }
    const form::DataLoadResult result = p.dataFile_.loadCurrentDataFile();
    // A broken data file still returns true, with the empty form shown after the warning.
    if (!result.ok) {
        p.ui_.warning(text::W("Figyelem !\rA(z) ") + files::textFromPath(dataFile) +
                      text::W(" nem nyitható meg, mert hiba van az adatfileban !!!\r") +
                      text::W("Ezért látható az üres nyomtatvány !!!"));
        p.dataFile_.close();
    } else {
        // Values that another program wrote are kept and compared with the formulas at the check;
        // this program's own values are fully recalculated.
        p.checks_.compareCalculated = p.dataFile_.extras.DataOrigin != form::kOriginProgram;
        if (p.checks_.compareCalculated) {
            // Another program's values stay as they came: the check compares them with the
            // formulas.
            p.algorithm_.RecalcSpecials();
            p.algorithm_.RecalcAll(false);
            p.algorithm_.RecalcConditionalAssignments();
        } else {
            p.algorithm_.RecalcFull();
        }
    }
    if (!p.form_.pages().empty()) {
        form::TPG& first = *p.form_.pages().front();
        // A dynamic first page is shown at instance 0.
        if (first.Dynamic()) p.pages_.showInstance(first, 0);
    }
    p.form_.Editable = !viewMode;
    // For a copy, the loaded values stay but the data file is closed.
    if (copy) p.dataFile_.close();
    // A main form whose pairing names a missing file cannot be edited; the key fields of a
    // paired form are locked, with the warning on an interactive open.
    if (result.ok) loadPairing();
    applyPairingLock(!viewMode, !viewMode);
    p.startHistory();
    p.reload();
    return true;
}

bool FormSession::close(SaveQuestionCaller caller) {
    Private& p = *d;
    // What the question is about is safe before it is shown.
    keepRecovery(true);
    const SaveQuestionForm question{p.open_, p.form_.Editable, p.viewMode_, modified(),
                                    [this] { return save(); }};
    // A cancelled question leaves the form open and answers false.
    if (askToSave(caller, question, p.ui_) == SaveQuestionOutcome::Cancelled) return false;
    closeForm();
    return true;
}

void FormSession::closeForm() {
    Private& p = *d;
    p.pairing_.clear();
    p.totals_.ClearTotals();
    // The pairing and totals are cleared before unload, and the data file is closed after it.
    p.unload();
    p.dataFile_.close();
    p.form_.Editable = true;
    p.viewMode_ = false;
    setCalcOn(true);
    for (int panel : {1, 2, 3, 5}) p.status(panel, "");
    p.reload();
}

bool FormSession::save() {
    Private& p = *d;
    if (!p.open_ || !p.form_.Editable) return false;
    // The recovery data is dropped only after a successful save.
    if (!SaveGuard::check(p.form_, GuardPurpose::Save, p.ui_)) return false;
    if (!p.dataFile_.save()) return false;
    p.dropRecovery();
    return true;
}

bool FormSession::clearData() {
    Private& p = *d;
    if (!editable()) return false;
    if (p.ui_.question(text::W("Törli a nyomtatvány eddigi adatait ?"), Buttons::YesNoSafe) !=
        Answer::Yes)
        return false;
    // Copied because openTemplate's unload clears templatePath_.
    const std::filesystem::path templatePath = p.templatePath_;
    // The data file is not closed here, so the session keeps its current data file with the
    // emptied values.
    if (!openTemplate(templatePath, false)) return false;
    p.form_.Editable = true;
    p.calculateNewForm();
    p.startHistory();
    p.reload();
    return true;
}

bool FormSession::recalculate(bool ask) {
    Private& p = *d;
    // A closed form or calculation switched off answers false without asking.
    if (!p.open_ || !calcOn()) return false;
    if (ask && p.ui_.question(text::W("Indulhat a számított mezők újraszámítása ?"),
                              Buttons::YesNoSafe) != Answer::Yes)
        return false;
    const form::TPG* active = p.form_.activePage();
    std::optional<Private::StepScope> step;
    // The step is only placed when a page is active.
    if (active != nullptr) step.emplace(p, p.placeOf(*active));
    // A main form's pairing is read again: the sub-forms may have changed.
    loadPairing();
    recalculateAll();
    p.reload();
    return true;
}

void FormSession::recalculateAll() {
    d->algorithm_.RecalcFull();
}

void FormSession::runCheck() {
    // The check sees the key fields as the form has them, not as the pairing locks them.
    applyPairingLock(false, false);
    d->checks_.RunFormCheck();
    applyPairingLock(true, false);
}

void FormSession::setCalcOn(bool on) {
    Private& p = *d;
    p.algorithm_.calcHandlingOn = on;
    p.entry_.settings.ManageCalculatedFields = on;
}

void FormSession::applyOptions(bool calcOn) {
    d->applyOptions();
    // Edited without the calculation: the next check compares the calculated fields.
    if (!calcOn) d->checks().compareCalculated = true;
}

void FormSession::setMasterData(const MasterData* registers) {
    // Cleared first, so a null pointer leaves no hook; the lambda keeps the pointer, so the
    // registers must outlive the hook.
    d->dataFile().hooks.ElectronicTaxpayer = nullptr;
    if (registers != nullptr)
        d->dataFile().hooks.ElectronicTaxpayer = [registers](const std::string& key) {
            return registers->electronicTaxpayer(key);
        };
}

void FormSession::fillCommonItem(std::string_view itemName, const std::string& value, bool append) {
    Private& p = *d;
    if (!p.open_ || value.empty()) return;
    const int did = p.form_.commonItemDataEdit(std::string(itemName));
    // The DID must fit a uint16; a negative value means the form has no such item.
    if (did < 0 || did > 0xFFFF) return;
    const auto index = p.access_.FindFieldById(did);
    if (!index) return;
    const std::string old = p.access_.ReadFieldInstance(0, *index);
    // Works on instance 0. Example: old "A", value "B" with append gives "A B"; an empty old value
    // gives just "B".
    p.access_.PutFieldText(0, *index, append && !old.empty() ? old + " " + value : value);
    p.algorithm_.RecalcAfterFieldChange(*index);
}

bool FormSession::setFieldValue(std::string_view vid, const std::string& value) {
    form::TDE* field = d->form().fieldByVid(vid);
    if (field == nullptr) return false;
    // Sets the value without recalculating.
    d->form().setFieldValue(*field, value);
    return true;
}

void FormSession::fillRandomly(std::uint32_t seed) {
    randomFill(d->access(), seed);
}

bool FormSession::undo() {
    return d->replayStep(true);
}

bool FormSession::redo() {
    return d->replayStep(false);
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
    // The field is left before moving, so its exit hook runs on the old page.
    leaveField();
    // The page request's answer is not checked here; the field is focused either way.
    if (page != d->form().activePage()) d->pages().requestPage(*page);
    if (instance >= 0 && page->Dynamic()) d->pages().showInstance(*page, instance);
    d->entry().focus(target);
    return true;
}

bool FormSession::focusFieldById(std::uint16_t did) {
    // A closed form answers false.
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
    // Loads into the current form without the gate, locking or history.
    if (!form::loadDataFile(d->form(), dataFile).ok) return false;
    recalculateAll();
    return true;
}

std::string FormSession::dataFileReport() {
    return shell::dataFileReport(d->algorithm(), d->access(), formId(), formVersion());
}

std::string FormSession::compileDiagnostics(const std::filesystem::path& templatePath) {
    calc::TAlgoritmus& algorithm = d->algorithm();
    // The flag is held around the open and close; the open's result is ignored, so lines are
    // collected even when it fails.
    algorithm.collectDiagnostics = true;
    openTemplate(templatePath, false);
    std::string lines = errorListLines(algorithm);
    closeForm();
    algorithm.collectDiagnostics = false;
    return lines;
}

std::string FormSession::calcListBlock(const calc::AlgorithmFile& content,
                                       const std::string& fileName) {
    return shell::calcListBlock(d->algorithm(), content, d->access(), fileName);
}

bool FormSession::isOpen() const {
    return d->open_;
}

bool FormSession::editable() const {
    return d->open_ && d->form_.Editable;
}

bool FormSession::viewMode() const {
    return d->viewMode_;
}

bool FormSession::calcOn() const {
    return d->algorithm_.calcHandlingOn;
}

bool FormSession::modified() const {
    return d->open_ && d->dataFile_.modified();
}

bool FormSession::packageRefused() const {
    return d->packageRefused_;
}

bool FormSession::packageUnverified() const {
    return d->packageUnverified_;
}

bool FormSession::restoredFromCache() const {
    return d->restoredFromCache_;
}

const TNyKInfo& FormSession::packageDescription() const {
    return d->description_;
}

const std::filesystem::path& FormSession::templatePath() const {
    return d->templatePath_;
}

bool FormSession::formHasChecks() const {
    return d->open_ && d->algorithm_.HasRules();
}

OpenFormState FormSession::openFormState() {
    Private& p = *d;
    OpenFormState state;
    state.open = p.open_;
    state.editable = p.open_ && p.form_.Editable;
    state.modified = modified();
    state.save = [this] { return save(); };
    return state;
}

FormDisplayState FormSession::displayedState() const {
    FormDisplayState state;
    const bool open = isOpen();
    state.open = open;
    // A closed session reports itself as editable.
    state.editable = !open || editable();
    state.viewMode = open && viewMode();
    state.modified = modified();
    state.canUndo = open && d->history_.nextUndo() != nullptr;
    state.canRedo = open && d->history_.nextRedo() != nullptr;
    state.calcOn = calcOn();
    state.hasChecks = formHasChecks();
    state.attachmentsAllowed = open && packageDescription().Attachment;
    state.guideExists = open && companionFile(templatePath(), ".pdf").has_value();
    state.pairingMainForm = open && submission::IsPairingMainForm(formId());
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
