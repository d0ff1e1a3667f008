// The door between the XML check's packaging and the mailbox. Packaging a checked XML file reads
// the first form instance's values, compresses the file, and asks a sealer to write the envelope
// and to run the encryption program; the mailbox implements the sealer (envelope layout, escaping,
// public keys, the encryption program). Values arrive decoded (Windows-1250 text, no XML
// escapes): escaping is the envelope's business.
#pragma once

#include <filesystem>
#include <string>

namespace zeno::submission {

// The form parameters of an envelope, in the order the data file's ny_params keeps them.
struct EnvelopeParameters {
    std::string formId;          // "Ismeretlen" when the XML file names none
    std::string formVersion;     // "major.minor"; "0.0" when the XML file names none
    std::string remark;          // the form's note
    std::string periodFrom;      // "Bevallási időszak kezdete"
    std::string periodTo;        // "Bevallási időszak vége"
    std::string taxNumber;       // "Adózó adószáma"
    std::string taxId;           // "Adózó adóazonosító jele"
    std::string previousReturn;  // "Javítani kívánt bevallás vonalkódja"
    // In general-organisation mode the package description (".nyk") the envelope takes its
    // recipient, gateway parameters and key from; empty in authority mode.
    std::filesystem::path packageDescription;
};

class PackageSealer {
  public:
    virtual ~PackageSealer() = default;
    // Writes the envelope of `packagedFile` to `envelope`. False with the user's message in
    // `error` when it cannot (missing recipient, key, identifiers); no envelope is left then.
    virtual bool writeEnvelope(const std::filesystem::path& packagedFile,
                               const EnvelopeParameters& parameters,
                               const std::filesystem::path& envelope, std::string* error) = 0;
    // Runs the encryption program on the envelope and the compressed file. False with the user's
    // message in `error` when the program is missing or fails; no encrypted file is left then.
    virtual bool encrypt(const std::filesystem::path& envelope,
                         const std::filesystem::path& compressed,
                         const std::filesystem::path& encrypted, std::string* error) = 0;
};

}  // namespace zeno::submission
