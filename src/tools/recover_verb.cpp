// zenotool recover <recovery folder> [<image> -o <adat.dat>]: lists the recovery images of the
// folder, one a line (UTF-8, tab-separated): the image's file name, the form, the data file it
// belongs to ("-" for a new form), the time it was written, and "él" while the session that
// writes it is alive, else "véget ért"; a damaged image is listed with its message. With an
// image named and -o, writes that image's data as a data file: never over an existing file, and
// refused with the message when the image's template is missing or changed.
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "shell/recovery_image.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

namespace fs = std::filesystem;

void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

void list(const fs::path& folder) {
    for (const shell::RecoveryEntry& entry : shell::listRecoveryImages(folder)) {
        std::cout << entry.file.filename().string() << '\t';
        if (!entry.read.ok) {
            std::cout << text::toUtf8(entry.read.message) << '\n';
            continue;
        }
        const shell::RecoveryImage& image = entry.read.value;
        std::cout << text::toUtf8(image.formId) << '\t'
                  << (image.dataFile.empty() ? std::string("-") : image.dataFile.string()) << '\t'
                  << image.time << '\t' << (entry.ownerAlive ? "él" : "véget ért") << '\n';
    }
}

int writeImage(const fs::path& file, const fs::path& target) {
    const ReadValue<shell::RecoveryImage> read = shell::readRecoveryImage(file);
    if (!read.ok) {
        printError(read.message);
        return 1;
    }
    if (const std::string refusal = shell::recoveryRefusal(read.value); !refusal.empty()) {
        printError(refusal);
        return 1;
    }
    // Written beside the target, then renamed without replacing: an existing file stays.
    fs::path temporary = target;
    temporary += ".helyreallitas";
    std::string error;
    if (!files::writeFileAtomic(temporary, read.value.image, &error) ||
        !files::renameNoReplace(temporary, target, &error)) {
        std::error_code ec;
        fs::remove(temporary, ec);
        printError(text::W("Az adatállomány nem lett kiírva: ") + files::textFromPath(target) +
                   (error.empty() ? std::string() : " (" + error + ")"));
        return 1;
    }
    return 0;
}

int recoverVerb(const Args& args) {
    if (args.size() == 1) {
        list(args[0]);
        return std::cout.good() ? 0 : 1;
    }
    if (args.size() == 4 && args[2] == "-o" && !args[3].empty()) {
        const fs::path image =
            fs::path(args[1]).is_absolute() ? fs::path(args[1]) : fs::path(args[0]) / args[1];
        return writeImage(image, args[3]);
    }
    printError(text::W("Használat: zenotool recover <helyreállítási mappa> [<kép> -o <adat.dat>]"));
    return 2;
}

const RegisterVerb kRecover{
    {"recover", "recover <helyreállítási mappa> [<kép> -o <adat.dat>]", recoverVerb}};

}  // namespace
}  // namespace zeno::tool
