// The small commands the main window carries out itself: the zoom box, help, the about box's
// lines and the calculator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
    friend bool operator==(const InstalledFormRow&, const InstalledFormRow&) = default;
};

// One row per "*.bev" of the template folder that holds a template header, in file-name order.
std::vector<InstalledFormRow> installedFormRows(const std::filesystem::path& templateDir);
// The grid's column titles and widths.
std::vector<std::string> installedFormColumns();
std::vector<int> installedFormColumnWidths();

// What the about box shows.
struct AboutInfo {
    bool generalMode = false;
    std::string programVersion;  // Windows-1250
    std::optional<std::string>
        mailbox;  // the mailbox folder when the mailbox is used; "" when not set
    bool formOpen = false;
    std::string dataFile;     // CurrentDataFile, empty before the first save
    int templateVersion = 0;  // FormVersion: major x 256 + minor
    std::string programPath;
    std::string system;  // the operating system and its build
    std::uint64_t memoryKb = 0;
};

std::string aboutCaption();  // "ZENO Névjegy"
// The lines of the box, in order (Windows-1250).
std::vector<std::string> aboutLines(const AboutInfo& info);
// "1 234 567": groups of three digits.
std::string groupThousands(std::uint64_t value);

}  // namespace zeno::shell
