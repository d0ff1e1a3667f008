// The stand-in encryption program's work, without its window: sealing a submission package and
// the self test. A package is a ustar archive of the envelope, the bzip2 copy and the attachment
// package the envelope names, encrypted with gpg to the public key the envelope carries
// ("zeno:CimzettNyilvanosKulcs"). gpg runs from an argument list with a throw-away home folder
// (0700) that is removed, its agent stopped, whatever the outcome; the encrypted file appears by
// rename, so a failure never leaves part of one.
#pragma once

#include <filesystem>
#include <string>

namespace zeno::zarvex {

// Exit codes of the program.
enum Exit { kOk = 0, kUsage = 1, kUnusableKey = 2, kGpgFailed = 3, kFiles = 4 };

struct Outcome {
    int exitCode = kOk;
    std::string message;  // one Hungarian line (UTF-8) when exitCode is not kOk
};

// "titkosit <envelope> <compressed> <encrypted>".
Outcome seal(const std::filesystem::path& envelope, const std::filesystem::path& compressed,
             const std::filesystem::path& encrypted);

// "-cmd test": a short text encrypted to the built-in test key; kUsage when gpg is not there.
Outcome selfTest();

// gpg's version line ("gpg (GnuPG) 2.2.40"), empty when gpg cannot be run.
std::string gpgVersion();

}  // namespace zeno::zarvex
