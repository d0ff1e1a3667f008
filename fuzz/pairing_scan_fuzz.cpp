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
#include "submission/form_families.h"
#include "submission/pairing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zeno::submission;
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    const zeno::form::DataValues values = zeno::form::readDataValues(image);
    SubFormTotals totals;
    if (values.ok) {
        for (const auto& [did, value] : values.statics) totals.AddToTotal(did, value);
        for (const zeno::form::DataPageGroup& page : values.pages)
            for (const auto& instance : page.instances)
                for (const auto& [did, value] : instance) totals.AddToTotal(did, value);
        (void)totals.SubFormTotal("9310");
    }
    for (const FormFamily& family : formFamilies()) {
        const MainKeys keys{"", "12345678212", "", "20060101", "20060131", ""};
        if (const auto candidate = candidateOf(image, family, keys)) {
            // A candidate is a whole sub-form data file of the family.
            if (!values.ok || !image.starts_with("D4") || values.header.FormId != family.subId)
                std::abort();
        }
    }
    return 0;
}
