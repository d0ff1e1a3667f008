// FormSession::Private: the engine behind the form session's door: the form object (TNY), its
// dynamic pages and field entry, the calculation engine (dispatcher with the built-in
// functions, extension libraries, evaluation context, algorithm object, checks) and the
// data-file session, with the helpers FormSession's operations share. The operations themselves
// (opening, saving, clearing, closing, ...) are FormSession's own methods, working on these
// parts. Only form_session.cpp, the engine's tests and the benchmarks include this header; the
// window and the runs use FormSession's intent methods.
#pragma once

#include <filesystem>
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
#include "form/edit_history.h"
#include "form/field_entry.h"
#include "form/form_model.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "shell/form_session.h"
#include "shell/main_window_logic.h"
#include "shell/package_description.h"
#include "shell/recovery_image.h"
#include "shell/save_guard.h"
#include "shell/user_options.h"
#include "submission/pairing.h"

namespace zeno::shell {

class FormSession::Private {
  public:
    // `owner` is the door whose callbacks (status texts, reload, exit failures) are called.
    Private(FormSession& owner, FormSessionSettings settings, UserOptions& options, Interaction& ui,
            const SystemContext& system, reg::Store* registry);
    ~Private();
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    // --- The engine's parts ---
    form::TNY& form() { return form_; }
    form::DynamicPages& pages() { return pages_; }
    form::FieldEntry& entry() { return entry_; }
    calc::FormModelAccess& access() { return access_; }
    calc::TAlgoritmus& algorithm() { return algorithm_; }
    calc::CheckEngine& checks() { return checks_; }
    calc::ExtensionLibraries& libraries() { return libraries_; }
    form::DataFileSession& dataFile() { return dataFile_; }
    Interaction& ui() { return ui_; }

  private:
    // The door's operations work directly on the parts and helpers below.
    friend class FormSession;
    friend class SessionFormDataDriver;
    friend class SessionXmlCheckDriver;

    void status(int panel, const std::string& text);
    void installHooks();
    // The options the session hands on: the overwrite mode, the file-name mask (always "13" in
    // general mode) and whether saving always asks.
    void applyOptions();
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
    void instancesChanged(const form::TPG& page);
    // The place of the user's work: the field (or none) on the page's shown instance.
    form::EditPlace placeOf(const form::TPG& page, int did = -1) const;
    // While one lives, the user's command is being carried out; the outermost one records the
    // command's step in the history when it ends.
    struct StepScope {
        StepScope(Private& p, form::EditPlace place) : p_(p), place_(place) { ++p_.stepDepth_; }
        ~StepScope() {
            if (--p_.stepDepth_ == 0 && p_.history_.commit(place_)) p_.recoveryDue_ = true;
        }
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;
        Private& p_;
        form::EditPlace place_;
    };
    // Undo (backward) or redo of one step where the user made it; refused (with the beep) as
    // typing there would be.
    bool replayStep(bool backward);
    std::optional<calc::PageIndex> pageIndexOf(const form::TPG& page) const;
    void reload();
    // The form's image went into its data file or was given up: this session's image goes.
    void dropRecovery();
    // The form was opened, loaded or cleared: the undo history starts here, and this is what
    // the recovery image compares with when there is no snapshot.
    void startHistory();

    FormSession& owner_;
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
    form::EditHistory history_{form_};
    // The user's command being carried out records its step when the outermost one ends.
    int stepDepth_ = 0;
    // This session's recovery image (with a recovery folder), the bytes of its last write, the
    // time of the last attempt and the last failure reported.
    std::optional<RecoveryWriter> recovery_;
    std::string recoveryWritten_;
    std::optional<std::chrono::system_clock::time_point> recoveryTime_;
    std::string recoveryFailure_;
    // A step was made (or the form opened) since the image was last kept: the timer's tick
    // looks at the data only then.
    bool recoveryDue_ = false;
    // The form's image as it was opened: without a snapshot (a new form, a copy), what its data
    // are compared with to know whether anything was typed.
    std::string openedImage_;
    // PairingList and the sub-form totals of the open main form.
    std::vector<std::string> pairing_;
    submission::SubFormTotals totals_;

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
