// Main of the widget tests: a QApplication on the offscreen platform (no display needed, no
// window ever appears), then GoogleTest. Like the shared test main, it keeps the tests away from
// the user's own registry store, and from the user's recovery images (a main window offers
// them when it is first shown).
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QtMessageHandler>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform says for every window that it cannot raise it or resize its frame;
// that is expected here and only hides the messages that matter.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    if (std::getenv("ZENO_REGISTRY_DIR") == nullptr) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zeno-test-registry-XXXXXX").string();
        if (const char* dir = ::mkdtemp(pattern.data())) ::setenv("ZENO_REGISTRY_DIR", dir, 1);
    }
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zeno-test-state-XXXXXX").string();
        if (const char* dir = ::mkdtemp(pattern.data())) ::setenv("XDG_STATE_HOME", dir, 1);
    }
    defaultHandler = qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
