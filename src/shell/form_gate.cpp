/*
 * Decides whether a form package may be opened. checkPackage classifies the package on three
 * points: whether its description is missing, names the authority prefix or names another one;
 * whether a ".asc" or ".pk" beside the template matches the program key file; and whether the form
 * is on the legacy list. decideGate looks that state up in one of two 3×3 tables, and the cell
 * resolves by mode to refused, allowed, or allowed after a hash check that is only then run. The
 * decision marks the package unverified or refused depending on the start template and view mode.
 * A refusal message by open purpose and a minimum-version comparison complete the gate.
 */
#include "shell/form_gate.h"

#include <algorithm>
#include <charconv>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "shell/operating_mode.h"

namespace zeno::shell {

namespace fs = std::filesystem;
using text::W;

namespace {

// Keeps only the base64 alphabet, so "AB=\r\ncd" becomes "ABcd".
std::string keyCharacters(std::string_view text) {
    std::string kept;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c == '+' || c == '/') {
            kept += c;
        }
    }
    return kept;
}

bool keyFileMatches(const std::optional<fs::path>& keyFile,
                    const std::optional<std::string>& programKey) {
    // With either side absent nothing matches, so a missing program key file makes any present
    // package key Foreign.
    if (!keyFile || !programKey) return false;
    const ReadValue<std::string> bytes = files::readFile(*keyFile);
    return bytes.ok && sameKeyFile(bytes.value, *programKey);
}

// A decimal number of at most nine digits, nothing else.
std::optional<int> decimal(std::string_view digits) {
    // At most nine digits always fit an int, so from_chars cannot overflow here.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

NykState nykStateOf(const std::optional<TNyKInfo>& description) {
    if (!description) return NykState::Missing;
    return description->Prefix == kAuthorityPrefix ? NykState::Authority : NykState::Other;
}

bool sameKeyFile(std::string_view packageKey, std::string_view programKey) {
    return keyCharacters(packageKey) == keyCharacters(programKey);
}

KeyFileState keyFileStateOf(const fs::path& templatePath, const fs::path& programKeyFile) {
    std::optional<fs::path> asc = companionFile(templatePath, ".asc");
    std::optional<fs::path> pk = companionFile(templatePath, ".pk");
    // Missing only when neither companion exists; one that exists but fails to read counts as
    // Foreign.
    if (!asc && !pk) return KeyFileState::Missing;
    std::error_code ec;
    std::optional<std::string> programKey;
    if (ReadValue<std::string> read = files::readFile(programKeyFile); read.ok)
        programKey = std::move(read.value);
    // The ".asc" is tried first; the ".pk" is only compared when it does not match.
    if (keyFileMatches(asc, programKey) || keyFileMatches(pk, programKey)) {
        return KeyFileState::Matching;
    }
    return KeyFileState::Foreign;
}

LegacyFormIds LegacyFormIds::parse(std::string_view bytes) {
    LegacyFormIds table;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // The last line may lack a newline; it is then taken whole and the view emptied.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // Strips one trailing CR, so CR LF and LF files give the same identifiers.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Duplicates collapse in the set.
        if (!line.empty()) table.ids_.emplace(line);
    }
    return table;
}

LegacyFormIds LegacyFormIds::load(const fs::path& file) {
    // Reads at most 16 MiB; a failed read gives an empty table rather than an error.
    const ReadValue<std::string> bytes = files::readFile(file, 16u * 1024 * 1024);
    return bytes.ok ? parse(bytes.value) : LegacyFormIds{};
}

namespace {

// A cell of the gate tables for both modes.
enum class TableCell {
    No,               // refused in both modes
    AuthorityOnly,    // allowed in authority mode, refused in general mode
    GeneralOnly,      // refused in authority mode, allowed in general mode
    AuthorityHashed,  // authority mode: allowed after the hash check; general mode: refused
};

// Rows NykState, columns KeyFileState.
constexpr TableCell kStrictTable[3][3] = {
    {TableCell::No, TableCell::No, TableCell::No},
    {TableCell::No, TableCell::AuthorityHashed, TableCell::No},
    {TableCell::No, TableCell::No, TableCell::GeneralOnly},
};
// Relaxed table: authority mode passes every cell except missing description with foreign key and
// other prefix with no key, and never asks for the hash check; general mode still passes only
// Other with Foreign.
constexpr TableCell kLegacyTable[3][3] = {
    {TableCell::AuthorityOnly, TableCell::AuthorityOnly, TableCell::No},
    {TableCell::AuthorityOnly, TableCell::AuthorityOnly, TableCell::AuthorityOnly},
    {TableCell::No, TableCell::AuthorityOnly, TableCell::GeneralOnly},
};

}  // namespace

GateCell gateCell(bool legacyForm, bool generalMode, NykState nyk, KeyFileState key) {
    // Strict table: authority mode passes only an authority description with a matching key, and
    // then only after the hash check; general mode passes only another prefix with a foreign key.
    const auto& table = legacyForm ? kLegacyTable : kStrictTable;
    // The enum values 0 to 2 are the row and column order; for example strict, Authority, Matching
    // gives AuthorityHashed, which is AllowedAfterHashCheck in authority mode.
    switch (table[static_cast<int>(nyk)][static_cast<int>(key)]) {
        case TableCell::No:
            return GateCell::Refused;
        case TableCell::AuthorityOnly:
            return generalMode ? GateCell::Refused : GateCell::Allowed;
        case TableCell::GeneralOnly:
            return generalMode ? GateCell::Allowed : GateCell::Refused;
        case TableCell::AuthorityHashed:
            return generalMode ? GateCell::Refused : GateCell::AllowedAfterHashCheck;
    }
    // Reached only for a value outside the enum, which is refused.
    return GateCell::Refused;
}

GateDecision decideGate(const GateInputs& inputs) {
    GateDecision decision;
    switch (gateCell(inputs.legacyForm, inputs.generalMode, inputs.nyk, inputs.key)) {
        case GateCell::Refused:
            decision.passedOnOwn = false;
            break;
        case GateCell::Allowed:
            decision.passedOnOwn = true;
            break;
        case GateCell::AllowedAfterHashCheck:
            // The only place hashesMatch is called; an empty function counts as a failed check.
            decision.passedOnOwn = inputs.hashesMatch && inputs.hashesMatch();
            break;
    }
    // A start template is never unverified; view mode keeps an unverified package from being
    // refused.
    decision.PackageUnverified = !decision.passedOnOwn && !inputs.startedOnTemplate;
    decision.PackageRefused = decision.PackageUnverified && !inputs.ViewMode;
    return decision;
}

GateDecision checkPackage(const PackageGateRequest& request,
                          const std::optional<TNyKInfo>& description) {
    GateInputs inputs;
    inputs.generalMode = request.generalMode;
    inputs.legacyForm = request.legacyFormIds && request.legacyFormIds->contains(request.formId);
    inputs.nyk = nykStateOf(description);
    inputs.key = keyFileStateOf(request.templatePath, request.programFolder / kProgramKeyFile);
    // Captures the request and description by reference, so it is only valid during decideGate,
    // which runs before checkPackage returns.
    inputs.hashesMatch = [&] {
        return description && mismatchedHashes(*description, request.templatePath).empty();
    };
    inputs.startedOnTemplate = request.startedOnTemplate;
    inputs.ViewMode = request.ViewMode;
    return decideGate(inputs);
}

// openPurpose is in and out: during an import it becomes the error purpose and no text is
// returned; a load adds the view-only hint.
std::optional<std::string> refusalMessage(std::string& openPurpose) {
    if (openPurpose == kOpenPurposeImport) {
        openPurpose = kOpenPurposeError;
        return std::nullopt;
    }
    std::string message =
        W("A nyomtatvány működéséhez szükséges file-ok nem találhatók vagy\r"
          "nem használhatók a választott szervezetnél!\r"
          "Kérjük telepítse újra a nyomtatványt a telepítőkészlet használatával!\r");
    if (openPurpose == kOpenPurposeLoad) {
        message +=
            W("\rA nyomtatvány megtekinthető az Adatok / Nyomtatvány megnyitása megtekintésre "
              "menüpont segítségével!\r");
    }
    message +=
        W("(A kitöltő program indulása után csak a választott szervezethez tartozó "
          "nyomtatványok használhatók.)");
    return message;
}

bool isTemplateVersionOld(std::uint16_t formVersion, std::string_view configured) {
    std::size_t dot = configured.find('.');
    // A value without a dot is never compared, so the template is not old.
    if (dot == std::string_view::npos) return false;
    std::optional<int> major = decimal(configured.substr(0, dot));
    std::optional<int> minor = decimal(configured.substr(dot + 1));
    if (!major || !minor) return false;
    // Example: version 0x0203 gives 2×1000+3 = 2003; configured "2.10" gives 2010, so the template
    // is old.
    long long templateValue = (formVersion >> 8) * 1000LL + (formVersion & 0xFF);
    return templateValue < *major * 1000LL + *minor;
}

std::string configuredFormVersion(const IniFile& zenoIni, std::string_view formId) {
    // The default "0.0" gives 0, which no version is below.
    return zenoIni.readString("Bev", formId, "0.0");
}

std::string oldTemplateVersionMessage() {
    return W(
        "Figyelem !\r\rA nyomtatvány verziója régi! Kérem töltse le az Internetről és "
        "telepítse az újabb verziójú állományt!");
}

}  // namespace zeno::shell
