// The control-description reader (.kvf): a description that reads must have its outputs within
// the limits, and its records must build over a small data file without fault. Records are built
// only for descriptions of a modest size, so the run stays quick.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "form/data_file.h"
#include "housekeeping/control_description.h"
#include "housekeeping/control_export.h"

namespace {

using namespace zeno::housekeeping;

// A data file with fixed values 1..3 and a page group of two copies of 4 and 5.
std::string sampleImage() {
    std::string out = "D4";
    out += '\x01';
    out += std::string(21, '\0');
    out += std::string("\x01\x00\x00", 3);
    const auto u16 = [&out](std::size_t n) {
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
    };
    const auto text = [&](std::string_view s) {
        u16(s.size());
        out += s;
    };
    text("Z0101");
    for (int i = 0; i < 7; ++i) text("");
    u16(3);
    for (int did = 1; did <= 3; ++did) {
        u16(static_cast<std::size_t>(did));
        text("X");
    }
    u16(1);
    text("P2");
    u16(2);
    for (int copy = 0; copy < 2; ++copy) {
        u16(2);
        u16(4);
        text("12345678901234567890");
        u16(5);
        text("\x80\xF5");
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const ControlDescriptionRead read = parseControlDescription(input, "fuzz.kvf");
    if (!read.ok) return 0;
    const ControlDescription& description = read.value;
    if (description.tooManyOutputs() != description.outputs.empty()) std::abort();
    if (description.outputs.size() > kMaxControlOutputs) std::abort();
    std::size_t work = 0;
    for (const ControlOutput& output : description.outputs) {
        std::size_t width = 0, rows = 1;
        for (const ControlField& field : output.fields) {
            if (field.length > kMaxControlFieldLength) std::abort();
            width += field.length + 1;
            rows = std::max(rows, field.ids.size());
        }
        work += width * rows * 2;
    }
    if (work > 1'000'000) return 0;
    const std::string image = sampleImage();
    ControlRecordBuilder builder(description);
    builder.add({"fuzz.dat", zeno::form::readDataValues(image)});
    const ControlRecords records = builder.take();
    if (records.outputs.size() != description.outputs.size()) std::abort();
    return 0;
}
