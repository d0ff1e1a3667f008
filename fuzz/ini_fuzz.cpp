// Fuzz entry point of the INI reader: any bytes parse; the written form reads back the same
// values and is stable; a written value reads back, in memory and from the written text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkWriteReadsBack(zeno::IniFile ini, const std::string& section, const std::string& key) {
    // Names with a carriage return are written with a blank in its place.
    if (section.find('\r') != std::string::npos || key.find('\r') != std::string::npos) return;
    const std::string value = " fuzz \"value\" ";
    ini.writeString(section, key, value);
    check(ini.value(section, key) == value);
    check(zeno::IniFile::parse(ini.serialize()).value(section, key) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zeno::IniFile;
    const IniFile ini = IniFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string written = ini.serialize();
    const IniFile again = IniFile::parse(written);
    check(again.serialize() == written);
    check(again.sections() == ini.sections());
    for (const std::string& section : ini.sections()) {
        check(again.keys(section) == ini.keys(section));
        for (const std::string& key : ini.keys(section)) {
            check(again.value(section, key) == ini.value(section, key));
            check(again.readInteger(section, key, -1) == ini.readInteger(section, key, -1));
            check(again.readBool(section, key, true) == ini.readBool(section, key, true));
        }
    }
    const std::vector<std::string> sections = ini.sections();
    if (!sections.empty()) {
        const std::vector<std::string> keys = ini.keys(sections.front());
        checkWriteReadsBack(ini, sections.front(), keys.empty() ? "Key" : keys.front());
    }
    checkWriteReadsBack(ini, "Fuzz", "Key");
    return 0;
}
