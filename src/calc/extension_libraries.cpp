/*
 * Loads extension libraries through the dynamic-library wrapper, checks their ABI version, and
 * registers their exported functions with the dispatcher and their B-functions in a local list.
 * The host services table filled by the constructor hands libraries plain function pointers; these
 * reach back to the one live instance through the file-level pointer `active` and read fields and
 * named variables through the evaluation context set on it. Every per-form load first unloads the
 * previous per-form library. Each function callback holds a shared pointer to its library, so the
 * code stays loaded while the dispatcher keeps that callback. A B-function call clears the message
 * list, and AddMessage fills it while the library runs.
 */
#include "calc/extension_libraries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "calc/eval_context.h"
#include "calc/expression_tree.h"
#include "calc/expression_value.h"
#include "calc/function_dispatcher.h"
#include "calc/host_field_services.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;

// Set by the constructor and cleared by the destructor only while it still points at that object;
// the static host services find the instance only through it, so a later instance takes it over.
ExtensionLibraries* active = nullptr;  // the host services' owner

// Strings coming from a library may be null; a null pointer becomes the empty string instead of
// being handed to the std::string constructor.
std::string textOf(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

// The form the field services look in: the one the evaluation context reads; none outside an
// evaluation context.
const FormAccess* serviceForm() {
    if (active == nullptr || active->EvaluationContext() == nullptr) return nullptr;
    return active->EvaluationContext()->Form();
}

// Host service 1: the answer code comes from HostFieldValue, or is kHostNoField when no form is
// active; the result buffer is written in either case, empty when no value was produced, so the
// library always reads a terminated string.
int32_t fieldValue(char* result, int32_t capacity, const char* code, int32_t instance,
                   const char* kind, int32_t number) {
    std::string value;
    const FormAccess* form = serviceForm();
    const int answer = form == nullptr ? kHostNoField
                                       : HostFieldValue(*form, textOf(code), instance, textOf(kind),
                                                        number, value);
    CopyToBuffer(value, result, capacity);
    return answer;
}
int32_t fieldValueAt(char* result, int32_t capacity, const char* code, int32_t instance,
                     const char* kind, int32_t row, const char* column) {
    std::string value;
    const FormAccess* form = serviceForm();
    int answer = kHostNoField;
    // The column must be exactly one character: a null or longer column answers kHostBadColumn
    // before the form is even checked, so that code wins over kHostNoField.
    if (column == nullptr || std::strlen(column) != 1) {
        answer = kHostBadColumn;
    } else if (form != nullptr) {
        answer = HostFieldValueAt(*form, textOf(code), instance, textOf(kind), row, column, value);
    }
    CopyToBuffer(value, result, capacity);
    return answer;
}
// Host service 3: both out buffers are always written, each cut to its own capacity, even when no
// form is active.
int32_t lastFilled(char* row, int32_t rowCapacity, char* column, int32_t columnCapacity,
                   const char* code, int32_t instance, const char* kind) {
    std::string rowText;
    std::string columnText;
    const FormAccess* form = serviceForm();
    const int answer = form == nullptr ? kHostNoField
                                       : HostLastFilled(*form, textOf(code), instance, textOf(kind),
                                                        rowText, columnText);
    CopyToBuffer(rowText, row, rowCapacity);
    CopyToBuffer(columnText, column, columnCapacity);
    return answer;
}
// Host service 4 looks a field up by its full code alone, with the same empty-buffer answer when
// no form is active.
int32_t fieldValueByCid(const char* fullCode, char* result, int32_t capacity) {
    std::string value;
    const FormAccess* form = serviceForm();
    const int answer =
        form == nullptr ? kHostNoField : HostFieldValueByCid(*form, textOf(fullCode), value);
    CopyToBuffer(value, result, capacity);
    return answer;
}
// The reserved slots ignore their arguments and answer the fixed code 200.
int32_t reserved7(const char*, const char*, const char*) {
    return 200;
}
int32_t reserved8(const char*, const char*) {
    return 200;
}
int32_t reserved9(const char*, const char*, const char*, const char*, const char*) {
    return 200;
}
int32_t reserved10(const char*, const char*, const char*, const char*, const char*, const char*) {
    return 200;
}

// The result type an extension function answers with its code; a code outside the known ones
// counts as an error whose text is the message, as the evaluator has always taken it.
ResultType resultTypeOfCode(int32_t code) {
    // Only the four known codes map to their own type; anything else falls to Error, for example 7
    // as well as -1.
    switch (code) {
        case static_cast<int32_t>(ResultType::Unknown):
            return ResultType::Unknown;
        case static_cast<int32_t>(ResultType::Text):
            return ResultType::Text;
        case static_cast<int32_t>(ResultType::Number):
            return ResultType::Number;
        case static_cast<int32_t>(ResultType::Logical):
            return ResultType::Logical;
        default:
            return ResultType::Error;
    }
}

// The registered callback of an extension function: the arguments joined by code 2.
FunctionCallback extensionCallback(ZenoFunction function,
                                   std::shared_ptr<const DynamicLibrary> library) {
    // The library pointer is captured by value, so the library stays loaded as long as this
    // callback lives. Arguments are numbered from 1 and joined with byte 2 between them, none
    // before the first or after the last: "a" and "b" become "a", byte 2, "b".
    return [function, library](EvalContext&, const FunctionCall& call, std::string& result) {
        std::string joined;
        for (std::size_t i = 1; i <= call.Count(); ++i) {
            if (i > 1) joined += '\x02';
            joined += call.Text(i);
        }
        // The area is zero-filled. After the call its last byte is forced to zero, so a library
        // that fills the whole area without a terminator still yields at most
        // kExtensionResultCapacity - 1 characters; the result is read up to the first zero.
        std::string area(static_cast<std::size_t>(kExtensionResultCapacity), '\0');
        int32_t code = 0;
        function(joined.c_str(), area.data(), kExtensionResultCapacity, &code);
        area[area.size() - 1] = '\0';
        result.assign(area.c_str());
        return resultTypeOfCode(code);
    };
}

}  // namespace

// Nothing is written for a null buffer or a capacity of zero or less. Otherwise the text is cut to
// capacity - 1 bytes and terminated: "abcdef" into 4 bytes gives "abc", and capacity 1 writes only
// the terminator.
void CopyToBuffer(std::string_view text, char* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity <= 0) return;
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    if (length > 0) std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

ExtensionLibraries::ExtensionLibraries(FunctionDispatcher& functions, Interaction* messages)
    : functions_(functions), messages_(messages) {
    active = this;
    // The table is complete before any library sees it; LoadGlobal hands its address to the global
    // library's DLLinit.
    services_.abiVersion = ZENO_EXTENSION_ABI_VERSION;
    services_.fieldValue = fieldValue;
    services_.fieldValueAt = fieldValueAt;
    services_.lastFilled = lastFilled;
    services_.fieldValueByCid = fieldValueByCid;
    services_.addMessage = AddMessage;
    services_.variableValue = VariableValue;
    services_.reserved7 = reserved7;
    services_.reserved8 = reserved8;
    services_.reserved9 = reserved9;
    services_.reserved10 = reserved10;
}

ExtensionLibraries::~ExtensionLibraries() {
    // Per-form functions leave the dispatcher before `active` is cleared.
    UnloadPerForm();
    if (active == this) active = nullptr;
}

void ExtensionLibraries::Refuse(const std::string& message) {
    if (messages_ != nullptr) messages_->error(message);
}

// Returns null, with a refusal shown, when the loader fails (its own text is appended) or when the
// version export is missing or answers another version. On success the wrapper is moved into a
// shared const pointer that registrations share.
ExtensionLibraries::Library ExtensionLibraries::Open(const std::filesystem::path& path) {
    std::string loaderText;
    auto library = DynamicLibrary::open(path, &loaderText);
    if (!library) {
        Refuse(W("A(z) ") + path.string() + W(" bővítőkönyvtár nem tölthető be: ") + loaderText);
        return nullptr;
    }
    const auto version = library->function<int32_t()>("ZenoExtensionAbiVersion");
    if (version == nullptr || version() != ZENO_EXTENSION_ABI_VERSION) {
        Refuse(W("A(z) ") + path.string() +
               W(" bővítőkönyvtár más felületverziójú, nem töltöm be !"));
        return nullptr;
    }
    return std::make_shared<const DynamicLibrary>(std::move(*library));
}

void ExtensionLibraries::RegisterFunctions(const Library& library, bool perForm) {
    // Both exports are needed; when either is missing nothing is registered and no refusal is
    // shown. Entries that are null or have no callback are skipped, names are copied out through
    // textOf, and the list is released only after every entry has been read.
    const auto get = library->function<const ZenoFunctionList*()>("GetFuncPoint");
    const auto release = library->function<void()>("FreeFuncTypeArray");
    if (get == nullptr || release == nullptr) return;
    const ZenoFunctionList* list = get();
    for (int32_t i = 0; list != nullptr && i < list->count; ++i) {
        const ZenoFunctionEntry* entry = list->entries[i];
        if (entry == nullptr || entry->callback == nullptr) continue;
        functions_.Register(textOf(entry->name), textOf(entry->parameterDescription),
                            textOf(entry->typePattern), extensionCallback(entry->callback, library),
                            entry->flag, perForm);
    }
    release();
}

void ExtensionLibraries::RegisterBFunctions(const Library& library, bool perForm) {
    const auto get = library->function<const ZenoBFunctionList*()>("RBGetFuncPoint");
    const auto release = library->function<void()>("RBFreeFuncTypeArray");
    if (get == nullptr || release == nullptr) return;
    // Only the global library receives the host services through DLLinit; a global library without
    // DLLinit gets none of its B-functions registered. Per-form libraries skip this step.
    if (!perForm) {
        const auto init = library->function<void(const ZenoHostServices*)>("DLLinit");
        if (init == nullptr) return;
        init(&services_);
    }
    const ZenoBFunctionList* list = get();
    for (int32_t i = 0; list != nullptr && i < list->count; ++i) {
        const ZenoBFunctionEntry* entry = list->entries[i];
        if (entry == nullptr || entry->callback == nullptr) continue;
        // The name is stored lower-cased, so CallBFunction matches names regardless of case.
        bFunctions_.push_back(
            {entry->callback, text::toLower(textOf(entry->name)), perForm, library});
    }
    release();
}

bool ExtensionLibraries::LoadGlobal(const std::filesystem::path& programFolder) {
    const std::filesystem::path path = programFolder / "zenofunc.so";
    struct stat status {};
    // Any stat failure counts as absence and answers true.
    if (::stat(path.c_str(), &status) != 0) return true;  // no global library
    // Refused when the group or others may write the file, or when its owner is neither the
    // current user nor root.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
        (status.st_uid != ::getuid() && status.st_uid != 0)) {
        Refuse(W("A(z) ") + path.string() +
               W(" bővítőkönyvtárat mások is módosíthatják, nem töltöm be !"));
        return false;
    }
    auto library = Open(path);
    if (!library) return false;
    // Beyond the ABI check, the global library must export GetDLLVersion, GetFuncPoint and
    // FreeFuncTypeArray; its B-function exports are optional.
    const auto version = library->function<const char*()>("GetDLLVersion");
    if (version == nullptr || library->symbol("GetFuncPoint") == nullptr ||
        library->symbol("FreeFuncTypeArray") == nullptr) {
        Refuse(W("A(z) ") + path.string() +
               W(" bővítőkönyvtárból hiányzik egy kötelező függvény !"));
        return false;
    }
    globalVersion_ = textOf(version());
    global_ = library;
    RegisterFunctions(global_, false);
    RegisterBFunctions(global_, false);
    return true;
}

bool ExtensionLibraries::LoadPerForm(const std::filesystem::path& templatePath,
                                     bool packageVerified) {
    // Unloading comes first, so the previous form's library is gone even when the new form has
    // none or its library is refused.
    UnloadPerForm();
    std::filesystem::path path = templatePath;
    path.replace_extension(".so");
    std::error_code error;
    // A failed check, including an error reported through `error`, counts as no library and
    // answers true; an unverified package is refused only when the file exists.
    if (!std::filesystem::is_regular_file(path, error)) return true;  // the form has none
    if (!packageVerified) {
        Refuse(W("A(z) ") + path.string() +
               W(" bővítőkönyvtár ellenőrizetlen nyomtatványcsomagból való, nem töltöm be !"));
        return false;
    }
    perForm_ = Open(path);
    if (!perForm_) return false;
    RegisterFunctions(perForm_, true);
    RegisterBFunctions(perForm_, true);
    return true;
}

void ExtensionLibraries::UnloadPerForm() {
    // Per-form entries leave the dispatcher and the B-function list before perForm_ is reset; the
    // library itself is unloaded once the last shared pointer to it goes.
    functions_.UnregisterPerForm();
    std::erase_if(bFunctions_, [](const BFunction& function) { return function.perForm; });
    perForm_.reset();
}

bool ExtensionLibraries::CallBFunction(std::string_view name, std::string_view cid,
                                       bool& violated) {
    // Both outputs are reset first, so nothing from an earlier call is left behind.
    violated = false;
    bMessages_.clear();
    const std::string lowered = text::toLower(name);
    const auto found =
        std::find_if(bFunctions_.begin(), bFunctions_.end(),
                     [&](const BFunction& function) { return function.name == lowered; });
    if (found == bFunctions_.end()) {
        Refuse(W("Ismeretlen a(z) ") + std::string(name) + W(" B-függvény  !"));
        return false;
    }
    // The field identifier is cut to 100 characters plus the terminator.
    char buffer[101];
    CopyToBuffer(cid, buffer, sizeof buffer);
    // While it runs, the library may call AddMessage, which appends to bMessages_ through
    // `active`.
    const int32_t code = found->callback(buffer);
    // A nonzero code is shown with its number and answers false; `violated` stays false.
    if (code != 0) {
        Refuse(W("Hiba a(z) ") + std::string(name) + W(" függvény hívásakor !") + "\r" +
               W("Hibakód : ") + num::formatInt(code));
        return false;
    }
    violated = !bMessages_.empty();
    return true;
}

void ExtensionLibraries::AddMessage(const char* code, const char* type, const char* correct,
                                    const char* info) {
    // At most kMaxBFunctionMessages (31) messages are kept; further ones are dropped without
    // notice.
    if (active == nullptr || active->bMessages_.size() >= kMaxBFunctionMessages) return;
    active->bMessages_.push_back(W("Kód : ") + textOf(code) + W(" Típus : ") + textOf(type) +
                                 W(" Helyes érték : ") + textOf(correct) + W(" Információ : ") +
                                 textOf(info));
}

// The buffer is emptied first, so every return leaves a terminated string. The answer is 1 when
// there is no instance, no context, a null name or no such named variable; otherwise the name is
// evaluated as a fresh tree in that context, its value text is copied, and the answer is 0.
int32_t ExtensionLibraries::VariableValue(const char* name, char* result, int32_t capacity) {
    CopyToBuffer({}, result, capacity);
    if (active == nullptr || active->context_ == nullptr || name == nullptr) return 1;
    EvalContext& context = *active->context_;
    if (context.FindNamedVariable(name) == nullptr) return 1;
    TKif kif(name, context);
    kif.Evaluate(context);
    CopyToBuffer(kif.Value(), result, capacity);
    return 0;
}

}  // namespace zeno::calc
