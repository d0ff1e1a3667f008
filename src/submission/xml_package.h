// The packaging of a checked, stamped form-data XML file for submission: the first form's
// values read for the envelope, the file compressed to "<file>.bzip2", and the envelope
// ("<file>.mf") and the encrypted file ("<file>.kr") left to the mailbox's PackageSealer. The
// compressed file is removed afterwards; a failure or a cancel removes the envelope and the
// encrypted file as well, so nothing half-made stays beside the XML file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/bzip2.h"
#include "platform/read_result.h"
#include "submission/package_sealer.h"

namespace zeno {
class Interaction;
}

namespace zeno::submission {

// The envelope values of the file's first form, decoded (Windows-1250): the identifier
// ("Ismeretlen" when missing), the version ("0.0" when missing), the note, the period, the tax
// number and tax identifier. "XML file formai hiba!" when the first form cannot be read.
ReadValue<EnvelopeParameters> readEnvelopeParameters(const std::filesystem::path& xmlFile);

// A template of the form with its organisation, for the general-organisation mode's choice.
struct PackageCandidate {
    std::filesystem::path packageDescription;  // the template's ".nyk"
    std::string organisation;                  // its organisation's name
};

// The package description of the form: the only candidate, or the one the user picks in
// "Kérem válasszon szervezetet!" (the first preselected); none without candidates or when the
// choice is cancelled.
std::optional<std::filesystem::path> choosePackageDescription(
    const std::vector<PackageCandidate>& candidates, Interaction& ui);

struct PackageResult : ReadResult {
    bool cancelled = false;
    std::filesystem::path envelope, encrypted;
};

// Writes the envelope, compresses the file and has it encrypted. `progress` follows the
// compression and can cancel it.
PackageResult PackageXmlFile(const std::filesystem::path& xmlFile,
                             const EnvelopeParameters& parameters, PackageSealer& sealer,
                             const bzip2::CompressProgress& progress = {});

}  // namespace zeno::submission
