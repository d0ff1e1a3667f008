/*
 * Derives the program's set of folders from the program folder, the ini options and the mode, and
 * answers whether a file lies in a given folder. derive chooses the template folder by mode and
 * appends the data, archive and temp names to one base text; createMissing then creates whichever
 * are absent. liesIn compares a file's parent with a folder by identity on disk, while liesBelow
 * tests whether the folder's path components begin the parent's.
 */
#include "shell/folders.h"

#include <algorithm>
#include <cstdlib>

#include "platform/files.h"

namespace zeno::shell {
namespace {

std::string withSuffix(const char* name, bool generalMode) {
    // In general mode a "1" is appended: "adat" becomes "adat1".
    return generalMode ? std::string(name) + "1" : std::string(name);
}

// The base as a text to which folder names are appended.
std::string baseText(const std::filesystem::path& programFolder, const ZenoIni& ini,
                     const SystemContext& system) {
    // UserProfile with an empty HOME falls through to DataPath, and then to the program folder.
    if (ini.UserProfile) {
        std::string home = system.environment("HOME");
        if (!home.empty()) {
            std::filesystem::path base = std::filesystem::path(home) / "zeno2006";
            return base.string() + "/";
        }
    }
    if (!ini.DataPath.empty()) {
        std::string base = files::pathFromText(ini.DataPath).string();
        // Backslashes become slashes, but no separator is added, so the folder name is appended
        // directly to the last character.
        std::replace(base.begin(), base.end(), '\\', '/');
        return base;
    }
    // Only this default and the home base get a trailing "/".
    return programFolder.string() + "/";
}

}  // namespace

std::filesystem::path authorityTemplateFolder(const std::filesystem::path& programFolder) {
    return programFolder / "bev";
}

std::filesystem::path generalTemplateFolder(const std::filesystem::path& programFolder) {
    return programFolder / "bev1";
}

bool liesIn(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code ec;
    const auto parent =
        std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec).parent_path(), ec);
    std::error_code ec2;
    // An empty folder gives false. equivalent also gives false, through ec2, when either path does
    // not exist.
    return !folder.empty() && std::filesystem::equivalent(parent, folder, ec2);
}

bool isInstalledTemplate(const std::filesystem::path& file,
                         const std::filesystem::path& programFolder) {
    return liesIn(file, authorityTemplateFolder(programFolder)) ||
           liesIn(file, generalTemplateFolder(programFolder));
}

namespace {

// Whether `file` lies in `folder` or in a folder below it.
bool liesBelow(const std::filesystem::path& file, const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    const auto parent =
        std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec).parent_path(), ec);
    const auto base = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    // The comparison is per component. With a base of "/tmp", the parent "/tmp/a/b" matches every
    // base component and gives true. The parent "/tmpx" differs at "tmpx" and gives false.
    auto [end, unused] = std::mismatch(base.begin(), base.end(), parent.begin(), parent.end());
    return end == base.end();
}

}  // namespace

bool isHandedOverTemplate(const std::filesystem::path& file,
                          const std::filesystem::path& programTemp) {
    const char* tmpdir = std::getenv("TMPDIR");
    // TMPDIR counts only when it is set to an absolute path.
    return liesBelow(file, programTemp) || liesBelow(file, "/tmp") ||
           (tmpdir != nullptr && *tmpdir == '/' && liesBelow(file, tmpdir));
}

Folders Folders::derive(const std::filesystem::path& programFolder, const ZenoIni& ini,
                        bool generalMode, const SystemContext& system) {
    Folders f;
    f.program = programFolder;
    f.templates =
        generalMode ? generalTemplateFolder(programFolder) : authorityTemplateFolder(programFolder);
    const std::string base = baseText(programFolder, ini, system);
    f.data = base + withSuffix("adat", generalMode);
    f.archive = base + withSuffix("archiv", generalMode);
    f.temp = base + withSuffix("temp", generalMode);
    return f;
}

bool Folders::createMissing(std::string* error) const {
    // The folders are created in this order, and create_directories also creates any missing
    // parents.
    for (const auto& folder : {templates, data, unencrypted(), temp, archive}) {
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec)) continue;
        std::filesystem::create_directories(folder, ec);
        // is_directory is checked again, so a plain file with the folder's name counts as a
        // failure.
        if (ec || !std::filesystem::is_directory(folder)) {
            if (error) *error = files::textFromPath(folder);
            return false;
        }
    }
    return true;
}

}  // namespace zeno::shell
