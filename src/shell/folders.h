// The folders of the main program. The template folder stays in the program folder; data,
// archive and temporary folders move with [Options] UserProfile or DataPath. In general mode
// every working folder name gets the suffix "1".
#pragma once

#include <filesystem>
#include <string>

#include "platform/system_context.h"
#include "shell/zeno_ini.h"

namespace zeno::shell {

struct Folders {
    std::filesystem::path program;
    std::filesystem::path templates;  // TemplateDir: "bev" / "bev1"
    std::filesystem::path data;       // DataDir: "adat" / "adat1"
    std::filesystem::path archive;    // ArchiveDir: "archiv" / "archiv1"
    std::filesystem::path temp;       // TempDir: "temp" / "temp1"

    // The base of data, archive and temp folders:
    //  - UserProfile set: the user's home folder + "/zeno2006/";
    //  - else DataPath (its "\" read as separators), default the program folder. The folder names
    //    are appended to DataPath as text, so DataPath must end with a separator:
    //    "/srv/Data" gives "/srv/Dataadat".
    static Folders derive(const std::filesystem::path& programFolder, const ZenoIni& ini,
                          bool generalMode, const SystemContext& system);

    // Unencrypted copies of submission files.
    std::filesystem::path unencrypted() const { return data / "titkositatlan"; }

    // Creates every missing folder among TemplateDir, DataDir, DataDir/titkositatlan, TempDir and
    // ArchiveDir, with their parents. False with the failing folder in `error`.
    bool createMissing(std::string* error = nullptr) const;
};

// The two template folders of the program folder, whatever the mode.
std::filesystem::path authorityTemplateFolder(const std::filesystem::path& programFolder);  // bev
std::filesystem::path generalTemplateFolder(const std::filesystem::path& programFolder);    // bev1

// Whether `file` lies directly in `folder` (the same folder on disk, however either is spelled).
bool liesIn(const std::filesystem::path& file, const std::filesystem::path& folder);
// A template installed in the program folder's bev or bev1: the only templates beside which the
// program writes files of its own (the calculation cache).
bool isInstalledTemplate(const std::filesystem::path& file,
                         const std::filesystem::path& programFolder);
// A template the browser handed over: it lies in the system's temporary folder ($TMPDIR, /tmp)
// or the program's own temp folder, or in a folder below one of them. Only such a template and
// its companions are deleted when the program ends; a template in any other folder is the
// user's.
bool isHandedOverTemplate(const std::filesystem::path& file,
                          const std::filesystem::path& programTemp);

}  // namespace zeno::shell
