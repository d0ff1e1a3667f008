// The list of zenotool verbs, filled by the verb files as the program starts.
#include <algorithm>
#include <cstring>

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

}  // namespace zeno::tool
