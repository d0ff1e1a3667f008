// A per-form extension library for the tests: one function and one B-function.
#include <cstdio>

#include "calc/zeno_extension_abi.h"

namespace {

// snprintf cuts the fixed text to capacity and terminates it. Code 1 is returned with it.
void urlapFv(const char*, char* result, int32_t capacity, int32_t* code) {
    std::snprintf(result, static_cast<std::size_t>(capacity), "\xA7urlap");
    *code = 1;
}

// Returning 0 lets the host call it successfully.
int32_t urlapB(const char*) {
    return 0;
}

// The test checks the flag 9 through Find.
const ZenoFunctionEntry urlapEntry{urlapFv, "urlap_fv", "()", "", 9};
const ZenoFunctionEntry* const functionEntries[] = {&urlapEntry};
// The count must match the entry array's length.
const ZenoFunctionList functionList{1, functionEntries};
const ZenoBFunctionEntry urlapBEntry{urlapB, "urlap_b"};
const ZenoBFunctionEntry* const bEntries[] = {&urlapBEntry};
const ZenoBFunctionList bList{1, bEntries};

}  // namespace

extern "C" {
int32_t ZenoExtensionAbiVersion() {
    return ZENO_EXTENSION_ABI_VERSION;
}
const ZenoFunctionList* GetFuncPoint() {
    return &functionList;
}
// Empty, because the lists are static and nothing needs freeing.
void FreeFuncTypeArray() {}
const ZenoBFunctionList* RBGetFuncPoint() {
    return &bList;
}
void RBFreeFuncTypeArray() {}
}
