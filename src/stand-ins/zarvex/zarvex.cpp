/*
 * Seals a submission package: the envelope is read, the envelope, the compressed file and any
 * attachment the envelope names are collected, the envelope's public key is checked for an
 * encryption-capable key, the members are packed into a ustar archive and that archive is
 * encrypted with gpg. Each gpg run uses a ThrowAwayHome made for that call. Its destructor stops
 * the agent and deletes the folder, so the key file and the plain archive written inside it go
 * with it. encryptTo writes under a side name and renames, so the target only ever appears
 * complete. selfTest uses the same encryptTo with the built-in key, and gpgVersion only checks
 * whether gpg can be started.
 */
#include "stand-ins/zarvex/zarvex.h"

#include <archive.h>
#include <archive_entry.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

namespace zeno::zarvex {

namespace {

// The test key comes in as a string literal from the included file; selfTest writes it out as the
// recipient key file.
constexpr const char* kTestKey =
#include "stand-ins/zarvex/test_key.inc"
    ;

// A home folder for gpg that lives as long as this object: mode 0700 under the temporary folder;
// its agent is stopped and the folder removed at the end.
class ThrowAwayHome {
  public:
    ThrowAwayHome() {
        // mkdtemp fills in the XXXXXX of the buffer in place, so on success pattern holds the
        // created name. On failure path_ stays empty, and ok() reports that.
        std::string pattern = (fs::temp_directory_path() / "zarvex-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
        // Mode 0700 keeps the home, which will hold the recipient key and the plain archive, to
        // the current user.
        if (!path_.empty()) ::chmod(path_.c_str(), 0700);
    }
    ~ThrowAwayHome() {
        if (path_.empty()) return;
        std::error_code ec;
        // The agent socket exists only when gpg started an agent in this home, so gpgconf runs
        // only then, with a 10-second bound.
        if (fs::exists(path_ / "S.gpg-agent", ec)) {
            process::Options quiet;
            quiet.hidden = true;
            quiet.timeoutMs = 10000;
            process::run("gpgconf", {"--homedir", path_.string(), "--kill", "gpg-agent"}, quiet);
        }
        // The error_code overload keeps the destructor from throwing, even if removal fails.
        fs::remove_all(path_, ec);
    }
    ThrowAwayHome(const ThrowAwayHome&) = delete;
    ThrowAwayHome& operator=(const ThrowAwayHome&) = delete;
    bool ok() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

process::Result gpg(const ThrowAwayHome& home, std::vector<std::string> arguments) {
    // The fixed options go in front of the caller's, so every call uses the throw-away home and
    // never prompts.
    arguments.insert(arguments.begin(), {"--homedir", home.path().string(), "--batch", "--no-tty",
                                         "--quiet", "--no-permission-warning"});
    process::Options options;
    options.captureOutput = true;
    options.captureLimit = 1024 * 1024;
    // LC_ALL=C keeps gpg's messages and colon listing in the untranslated C locale, the form that
    // canEncrypt parses and firstLine reports.
    options.environment = {{"LC_ALL", "C"}};
    return process::run("gpg", arguments, options);
}

std::string firstLine(const std::string& text) {
    // Without a newline, find returns npos and the whole text is taken; a trailing carriage return
    // from CRLF output is dropped.
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

Outcome failure(int code, std::string message) {
    return {code, std::move(message)};
}

// The text between an element's start and end tags, or nullopt.
std::optional<std::string> elementText(const std::string& xml, const std::string& element) {
    const std::string open = "<" + element + ">";
    const std::string close = "</" + element + ">";
    const std::size_t start = xml.find(open);
    if (start == std::string::npos) return std::nullopt;
    // The closing tag is searched for after the opening one, and only the first occurrence of each
    // counts. "<a>x</a>" gives "x", and "<a></a>" gives an empty string, not nullopt.
    const std::size_t end = xml.find(close, start + open.size());
    if (end == std::string::npos) return std::nullopt;
    return xml.substr(start + open.size(), end - start - open.size());
}

// The attachment package the envelope names ("file:///" and a percent-encoded path).
std::optional<fs::path> attachmentOf(const std::string& envelope) {
    const std::optional<std::string> uri = elementText(envelope, "zeno:URI");
    const std::string scheme = "file:///";
    if (!uri || uri->rfind(scheme, 0) != 0) return std::nullopt;
    std::string path = "/";
    for (std::size_t i = scheme.size(); i < uri->size(); ++i) {
        // An escape is decoded only when two characters follow the percent sign, so "%20" becomes
        // a space, while a "%2" at the very end is copied as it is.
        if ((*uri)[i] == '%' && i + 2 < uri->size()) {
            path += static_cast<char>(std::stoi(uri->substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += (*uri)[i];
        }
    }
    return files::pathFromText(path);
}

// Whether gpg sees a key that may encrypt among the keys of `keyFile`.
bool canEncrypt(const ThrowAwayHome& home, const fs::path& keyFile) {
    // show-only lists the keys of the file as colon-separated lines without importing them into
    // the home's keyring.
    const process::Result shown =
        gpg(home, {"--with-colons", "--import-options", "show-only", "--import", keyFile.string()});
    if (!shown.started || shown.exitCode != 0) return false;
    std::size_t start = 0;
    const std::string& out = shown.standardOutput;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::vector<std::string> fields;
        // at <= end lets an empty last field through, so each line, even an empty one, yields at
        // least one field, and fields[0] always exists.
        for (std::size_t at = start; at <= end;) {
            std::size_t next = out.find(':', at);
            if (next == std::string::npos || next > end) next = end;
            fields.push_back(out.substr(at, next - at));
            at = next + 1;
        }
        const bool key = fields[0] == "pub" || fields[0] == "sub";
        // Index 1 is validity, where r means revoked and e expired; index 11 holds capabilities. A
        // lowercase e there marks that key itself as able to encrypt, and one such pub or sub line
        // is enough.
        const bool usable = fields.size() > 11 && fields[1] != "r" && fields[1] != "e";
        if (key && usable && fields[11].find('e') != std::string::npos) return true;
        start = end + 1;
    }
    return false;
}

bool addFile(archive* out, const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    // The size is taken before reading, because the ustar header written first must carry it.
    const auto size = fs::file_size(file, ec);
    if (!in || ec) return false;
    archive_entry* entry = archive_entry_new();
    // Only the file name is stored, so the archive is flat; members are named by their own file
    // names.
    archive_entry_set_pathname(entry, file.filename().c_str());
    archive_entry_set_size(entry, static_cast<la_int64_t>(size));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    bool ok = archive_write_header(out, entry) == ARCHIVE_OK;
    std::vector<char> buffer(1 << 16);
    // The last partial read still has gcount above zero and is written. archive_write_data returns
    // the byte count, which must equal what was read.
    while (ok && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = in.gcount();
        if (got > 0) ok = archive_write_data(out, buffer.data(), static_cast<size_t>(got)) == got;
    }
    archive_entry_free(entry);
    return ok;
}

bool writeArchive(const fs::path& archiveFile, const std::vector<fs::path>& members) {
    archive* out = archive_write_new();
    bool ok = archive_write_set_format_ustar(out) == ARCHIVE_OK &&
              archive_write_open_filename(out, archiveFile.c_str()) == ARCHIVE_OK;
    // After the first failing member, the others are skipped.
    for (const fs::path& member : members) ok = ok && addFile(out, member);
    // Close runs even after a failure so the archive is finished and freed; the "&& ok" keeps any
    // earlier failure.
    ok = archive_write_close(out) == ARCHIVE_OK && ok;
    archive_write_free(out);
    return ok;
}

// Encrypts `plain` to the key of `keyFile` into `encrypted` (by rename from a name beside it).
Outcome encryptTo(const ThrowAwayHome& home, const fs::path& keyFile, const fs::path& plain,
                  const fs::path& encrypted) {
    fs::path partial = encrypted;
    // The side name sits in the same folder as the target, so the rename below stays on one file
    // system.
    partial += ".zarvex-part";
    std::error_code ec;
    // A leftover part file from an earlier run is removed first, so gpg never finds an existing
    // output file.
    fs::remove(partial, ec);
    const process::Result run =
        gpg(home, {"--trust-model", "always", "--compress-algo", "none", "--recipient-file",
                   keyFile.string(), "--output", partial.string(), "--encrypt", plain.string()});
    if (!run.started) return failure(kGpgFailed, "A gpg program nem indítható.");
    if (run.exitCode != 0) {
        fs::remove(partial, ec);
        return failure(kGpgFailed,
                       "A gpg nem tudta titkosítani a csomagot: " + firstLine(run.standardError));
    }
    // The rename replaces any existing target; if it fails, the part file is removed, so only a
    // complete file ever carries the target name.
    fs::rename(partial, encrypted, ec);
    if (ec) {
        fs::remove(partial, ec);
        return failure(kFiles, "A titkosított file nem hozható létre: " + encrypted.string());
    }
    return {};
}

}  // namespace

Outcome seal(const fs::path& envelope, const fs::path& compressed, const fs::path& encrypted) {
    const ReadValue<std::string> envelopeText = files::readFile(envelope);
    if (!envelopeText.ok) return failure(kFiles, "A boríték nem olvasható: " + envelope.string());
    std::error_code ec;
    // Checked before any temporary folder is made or any key is handled.
    if (!fs::is_regular_file(compressed, ec))
        return failure(kFiles, "A tömörített file nem olvasható: " + compressed.string());
    std::vector<fs::path> members = {envelope, compressed};
    // An envelope without a usable URI only means no attachment, but a named attachment that is
    // not a regular file fails the seal.
    if (const std::optional<fs::path> attachment = attachmentOf(envelopeText.value)) {
        if (!fs::is_regular_file(*attachment, ec))
            return failure(kFiles, "A csatolmány nem olvasható: " + attachment->string());
        members.push_back(*attachment);
    }
    const std::optional<std::string> key =
        elementText(envelopeText.value, "zeno:CimzettNyilvanosKulcs");
    // The key text is not examined here; canEncrypt is what finds out whether it holds a usable
    // key.
    if (!key) return failure(kUnusableKey, "A boríték nem tartalmaz nyilvános kulcsot.");

    ThrowAwayHome home;
    if (!home.ok()) return failure(kFiles, "Az ideiglenes könyvtár nem hozható létre.");
    const fs::path keyFile = home.path() / "cimzett.asc";
    const fs::path archiveFile = home.path() / "csomag.tar";
    if (!files::writeFileAtomic(keyFile, *key))
        return failure(kFiles, "Az ideiglenes könyvtár nem írható.");
    if (!canEncrypt(home, keyFile))
        return failure(kUnusableKey, "A boríték nyilvános kulcsa nem használható titkosításra.");
    if (!writeArchive(archiveFile, members))
        return failure(kFiles, "A csomag nem állítható össze.");
    // home is destroyed on return, after encryptTo, taking the key file and the plain archive with
    // it.
    return encryptTo(home, keyFile, archiveFile, encrypted);
}

Outcome selfTest() {
    // A gpg that cannot be run gives kUsage, so the caller can tell that apart from a failed
    // encryption, which gives kGpgFailed.
    if (gpgVersion().empty()) return failure(kUsage, "A gpg program nem található.");
    ThrowAwayHome home;
    if (!home.ok()) return failure(kFiles, "Az ideiglenes könyvtár nem hozható létre.");
    const fs::path keyFile = home.path() / "teszt.asc";
    const fs::path plain = home.path() / "teszt.txt";
    if (!files::writeFileAtomic(keyFile, kTestKey) ||
        !files::writeFileAtomic(plain, "zarvex önteszt\n"))
        return failure(kFiles, "Az ideiglenes könyvtár nem írható.");
    Outcome outcome = encryptTo(home, keyFile, plain, home.path() / "teszt.gpg");
    // A zero exit code with an empty output file still counts as a failure.
    if (outcome.exitCode == kOk && fs::file_size(home.path() / "teszt.gpg") == 0)
        outcome = failure(kGpgFailed, "Az önteszt titkosítása üres.");
    return outcome;
}

std::string gpgVersion() {
    process::Options options;
    options.captureOutput = true;
    options.timeoutMs = 10000;
    const process::Result run = process::run("gpg", {"--version"}, options);
    // Any failure to start, or a non-zero exit, gives an empty string, the value that selfTest and
    // the window take as no gpg.
    if (!run.started || run.exitCode != 0) return {};
    return firstLine(run.standardOutput);
}

}  // namespace zeno::zarvex
