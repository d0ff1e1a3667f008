// The readable template source of `zenotool pack` (header lines, common items and the text body
// without compression), then its dump.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "form/form_model.h"
#include "form/template_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    zeno::form::TNY form;
    if (zeno::form::readTemplateSource(form, input).ok) (void)zeno::form::writeTemplateSource(form);
    return 0;
}
