// The verbs of zenotool. Each verb takes its own arguments (without the verb itself), writes
// UTF-8 to stdout, a Hungarian message to stderr on failure, and returns the exit code.
//
// A verb file registers its verbs itself:
//   namespace { const zeno::tool::RegisterVerb kFill{{"fill", "fill <sablon> ...", fillVerb}}; }
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zeno::form {
struct TemplateReadResult;
}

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

// Why a template file is refused (Windows-1250): "<file>: <reader's message>", or "nem
// nyomtatványsablon" when the reader gave none (a missing file, no "N" marker, no pages).
std::string templateRefusal(const std::filesystem::path& file,
                            const form::TemplateReadResult& read);

}  // namespace zeno::tool
