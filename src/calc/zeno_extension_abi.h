/* The interface of Zeno's extension libraries: the global library "zenofunc.so" in the program
 * folder and the per-form library "<template base name>.so" beside a form template.
 *
 * Texts are Windows-1250 and zero-terminated. Every buffer the host or the library writes into
 * comes with its capacity in bytes (the terminating zero included); a writer never writes more,
 * and cuts a longer text at capacity - 1.
 *
 * A library exports (all extern "C"):
 *   int32_t ZenoExtensionAbiVersion(void)      - must return ZENO_EXTENSION_ABI_VERSION;
 *   const ZenoFunctionList* GetFuncPoint(void) - its functions;
 *   void FreeFuncTypeArray(void)               - called once the functions are registered;
 *   const char* GetDLLVersion(void)            - global library only: the version shown in
 *                                                the About box;
 *   optionally, for B-functions (check routines named "$dll_" + name in an algorithm file):
 *   const ZenoBFunctionList* RBGetFuncPoint(void), void RBFreeFuncTypeArray(void), and, in the
 *   global library only, void DLLinit(const ZenoHostServices*) which receives the host services
 *   before RBGetFuncPoint is called.
 */
#ifndef ZENO_EXTENSION_ABI_H
#define ZENO_EXTENSION_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZENO_EXTENSION_ABI_VERSION 1

/* A function: `arguments` are the argument value texts joined by the character code 2; the
 * function writes its result into `result` (at most `capacity` bytes) and sets `*code`: 1 text,
 * 2 number, 3 logical, 0 or -1 failure with the message as result. Number texts use "." as the
 * separator; a text value starts with the marker 0xA7. */
typedef void (*ZenoFunction)(const char* arguments, char* result, int32_t capacity, int32_t* code);

typedef struct ZenoFunctionEntry {
    ZenoFunction callback;
    const char* name;                 /* a comma-separated list; the first item is the name */
    const char* parameterDescription; /* e.g. "(num1,num2)" */
    const char* typePattern;          /* N number, S text, L logical, [..] one of, (..) repeated */
    uint8_t flag;
} ZenoFunctionEntry;

typedef struct ZenoFunctionList {
    int32_t count;
    const ZenoFunctionEntry* const* entries;
} ZenoFunctionList;

/* A B-function: `cid` is the checked field's _CID (empty for form-level checks); 0 is success.
 * After a successful call the rule counts as violated when the function added messages. */
typedef int32_t (*ZenoBFunction)(const char* cid);

typedef struct ZenoBFunctionEntry {
    ZenoBFunction callback;
    const char* name;
} ZenoBFunctionEntry;

typedef struct ZenoBFunctionList {
    int32_t count;
    const ZenoBFunctionEntry* const* entries;
} ZenoBFunctionList;

/* The host services. "code" is characters 1-2 of a field's _CID, "kind" its character 7,
 * "number" the integer of its characters 8-10; instances count from 1. Returns 0 found, 1 no
 * such field, 2 instance out of range, 3 a column text that is not one character. */
typedef struct ZenoHostServices {
    int32_t abiVersion; /* ZENO_EXTENSION_ABI_VERSION */
    int32_t (*fieldValue)(char* result, int32_t capacity, const char* code, int32_t instance,
                          const char* kind, int32_t number);
    int32_t (*fieldValueAt)(char* result, int32_t capacity, const char* code, int32_t instance,
                            const char* kind, int32_t row, const char* column);
    int32_t (*lastFilled)(char* row, int32_t rowCapacity, char* column, int32_t columnCapacity,
                          const char* code, int32_t instance, const char* kind);
    int32_t (*fieldValueByCid)(const char* fullCode, char* result, int32_t capacity);
    /* Adds "Kód : %s Típus : %s Helyes érték : %s Információ : %s" to the message list. */
    void (*addMessage)(const char* code, const char* type, const char* correctValue,
                       const char* information);
    /* The value of a named variable of the algorithm: 0 when it exists, 1 otherwise. */
    int32_t (*variableValue)(const char* name, char* result, int32_t capacity);
    /* Reserved: always 200. */
    int32_t (*reserved7)(const char*, const char*, const char*);
    int32_t (*reserved8)(const char*, const char*);
    int32_t (*reserved9)(const char*, const char*, const char*, const char*, const char*);
    int32_t (*reserved10)(const char*, const char*, const char*, const char*, const char*,
                          const char*);
} ZenoHostServices;

#ifdef __cplusplus
}
#endif

#endif /* ZENO_EXTENSION_ABI_H */
