// zenotool nyk <source.nyk.txt> --template <file.bev> [--alg <file.alg>] [--kvf <file.kvf>]
// -o <file.nyk>: writes a
// form package's description from its readable source (UTF-8 INI text) in Windows-1250 with CR LF
// line ends, and appends the [HASH] section with the SHA-1 of the template, of the algorithm file
// when given, of the control description when given, and of the description itself (without its
// [HASH] section), as opening a form checks them. A [HASH] section already in the source is
// replaced.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "shell/package_description.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

namespace fs = std::filesystem;

void printError(std::string_view utf8) {
    std::cerr << utf8 << '\n';
}

std::optional<std::string> readWhole(const std::string& path) {
    ReadValue<std::string> bytes = files::readFile(fs::path(path));
    if (!bytes.ok) {
        printError("A fájl nem olvasható: " + path + " (" + text::toUtf8(bytes.message) + ")");
        return std::nullopt;
    }
    return std::move(bytes.value);
}

// The source's lines in Windows-1250 with CR LF ends, without a [HASH] section of its own.
std::optional<std::string> descriptionBody(std::string_view utf8) {
    const text::EncodeResult cp1250 = text::fromUtf8(utf8);
    if (!cp1250.ok()) {
        printError(
            "A leírás olyan karaktert tartalmaz, amelyet a Windows-1250 kódlap nem ábrázol.");
        return std::nullopt;
    }
    std::string body;
    for (std::string_view rest = cp1250.bytes; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        body.append(line).append("\r\n");
    }
    return shell::hashedText("NYK", body);
}

int nykVerb(const Args& args) {
    static constexpr std::string_view kUsage =
        "Használat: zenotool nyk <leírás.nyk.txt> --template <sablon.bev> [--alg <algoritmus.alg>] "
        "[--kvf <leírás.kvf>] -o <leírás.nyk>";
    std::optional<std::string> source, templateFile, algorithmFile, controlFile, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--template" && hasValue) {
            templateFile = args[++i];
        } else if (args[i] == "--alg" && hasValue) {
            algorithmFile = args[++i];
        } else if (args[i] == "--kvf" && hasValue) {
            controlFile = args[++i];
        } else if (args[i] == "-o" && hasValue) {
            output = args[++i];
        } else if (!source && !args[i].starts_with("-")) {
            source = args[i];
        } else {
            printError(kUsage);
            return 2;
        }
    }
    if (!source || !templateFile || !output) {
        printError(kUsage);
        return 2;
    }
    const std::optional<std::string> sourceText = readWhole(*source);
    const std::optional<std::string> templateBytes = readWhole(*templateFile);
    if (!sourceText || !templateBytes) return 1;
    std::optional<std::string> body = descriptionBody(*sourceText);
    if (!body) return 1;

    std::string hashes = "[HASH]\r\nBEV=" + shell::packageHash("BEV", *templateBytes) + "\r\n";
    if (algorithmFile) {
        const std::optional<std::string> algorithmBytes = readWhole(*algorithmFile);
        if (!algorithmBytes) return 1;
        hashes += "ALG=" + shell::packageHash("ALG", *algorithmBytes) + "\r\n";
    }
    if (controlFile) {
        const std::optional<std::string> controlBytes = readWhole(*controlFile);
        if (!controlBytes) return 1;
        hashes += "KVF=" + shell::packageHash("KVF", *controlBytes) + "\r\n";
    }
    hashes += "NYK=" + shell::packageHash("NYK", *body) + "\r\n";

    std::string error;
    if (!files::writeFileAtomic(fs::path(*output), *body + hashes, &error)) {
        printError("A leírás nem írható: " + *output + " (" + text::toUtf8(error) + ")");
        return 1;
    }
    return 0;
}

const RegisterVerb kNyk{
    {"nyk",
     "nyk <leírás.nyk.txt> --template <sablon.bev> [--alg <algoritmus.alg>] [--kvf <leírás.kvf>] "
     "-o <leírás.nyk>",
     nykVerb}};

}  // namespace
}  // namespace zeno::tool
