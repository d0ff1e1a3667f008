// The template reader (.bev): header, record body and bzip2 text body, then the indexing, and
// the writer's line generation over whatever was read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "form/form_model.h"
#include "form/template_reader.h"
#include "form/template_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    zeno::form::TNY form;
    (void)zeno::form::loadTemplate(form, input);
    if (!form.Empty()) {
        (void)form.fieldByVidIgnoreCase("a");
        (void)form.elementByName("a");
        (void)zeno::form::templateBodyLines(form, false);
        (void)zeno::form::commonItemList(form);
    }
    return 0;
}
