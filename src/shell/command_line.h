// The command line of the main program. Only the first argument is examined (the pair
// "-dorn -x<file>" excepted); option letters fold case, paths keep theirs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/interaction.h"

namespace zeno::shell {

enum class RequestKind {
    None,          // interactive start
    Template,      // <path>.bev: work on this one template
    OpenDataFile,  // -d<file>
    Import,        // -i<file> or -i@<list>
    XmlCheck,      // -x<file>
    Batch,         // -s<names> or -s@<list>
    RecalcAll,     // -e
    LoadAll,       // -e1
    CalcList,      // -e2
    Exit,          // -ex
};

struct CommandLine {
    RequestKind kind = RequestKind::None;
    std::filesystem::path file;  // template, data file, import file or XML file
    std::string importArgument;  // -i: the text after "-i" as given ("@list.txt")
    std::vector<std::filesystem::path> batchTemplates;  // -s: the templates to recalculate
    std::string firstArgument;                          // as given, for the batch log
    bool valid = true;  // false: "Hibás a parancssori indítás!" was shown

    // A batch or test run: the window hides at the end and nothing is asked at exit.
    bool isUnattendedRun() const;
};

// The batch recalculation and the three test runs: they run once, unattended, and end the program.
bool isDiagnosticRun(RequestKind kind);
// Whether the first argument asks for one of them (before the command line is interpreted).
bool isDiagnosticOption(std::string_view firstArgument);

// Interprets the arguments (without the program name). `templateDir` is where -s names are
// looked up. Messages go to `ui`.
CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::filesystem::path& templateDir, Interaction& ui);

// Case-insensitive match of a name against a pattern with "*" and "?" (Windows-1250 case table).
bool matchesPattern(std::string_view name, std::string_view pattern);

// ASCII-folds the first `count` characters of an argument: the option letters.
std::string foldOption(std::string_view argument, std::size_t count);

}  // namespace zeno::shell
