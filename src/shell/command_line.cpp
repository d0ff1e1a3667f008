/*
 * Reads the first argument into a CommandLine request, checking that every file it names exists
 * and reporting problems through the Interaction. parseCommandLine compares whole-argument options
 * first, then two-letter prefixes, then a bare .bev path. "-s" names go through batchTemplates,
 * which matches them against the template folder with matchesPattern. Every failure ends in
 * invalid(), which resets the result and shows the general message; some branches first show a
 * more specific one. foldOption lower-cases only the option letters, and the paths after them keep
 * their case.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

std::string shown(const std::filesystem::path& p) {
    return files::textFromPath(p);
}

// Both CR and LF end a line and empty lines are dropped, so CR LF, bare LF and blank lines all
// give the same list.
std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : bytes) {
        if (c == '\n' || c == '\r') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Only blanks and tabs are trimmed.
std::string trim(std::string_view s) {
    auto begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    auto end = s.find_last_not_of(" \t");
    return std::string(s.substr(begin, end - begin + 1));
}

// -s<name>[,<name>...]: patterns in the template folder; -s@<list>: paths one per line.
std::vector<std::filesystem::path> batchTemplates(const std::string& rest,
                                                  const std::filesystem::path& templateDir) {
    std::vector<std::filesystem::path> result;
    // An "@" list is read up to 16 MiB, and its paths are taken as written, not joined to
    // templateDir. An unreadable list gives an empty result, which the caller reports as no
    // templates.
    if (!rest.empty() && rest[0] == '@') {
        const auto list = files::readFile(rest.substr(1), 16u * 1024 * 1024);
        if (!list.ok) return result;
        for (const std::string& line : splitLines(list.value)) {
            std::string path = trim(line);
            if (!path.empty()) result.emplace_back(path);
        }
        return result;
    }
    std::vector<std::string> patterns;
    std::string current;
    // The appended comma flushes the last name, and empty names are skipped. ".bev" is added only
    // when the name holds it nowhere (case-insensitive): "abc*" becomes "abc*.bev", while "x.BEV"
    // stays as it is.
    for (char c : rest + ",") {
        if (c == ',') {
            std::string name = trim(current);
            current.clear();
            if (name.empty()) continue;
            std::string lower = text::toLower(name);
            if (lower.find(".bev") == std::string::npos) name += ".bev";
            patterns.push_back(name);
        } else {
            current += c;
        }
    }
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    // With the error_code overload a folder that cannot be read gives no entries. break adds a
    // file matching several patterns only once. The sort makes the batch order independent of the
    // folder's listing order.
    for (const auto& entry : std::filesystem::directory_iterator(templateDir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        for (const std::string& pattern : patterns) {
            if (matchesPattern(name, pattern)) {
                found.push_back(entry.path());
                break;
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

bool isDiagnosticRun(RequestKind kind) {
    return kind == RequestKind::Batch || kind == RequestKind::RecalcAll ||
           kind == RequestKind::LoadAll || kind == RequestKind::CalcList;
}

bool isDiagnosticOption(std::string_view firstArgument) {
    // Any "-s" prefix counts, but the "-e" forms must match exactly. "-ex" is excluded here and in
    // isDiagnosticRun, yet isUnattendedRun includes Exit.
    const std::string whole = foldOption(firstArgument, firstArgument.size());
    return foldOption(firstArgument, 2) == "-s" || whole == "-e" || whole == "-e1" ||
           whole == "-e2";
}

bool CommandLine::isUnattendedRun() const {
    switch (kind) {
        case RequestKind::Batch:
        case RequestKind::RecalcAll:
        case RequestKind::LoadAll:
        case RequestKind::CalcList:
        case RequestKind::Exit:
            return true;
        default:
            return false;
    }
}

std::string foldOption(std::string_view argument, std::size_t count) {
    std::string folded(argument.substr(0, std::min(count, argument.size())));
    // Each byte is cast to unsigned char before tolower; count beyond the argument's length is cut
    // to its size.
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with back-tracking to the last "*".
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || text::toLower(static_cast<unsigned char>(pattern[p])) ==
                                             text::toLower(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars have already been skipped, since they match an empty remainder.
    return p == pattern.size();
}

CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::filesystem::path& templateDir, Interaction& ui) {
    CommandLine cl;
    if (args.empty()) return cl;
    cl.firstArgument = args[0];

    std::string arg = args[0];
    // The pair form applies only when exactly two arguments are given, the first is "-dorn" itself
    // (five characters), and the second starts with "-x"; the second argument is then interpreted.
    if (args.size() == 2 && foldOption(args[0], 5) == "-dorn" && args[0].size() == 5 &&
        foldOption(args[1], 2) == "-x") {
        arg = args[1];
    }

    const std::string whole = foldOption(arg, arg.size());
    const std::string two = foldOption(arg, 2);
    const std::string rest = arg.size() > 2 ? arg.substr(2) : std::string();
    // Discards whatever fields were set so far but keeps firstArgument for the log.
    auto invalid = [&] {
        cl = CommandLine{};
        cl.firstArgument = args[0];
        cl.valid = false;
        ui.error(text::W("Hibás a parancssori indítás!"));
        return cl;
    };

    // Whole-argument options are compared by equality, and "-dorn" is tested before the "-d"
    // prefix; otherwise "-dorn" would be read as the data file "orn".
    if (whole == "-e") {
        cl.kind = RequestKind::RecalcAll;
    } else if (whole == "-e1") {
        cl.kind = RequestKind::LoadAll;
    } else if (whole == "-e2") {
        cl.kind = RequestKind::CalcList;
    } else if (whole == "-ex") {
        cl.kind = RequestKind::Exit;
    } else if (foldOption(arg, 5) == "-dorn") {
        // General mode is decided at start; as a command it requests nothing.
    } else if (two == "-d") {
        // The path must follow "-d" directly; no separator is stripped here.
        if (!isFile(rest)) {
            ui.error(text::W("A(z) ") + shown(rest) + text::W(" adatállomány NEM található !!!"));
            return invalid();
        }
        cl.kind = RequestKind::OpenDataFile;
        cl.file = rest;
    } else if (two == "-i") {
        cl.importArgument = rest;
        if (isFile(rest)) {
            cl.file = rest;
        } else if (rest.size() > 1 && isFile(rest.substr(1))) {
            cl.file = rest.substr(1);  // "@list": the importer reads the marker itself
        } else {
            return invalid();
        }
        cl.kind = RequestKind::Import;
    } else if (two == "-x") {
        // A separator after "-x" ("-x:file", "-x file" as one argument) is allowed.
        if (isFile(rest)) {
            cl.file = rest;
        } else if (rest.size() > 1 && isFile(rest.substr(1))) {
            cl.file = rest.substr(1);
        } else {
            return invalid();
        }
        cl.kind = RequestKind::XmlCheck;
    } else if (two == "-s") {
        cl.batchTemplates = batchTemplates(rest, templateDir);
        if (cl.batchTemplates.empty()) {
            ui.error(text::W("A megadott paraméterhez nem tartozik nyomtatvány állomány !"));
            return invalid();
        }
        cl.kind = RequestKind::Batch;
    } else if (!arg.empty() && arg[0] != '-' && isFile(arg) &&
               text::equalsIgnoreCase(std::filesystem::path(arg).extension().string(), ".bev")) {
        cl.kind = RequestKind::Template;
        cl.file = arg;
    } else {
        return invalid();
    }
    return cl;
}

}  // namespace zeno::shell
