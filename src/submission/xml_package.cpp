/*
 * Reads the envelope values of a form-data XML file, picks the package description among
 * candidates, and builds the submission package beside the file. readEnvelopeParameters gets the
 * first instance from firstInstanceOf as a document of its own, parses it and reads the children
 * of `nyomtatvanyinformacio` through valueAt, with defaults where the identifier or version is
 * empty. PackageXmlFile then runs three steps in a fixed order: the sealer writes the envelope,
 * bzip2 compresses the file, and the sealer encrypts the compressed file with the envelope. If any
 * step fails, one lambda removes all three outputs.
 */
#include "submission/xml_package.h"

#include <exception>

#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "submission/xml_check_scan.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_node.h"

namespace zeno::submission {
namespace {

using text::W;

// The decoded text at `path` below `node` ("adozo/adoszam"), "" when any part is missing.
std::string valueAt(const xml::TXmlNode* node, std::initializer_list<std::string_view> path) {
    // Walks one name per level. A missing node at any step ends with "", so a missing element and
    // an empty one look the same to callers.
    for (const std::string_view name : path) {
        if (node == nullptr) return {};
        node = node->NodeByName(name);
    }
    return node != nullptr ? node->ValueAsString() : std::string();
}

// Appends to the whole file name instead of replacing the extension: "a.xml" with ".mf" gives
// "a.xml.mf".
std::filesystem::path besideWith(const std::filesystem::path& file, const char* extension) {
    std::filesystem::path result = file;
    result += extension;
    return result;
}

}  // namespace

ReadValue<EnvelopeParameters> readEnvelopeParameters(const std::filesystem::path& xmlFile) {
    // One failure value covers every malformed case: no complete first instance, text that does
    // not parse, or no information node.
    const auto malformed = ReadValue<EnvelopeParameters>::failure(W("XML file formai hiba!"));
    const std::optional<std::string> chunk = firstInstanceOf(xmlFile);
    if (!chunk) return malformed;
    xml::TXmlDocument document;
    try {
        // A parse error thrown here becomes the malformed result instead of escaping to the
        // caller.
        document.ReadFromString(*chunk);
    } catch (const std::exception&) {
        return malformed;
    }
    const xml::TXmlNode* info =
        document.Root() != nullptr ? document.Root()->NodeByName("nyomtatvanyinformacio") : nullptr;
    if (info == nullptr) return malformed;
    EnvelopeParameters parameters;
    parameters.formId = valueAt(info, {"nyomtatvanyazonosito"});
    // An empty result means the element is either missing or empty; both get the default.
    if (parameters.formId.empty()) parameters.formId = W("Ismeretlen");
    parameters.formVersion = valueAt(info, {"nyomtatvanyverzio"});
    if (parameters.formVersion.empty()) parameters.formVersion = "0.0";
    parameters.remark = valueAt(info, {"megjegyzes"});
    parameters.periodFrom = valueAt(info, {"idoszak", "tol"});
    parameters.periodTo = valueAt(info, {"idoszak", "ig"});
    parameters.taxNumber = valueAt(info, {"adozo", "adoszam"});
    parameters.taxId = valueAt(info, {"adozo", "adoazonosito"});
    return ReadValue<EnvelopeParameters>::success(std::move(parameters));
}

std::optional<std::filesystem::path> choosePackageDescription(
    const std::vector<PackageCandidate>& candidates, Interaction& ui) {
    if (candidates.empty()) return std::nullopt;
    // A single candidate is returned without asking the user.
    if (candidates.size() == 1) return candidates.front().packageDescription;
    Choice choice;
    choice.caption = W("Kérem válasszon szervezetet!");
    for (const PackageCandidate& candidate : candidates)
        choice.items.push_back(candidate.organisation);
    choice.buttonText = "OK";
    const std::optional<std::size_t> chosen = ui.choose(choice);
    // A cancelled choice and an index past the list both give none, so candidates is never indexed
    // out of range.
    if (!chosen || *chosen >= candidates.size()) return std::nullopt;
    return candidates[*chosen].packageDescription;
}

PackageResult PackageXmlFile(const std::filesystem::path& xmlFile,
                             const EnvelopeParameters& parameters, PackageSealer& sealer,
                             const bzip2::CompressProgress& progress) {
    PackageResult result;
    result.envelope = besideWith(xmlFile, ".mf");
    result.encrypted = besideWith(xmlFile, ".kr");
    const std::filesystem::path compressed = besideWith(xmlFile, ".bzip2");
    // Removal errors land in this error_code and are not reported, so cleanup never replaces the
    // step's own message.
    std::error_code ignored;
    const auto removeAll = [&] {
        // Tries all three paths whichever step failed; the non-throwing remove only returns false
        // for a file that was never made.
        for (const auto& each : {result.envelope, result.encrypted, compressed})
            std::filesystem::remove(each, ignored);
    };
    // On failure the sealer fills result.message, and result.ok stays false.
    if (!sealer.writeEnvelope(xmlFile, parameters, result.envelope, &result.message)) {
        removeAll();
        return result;
    }
    const bzip2::CompressFileResult packed = bzip2::compressFile(xmlFile, compressed, progress);
    if (!packed.ok) {
        // A cancel from the progress callback is also flagged in cancelled, so callers can tell it
        // from an error.
        result.cancelled = packed.cancelled;
        result.message = packed.message;
        removeAll();
        return result;
    }
    // Encryption needs both the envelope and the compressed file, which is why the two steps above
    // come first.
    if (!sealer.encrypt(result.envelope, compressed, result.encrypted, &result.message)) {
        removeAll();
        return result;
    }
    // On success only the intermediate .bzip2 file is removed; the envelope and the encrypted file
    // stay, with their paths in result.
    std::filesystem::remove(compressed, ignored);
    result.ok = true;
    return result;
}

}  // namespace zeno::submission
