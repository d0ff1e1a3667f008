// Extension libraries (zeno_extension_abi.h): the global library "zenofunc.so" of the program
// folder and the per-form library "<base>.so" beside a form template. Their functions join the
// function dispatcher (the per-form ones marked per-form); their B-functions are called by name
// for "$dll_" check lines and report through a message list.
//
// Refusals: a global library that anyone but its owner can write, or whose owner is neither the
// user nor root; a per-form library of a form package that did not pass its gate; a library of
// another ABI version or without the required exports.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/zeno_extension_abi.h"
#include "platform/dynamic_library.h"

namespace zeno {
class Interaction;
}

namespace zeno::calc {

class EvalContext;
class FunctionDispatcher;

// The most messages the list of one B-function call keeps (a form check reports at most these).
inline constexpr std::size_t kMaxBFunctionMessages = 31;
// The result area of an extension function, the terminating zero included.
inline constexpr int32_t kExtensionResultCapacity = 65000;

class ExtensionLibraries {
  public:
    // One per process: the host services reach it. `messages` shows refusals and B-function errors.
    ExtensionLibraries(FunctionDispatcher& functions, Interaction* messages);
    ~ExtensionLibraries();
    ExtensionLibraries(const ExtensionLibraries&) = delete;
    ExtensionLibraries& operator=(const ExtensionLibraries&) = delete;

    // Loads folder/"zenofunc.so" when it exists (true also when there is none); false when it
    // was refused or could not be loaded, with the reason shown.
    bool LoadGlobal(const std::filesystem::path& programFolder);
    const std::string& GlobalVersion() const { return globalVersion_; }

    // Unloads the previous per-form library, then loads the one beside `templatePath` (its base
    // name + ".so") when it exists and the form package passed its gate.
    bool LoadPerForm(const std::filesystem::path& templatePath, bool packageVerified);
    void UnloadPerForm();

    // Calls the B-function of a "$dll_" + name line with the field's `_CID`. False when it is
    // unknown or returns an error code (both shown); on success `violated` tells whether it
    // added messages.
    bool CallBFunction(std::string_view name, std::string_view cid, bool& violated);
    const std::vector<std::string>& Messages() const { return bMessages_; }

    // The evaluation context whose named variables host service 6 computes and whose form the
    // field services 1 to 4 look in.
    void SetEvaluationContext(EvalContext* context) { context_ = context; }
    EvalContext* EvaluationContext() const { return context_; }

  private:
    using Library = std::shared_ptr<const DynamicLibrary>;

    struct BFunction {
        ZenoBFunction callback;
        std::string name;  // lower-cased
        bool perForm;
        Library library;
    };

    Library Open(const std::filesystem::path& path);
    // Each registered function keeps its library loaded for as long as the dispatcher holds it.
    void RegisterFunctions(const Library& library, bool perForm);
    void RegisterBFunctions(const Library& library, bool perForm);
    void Refuse(const std::string& message);

    static void AddMessage(const char* code, const char* type, const char* correct,
                           const char* info);
    static int32_t VariableValue(const char* name, char* result, int32_t capacity);

    FunctionDispatcher& functions_;
    Interaction* messages_;
    EvalContext* context_ = nullptr;
    Library global_;
    Library perForm_;
    std::string globalVersion_;
    std::vector<BFunction> bFunctions_;
    std::vector<std::string> bMessages_;
    ZenoHostServices services_{};
};

// Copies a text into a caller's buffer of `capacity` bytes, cut to capacity - 1, zero-terminated.
void CopyToBuffer(std::string_view text, char* buffer, int32_t capacity);

}  // namespace zeno::calc
