// Shared main of every test program.
//
// Tests take the locale from the environment (so the suites can run again under
// LC_ALL=hu_HU.UTF-8 and prove that nothing depends on it), and never touch the user's own
// registry store: unless a test names one, ZENO_REGISTRY_DIR points into a fresh temporary folder.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
std::filesystem::path temporaryRegistry;
}

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (std::getenv("ZENO_REGISTRY_DIR") == nullptr) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zeno-test-registry-XXXXXX").string();
        if (const char* dir = ::mkdtemp(pattern.data())) {
            temporaryRegistry = dir;
            ::setenv("ZENO_REGISTRY_DIR", dir, 1);
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!temporaryRegistry.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temporaryRegistry, ec);
    }
    return result;
}
