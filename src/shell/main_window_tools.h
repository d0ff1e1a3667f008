// The small commands the main window carries out itself: the zoom box, help, the help desk, the
// about box's lines and file, and the calculator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interaction.h"
#include "shell/command_line.h"

namespace zeno::shell {

// The zoom box: 100 to 250 percent in steps of 10.
struct ZoomRange {
    static constexpr int kMinimum = 100;
    static constexpr int kMaximum = 250;
    static constexpr int kStep = 10;
    static int clamp(int percent);
    static int zoomIn(int percent) { return clamp(percent + kStep); }
    static int zoomOut(int percent) { return clamp(percent - kStep); }
};

// The help pages: "help/index.html" in the program folder; nullopt when they are not installed.
std::optional<std::filesystem::path> helpIndex(const std::filesystem::path& programFolder);
// "Az zeno.hlp/zeno.chm nincs telepítve !!!\rKérem töltse le az internetről !"
std::string helpMissingMessage();
// An outside address (Windows-1250) the desktop could not open: no browser is set up.
std::string addressNotOpenedMessage(const std::string& address);
// The error when a guide cannot be opened: "A kitöltési útmutató " (the filling guide) or "A Kr
// titkosító program felhasználói leírásának " (the encryption program's guide) + "olvasásához
// Önnek telepítenie kell az Adobe Acrobat Readert !\r" and where a reader can be had.
std::string guideReaderMissingMessage(bool encryptionGuide);
// Shown when no calculator program was found.
std::string calculatorMissingMessage();

// One row of "Telepített nyomtatványok": the template's FormId, its FormVersion as "%d.%d" and
// its file name in lower case without ".bev".
struct InstalledFormRow {
    std::string formId;  // Windows-1250
    std::string version;
    std::string file;  // Windows-1250
    std::string name;  // from the package description, Windows-1250; may be empty
    friend bool operator==(const InstalledFormRow&, const InstalledFormRow&) = default;
};

// One row per "*.bev" of the template folder that holds a template header, in file-name order.
std::vector<InstalledFormRow> installedFormRows(const std::filesystem::path& templateDir);
// The grid's column titles and widths.
std::vector<std::string> installedFormColumns();
std::vector<int> installedFormColumnWidths();

// The authority's help-desk page unless zeno.ini names another one.
inline constexpr const char* kDefaultHelpDeskPage =
    "https://www.zeno-nyomtatvany.hu/ugyfelszolgalat";
// The authority's help-desk page: [Zeno] Ugyfelszolgalat of zeno.ini in the program folder, else
// kDefaultHelpDeskPage.
std::string authorityHelpDeskPage(const std::filesystem::path& programFolder);

// What the program was started with, as the about box tells it: nothing, a data package (-d on
// a ".zdp" or ".zdp_sent" file), an XML file (-x, or -d on a ".xml" file) or another argument.
enum class StartFile { None, DataPackage, Xml, Other };
StartFile startFileOf(RequestKind request, const std::filesystem::path& file);

// "Hash=" shows the SHA-1 of the start file: 40 upper-case hexadecimal digits in four groups of
// ten joined by "-".
std::string groupedSha1(std::string_view bytes);

// The physical memory in KB: "MemTotal" of a /proc/meminfo text; 0 when it has none.
std::uint64_t memTotalKb(std::string_view meminfo);
// The same, read from /proc/meminfo.
std::uint64_t physicalMemoryKb();

// What the about box shows.
struct AboutInfo {
    bool generalMode = false;
    std::string programVersion;  // Windows-1250
    // The extension library's version; empty while none is loaded.
    std::string libraryVersion;
    std::optional<std::string>
        mailbox;  // the mailbox folder when the mailbox is used; "" when not set
    bool formOpen = false;
    std::string dataFile;              // CurrentDataFile, empty before the first save
    int templateVersion = 0;           // FormVersion: major x 256 + minor
    std::string xmlFile;               // the XML file shown in place of a data file; empty: none
    bool startedWithArgument = false;  // the program was started with a file or option
    std::string programPath;
    std::string system;  // the operating system and its build
    std::uint64_t memoryKb = 0;
    std::string startFileHash;  // groupedSha1 of a data package or XML file given at start
};

std::string aboutCaption();  // "ZENO Névjegy"
// The lines of the box, in order (Windows-1250); the help-desk link is shown apart.
std::vector<std::string> aboutLines(const AboutInfo& info);
// What a click on the picture saves: the lines without the hash, each ended by CR LF.
std::string aboutFileText(const AboutInfo& info);
// "1 234 567": groups of three digits.
std::string groupThousands(std::uint64_t value);

// The file the about box saves into, in the program folder.
inline constexpr const char* kAboutFileName = "zenoinfo.txt";
// Writes aboutFileText into `file` in one step (in UTF-8, a text for people), then tells where it
// went: "A képernyő tartalma
// elmentve a " + file + " fileba !"; a failed write is shown as an error. Answers whether it
// was written.
bool saveAboutFile(const AboutInfo& info, const std::filesystem::path& file, Interaction& ui);

}  // namespace zeno::shell
