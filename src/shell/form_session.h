// FormSession: the one door into the open form of a main window. It carries out opening a
// template (the package gate, the version gate, the electronic-filing notice, the per-form
// library, the algorithm file, the common-item check), a new form with its cache of calculated
// values, opening a saved data file, saving, clearing, recalculating, checking and closing, and
// the window's and the unattended runs' other commands on the form (going to a field, the
// comment, the state shown). The engine behind it (form object, dynamic pages, field entry,
// calculation, checks, data file) lives in its private half, FormSession::Private
// (form_session_p.h); the window builds its form widgets from viewParts() and otherwise only
// calls the intent methods here.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/form_access.h"

namespace zeno {
class Interaction;
class SystemContext;
namespace reg {
class Store;
}
namespace form {
class TNY;
class TDE;
class DynamicPages;
class FieldEntry;
}  // namespace form
namespace calc {
class CheckEngine;
struct AlgorithmFile;
}  // namespace calc
namespace submission {
struct FormDataXmlRead;
struct GenerationResult;
class GenerationProgress;
struct Candidate;
class PairingChoice;
struct XmlCheckResult;
struct XmlCheckSettings;
class XmlCheckProgress;
}  // namespace submission
}  // namespace zeno

namespace zeno::shell {

struct OpenFormState;
struct TNyKInfo;
struct UserOptions;
enum class SaveQuestionCaller;
struct CommonItemFill;
class MasterData;

// The gateway's address named in the electronic-filing notices.
inline constexpr const char* kDefaultGatewayAddress = "https://ugyfelkapu.magyarorszag.hu";

// The barcode handed to new forms, in the current directory.
inline constexpr const char* kBarcodeFileName = "vkod.txt";

// At most one recovery image write in this time while the user edits.
inline constexpr std::chrono::seconds kRecoveryInterval{30};

struct FormSessionSettings {
    std::filesystem::path programFolder;  // holds zeno.ini, zeno.asc, the legacy form list
    std::filesystem::path dataDir;        // DataDir
    bool generalMode = false;
    bool testMode = false;
    std::string programVersion;  // Windows-1250
    std::string caption;         // the program's caption, Windows-1250
    // The template the program was started on; it passes the gate as unverified.
    std::optional<std::filesystem::path> startTemplate;
    std::string gatewayAddress = kDefaultGatewayAddress;
    // The per-user recovery folder (recoveryFolder()); unset: no recovery images are written.
    std::optional<std::filesystem::path> recoveryFolder;
};

// What the window shows of the form and what the enabling of its commands reads.
struct FormDisplayState {
    bool open = false;
    bool editable = true;  // no open form counts as editable
    bool viewMode = false;
    bool modified = false;  // the data differ from the last load or save
    bool canUndo = false;   // a field edit or instance command can be undone
    bool canRedo = false;
    bool calcOn = true;  // "A program kezelje a számított mezőket"
    bool hasChecks = false;
    bool attachmentsAllowed = false;  // the package description allows attachments
    bool guideExists = false;         // the template has its filling guide (".pdf") beside it
    bool pairingMainForm = false;     // the open form is a main form of the pairing family
};

class FormSession {
  public:
    class Private;

    // The parts the form's widgets paint and edit: the page view (form, dynamic pages, field
    // entry) and the check window (checks). Only for building those widgets; every command
    // goes through the intent methods.
    struct ViewParts {
        form::TNY& form;
        form::DynamicPages& pages;
        form::FieldEntry& entry;
        calc::CheckEngine& checks;
    };

    // `options` are the user options (the notice's "do not show again" is kept there and, with
    // `registry`, written back at once). The global extension library is loaded here.
    FormSession(FormSessionSettings settings, UserOptions& options, Interaction& ui,
                const SystemContext& system, reg::Store* registry = nullptr);
    ~FormSession();
    FormSession(const FormSession&) = delete;
    FormSession& operator=(const FormSession&) = delete;

    // --- Opening and closing ---

    // Opens a template with its package (the form's data empty, nothing calculated yet). On a
    // refusal the form is closed and packageRefused() is set. `withNotices` shows the version
    // warning and, unless `filingNotice` is false, the electronic-filing notice.
    bool openTemplate(const std::filesystem::path& templatePath, bool withNotices,
                      bool filingNotice = true);
    // A new, empty form of the template: opened with notices, calculated (from the cache when it
    // matches, else fully, and the cache written), Editable, without a data file. The chosen
    // master data (masterDataFill) go into the common items after the calculation, before the
    // barcode of vkod.txt.
    bool newForm(const std::filesystem::path& templatePath);
    bool newForm(const std::filesystem::path& templatePath,
                 const std::vector<CommonItemFill>& masterData);
    // Opens a saved data file into its template. Refused with the holder's name when another
    // user holds its lock. An interactive open takes the lock; `viewMode` opens read-only
    // without the lock and without the algorithms. `copy` detaches the data from the file after
    // loading, so the next save creates a new one.
    bool openDataFile(const std::filesystem::path& dataFile,
                      const std::filesystem::path& templatePath, bool viewMode, bool copy = false);
    // The save question of `caller`, then closeForm(); false when the user cancelled (the data
    // and the lock stay).
    bool close(SaveQuestionCaller caller);
    // Closes without asking: the form, its library and algorithms, the lock and the data file.
    void closeForm();

    // --- Commands on the open form ---

    // SaveGuard, then the data file (a new name and its lock on the first save).
    bool save();
    // "Törli a nyomtatvány eddigi adatait ?"; on Yes every value is emptied and the form
    // calculated again as a new form is (the data file and its lock stay). False when nothing
    // was cleared.
    bool clearData();
    // Recalculates every calculated field and the dynamic pages; `ask` puts the question
    // "Indulhat a számított mezők újraszámítása ?" first. Nothing while calculations are off.
    bool recalculate(bool ask);
    // The unattended runs' recalculation: every calculated field and the dynamic pages, without
    // a question and without rebuilding the view.
    void recalculateAll();
    // The full check; the check window lists its items.
    void runCheck();
    // "A program kezelje a számított mezőket".
    void setCalcOn(bool on);
    // The options changed (the settings dialog's "&Ok"): the overwrite mode, the file-name mask
    // and the save question are taken from them again; with the calculated fields off the next
    // check compares them.
    void applyOptions(bool calcOn);
    // Puts a value into the field bound to the common item `itemName` (Windows-1250): on a
    // dynamic page into instance 0, otherwise into the field without its exit check; `append`
    // adds it after one space to a value already there. The field counts as changed for the
    // calculation. Nothing happens for an empty value or a form without the item.
    void fillCommonItem(std::string_view itemName, const std::string& value, bool append = false);
    // The taxpayer register a saved data file's electronic flag comes from (null: never set).
    void setMasterData(const MasterData* registers);
    // Puts `value` (Windows-1250) into the field named `vid` as a load does: no exit handler, no
    // calculation. False when the form has no such field.
    bool setFieldValue(std::string_view vid, const std::string& value);
    // "Véletlen feltöltés": every field a user could type into gets a random value it accepts
    // (nothing is calculated; the same seed gives the same values).
    void fillRandomly(std::uint32_t seed);

    // --- Undo and redo ---

    // Undoes the last step of the user's field edits and instance commands (a field being
    // edited is left first, which ends its step): the page and instance of the step are shown,
    // every value it changed (the calculated ones too) is put back and its field focused.
    // Refused, with the beep, where typing would be: the form not Editable, the page disabled,
    // the field locked. Opening, clearing or closing the form forgets the steps; saving does
    // not.
    bool undo();
    bool redo();

    // --- Recovery images (form_session_recovery.cpp) ---

    // Keeps the open form's recovery image: written when the data differ from the last load or
    // save and from the image written last, at once with `now` (before the save question),
    // else when kRecoveryInterval has passed since the last write (the editing timer's tick);
    // removed when the data no longer differ. A failed write goes to the log (stderr) and the
    // status bar, once for each new reason. Nothing without a recovery folder.
    void keepRecovery(bool now);
    // The recovered image `file` (another, ended session's): its template opened with its data
    // file when it has one that is there (its lock taken), else as a new form, and the recovered
    // values loaded over it, counted as changed. A template that is missing or changed is
    // refused with recoveryRefusal()'s message and the image stays. Once this session's own
    // image holds the values, the recovered file goes.
    bool restoreRecovery(const std::filesystem::path& file);
    // This session's image file (empty while none is written).
    std::filesystem::path recoveryFile() const;

    // --- Moving in the form ---

    // Ends the editing of the focused field: its exit handler calculates and checks. False
    // when no field was being edited.
    bool leaveField();
    // A check item's "go to": the field being edited is left, the page of `field` (a field
    // index of the calculation) is shown, on a dynamic page its instance `instance` (a negative
    // instance keeps the shown one), and the field is focused. False, with nothing done, when
    // the field is not on a page of the open form.
    bool goToField(calc::FieldIndex field, int instance);
    // Focuses the field with the data id `did` again (after a failed exit check's "&Javít").
    // False when the form is closed or has no such field, or the field takes no focus.
    bool focusFieldById(std::uint16_t did);

    // --- The data file's remark ("Megjegyzés") ---

    // The comment is part of the data: a new one counts as a change until the next save writes
    // it; an opened data file brings its own, a new form starts without one.
    const std::string& comment() const;
    void setComment(std::string text);

    // --- Pairing of a main form with its sub-forms (form_session_submission.cpp) ---

    // LoadPairing for a family main form that is Editable: Editable becomes its answer, and when
    // every listed file is there the totals are summed and the calculated fields recalculated.
    // `keepEditable` (the open-for-sending dialog) leaves Editable as it is.
    bool loadPairing(bool keepEditable = false);
    // The lines of the open main form's pairing file (PairingList).
    const std::vector<std::string>& pairingList() const;
    // "&OK" of the pairing window: the duplicate check (its error box, false, nothing saved),
    // then the pairing file written (or removed without rows), the lock, the totals and the
    // recalculation. Nothing is saved unless the form is Editable.
    bool confirmPairing(const std::vector<submission::Candidate>& checkedRows);
    // What the pairing window shows for the open main form, its "&OK" being confirmPairing;
    // none, after the message "Kérem először mentse el a nyomtatványt!", when the form's data
    // are not saved in a file.
    std::unique_ptr<submission::PairingChoice> pairingChoice();
    // The key fields locked (or unlocked) with the warning when asked.
    void applyPairingLock(bool lock, bool warn);
    // The total of a key over the paired sub-forms ("0" when none): what globsum answers.
    std::string subFormTotal(std::string_view key) const;
    // Writes the form-data XML of the open form and its paired sub-forms (`pairing` given: those
    // names instead of the pairing file's) into `target`; nothing is written on a failure. The
    // main form is put back as it was, unsaved values included.
    submission::GenerationResult exportFormDataXml(
        const std::filesystem::path& target, const std::string& formNamespace,
        const std::optional<std::vector<std::string>>& pairing = std::nullopt,
        submission::GenerationProgress* progress = nullptr);

    // Fills the open form from the first form of a form-data XML file of the same form (another
    // form's file is declined, with its identifier in the answer); its note becomes the comment.
    submission::FormDataXmlRead readFormDataXml(const std::filesystem::path& file);

    // Checks a form-data XML file in place, loading each of its forms in turn into this session
    // from the templates of the program folder; the last one stays open, not editable.
    submission::XmlCheckResult checkXmlFile(const std::filesystem::path& file,
                                            const submission::XmlCheckSettings& settings,
                                            submission::XmlCheckProgress* progress = nullptr);

    // --- Files written for the user ---

    // "A mező definíciós file (CSV) létrehozása": asks for the file's name (starting in
    // `startFolder`) and writes the open form's field definitions; false when nothing was
    // written.
    bool saveFieldDefinitions(const std::filesystem::path& startFolder);

    // --- The unattended runs' steps ---

    // Reads the values of `dataFile` into the open form (no lock, the data-file session stays
    // as it is), then calculates everything as a report needs; false when the file cannot be
    // read.
    bool recalculateDataFile(const std::filesystem::path& dataFile);
    // The "<data file>.txt" report of the open form's calculated values.
    std::string dataFileReport();
    // Opens the template without notices while the algorithm file's compile diagnostics are
    // collected, answers their "ErrorList.txt" lines and closes the form.
    std::string compileDiagnostics(const std::filesystem::path& templatePath);
    // The open form's block of "CalcList.txt": its calculated fields described from `content`,
    // the algorithm file `fileName` came from.
    std::string calcListBlock(const calc::AlgorithmFile& content, const std::string& fileName);

    // --- State ---
    bool isOpen() const;
    bool editable() const;
    bool viewMode() const;
    bool calcOn() const;
    bool modified() const;
    bool packageRefused() const;
    bool packageUnverified() const;
    // Whether the last new form took its calculated values from the cache.
    bool restoredFromCache() const;
    const TNyKInfo& packageDescription() const;
    const std::filesystem::path& templatePath() const;
    bool formHasChecks() const;
    // The state the window's save question and shut-down need.
    OpenFormState openFormState();
    // What the window shows of the form now (after a load, a save or a change of a value).
    FormDisplayState displayedState() const;
    // The open form's identity and file, for the about box and the runs.
    const std::string& formId() const;
    std::uint16_t formVersion() const;
    const std::filesystem::path& dataFilePath() const;  // empty before the first save
    // The version of the global extension library (empty without one).
    const std::string& libraryVersion() const;

    // See ViewParts.
    ViewParts viewParts();
    // The engine behind the door (form_session_p.h), for the engine's tests and benchmarks;
    // the window and the runs never include that header.
    Private& internals() { return *d; }

    // Status panel texts (panel 0..5, Windows-1250).
    std::function<void(int panel, const std::string& text)> onStatus;
    // The form was loaded, cleared or closed: the view rebuilds itself.
    std::function<void()> onReload;
    // The field-exit check of the field `did` failed with this caption and text; unset: shown as
    // an information box with its caption.
    std::function<void(const std::string& caption, const std::string& text, std::uint16_t did)>
        onExitFailure;

  private:
    std::unique_ptr<Private> d;
};

}  // namespace zeno::shell
