// The data-file reader (.dat): the header alone, and the whole image into a small form with a
// fixed page and two dynamic pages. An image that loads must write back into an image that
// loads again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "form/data_file.h"
#include "form/element_properties.h"
#include "form/form_model.h"

namespace {

using namespace zeno::form;

// The layout has a fixed page, two further pages and one common item. Both forms in the round trip
// are built by this same function, so the second load meets the layout the first one wrote from.
void build(TNY& form) {
    // Pages, fields and properties are added while Loading is true; indexAfterLoad runs before it
    // is cleared.
    form.Loading = true;
    form.FormId = "T1";
    const auto page = [&form](const char* pid, const char* mpc) -> TPG& {
        TPG& p = form.addPage();
        setProperty(p, "_PID", pid);
        setProperty(p, "_MPC", mpc);
        return p;
    };
    const auto field = [&form](TPG& p, const char* did, const char* vid,
                               const char* order) -> TDE& {
        TDE& f = form.addField(p.BaseBlock());
        setProperty(f, "_DID", did);
        setProperty(f, "_VID", vid);
        setProperty(f, "_ORD", order);
        return f;
    };
    // The _ORD values run from 0 to 6 across all seven fields.
    TPG& fixed = page("01", "1");
    field(fixed, "10", "adoszam", "0");
    field(fixed, "11", "nev", "1");
    setProperty(field(fixed, "14", "osszeg", "2"), "_F", "###,##");
    TPG& items = page("02", "3");
    field(items, "20", "tetel", "3");
    setProperty(field(items, "22", "fej", "4"), "_FPF", "TRUE");
    setProperty(field(items, "23", "vege", "5"), "_LPF", "TRUE");
    TPG& sheets = page("03", "5");
    field(sheets, "30", "lap", "6");
    TAD& item = form.addCommonItem();
    setProperty(item, "_Name", "Ad\xF3z\xF3 ad\xF3sz\xE1ma");
    setProperty(item, "_DataEdit", "10");
    form.indexAfterLoad();
    form.Loading = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)readSummary(input);
    TNY form;
    build(form);
    DataFileExtras extras;
    // Images that do not load end the run without a check.
    if (!loadDataImage(form, input, &extras).ok) return 0;
    // The writer context is fixed, so two serializations of the same content can match byte for
    // byte.
    const DataFileWriterContext context{"fuzz", {2026, 1, 15}, nullptr};
    const std::string written = serializeDataFile(form, extras, context).bytes;
    TNY again;
    build(again);
    DataFileExtras extrasAgain;
    // An image this writer produced must load into a freshly built form.
    if (!loadDataImage(again, written, &extrasAgain).ok) std::abort();
    // Stability: writing the reloaded form must give the same bytes again.
    if (serializeDataFile(again, extrasAgain, context).bytes != written) std::abort();
    if (!sameData(written, written)) std::abort();
    return 0;
}
