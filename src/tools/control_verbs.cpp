// zenotool control-export --kvf <leírás.kvf> --tax-number <adószám> [--out <mappa>]
//   [--clock "éééé.hh.nn óó:pp:mm"] <adat.dat>...: creates the control files of the data files as
//   the creation window's OK does (the outputs, the summary and the log in the folder, by
//   default the program folder's "Kontroll"), without asking before an existing output is
//   replaced, and prints the final text (UTF-8, one line per line of the message).
// zenotool kvf <forrás.kvf.txt> -o <leírás.kvf>: writes a control description from its readable
//   source (UTF-8, one description line a line; a line beginning with "#" is a comment) in
//   Windows-1250 with CR LF line ends and the checksum line first.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "housekeeping/control_description.h"
#include "housekeeping/control_export.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

namespace fs = std::filesystem;

void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

// A message's lines ("\r" between them) as UTF-8 lines.
void printMessage(const std::string& cp1250) {
    std::string utf8 = text::toUtf8(cp1250);
    for (char& c : utf8) {
        if (c == '\r') c = '\n';
    }
    std::cout << utf8 << '\n';
}

int controlExportVerb(const Args& args) {
    static const std::string kUsage = text::W(
        "Használat: zenotool control-export --kvf <leírás.kvf> --tax-number <adószám> "
        "[--out <mappa>] [--clock \"éééé.hh.nn óó:pp:mm\"] <adat.dat>...");
    std::optional<fs::path> descriptionFile;
    std::optional<std::string> taxNumber;
    housekeeping::ControlExportRequest request;
    request.folder = housekeeping::controlFolder(files::programFolder());
    request.clock = RealSystemContext().localNow();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--kvf" && hasValue) {
            descriptionFile = fs::path(args[++i]);
        } else if (args[i] == "--tax-number" && hasValue) {
            taxNumber = text::fromUtf8(args[++i]).bytes;
        } else if (args[i] == "--out" && hasValue) {
            request.folder = fs::absolute(fs::path(args[++i]));
        } else if (args[i] == "--clock" && hasValue) {
            const std::optional<LocalDateTime> clock = parseClock(args[++i]);
            if (!clock) {
                printError(kUsage);
                return 2;
            }
            request.clock = *clock;
        } else if (!args[i].starts_with("-")) {
            request.dataFiles.push_back(fs::absolute(fs::path(args[i])));
        } else {
            printError(kUsage);
            return 2;
        }
    }
    if (!descriptionFile || !taxNumber) {
        printError(kUsage);
        return 2;
    }
    housekeeping::ControlDescriptionRead description =
        housekeeping::readControlDescription(*descriptionFile);
    if (!description.ok) {
        printError(description.ignored
                       ? files::textFromPath(*descriptionFile) +
                             text::W(": nem kontroll leírás (négy sor vagy annál kevesebb).")
                       : description.message);
        return 1;
    }
    request.description = std::move(description.value);
    request.taxNumber = housekeeping::shownTaxNumber(*taxNumber);
    const housekeeping::ControlExport built = housekeeping::buildControlExport(request);
    if (!built.ok) {
        printError(built.message);
        return 1;
    }
    const housekeeping::ControlWriteResult written = housekeeping::writeControlExport(built);
    if (!written.ok) {
        printError(written.message);
        return 1;
    }
    printMessage(written.message);
    return std::cout.good() ? 0 : 1;
}

int kvfVerb(const Args& args) {
    static const std::string kUsage =
        text::W("Használat: zenotool kvf <forrás.kvf.txt> -o <leírás.kvf>");
    if (args.size() != 3 || args[1] != "-o") {
        printError(kUsage);
        return 2;
    }
    const ReadValue<std::string> source = files::readFile(fs::path(args[0]));
    if (!source.ok) {
        printError(source.message);
        return 1;
    }
    const text::EncodeResult cp1250 = text::fromUtf8(source.value);
    if (!cp1250.ok()) {
        printError(text::W(
            "A forrás olyan karaktert tartalmaz, amelyet a Windows-1250 kódlap nem ábrázol."));
        return 1;
    }
    std::vector<std::string> lines;
    for (const std::string_view line : housekeeping::controlLines(cp1250.bytes)) {
        if (!line.starts_with('#')) lines.emplace_back(line);
    }
    std::string error;
    if (!files::writeFileAtomic(fs::path(args[2]), housekeeping::writeControlDescription(lines),
                                &error)) {
        printError(text::W("A leírás nem írható: ") + files::textFromPath(args[2]) + " (" + error +
                   ")");
        return 1;
    }
    return 0;
}

const RegisterVerb kControlExport{
    {"control-export",
     "control-export --kvf <leírás.kvf> --tax-number <adószám> [--out <mappa>] [--clock "
     "\"éééé.hh.nn óó:pp:mm\"] <adat.dat>...",
     controlExportVerb}};
const RegisterVerb kKvf{{"kvf", "kvf <forrás.kvf.txt> -o <leírás.kvf>", kvfVerb}};

}  // namespace
}  // namespace zeno::tool
