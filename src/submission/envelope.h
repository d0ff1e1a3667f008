// The envelope (".mf") of a submission package: 18 lines with CR LF ends, byte for byte in the
// gateway's layout, declared ISO-8859-2. The program's Windows-1250 text is transcoded: the
// Hungarian letters keep their bytes, characters ISO-8859-2 lacks ("„", "–", "€") are written as
// character references. Every value is escaped ("&", "<", ">", '"'), so no value from a form or a
// checked XML file can break the envelope or add attributes. A failure leaves no envelope.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "submission/package_sealer.h"

namespace zeno::submission {

// The envelope namespace unless [Zeno] BoritekNevter names another one.
inline constexpr const char* kDefaultEnvelopeNamespace =
    "http://www.zeno-nyomtatvany.hu/2006/01/boritek";

struct EnvelopeSettings {
    std::string namespaceUri = kDefaultEnvelopeNamespace;
    std::string programVersion;  // "zenoverzio"
    bool authorityMode = true;
    // Authority mode: the program's public key ("zeno.asc" in the program folder), and whether
    // the open form's package passed the companion-file gate.
    std::filesystem::path authorityKeyFile;
    bool packageAccepted = true;
};

// What general-organisation mode takes from the form's package description.
struct GeneralEnvelope {
    std::string recipient;                                        // KRcimzett; empty: refused
    std::vector<std::pair<std::string, std::string>> parameters;  // name, value
    std::filesystem::path keyFile;                                // the form's ".asc"
};

struct EnvelopeInput {
    std::filesystem::path packagedFile;  // its name goes into FileNev
    EnvelopeParameters parameters;
    GeneralEnvelope general;  // general-organisation mode only
    // The attachment package "<name>.cst" when the form has attachments.
    std::optional<std::filesystem::path> attachmentPackage;
};

// The envelope's bytes; false with the user's message in `error`.
bool envelopeBytes(const EnvelopeSettings& settings, const EnvelopeInput& input, std::string& bytes,
                   std::string* error);
// WriteEnvelope: the bytes written atomically to `envelope`.
bool WriteEnvelope(const EnvelopeSettings& settings, const EnvelopeInput& input,
                   const std::filesystem::path& envelope, std::string* error);

// "&", "<", ">" and '"' as entities.
std::string escapeXmlText(std::string_view cp1250);
// Windows-1250 → ISO-8859-2, what it lacks as "&#n;".
std::string toIso88592(std::string_view cp1250);
// The attachment URI's path: kept "*-./0-9:@A-Z_a-z" and the Hungarian accented letters, every
// other byte "%xx".
std::string percentEncode(std::string_view cp1250);

}  // namespace zeno::submission
