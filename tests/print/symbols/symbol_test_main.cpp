// Main of the symbol tests: a QGuiApplication on the offscreen platform (painting onto images
// needs one; no display is used), the registry store kept away from the user's, the program folder
// set to the build's, then GoogleTest.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    if (std::getenv("ZENO_REGISTRY_DIR") == nullptr) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zeno-test-registry-XXXXXX").string();
        if (const char* dir = ::mkdtemp(pattern.data())) ::setenv("ZENO_REGISTRY_DIR", dir, 1);
    }
    // The authority's encoder is loaded from the program folder.
    if (std::getenv("ZENO_HOME") == nullptr) ::setenv("ZENO_HOME", ZENO_PROG_DIR, 1);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
