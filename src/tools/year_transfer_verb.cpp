// zenotool year-transfer [--list | --all | <azonosító>...]: the transfer of last year's form
// templates without the window. The previous edition is found through the registry store
// (ZENO_REGISTRY_DIR), the current template folder is "bev" of the program folder (ZENO_HOME).
//   --list   prints the offered forms, one "<identifier>\t<version>" a line, in the list's order;
//   --all    transfers every offered form; identifiers transfer those forms.
// A newer current version is replaced only when ZENO_ANSWERS says "igen" to the question. The
// closing message is printed (UTF-8); the exit status is 0 only when every form was transferred.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "housekeeping/year_transfer.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/text_codec.h"
#include "shell/folders.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

void printLines(const std::string& cp1250, std::ostream& out) {
    std::string utf8 = text::toUtf8(cp1250);
    std::replace(utf8.begin(), utf8.end(), '\r', '\n');
    out << utf8 << '\n';
}

int yearTransferVerb(const Args& args) {
    static const std::string kUsage =
        text::W("Használat: zenotool year-transfer [--list | --all | <azonosító>...]");
    const bool list = args.size() == 1 && args[0] == "--list";
    const bool all = args.size() == 1 && args[0] == "--all";
    if (args.empty() || (!list && !all && std::any_of(args.begin(), args.end(), [](const auto& a) {
            return a.starts_with("-");
        }))) {
        printLines(kUsage, std::cerr);
        return 2;
    }
    using namespace housekeeping;
    const PreviousEdition& edition = PreviousEdition::standard();
    const reg::Store registry = reg::Store::fromEnvironment();
    const std::optional<std::filesystem::path> previous = previousTemplateFolder(registry, edition);
    TransferRequest request;
    request.programFolder = files::programFolder();
    request.currentFolder = shell::authorityTemplateFolder(request.programFolder);
    const std::vector<OfferedForm> offered =
        previous ? offeredForms(edition, *previous, request.currentFolder)
                 : std::vector<OfferedForm>();
    if (list) {
        for (const OfferedForm& form : offered)
            std::cout << text::toUtf8(form.formId) << '\t' << form.version << '\n';
        return 0;
    }
    if (!previous) {
        printLines(text::W("Az előző évi program telepítési könyvtára nem található."), std::cerr);
        return 1;
    }
    request.previousFolder = *previous;
    if (all) {
        request.forms = offered;
    } else {
        for (const std::string& id : args) {
            const std::string formId = text::fromUtf8(id).bytes;
            const auto found = std::find_if(offered.begin(), offered.end(), [&](const auto& f) {
                return text::equalsIgnoreCase(f.formId, formId);
            });
            if (found == offered.end()) {
                printLines(text::W("A(z) ") + formId +
                               text::W(" nyomtatvány nem tölthető át az előző évi programból."),
                           std::cerr);
                return 1;
            }
            request.forms.push_back(*found);
        }
    }
    const std::unique_ptr<ScriptedInteraction> ui = ScriptedInteraction::fromEnvironment();
    const TransferMessage message = transferMessage(transferForms(request, ui.get()));
    printLines(message.text, message.error ? std::cerr : std::cout);
    return message.error ? 1 : 0;
}

const RegisterVerb kYearTransfer{
    {"year-transfer", "year-transfer [--list | --all | <azonosító>...]", yearTransferVerb}};

}  // namespace
}  // namespace zeno::tool
