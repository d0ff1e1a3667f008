// The operating mode (authority or general) and the organisation, chosen once at start.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/interaction.h"
#include "platform/registry.h"
#include "shell/user_options.h"

namespace zeno::shell {

inline constexpr const char* kAuthorityPrefix = "TORV";

struct OperatingMode {
    bool GeneralMode = false;
    std::string OrgPrefix = kAuthorityPrefix;
    std::string OrgName;

    // "Zeno 2006 - TORV", "Velmora - <name>" or "Velmora"; with " - publikus üzemmód" in
    // public mode.
    std::string caption(bool publicMode) const;
};

struct Organisation {
    std::string prefix;
    std::string name;
    friend bool operator==(const Organisation&, const Organisation&) = default;
};

// The organisations the question offers: "TORV" when bev holds a template, then the
// organisations of the packages in bev1 (from their .nyk [Szervezet] Prefix and HNev), then
// "Ismeretlen szervezet" when bev1 holds packages of no known organisation and nothing else
// was found there.
std::vector<Organisation> organisationList(const std::filesystem::path& programFolder);

// The organisation question ("Választás"). Asked only when there is a real choice; records
// Zeno_prefix and Zeno_not_torv in `options` and in the store.
OperatingMode askOrganisation(const std::filesystem::path& programFolder, UserOptions& options,
                              reg::Store& store, Interaction& ui);

// Decides the mode from the command line (see the -x, -i and -dorn rules), the template
// folders and, where needed, the organisation question. `authorityNamespace` is the namespace
// URI of the authority's form-data XML.
OperatingMode decideOperatingMode(const std::vector<std::string>& args,
                                  const std::filesystem::path& programFolder,
                                  const std::string& authorityNamespace, UserOptions& options,
                                  reg::Store& store, Interaction& ui);

// Whether an XML file given with -x belongs to the authority: a compressed file ("BZ") does;
// otherwise its second line must contain the namespace (compared in lower case).
bool isAuthorityXml(const std::filesystem::path& xmlFile, const std::string& authorityNamespace);

}  // namespace zeno::shell
