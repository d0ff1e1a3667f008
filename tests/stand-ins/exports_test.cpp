// Each stand-in library exports its outside calls and nothing else.
#include "loaded_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// Names of the defined dynamic symbols of a shared library, as nm lists them.
std::set<std::string> exportedNames(const std::string& library) {
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) names.insert(name);
    }
    ::pclose(pipe);
    return names;
}

TEST(StandInExports, OnlyTheOutsideCallsAreExported) {
    struct Library {
        const char* file;
        std::set<std::string> calls;
    };
    const Library libraries[] = {
        {"libpdfenc.so",
         {"PDFOutputAsDIBFile", "PDFSetECCLevel", "MakeMemoryObject", "PDFSetAspect", "PDFEncode",
          "PDFGetDetails", "PDFMakeImage"}},
        {"libeuvat.so", {"eu_vat"}},
    };
    for (const Library& library : libraries) {
        EXPECT_EQ(exportedNames(zeno::test::programFolderFile(library.file)), library.calls)
            << library.file;
    }
}

}  // namespace
