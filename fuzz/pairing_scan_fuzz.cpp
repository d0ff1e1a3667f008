// The data-file walk of the pairing: the candidate test of the folder scan and the totals read
// every static and page value of an image without a form. Whatever the bytes, the walk stays
// inside them; an image whose values read must agree with the header it was read with, and a
// candidate must be a whole "D4" image of the sub-form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "form/data_file.h"
#include "form/data_values.h"
#include "submission/form_families.h"
#include "submission/pairing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zeno::submission;
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    const std::optional<zeno::form::DataValues> values = zeno::form::readDataValues(image, true);
    const std::optional<zeno::form::DataValues> statics = zeno::form::readDataValues(image, false);
    // Reading the pages too can only refuse more, never less.
    if (values && !statics) std::abort();
    SubFormTotals totals;
    if (values) {
        for (const auto& [did, value] : values->statics) totals.AddToTotal(did, value);
        for (const auto& [did, value] : values->pageValues) totals.AddToTotal(did, value);
        (void)totals.SubFormTotal("9310");
    }
    for (const FormFamily& family : formFamilies()) {
        const MainKeys keys{"", "12345678212", "", "20060101", "20060131", ""};
        if (const auto candidate = candidateOf(image, family, keys)) {
            if (!statics || !image.starts_with("D4") || statics->header.FormId != family.subId)
                std::abort();
        }
    }
    return 0;
}
