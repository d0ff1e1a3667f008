// zeno.ini: the installation-wide settings beside the program, and the one-time move of its
// legacy option keys into the per-user options.
#pragma once

#include <filesystem>
#include <string>

#include "platform/ini_file.h"
#include "shell/user_options.h"
#include "submission/form_data_xml.h"

namespace zeno::shell {

// The namespace of the authority's form-data XML unless zeno.ini names another one.
inline constexpr const char* kDefaultAuthorityNamespace =
    "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01";
// The page the encryption-program warning links to unless zeno.ini names another one.
inline constexpr const char* kDefaultEncryptionInfoPage =
    "https://www.zeno-nyomtatvany.hu/titkosito";

struct ZenoIni {
    bool UserProfile = false;
    std::string DataPath;  // as written (Windows-1250), "" when absent
    bool Publikus = false;
    bool Vonalkod = true;
    bool Konvertalt = false;
    bool owner = false;  // read only once the legacy keys are converted
    long long vixa = 0;
    std::string Verzio = "0.0.0.0";                               // [Zeno] Verzió
    std::string authorityNamespace = kDefaultAuthorityNamespace;  // [Zeno] Nevter
    // [Zeno] Nevter1: the general organisations' form-data XML.
    std::string generalNamespace = submission::kDefaultGeneralNamespace;
    std::string encryptionInfoPage = kDefaultEncryptionInfoPage;  // [Zeno] TitkositoInfo

    static ZenoIni read(const IniFile& ini);
    // The namespace the form-data XML is written with and checked against: the general
    // organisations' in general mode, else the authority's.
    const std::string& formNamespace(bool generalMode) const {
        return generalMode ? generalNamespace : authorityNamespace;
    }
};

// The file name of zeno.ini in a program folder.
std::filesystem::path zenoIniPath(const std::filesystem::path& programFolder);

struct LegacyConversion {
    bool converted = false;  // the legacy keys were read and the file rewritten
    bool saved = true;       // false when the file could not be read or rewritten (it stays whole)
    std::string error;
};

// When [Options] Konvertalt is not set: takes the legacy keys OnExit, ShowTip, PicPrint,
// PrintBW, BlockWhite and Owerwrite as the current option values, removes them from the file
// and sets Konvertalt=1. Every other section and key stays as it was. A file that exists but
// cannot be read is left alone: nothing converted, saved false, the reason in error.
LegacyConversion convertLegacyOptions(const std::filesystem::path& iniFile, UserOptions& options);

}  // namespace zeno::shell
