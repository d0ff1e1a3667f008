/*
 * Recomputes every field's width first, so fields with free pictures, which stop right after it,
 * get it too; position pictures then have their alignment and _ML set through setProperty by
 * property name.
 */
#include "form/load_normalisation.h"

#include <algorithm>
#include <string>

#include "form/data_types.h"
#include "form/element_properties.h"
#include "form/form_model.h"

namespace zeno::form {

void normaliseAfterLoad(TNY& form) {
    for (TDE* field : form.AllFields()) {
        field->recomputeWidth();
        const PictureParts parts = splitPicture(field->props().F);
        if (parts.free()) continue;
        if (field->props().ALI == TAlign::alCenter) setProperty(*field, "_ALI", "ALLEFT");
        const auto hashes = std::count(parts.layout.begin(), parts.layout.end(), '#');
        setProperty(*field, "_ML", std::to_string(hashes));
    }
}

}  // namespace zeno::form
