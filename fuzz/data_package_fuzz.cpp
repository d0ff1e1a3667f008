// The data-package reader (.zdp): the trailer check and split, then the template part and the
// data part loaded into a form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "form/data_package.h"
#include "form/form_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    zeno::form::PackageParts parts;
    (void)zeno::form::splitPackage(input, parts);
    zeno::form::TNY form;
    zeno::form::DataFileExtras extras;
    (void)zeno::form::readPackageImage(form, input, &extras);
    return 0;
}
