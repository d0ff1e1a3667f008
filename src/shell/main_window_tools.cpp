/*
 * Supplies the main window's small commands as free functions with no shared state. They cover
 * zoom clamping, the help and error texts, the installed-forms grid built from the template
 * folder, the help-desk address from zeno.ini and the classification of the start file. aboutLines
 * builds the about box's lines from an AboutInfo, and aboutFileText and saveAboutFile turn them
 * into a saved text. The hash line comes from groupedSha1, and the memory line from
 * physicalMemoryKb through groupThousands.
 */
#include "shell/main_window_tools.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "form/template_header.h"
#include "platform/checksum.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "shell/package_description.h"
#include "shell/zeno_ini.h"

namespace zeno::shell {

int ZoomRange::clamp(int percent) {
    // 95 becomes 100 and 260 becomes 250, so zoomIn at 250 stays at 250.
    return std::clamp(percent, kMinimum, kMaximum);
}

std::optional<std::filesystem::path> helpIndex(const std::filesystem::path& programFolder) {
    const std::filesystem::path index = programFolder / "help" / "index.html";
    std::error_code ec;
    // Only a regular file counts; a folder of that name, or a stat error, gives nullopt.
    if (!std::filesystem::is_regular_file(index, ec)) return std::nullopt;
    return index;
}

std::string helpMissingMessage() {
    return text::W("Az zeno.hlp/zeno.chm nincs telepítve !!!\rKérem töltse le az internetről !");
}

std::string addressNotOpenedMessage(const std::string& address) {
    return text::W("A(z) ") + address +
           text::W(" cím nem nyitható meg, mert nincs beállítva böngésző.\r") +
           text::W("Kérem, nyissa meg a címet egy böngészőben!");
}

std::string guideReaderMissingMessage(bool encryptionGuide) {
    return text::W(encryptionGuide ? "A Kr titkosító program felhasználói leírásának "
                                   : "A kitöltési útmutató ") +
           text::W("olvasásához Önnek telepítenie kell az Adobe Acrobat Readert !\r") +
           text::W("Egy ingyenes PDF olvasó a rendszer csomagkezelőjéből telepíthető.");
}

std::string calculatorMissingMessage() {
    return text::W("A számológép program nem található !");
}

std::vector<InstalledFormRow> installedFormRows(const std::filesystem::path& templateDir) {
    std::vector<std::filesystem::path> templates;
    std::error_code ec;
    // The walk stops at the first iteration or file-type error and keeps the templates found so
    // far.
    for (std::filesystem::directory_iterator it(templateDir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string extension = files::textFromPath(it->path().extension());
        if (text::equalsIgnoreCase(extension, ".bev") && it->is_regular_file(ec))
            templates.push_back(it->path());
    }
    // Sorting by path gives the rows in file-name order, whatever order the directory lists them
    // in.
    std::sort(templates.begin(), templates.end());
    std::vector<InstalledFormRow> rows;
    for (const std::filesystem::path& file : templates) {
        const form::TemplateHeaderRead read = form::readTemplateHeaderFile(file);
        // Files with the extension whose header is not a template are left out.
        if (!read.isTemplate()) continue;
        const form::TNYRec& header = read.value;
        char version[16];
        // FormVersion holds major times 256 plus minor: 515 gives "2.3".
        std::snprintf(version, sizeof version, "%d.%d", header.FormVersion / 256,
                      header.FormVersion % 256);
        const CompanionDescription description = readCompanionDescription(file, false);
        rows.push_back({header.FormId, version, text::toLower(files::textFromPath(file.stem())),
                        description.value.FormName});
    }
    return rows;
}

std::vector<std::string> installedFormColumns() {
    return {text::W("Nyomtatvány"), text::W("Verzió"), "File", text::W("Megnevezés")};
}

std::vector<int> installedFormColumnWidths() {
    return {114, 67, 108, 320};
}

std::string authorityHelpDeskPage(const std::filesystem::path& programFolder) {
    return IniFile::load(zenoIniPath(programFolder))
        .value.readString("Zeno", "Ugyfelszolgalat", kDefaultHelpDeskPage);
}

StartFile startFileOf(RequestKind request, const std::filesystem::path& file) {
    // Only an opened data file is told apart by its name; None gives None, XmlCheck gives Xml, and
    // every other request kind gives Other.
    switch (request) {
        case RequestKind::None:
            return StartFile::None;
        case RequestKind::XmlCheck:
            return StartFile::Xml;
        case RequestKind::OpenDataFile:
            break;
        default:
            return StartFile::Other;
    }
    // The name is lower-cased first, so "DATA.ZDP" counts as a data package.
    const std::string name = text::toLower(files::textFromPath(file.filename()));
    const auto endsWith = [&name](std::string_view tail) { return name.ends_with(tail); };
    if (endsWith("zdp") || endsWith(".zdp_sent")) return StartFile::DataPackage;
    if (endsWith("xml")) return StartFile::Xml;
    return StartFile::Other;
}

std::string groupedSha1(std::string_view bytes) {
    const std::string hex = text::toUpper(checksum::sha1Hex(bytes));
    std::string grouped;
    // The 40 digits of the hash give four groups, characters 0-9, 10-19, 20-29 and 30-39, joined
    // by three dashes.
    for (std::size_t i = 0; i < hex.size(); i += 10) {
        if (i > 0) grouped += '-';
        grouped += hex.substr(i, 10);
    }
    return grouped;
}

std::uint64_t memTotalKb(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemTotal:";
    for (std::size_t start = 0; start < meminfo.size();) {
        std::size_t end = meminfo.find('\n', start);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(start, end - start);
        start = end + 1;
        // Only the first line starting with "MemTotal:" counts. Its leading blanks are skipped and
        // from_chars reads digits up to the unit, so "MemTotal:   16314400 kB" gives 16314400; no
        // digits leave 0.
        if (!line.starts_with(kKey)) continue;
        line.remove_prefix(kKey.size());
        const std::size_t digits = line.find_first_not_of(" \t");
        std::uint64_t kb = 0;
        if (digits != std::string_view::npos)
            std::from_chars(line.data() + digits, line.data() + line.size(), kb);
        return kb;
    }
    return 0;
}

std::uint64_t physicalMemoryKb() {
    const ReadValue<std::string> meminfo = files::readFile("/proc/meminfo", 1u << 20);
    // An unreadable /proc/meminfo gives 0, as a missing key does.
    return meminfo.ok ? memTotalKb(meminfo.value) : 0;
}

std::string aboutCaption() {
    return text::W("ZENO Névjegy");
}

std::string groupThousands(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes before each digit that has a multiple of three digits after it: for 1234567
        // that is before indices 1 and 4, giving "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

std::vector<std::string> aboutLines(const AboutInfo& info) {
    std::vector<std::string> lines;
    lines.push_back(info.generalMode ? text::W("Nyomtatványkitöltő program") : "Kelvaro");
    std::string versionLine = text::W("Verzió : ") + info.programVersion;
    if (!info.libraryVersion.empty()) versionLine += " ( DLL : " + info.libraryVersion + " )";
    lines.push_back(versionLine);
    // There is no mailbox line when the mailbox is unused; an empty folder name gets the not-set
    // message instead.
    if (info.mailbox) {
        lines.push_back(info.mailbox->empty() ? text::W("A postázó könyvtár nincs megadva !!!")
                                              : text::W("A postázó könyvtár: ") + *info.mailbox);
    }
    if (info.formOpen) {
        // A data file wins over an XML file; the not-yet-saved line appears only when neither is
        // set and the program started without an argument.
        if (!info.dataFile.empty()) {
            char version[32];
            std::snprintf(version, sizeof version, " (%d.%d)", info.templateVersion / 256,
                          info.templateVersion % 256);
            lines.push_back("Adatfile : " + info.dataFile + version);
        } else if (!info.xmlFile.empty()) {
            lines.push_back("XML file: " + info.xmlFile);
        } else if (!info.startedWithArgument) {
            lines.push_back(text::W("Még nem volt a nyomtatvány elmentve !"));
        }
    }
    lines.push_back("Exe : " + info.programPath);
    lines.push_back(info.system);
    lines.push_back(text::W("A Windows által felhasználható memória : ") +
                    groupThousands(info.memoryKb) + " KB");
    if (!info.startFileHash.empty()) lines.push_back("Hash=" + info.startFileHash);
    return lines;
}

std::string aboutFileText(const AboutInfo& info) {
    AboutInfo saved = info;
    // Clearing the hash drops the hash line, since aboutLines adds it only for a non-empty hash.
    saved.startFileHash.clear();
    std::string text;
    for (const std::string& line : aboutLines(saved)) text += line + "\r\n";
    return text;
}

bool saveAboutFile(const AboutInfo& info, const std::filesystem::path& file, Interaction& ui) {
    std::string error;
    const std::string name = files::textFromPath(file);
    // On failure, the writer's error text is appended to the message and false is returned; the
    // confirmation is shown only after a successful write.
    if (!files::writeTextForPeople(file, aboutFileText(info), &error)) {
        ui.error(text::W("Hiba a(z) ") + name + text::W(" mentésekor !\r") + error);
        return false;
    }
    ui.information(aboutCaption(), text::W("A képernyő tartalma elmentve a ") + name + " fileba !");
    return true;
}

}  // namespace zeno::shell
