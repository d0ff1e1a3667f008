// Fuzz entry point of the receipt reader: any bytes give an answer; an accepted or rejected
// receipt is exactly two lines whose second is its text, anything else is a format error whose
// text starts with the format message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "submission/mailbox.h"
#include "submission/mailbox_poll.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const zeno::submission::Receipt receipt = zeno::submission::readReceipt(bytes, "x.res");
    const auto lines = zeno::submission::splitLines(bytes);
    if (receipt.formatError) {
        check(!receipt.accepted);
        check(receipt.text.rfind("Hib", 0) == 0);
        check(receipt.text.find("x.res") != std::string::npos);
    } else {
        check(lines.size() == 2);
        check(receipt.accepted == (lines[0] == "1"));
        check(receipt.accepted || lines[0] == "0");
        check(receipt.text == lines[1]);
    }
    return 0;
}
