// The list of zenotool verbs, filled by the verb files as the program starts; the check of
// their input files.
#include <algorithm>
#include <cstring>
#include <iostream>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {
std::vector<Verb>& registry() {
    static std::vector<Verb> all;
    return all;
}
}  // namespace

RegisterVerb::RegisterVerb(const Verb& verb) {
    auto& all = registry();
    all.insert(std::upper_bound(
                   all.begin(), all.end(), verb,
                   [](const Verb& a, const Verb& b) { return std::strcmp(a.name, b.name) < 0; }),
               verb);
}

const std::vector<Verb>& verbs() {
    return registry();
}

bool readableInput(const std::filesystem::path& file) {
    const ReadValue<std::string> opened = files::readFileStart(file, 0);
    if (!opened.ok) std::cerr << text::toUtf8(opened.message) << '\n';
    return opened.ok;
}

}  // namespace zeno::tool
