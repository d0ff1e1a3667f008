// The texts the diagnostic command-line runs write, apart from the runs themselves (walking the
// folders, opening each form) and from any dialog:
//   -s   the lines of "aut.log" (batch recalculation);
//   -e   the report of one recomputed data file ("<data file>.txt");
//   -e1  the lines "ErrorList.txt" collects from one template's algorithm load;
//   -e2  the block "CalcList.txt" collects for one template.
// Every text is Windows-1250 with CR LF line ends, as the engine holds text; the runs write the
// files in UTF-8 (files::writeTextForPeople), since only people read them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "calc/algorithm_file.h"
#include "calc/algorithm_object.h"
#include "calc/form_access.h"
#include "platform/num_text.h"

namespace zeno::shell {

// File names and the folder dialog of the runs.
inline constexpr const char* kBatchLogName = "aut.log";
inline constexpr const char* kErrorListName = "ErrorList.txt";
inline constexpr const char* kCalcListName = "CalcList.txt";
// "Tesztállomány helye".
std::string testFolderDialogTitle();

// ---- -s: batch recalculation ----

// "Start " + date + " " + time + " Params=" + the first argument.
std::string batchStartLine(const num::Date& date, const num::Time& time,
                           std::string_view firstArgument);
// "End " + date + " " + time.
std::string batchEndLine(const num::Date& date, const num::Time& time);
// The window caption while a template is recomputed: "Zeno 2003 [position/count] <<path>>".
std::string batchCaption(int position, int count, std::string_view path);
// The log line of a template: two blanks and the caption from its 11th character.
std::string batchTemplateLine(std::string_view caption);
// "!!! Nincs meg a file  " + path.
std::string batchMissingFileLine(std::string_view path);
// A message of the run as one log line: the caption, a blank and the text, its line breaks as
// blanks.
std::string batchMessageLine(std::string_view caption, std::string_view text);
// An error that ended the run: "Hiba !!! " + its message (carriage returns as blanks).
std::string batchErrorLine(std::string_view message);
// Status panel 4 while the calculated fields are recomputed.
std::string batchStatusText();

// ---- -e: the report of one data file ----

// "A(z) " + template path + " nincs telepítve !!!" and "Az " + data file + " megsérült !!!".
std::string missingTemplateMessage(std::string_view templatePath);
std::string damagedDataFileMessage(std::string_view dataFile);
// The report beside the data file: its name with ".txt" appended.
std::filesystem::path dataFileReportPath(const std::filesystem::path& dataFile);

// The report of a loaded and recomputed form: the form identifier; the template version
// "major.minor" (`formVersion` is major * 256 + minor); "_ID=value" for every read-only field of
// the fixed pages, then "_ID[instance from 1]=value" for every read-only field of every instance
// of every dynamic page (pages in form order, instances in order, fields in `_ID` order); then
// every field rule (on each instance of a dynamic page, its message followed by " n.oldal") and
// every form check whose condition gives "false": the condition, the message and one line
// "  name=\"value\"" per variable it names (each once, in order of appearance, text values
// without their marker). A condition that fails to evaluate gives "Hibas keplet : " + the
// condition and a line with its error text. B-function lines are not called. Conditional values
// write nothing while the report is made.
std::string dataFileReport(calc::TAlgoritmus& algorithm, calc::FormAccess& form,
                           std::string_view formId, int formVersion);

// ---- -e1: the compilation diagnostics of one template ----

// The diagnostics the algorithm object collected at its load (collectDiagnostics on), one a
// line; empty when it has none.
std::string errorListLines(const calc::TAlgoritmus& algorithm);

// ---- -e2: the calculation description of one template ----

// The block of one loaded and recomputed template: "[" + template file name + "]"; "Mezok:" and
// "    _ID=value" per field in `_ID` order (the value shown); the sections "Mezovalid:" (field
// rules), "Lapengedelyezes:" (page rules), "Valtozok:" (named variables), "Szamitott mezok:"
// (calculated fields), "Lapszamitasok:" (the page variables "$sum_", "$lap_", "$osz_",
// "$prev_", "$first_") and "Bevallashoz kotott:" (form checks), each formula as "    " + formula
// and the lines "        Value: ", "        Warning: ", "        Error: "; an empty line ends
// the block. `content` (the algorithm file as read) gives the records and their file order;
// their compiled formulas come from `algorithm`. Named variables show their stored values; the
// other formulas are evaluated for the block (rules of a field on its shown instance), with
// conditional values writing nothing. B-function lines show empty values.
std::string calcListBlock(calc::TAlgoritmus& algorithm, const calc::AlgorithmFile& content,
                          calc::FormAccess& form, std::string_view templateFileName);

}  // namespace zeno::shell
