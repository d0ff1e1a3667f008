// The gate a form package passes before its template is opened for filling in: the package
// description (.nyk) must name the right organisation, the key file (.asc or .pk) must be the
// program's own "zeno.asc", and in authority mode the [HASH] lines of the description must fit
// the package files. Forms of the legacy list pass a relaxed gate. A template the program was
// started on, and a form opened only for viewing, are let through; the package still counts as
// unverified, and its per-form library is never loaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/ini_file.h"
#include "shell/package_description.h"

namespace zeno::shell {

// The program's key file in the program folder, to which a package's key file must match.
inline constexpr const char* kProgramKeyFile = "zeno.asc";
// The legacy form identifiers in the program folder.
inline constexpr const char* kLegacyFormIdsFile = "legacy_form_ids.txt";

enum class NykState {
    Missing = 0,    // no .nyk beside the template
    Authority = 1,  // its [Szervezet] Prefix is "TORV"
    Other = 2,      // any other prefix, the empty one included
};

enum class KeyFileState {
    Missing = 0,   // neither .asc nor .pk
    Matching = 1,  // the .asc, or else the .pk, matches the program's key file
    Foreign = 2,   // a key file that does not match (or no program key file to match it)
};

NykState nykStateOf(const std::optional<TNyKInfo>& description);

// Two key files match when their texts reduced to the characters "+", "/", "0"-"9", "A"-"Z" and
// "a"-"z" are equal: line breaks, blanks, "=" padding and anything else are ignored.
bool sameKeyFile(std::string_view packageKey, std::string_view programKey);

// The key-file state of the package of `templatePath`: the .asc is compared first, then the
// .pk. `programKeyFile` is the program's "zeno.asc"; when it is missing no key file matches.
KeyFileState keyFileStateOf(const std::filesystem::path& templatePath,
                            const std::filesystem::path& programKeyFile);

// Form identifiers that pass the relaxed gate: one identifier a line (Windows-1250, CR LF or
// LF), compared exactly and case-sensitively; empty lines are skipped.
class LegacyFormIds {
  public:
    static LegacyFormIds parse(std::string_view bytes);
    // A missing or unreadable file gives an empty table: every form then passes the strict gate.
    static LegacyFormIds load(const std::filesystem::path& file);

    bool contains(std::string_view formId) const { return ids_.contains(std::string(formId)); }
    std::size_t size() const { return ids_.size(); }

  private:
    std::unordered_set<std::string> ids_;
};

// One cell of the gate tables.
enum class GateCell { Refused, Allowed, AllowedAfterHashCheck };

GateCell gateCell(bool legacyForm, bool generalMode, NykState nyk, KeyFileState key);

// What the gate decides from.
struct GateInputs {
    bool generalMode = false;
    bool legacyForm = false;  // the template's FormId is in LegacyFormIds
    NykState nyk = NykState::Missing;
    KeyFileState key = KeyFileState::Missing;
    // Asked only for the cell "allowed after the hash check": true when every [HASH] line fits.
    std::function<bool()> hashesMatch;
    bool startedOnTemplate = false;  // the program was started on this template
    bool ViewMode = false;
};

struct GateDecision {
    bool passedOnOwn = false;        // the package passed the gate tables (and the hash check)
    bool PackageUnverified = false;  // not passed, and not the template the program started on
    bool PackageRefused = false;     // unverified and not opened for viewing: the open stops

    // Only a package that passed on its own may load its per-form library.
    bool mayLoadLibrary() const { return passedOnOwn; }
};

GateDecision decideGate(const GateInputs& inputs);

// Everything the gate needs, read from the package files of `templatePath`.
struct PackageGateRequest {
    std::filesystem::path templatePath;
    std::string formId;  // of the loaded template
    bool generalMode = false;
    std::filesystem::path programFolder;  // holds "zeno.asc"
    const LegacyFormIds* legacyFormIds = nullptr;
    bool startedOnTemplate = false;
    bool ViewMode = false;
};

GateDecision checkPackage(const PackageGateRequest& request,
                          const std::optional<TNyKInfo>& description);

// The values of OpenPurpose that change what a refusal does.
inline constexpr std::string_view kOpenPurposeLoad = "load";      // from the mailbox dialog
inline constexpr std::string_view kOpenPurposeImport = "import";  // during an import
inline constexpr std::string_view kOpenPurposeError = "error";    // an import's refused open

// The error shown when a package is refused, by OpenPurpose: nullopt during an import, which
// then sets `openPurpose` to "error" instead.
std::optional<std::string> refusalMessage(std::string& openPurpose);

// The version gate: the configured minimum version of a form is [Bev] <FormId> of zeno.ini,
// "major.minor", default "0.0". True when the template's version (major in the high byte, minor
// in the low byte) is below it. A configured value that is not two decimal numbers joined by
// "." is not compared.
bool isTemplateVersionOld(std::uint16_t formVersion, std::string_view configured);
std::string configuredFormVersion(const IniFile& zenoIni, std::string_view formId);

// "Figyelem !\r\rA nyomtatvány verziója régi! ..."
std::string oldTemplateVersionMessage();

}  // namespace zeno::shell
