// The algorithm file reader: a file that reads must write back to bytes that read as the same
// content; the content is then loaded into an algorithm object over a small form (compiling
// every formula and building the dependency map), recalculated and checked once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/algorithm_file.h"
#include "calc/algorithm_object.h"
#include "calc/algorithm_source.h"
#include "calc/check_engine.h"
#include "calc/eval_context.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/memory_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zeno::calc;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const zeno::ReadValue<AlgorithmFile> read = ReadAlgorithmFile(input, {}, "fuzz.alg");
    if (!read.ok) return 0;
    const AlgorithmFile& content = read.value;
    std::string bytes;
    std::string message;
    if (WriteAlgorithmFile(content, bytes, message)) {
        const zeno::ReadValue<AlgorithmFile> again =
            ReadAlgorithmFile(bytes, content.formId, "fuzz.alg");
        if (!again.ok || !(again.value == content)) std::abort();
    }
    (void)ReadAlgorithmSource(WriteAlgorithmSource(content));

    MemoryForm form;
    form.AddPage({"01", "01", false, 1, 0, -1});
    form.AddPage({"02", "02", true, 3, 0, -1});
    for (int id = 1; id <= 4; ++id) {
        MemoryForm::Field field;
        field.id = id;
        field.vid = "f" + std::to_string(id);
        field.dataType = TDataType::dtMoney;
        field.page = id > 2 ? 1 : 0;
        field.readOnly = id % 2 == 0;
        field.cid = "0A0001C00" + std::to_string(id) + "A";
        form.AddField(field);
    }
    FunctionDispatcher functions;
    RegisterBuiltinFunctions(functions);
    EvalContext context(&form, functions);
    TAlgoritmus algorithm(context, nullptr);
    algorithm.LoadContent(content);
    algorithm.RecalcAll(true);
    algorithm.RecalcSpecials();
    algorithm.RecalcAfterFieldChange(0);
    CheckEngine check(algorithm, nullptr);
    check.compareCalculated = true;
    check.RunFormCheck();
    return 0;
}
