// FormSession: the open form of one main window with everything that works on it: the form
// object (TNY), its dynamic pages and field entry, the calculation engine (dispatcher with the
// built-in functions, extension libraries, evaluation context, algorithm object, checks) and the
// data-file session. It carries out opening a template (the package gate, the version gate, the
// electronic-filing notice, the per-form library, the algorithm file, the common-item check),
// a new form with its cache of calculated values, opening a saved data file, saving, clearing,
// recalculating and closing. The window only shows the form and calls these.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calc/algorithm_object.h"
#include "calc/check_engine.h"
#include "calc/eval_context.h"
#include "calc/extension_libraries.h"
#include "calc/form_model_access.h"
#include "calc/function_dispatcher.h"
#include "form/data_file_session.h"
#include "form/dynamic_pages.h"
#include "form/field_entry.h"
#include "form/form_model.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "shell/main_window_logic.h"
#include "shell/package_description.h"
#include "shell/save_guard.h"
#include "shell/user_options.h"

namespace zeno::shell {

// The gateway's address named in the electronic-filing notices.
inline constexpr const char* kDefaultGatewayAddress = "https://ugyfelkapu.magyarorszag.hu";

// The barcode handed to new forms, in the current directory.
inline constexpr const char* kBarcodeFileName = "vkod.txt";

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
};

class FormSession {
  public:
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
    // matches, else fully, and the cache written), Editable, without a data file.
    bool newForm(const std::filesystem::path& templatePath);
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
    // The full check; its items are in checks().Items().
    void runCheck();
    // "A program kezelje a számított mezőket".
    void setCalcOn(bool on);
    // Puts a value into the field bound to the common item `itemName` (Windows-1250): on a
    // dynamic page into instance 0, otherwise into the field without its exit check; `append`
    // adds it after one space to a value already there. The field counts as changed for the
    // calculation. Nothing happens for an empty value or a form without the item.
    void fillCommonItem(std::string_view itemName, const std::string& value, bool append = false);

    // --- State ---
    bool isOpen() const { return open_; }
    bool editable() const { return open_ && form_.Editable; }
    bool viewMode() const { return viewMode_; }
    bool calcOn() const { return algorithm_.calcHandlingOn; }
    bool modified() const { return open_ && dataFile_.modified(); }
    bool packageRefused() const { return packageRefused_; }
    bool packageUnverified() const { return packageUnverified_; }
    // Whether the last new form took its calculated values from the cache.
    bool restoredFromCache() const { return restoredFromCache_; }
    const TNyKInfo& packageDescription() const { return description_; }
    const std::filesystem::path& templatePath() const { return templatePath_; }
    bool formHasChecks() const;
    // The state the window's save question and shut-down need.
    OpenFormState openFormState();

    form::TNY& form() { return form_; }
    form::DynamicPages& pages() { return pages_; }
    form::FieldEntry& entry() { return entry_; }
    calc::FormModelAccess& access() { return access_; }
    calc::TAlgoritmus& algorithm() { return algorithm_; }
    calc::CheckEngine& checks() { return checks_; }
    calc::ExtensionLibraries& libraries() { return libraries_; }
    form::DataFileSession& dataFile() { return dataFile_; }

    // Status panel texts (panel 0..5, Windows-1250).
    std::function<void(int panel, const std::string& text)> onStatus;
    // The form was loaded, cleared or closed: the view rebuilds itself.
    std::function<void()> onReload;
    // The field-exit check failed; unset: shown as an information box with its caption.
    std::function<void(const calc::CheckEngine::ExitFailure&, form::TDE& field)> onExitFailure;

  private:
    void status(int panel, const std::string& text);
    void installHooks();
    void unload();
    bool refuse(const std::string& message);
    void showFilingNotice();
    // The calculation of a new form: the cache restored, or everything calculated and the
    // cache written; then the conditional assignments.
    void calculateNewForm();
    void fillBarcodeFromFile();
    void fieldLeft(form::TDE& field);
    void pageLeft(const std::string& pid);
    // An instance of a dynamic page was inserted or deleted: the full recalculation.
    void instancesChanged();
    std::optional<calc::PageIndex> pageIndexOf(const form::TPG& page) const;
    void reload();

    FormSessionSettings settings_;
    UserOptions& options_;
    Interaction& ui_;
    const SystemContext& system_;
    reg::Store* registry_;

    form::TNY form_;
    form::DynamicPages pages_{form_};
    form::FieldEntry entry_{form_, pages_, &ui_};
    calc::FormModelAccess access_{form_};
    calc::FunctionDispatcher functions_{&ui_};
    calc::ExtensionLibraries libraries_{functions_, &ui_};
    calc::EvalContext context_{&access_, functions_, &ui_};
    calc::TAlgoritmus algorithm_{context_, &ui_};
    calc::CheckEngine checks_{algorithm_, &ui_, &libraries_};
    form::DataFileSession dataFile_;

    bool open_ = false;
    bool viewMode_ = false;
    bool closing_ = false;        // no exit handler work while the form goes away
    bool recalculating_ = false;  // the full recalculation after an instance command runs
    bool packageRefused_ = false;
    bool packageUnverified_ = false;
    bool restoredFromCache_ = false;
    std::filesystem::path templatePath_;
    TNyKInfo description_;
};

}  // namespace zeno::shell
