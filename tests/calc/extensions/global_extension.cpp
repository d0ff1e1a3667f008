// A global extension library for the tests: two functions (one of them a name the built-ins
// already have), and B-functions that exercise the message list and the host services.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calc/zeno_extension_abi.h"

namespace {

const ZenoHostServices* host = nullptr;

void copy(const char* text, char* result, int32_t capacity) {
    std::snprintf(result, static_cast<std::size_t>(capacity), "%s", text);
}

// duplaz(x): twice the number.
void duplaz(const char* arguments, char* result, int32_t capacity, int32_t* code) {
    std::snprintf(result, static_cast<std::size_t>(capacity), "%g",
                  2 * std::strtod(arguments, nullptr));
    *code = 2;
}

// argumentumok(...): the joined argument text with code 2 shown as "|".
void argumentumok(const char* arguments, char* result, int32_t capacity, int32_t* code) {
    std::snprintf(result, static_cast<std::size_t>(capacity), "\xA7%s", arguments);
    for (char* c = result; *c != '\0'; ++c) {
        if (*c == '\x02') *c = '|';
    }
    *code = 1;
}

// sum: already built in; this one must never be called.
void sum(const char*, char* result, int32_t capacity, int32_t* code) {
    copy("-1", result, capacity);
    *code = 2;
}

const ZenoFunctionEntry duplazEntry{duplaz, "Duplaz", "(num1)", "N", 7};
const ZenoFunctionEntry argumentumokEntry{argumentumok, "argumentumok", "(...)", "(S)", 1};
const ZenoFunctionEntry sumEntry{sum, "sum", "(num1)", "N", 1};
const ZenoFunctionEntry* const functionEntries[] = {&duplazEntry, &argumentumokEntry, &sumEntry};
const ZenoFunctionList functionList{3, functionEntries};

// negyven: forty messages.
int32_t negyven(const char* cid) {
    for (int i = 0; i < 40; ++i) host->addMessage(cid, "T", "0", "sok");
    return 0;
}

int32_t hibas(const char*) {
    return 7;
}

int32_t rendben(const char*) {
    return 0;
}

// szolgaltatasok: reports what the services answer, one message each.
int32_t szolgaltatasok(const char*) {
    char small[4];
    const int32_t found = host->variableValue("alap", small, sizeof small);
    host->addMessage("alap", found == 0 ? "van" : "nincs", small, "");
    char value[64];
    host->addMessage(
        "nincs", host->variableValue("nincs", value, sizeof value) == 0 ? "van" : "nincs", "", "");
    char code[8];
    std::snprintf(code, sizeof code, "%d", host->reserved7("a", "b", "c"));
    host->addMessage("7", code, "", "");
    return 0;
}

// mezo: looks up the field whose full code it is called with, into an 8-byte buffer.
int32_t mezo(const char* cid) {
    char value[8];
    char answer[8];
    std::snprintf(answer, sizeof answer, "%d", host->fieldValueByCid(cid, value, sizeof value));
    host->addMessage(cid, answer, value, "");
    return 0;
}

const ZenoBFunctionEntry negyvenEntry{negyven, "Negyven"};
const ZenoBFunctionEntry hibasEntry{hibas, "hibas"};
const ZenoBFunctionEntry rendbenEntry{rendben, "rendben"};
const ZenoBFunctionEntry szolgaltatasokEntry{szolgaltatasok, "szolgaltatasok"};
const ZenoBFunctionEntry mezoEntry{mezo, "mezo"};
const ZenoBFunctionEntry* const bEntries[] = {&negyvenEntry, &hibasEntry, &rendbenEntry,
                                              &szolgaltatasokEntry, &mezoEntry};
const ZenoBFunctionList bList{5, bEntries};

}  // namespace

extern "C" {
int32_t ZenoExtensionAbiVersion() {
    return ZENO_EXTENSION_ABI_VERSION;
}
const ZenoFunctionList* GetFuncPoint() {
    return &functionList;
}
void FreeFuncTypeArray() {}
const char* GetDLLVersion() {
    return "1.2.3";
}
void DLLinit(const ZenoHostServices* services) {
    host = services;
}
const ZenoBFunctionList* RBGetFuncPoint() {
    return &bList;
}
void RBFreeFuncTypeArray() {}
}
