/*
 * Decides once at start whether the program runs in authority or general mode and which
 * organisation it serves. decideOperatingMode reads the command line: "-x" decides from the given
 * XML file, "-i" (not followed by "@") asks the organisation question, and "-dorn" selects general
 * mode; with no arguments the question is asked only when the general template folder holds
 * templates. askOrganisation builds its list with organisationList, preselects the saved prefix,
 * asks only when there is more than one entry, and writes the choice back to the options and the
 * store. Authority mode always ends with kAuthorityPrefix as its prefix.
 */
#include "shell/operating_mode.h"

#include <algorithm>
#include <fstream>

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "shell/command_line.h"
#include "shell/folders.h"

namespace zeno::shell {
namespace {

constexpr const char* kUnknownPrefix = "ismeretlen";

// Lists the "*.bev" regular files of a folder, sorted so that the organisation list keeps a stable
// order; a missing or unreadable folder gives an empty list, because the error code stops the
// iteration instead of throwing.
std::vector<std::filesystem::path> templatesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> result;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && matchesPattern(entry.path().filename().string(), "*.bev"))
            result.push_back(entry.path());
    }
    std::sort(result.begin(), result.end());
    return result;
}

// An empty path, or one whose check fails, counts as no file.
bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::string OperatingMode::caption(bool publicMode) const {
    std::string caption;
    if (!GeneralMode) {
        caption = "Zeno 2006 - TORV";
    } else {
        caption = OrgName.empty() ? "Velmora" : "Velmora - " + OrgName;
    }
    if (publicMode) caption += text::W(" - publikus üzemmód");
    return caption;
}

std::vector<Organisation> organisationList(const std::filesystem::path& programFolder) {
    std::vector<Organisation> list;
    // The authority entry uses the prefix as its name as well; askOrganisation recognises the
    // authority entry by exactly this name.
    if (!templatesIn(authorityTemplateFolder(programFolder)).empty())
        list.push_back({kAuthorityPrefix, kAuthorityPrefix});

    const std::string unknownName = text::W("Ismeretlen szervezet");
    bool unassigned = false;
    bool realFound = false;
    const auto bev1 = generalTemplateFolder(programFolder);
    for (const auto& bev : templatesIn(bev1)) {
        const std::string stem = bev.stem().string();
        // A template without a companion ".nyk" belongs to no known organisation.
        auto nyk = files::findCaseInsensitive(bev1, files::textFromPath(stem + ".nyk"));
        if (!nyk) {
            unassigned = true;
            continue;
        }
        const IniFile ini = IniFile::load(*nyk).value;
        std::string prefix = ini.readString("Szervezet", "Prefix");
        std::string name = ini.readString("Szervezet", "HNev");
        // A package in bev1 that claims the authority prefix is treated as unassigned and then
        // skipped on the next line.
        if (prefix == kAuthorityPrefix) {
            prefix = kUnknownPrefix;
            name = unknownName;
            unassigned = true;
        }
        if (prefix.empty() || prefix == kUnknownPrefix) continue;
        // Entries are unique by prefix; the first package's name is kept.
        const bool known = std::any_of(list.begin(), list.end(),
                                       [&](const Organisation& o) { return o.prefix == prefix; });
        if (!known) {
            list.push_back({prefix, name});
            realFound = true;
        }
    }
    // Example: bev1 holds a.bev without a ".nyk" and b.bev with prefix "X"; the list holds "X"
    // only, with no unknown entry.
    if (unassigned && !realFound) list.push_back({kUnknownPrefix, unknownName});
    return list;
}

OperatingMode askOrganisation(const std::filesystem::path& programFolder, UserOptions& options,
                              reg::Store& store, Interaction& ui) {
    const std::vector<Organisation> list = organisationList(programFolder);
    OperatingMode mode;
    // The default mode is authority with its prefix, and the options are left untouched.
    if (list.empty()) {
        // Nothing to choose from: the authority's own forms are the default.
        return mode;
    }
    std::size_t chosen = 0;
    // The saved prefix is preselected; when it is not in the list, the first entry is used.
    if (options.Zeno_prefix) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].prefix == *options.Zeno_prefix) {
                chosen = i;
                break;
            }
        }
    }
    if (list.size() > 1) {
        Choice choice;
        choice.caption = text::W("Választás");
        choice.prompt = text::W("Kérjük, válasszon szervezetet!");
        for (const auto& o : list) choice.items.push_back(o.name);
        choice.preselected = chosen;
        // A cancelled or out-of-range answer keeps the preselection.
        if (auto answer = ui.choose(choice); answer && *answer < list.size()) chosen = *answer;
    }
    // The authority entry can only be first, since it is added before the loop, so general mode is
    // everything except choosing it.
    mode.GeneralMode = !(chosen == 0 && list[0].name == kAuthorityPrefix);
    mode.OrgPrefix = list[chosen].prefix;
    mode.OrgName = list[chosen].name;

    // Stored in both the options and the store, so the next start preselects this organisation.
    options.Zeno_prefix = mode.OrgPrefix;
    options.Zeno_not_torv = mode.GeneralMode;
    store.write(reg::Root::CurrentUser, kOptionsKey,
                {{"Zeno_prefix", reg::Value::string(mode.OrgPrefix)},
                 {"Zeno_not_torv", reg::Value::dword(mode.GeneralMode ? 1 : 0)}});
    return mode;
}

bool isAuthorityXml(const std::filesystem::path& xmlFile, const std::string& authorityNamespace) {
    // The first two lines are all that is needed; a line longer than 64 KiB is cut there.
    std::ifstream in(xmlFile, std::ios::binary);
    // A file that cannot be opened counts as the authority's.
    if (!in) return true;
    // At most 64 KiB are read, which is enough for the first two lines.
    std::string bytes(64 * 1024, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const std::string* head = &bytes;
    if (head->size() >= 2 && (*head)[0] == 'B' && (*head)[1] == 'Z') return true;
    // The second line (lines end with LF, CR LF or CR).
    std::size_t start = head->find_first_of("\r\n");
    // A head without any line break has no second line, so the file is not the authority's.
    if (start == std::string::npos) return false;
    // A CR LF pair counts as a single break; a lone CR or LF also ends the line.
    if ((*head)[start] == '\r' && start + 1 < head->size() && (*head)[start + 1] == '\n') ++start;
    ++start;
    std::size_t end = head->find_first_of("\r\n", start);
    std::string second =
        head->substr(start, end == std::string::npos ? std::string::npos : end - start);
    return text::toLower(second).find(text::toLower(authorityNamespace)) != std::string::npos;
}

OperatingMode decideOperatingMode(const std::vector<std::string>& args,
                                  const std::filesystem::path& programFolder,
                                  const std::string& authorityNamespace, UserOptions& options,
                                  reg::Store& store, Interaction& ui) {
    OperatingMode mode;
    if (args.empty()) {
        if (!templatesIn(generalTemplateFolder(programFolder)).empty())
            mode = askOrganisation(programFolder, options, store, ui);
    } else {
        bool decided = false;
        for (const std::string& arg : args) {
            // Options are recognised by their first two characters as foldOption returns them.
            const std::string two = foldOption(arg, 2);
            if (two == "-x") {
                decided = true;
                const std::string rest = arg.substr(2);
                std::filesystem::path file = rest;
                // The path may follow "-x" directly or after one separator character. Example:
                // "-x:C:\a.xml" gives ":C:\a.xml", which is not a file, so "C:\a.xml" is tried
                // instead.
                if (!isFile(file) && rest.size() > 1) file = rest.substr(1);
                // Each "-x" starts again from the default, so among several deciding arguments the
                // last one wins; a missing file leaves authority mode.
                mode = OperatingMode{};
                if (isFile(file)) {
                    mode.GeneralMode = !isAuthorityXml(file, authorityNamespace);
                    if (mode.GeneralMode) mode.OrgPrefix.clear();
                }
            } else if (two == "-i" && (arg.size() < 3 || arg[2] != '@')) {
                decided = true;
                mode = askOrganisation(programFolder, options, store, ui);
            }
        }
        // Without a deciding argument, only an argument that is exactly "-dorn" (five characters)
        // selects general mode.
        if (!decided) {
            mode.GeneralMode = std::any_of(args.begin(), args.end(), [](const std::string& a) {
                return a.size() == 5 && foldOption(a, 5) == "-dorn";
            });
            if (mode.GeneralMode) mode.OrgPrefix.clear();
        }
    }
    if (!mode.GeneralMode) mode.OrgPrefix = kAuthorityPrefix;
    return mode;
}

}  // namespace zeno::shell
