// zarvex: the stand-in encryption program the mailbox starts.
//   zarvex titkosit <envelope> <compressed> <encrypted>   seals a submission package
//   zarvex -cmd test                                      the self test of start-up
//   zarvex                                                a small window: gpg, the self test
// Exit codes: 0 done, 1 usage (or no gpg for the self test), 2 unusable key, 3 gpg failed,
// 4 files. A failure prints one Hungarian line on standard error.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <iostream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "stand-ins/zarvex/zarvex.h"

namespace {

int window(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Zarvex titkosító"));
    auto* layout = new QVBoxLayout(&dialog);
    const std::string version = zeno::zarvex::gpgVersion();
    layout->addWidget(new QLabel(QString::fromStdString(
        version.empty() ? std::string("A gpg program nem található.") : version)));
    const zeno::zarvex::Outcome test = zeno::zarvex::selfTest();
    layout->addWidget(new QLabel(QString::fromStdString(
        test.exitCode == 0 ? std::string("Önteszt: rendben") : "Önteszt: " + test.message)));
    auto* buttons = new QDialogButtonBox;
    QPushButton* close =
        buttons->addButton(QStringLiteral("Bezárás"), QDialogButtonBox::AcceptRole);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
    return 0;
}

int report(const zeno::zarvex::Outcome& outcome) {
    if (outcome.exitCode != 0) std::cerr << outcome.message << '\n';
    return outcome.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    zeno::files::ignoreFileSizeSignal();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return window(argc, argv);
    if (args.size() == 2 && args[0] == "-cmd" && args[1] == "test")
        return report(zeno::zarvex::selfTest());
    if (args.size() == 4 && args[0] == "titkosit")
        return report(zeno::zarvex::seal(args[1], args[2], args[3]));
    std::cerr << "Használat: zarvex titkosit <boríték> <tömörített file> <titkosított file> | "
                 "zarvex -cmd test\n";
    return zeno::zarvex::kUsage;
}
