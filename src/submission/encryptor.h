// The encryption program "zarvex/zarvex" of the program folder: started from an argument list
// ("titkosit <envelope> <compressed> <encrypted>", or "-cmd test"), waited for with a time limit
// ([Zeno] TitkositoIdokorlat) inside a wait box the user may cancel. A run that does not end in
// exit code 0 with the encrypted file in place leaves no encrypted file. The mailbox's
// PackageSealer joins the envelope and this program for the XML check's packaging.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "submission/envelope.h"
#include "submission/package_sealer.h"

namespace zeno {
class Interaction;
}

namespace zeno::submission {

// The program inside a program folder.
std::filesystem::path encryptorProgram(const std::filesystem::path& programFolder);

struct EncryptorSettings {
    std::filesystem::path program;
    std::chrono::seconds timeLimit{600};
};

struct EncryptorRun {
    bool ok = false;
    bool missing = false;    // the program is not installed
    bool cancelled = false;  // the user stopped the wait
    std::string message;     // Windows-1250; empty on success
};

// RunEncryptor with the three files: the wait box "A file titkosítása van folyamatban..." is
// shown (its cancel kills the program). Messages: "Nincs installálva a kliens oldali
// titkosító!", "Hiba a kliens oldali titkosító meghívása során\r" + the command line, "A
// titkosító program hibát jelzett\r" + the program's first line of error output.
EncryptorRun RunEncryptor(const EncryptorSettings& settings, const std::filesystem::path& envelope,
                          const std::filesystem::path& compressed,
                          const std::filesystem::path& encrypted, Interaction& ui);

// RunEncryptor without files: starts the program for interactive use and waits for it while the
// window breathes, without a time limit.
EncryptorRun RunEncryptor(const EncryptorSettings& settings, Interaction& ui);

// TestEncryptor: "-cmd test" within the time limit; ok when it exits 0.
EncryptorRun TestEncryptor(const EncryptorSettings& settings, Interaction& ui);

// The mailbox's sealer: WriteEnvelope and RunEncryptor behind the packaging's interface.
// `general` answers the recipient, gateway parameters and key of a package description in
// general-organisation mode.
class MailboxSealer : public PackageSealer {
  public:
    using GeneralLookup = std::function<GeneralEnvelope(const std::filesystem::path&)>;
    // `attachments` is the folder of attachment packages ("<name>.cst", DataDir/csatolmany).
    MailboxSealer(EnvelopeSettings envelope, EncryptorSettings encryptor,
                  std::filesystem::path attachments, Interaction& ui, GeneralLookup general = {});

    bool writeEnvelope(const std::filesystem::path& packagedFile,
                       const EnvelopeParameters& parameters, const std::filesystem::path& envelope,
                       std::string* error) override;
    bool encrypt(const std::filesystem::path& envelope, const std::filesystem::path& compressed,
                 const std::filesystem::path& encrypted, std::string* error) override;

  private:
    EnvelopeSettings envelope_;
    EncryptorSettings encryptor_;
    Interaction& ui_;
    std::filesystem::path attachments_;
    GeneralLookup general_;
};

}  // namespace zeno::submission
