/*
 * Reads the ".nyk" package description beside a template into TNyKInfo and checks its [HASH]
 * section. readCompanionDescription finds the companion file without regard to case, loads it as
 * INI, and passes it to readPackageDescription. mismatchedHashes takes each "KEY=hash" line, opens
 * the companion whose extension is the key in lower case, and compares packageHash, the upper-case
 * SHA-1 of hashedText, with the stored value.
 */
#include "shell/package_description.h"

#include "platform/checksum.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::shell {

namespace fs = std::filesystem;
using text::W;

namespace {

// Values of "<stem>1", "<stem>2", ... while the key is not empty.
std::vector<std::string> numberedValues(const IniFile& nyk, std::string_view section,
                                        std::string_view stem) {
    std::vector<std::string> values;
    // The first empty value ends the list, so Csatol1, Csatol2 and Csatol4 give two values.
    for (int n = 1;; ++n) {
        std::string value = nyk.readString(section, std::string(stem) + std::to_string(n));
        if (value.empty()) break;
        values.push_back(std::move(value));
    }
    return values;
}

// Trailing CR and LF are stripped too, because hashedText passes lines with their line ends.
std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' ||
                             line.back() == '\n')) {
        line.remove_suffix(1);
    }
    return line;
}

// The section a header line opens, nullopt for any other line.
std::optional<std::string_view> sectionOf(std::string_view line) {
    line = trimmed(line);
    // Example: " [ HASH ] x" gives "HASH"; any text after "]" is ignored.
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimmed(line.substr(1, close - 1));
}

}  // namespace

TNyKInfo readPackageDescription(const IniFile& nyk, bool generalMode) {
    const std::string organisation = "Szervezet";
    TNyKInfo info;
    info.Prefix = nyk.readString(organisation, "Prefix");
    info.Attachment = nyk.readBool(W("Nyomtatvány"), "Attachment", false);
    info.FormName = nyk.readString(W("Nyomtatvány"), "Nev");
    info.Attachments = numberedValues(nyk, "Csatolmany", "Csatol");
    // The hashes are collected in kHashKeys order, and empty values are skipped.
    for (std::string_view key : kHashKeys) {
        std::string hash = nyk.readString("HASH", key);
        if (!hash.empty()) info.Hashes.push_back(std::string(key) + "=" + hash);
    }
    // In authority mode every field below keeps its default value.
    if (!generalMode) return info;

    info.HNev = nyk.readString(organisation, "HNev");
    info.RNev = nyk.readString(organisation, "RNev");
    info.Hash = nyk.readString(organisation, "Hash");
    info.KRcimzett = nyk.readString(organisation, "KRcimzett");
    info.UgyfelszolgalatURL = nyk.readString(organisation, "UgyfelszolgalatURL");
    info.VKPrint = nyk.readBool(organisation, "VKPrint", false);
    info.UpdateDatum = nyk.readString("Update", "Datum");
    info.UpdateURL = nyk.readString("Update", "URL");
    // Stops at the first empty "paramN"; an empty "ertekN" is still added, so the two lists stay
    // parallel.
    for (int n = 1;; ++n) {
        std::string param = nyk.readString("Boritek", "param" + std::to_string(n));
        if (param.empty()) break;
        info.BoritekValues.push_back(nyk.readString("Boritek", "ertek" + std::to_string(n)));
        info.BoritekParams.push_back(std::move(param));
    }
    return info;
}

std::optional<fs::path> companionFile(const fs::path& templatePath, std::string_view extension) {
    std::optional<std::string> stem = files::textFromPathExact(templatePath.stem());
    // A stem that cannot be turned into text exactly has no companion.
    if (!stem) return std::nullopt;
    std::optional<fs::path> found =
        files::findCaseInsensitive(templatePath.parent_path(), *stem + std::string(extension));
    std::error_code ec;
    // A match that is not a regular file, such as a folder, counts as missing.
    if (!found || !fs::is_regular_file(*found, ec)) return std::nullopt;
    return found;
}

CompanionDescription readCompanionDescription(const fs::path& templatePath, bool generalMode) {
    CompanionDescription read;
    // A template without a description reads as ok, with found left false.
    read.ok = true;
    std::optional<fs::path> nyk = companionFile(templatePath, ".nyk");
    if (!nyk) return read;
    read.found = true;
    // An unreadable description counts as an empty one (the gate then refuses the package);
    // the reason is kept for the message.
    const ReadValue<IniFile> ini = IniFile::load(*nyk);
    read.ok = ini.ok;
    read.message = ini.message;
    read.value = readPackageDescription(ini.value, generalMode);
    return read;
}

std::string hashedText(std::string_view key, std::string_view fileBytes) {
    if (text::equalsIgnoreCase(key, "BEV")) {
        // Without any zero byte, find returns npos and the whole file is taken.
        return std::string(fileBytes.substr(0, fileBytes.find('\0')));
    }
    if (!text::equalsIgnoreCase(key, "NYK")) return std::string(fileBytes);

    std::string kept;
    bool inHash = false;
    // Lines are cut after each LF and keep their line ends, so the kept bytes equal the file's
    // bytes; a last line without LF is still taken.
    while (!fileBytes.empty()) {
        std::size_t end = fileBytes.find('\n');
        end = end == std::string_view::npos ? fileBytes.size() : end + 1;
        std::string_view line = fileBytes.substr(0, end);
        fileBytes.remove_prefix(end);
        if (std::optional<std::string_view> section = sectionOf(line)) {
            // The [HASH] header itself is dropped, because inHash is set before the line is kept;
            // the next section header ends the skip and is kept.
            inHash = text::equalsIgnoreCase(*section, "HASH");
        }
        if (!inHash) kept += line;
    }
    return kept;
}

std::string packageHash(std::string_view key, std::string_view fileBytes) {
    return text::toUpper(checksum::sha1Hex(hashedText(key, fileBytes)));
}

std::vector<std::string> mismatchedHashes(const TNyKInfo& info, const fs::path& templatePath) {
    std::vector<std::string> mismatched;
    for (const std::string& line : info.Hashes) {
        std::size_t equals = line.find('=');
        std::string key = line.substr(0, equals);
        std::string expected = line.substr(equals + 1);
        // Key "BEV" looks for the companion with extension ".bev".
        std::optional<fs::path> file = companionFile(templatePath, "." + text::toLower(key));
        const ReadValue<std::string> bytes =
            file ? files::readFile(*file) : ReadValue<std::string>::failure({});
        // A missing or unreadable file counts as a mismatch, just like a differing hash.
        if (!bytes.ok || !text::equalsIgnoreCase(packageHash(key, bytes.value), expected)) {
            mismatched.push_back(key);
        }
    }
    return mismatched;
}

}  // namespace zeno::shell
