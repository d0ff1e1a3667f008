// The verbs of zenotool. Each verb takes its own arguments (without the verb itself), writes
// UTF-8 to stdout, a Hungarian message to stderr on failure, and returns the exit code.
//
// A verb file registers its verbs itself:
//   namespace { const zeno::tool::RegisterVerb kFill{{"fill", "fill <sablon> ...", fillVerb}}; }
#pragma once

#include <string>
#include <vector>

namespace zeno::tool {

using Args = std::vector<std::string>;

struct Verb {
    const char* name;
    const char* usage;
    int (*run)(const Args&);
};

// Every registered verb, in name order.
const std::vector<Verb>& verbs();

struct RegisterVerb {
    explicit RegisterVerb(const Verb& verb);
};

int xmlRoundtripVerb(const Args& args);

}  // namespace zeno::tool
