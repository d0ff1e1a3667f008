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
#include "form/field_entry.h"
#include "form/form_model.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/system_context.h"
#include "shell/form_session.h"
#include "shell/main_window_logic.h"
#include "shell/package_description.h"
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
    void instancesChanged();
    std::optional<calc::PageIndex> pageIndexOf(const form::TPG& page) const;
    void reload();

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
