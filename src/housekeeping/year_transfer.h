// The transfer of last year's form templates: the previous edition's template folder is found
// through its registry key, the forms of a fixed list whose template lies there are offered with
// their versions, and the chosen ones are copied into the current template folder with their
// companion files, keeping the source's modification times.
//
// A form is transferred whole or not at all: its files are first copied beside their targets
// under temporary names and only then renamed into place; a failure leaves the form's current
// files untouched and no temporary file behind. A transferred package must pass the package
// gate, or the form is reported as failed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zeno {
class Interaction;
namespace reg {
class Store;
}
}  // namespace zeno

namespace zeno::housekeeping {

// What names the previous edition: its registry key and value (HKEY_CURRENT_USER), its year as
// the window's title shows it, and the forms that stay valid in the new year, in the order they
// are offered.
struct PreviousEdition {
    std::string registryKey;  // "Software\Zeno5"
    std::string valueName;    // "SetupPath"
    std::string year;         // "2005"
    std::vector<std::string> formIds;

    static const PreviousEdition& standard();
};

// The previous edition's template folder: "SetupPath" followed by "bev\"; nullopt when the value
// is missing or empty.
std::optional<std::filesystem::path> previousTemplateFolder(const reg::Store& registry,
                                                            const PreviousEdition& edition);

struct OfferedForm {
    std::string formId;
    std::string version;  // "%d.%d" of the previous edition's template
    std::uint16_t formVersion = 0;
    // The version of the template in the current folder, when there is one.
    std::optional<std::uint16_t> currentVersion;

    bool currentIsNewer() const { return currentVersion && *currentVersion > formVersion; }
};

// The forms of the edition whose template ("<id>.bev", found without regard to case) lies in
// the previous folder, in the edition's order. A template whose header cannot be read is offered
// with the version "?".
std::vector<OfferedForm> offeredForms(const PreviousEdition& edition,
                                      const std::filesystem::path& previousFolder,
                                      const std::filesystem::path& currentFolder);

// The companion files a form brings along, in the order they are copied: the template, the
// algorithm file, the control description, the package description, the key files and the
// per-form library. Missing ones are skipped.
inline constexpr const char* kTransferredExtensions[] = {".bev", ".alg", ".kvf", ".nyk",
                                                         ".asc", ".pk",  ".so"};

struct TransferRequest {
    std::filesystem::path previousFolder;
    std::filesystem::path currentFolder;  // the current template folder
    std::filesystem::path programFolder;  // holds zeno.asc and the legacy form list
    std::vector<OfferedForm> forms;       // the checked ones
};

struct TransferResult {
    bool cancelled = false;
    std::vector<std::string> transferred;  // form identifiers
    std::vector<std::string> skipped;      // a newer current version the user kept
    std::vector<std::string> failures;     // one line per failed file or refused form
};

// Transfers the forms one by one. Before replacing a newer current version it asks (naming both
// versions); "Nem" keeps the current form. Progress steps once per form when `ui` is given; a
// cancel stops between forms.
TransferResult transferForms(const TransferRequest& request, Interaction* ui);

// The closing message: the success text when every form was transferred, otherwise the
// failures, one a line (Windows-1250). `error`: the message is an error.
struct TransferMessage {
    bool error = false;
    std::string text;
};
TransferMessage transferMessage(const TransferResult& result);

}  // namespace zeno::housekeeping
