// zenotool: the engine on the command line, for form authors, support staff and tests.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/verbs.h"

namespace {
void usage() {
    std::fprintf(stderr, "Használat: zenotool <művelet> [paraméterek]\n");
    for (const auto& verb : zeno::tool::verbs())
        std::fprintf(stderr, "  zenotool %s\n", verb.usage);
}
}  // namespace

int main(int argc, char** argv) {
    zeno::files::ignoreFileSizeSignal();
    if (argc < 2) {
        usage();
        return 2;
    }
    for (const auto& verb : zeno::tool::verbs()) {
        if (std::strcmp(argv[1], verb.name) == 0)
            return verb.run(zeno::tool::Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "Ismeretlen művelet: %s\n", argv[1]);
    usage();
    return 2;
}
