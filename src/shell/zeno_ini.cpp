/*
 * Reads the installation-wide settings from an already loaded IniFile into ZenoIni, falling back
 * to the defaults in the header when a key is absent. It also moves the six legacy option keys
 * into UserOptions once, marking the file with Konvertalt so later calls leave it alone.
 */
#include "shell/zeno_ini.h"

#include "platform/text_codec.h"

namespace zeno::shell {
namespace {
constexpr const char* kOptions = "Options";
constexpr const char* kLegacyKeys[] = {"OnExit",  "ShowTip",    "PicPrint",
                                       "PrintBW", "BlockWhite", "Owerwrite"};
}  // namespace

ZenoIni ZenoIni::read(const IniFile& ini) {
    ZenoIni s;
    s.UserProfile = ini.readBool(kOptions, "UserProfile", false);
    s.DataPath = ini.readString(kOptions, "DataPath");
    s.Publikus = ini.readBool(kOptions, "Publikus", false);
    s.Vonalkod = ini.readBool(kOptions, "Vonalkod", true);
    s.Konvertalt = ini.readBool(kOptions, "Konvertalt", false);
    // owner is read only after the conversion flag is set; otherwise it keeps false whatever the
    // file holds.
    if (s.Konvertalt) s.owner = ini.readBool(kOptions, "owner", false);
    s.vixa = ini.readInteger(kOptions, "vixa", 0);
    // The accented key name goes through text::W before the lookup.
    s.Verzio = ini.readString("Zeno", text::W("Verzió"), "0.0.0.0");
    s.authorityNamespace = ini.readString("Zeno", "Nevter", kDefaultAuthorityNamespace);
    s.generalNamespace = ini.readString("Zeno", "Nevter1", submission::kDefaultGeneralNamespace);
    s.encryptionInfoPage = ini.readString("Zeno", "TitkositoInfo", kDefaultEncryptionInfoPage);
    return s;
}

std::filesystem::path zenoIniPath(const std::filesystem::path& programFolder) {
    return programFolder / "zeno.ini";
}

LegacyConversion convertLegacyOptions(const std::filesystem::path& iniFile, UserOptions& options) {
    LegacyConversion result;
    ReadValue<IniFile> read = IniFile::load(iniFile);
    if (!read.ok) {
        // A file that could not be read is never written: the user's settings stay in it.
        result.saved = false;
        result.error = read.message;
        return result;
    }
    IniFile& ini = read.value;
    // When the file is already converted, this returns the default result (converted false, saved
    // true) and leaves options untouched.
    if (ini.readBool(kOptions, "Konvertalt", false)) return result;

    // The values are read before the keys are erased below. Each default here is the value an
    // unconverted file without that key yields.
    options.OnExit = ini.readBool(kOptions, "OnExit", true);
    options.ShowTip = ini.readBool(kOptions, "ShowTip", true);
    options.PicPrint = ini.readBool(kOptions, "PicPrint", false);
    options.PrintBW = ini.readBool(kOptions, "PrintBW", true);
    options.BlockWhite = ini.readBool(kOptions, "BlockWhite", false);
    options.Owerwrite = ini.readBool(kOptions, "Owerwrite", true);

    for (const char* key : kLegacyKeys) {
        while (ini.valueExists(kOptions, key)) ini.eraseKey(kOptions, key);
    }
    ini.writeBool(kOptions, "Konvertalt", true);
    result.converted = true;
    // converted is set even when saving fails; saved and error then tell the caller.
    result.saved = ini.save(iniFile, &result.error);
    return result;
}

}  // namespace zeno::shell
