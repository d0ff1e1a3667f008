#include "shell/main_window_tools.h"

#include <algorithm>
#include <cstdio>

#include "form/template_header.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::shell {

int ZoomRange::clamp(int percent) {
    return std::clamp(percent, kMinimum, kMaximum);
}

std::optional<std::filesystem::path> helpIndex(const std::filesystem::path& programFolder) {
    const std::filesystem::path index = programFolder / "help" / "index.html";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(index, ec)) return std::nullopt;
    return index;
}

std::string helpMissingMessage() {
    return text::W("Az zeno.hlp/zeno.chm nincs telepítve !!!\rKérem töltse le az internetről !");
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
    for (std::filesystem::directory_iterator it(templateDir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string extension = files::textFromPath(it->path().extension());
        if (text::equalsIgnoreCase(extension, ".bev") && it->is_regular_file(ec))
            templates.push_back(it->path());
    }
    std::sort(templates.begin(), templates.end());
    std::vector<InstalledFormRow> rows;
    for (const std::filesystem::path& file : templates) {
        form::TNYRec header;
        if (!form::readTemplateHeaderForListing(file, header)) continue;
        char version[16];
        std::snprintf(version, sizeof version, "%d.%d", header.FormVersion / 256,
                      header.FormVersion % 256);
        rows.push_back({header.FormId, version, text::toLower(files::textFromPath(file.stem()))});
    }
    return rows;
}

std::vector<std::string> installedFormColumns() {
    return {text::W("Nyomtatvány"), text::W("Verzió"), "File"};
}

std::vector<int> installedFormColumnWidths() {
    return {114, 67, 108};
}

std::string aboutCaption() {
    return text::W("ZENO Névjegy");
}

std::string groupThousands(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

std::vector<std::string> aboutLines(const AboutInfo& info) {
    std::vector<std::string> lines;
    lines.push_back(info.generalMode ? text::W("Nyomtatványkitöltő program") : "Kelvaro");
    lines.push_back(text::W("Verzió : ") + info.programVersion);
    if (info.mailbox) {
        lines.push_back(info.mailbox->empty() ? text::W("A postázó könyvtár nincs megadva !!!")
                                              : text::W("A postázó könyvtár: ") + *info.mailbox);
    }
    if (info.formOpen) {
        if (info.dataFile.empty()) {
            lines.push_back(text::W("Még nem volt a nyomtatvány elmentve !"));
        } else {
            char version[32];
            std::snprintf(version, sizeof version, " (%d.%d)", info.templateVersion / 256,
                          info.templateVersion % 256);
            lines.push_back("Adatfile : " + info.dataFile + version);
        }
    }
    lines.push_back("Exe : " + info.programPath);
    lines.push_back(info.system);
    lines.push_back(text::W("A Windows által felhasználható memória : ") +
                    groupThousands(info.memoryKb) + " KB");
    return lines;
}

}  // namespace zeno::shell
