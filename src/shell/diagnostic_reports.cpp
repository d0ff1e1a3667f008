/*
 * Builds the text of the diagnostic runs: batch log lines, the report of a data file, and the
 * calculation listing of a template, every line ending in CR LF. The data-file report lists
 * read-only values first, then the rules and form checks that fail. The listing shows every field
 * value and every formula of the algorithm, grouped by record kind in file order. Formulas are
 * evaluated through the algorithm's EvalContext inside a ReportEvaluation. That object sets
 * checkRunInProgress for its scope, then clears the target and restores the flag when the scope
 * ends. violation reports a formula only when it cannot give a value or gives kFalse.
 */
#include "shell/diagnostic_reports.h"

#include <optional>
#include <vector>

#include "calc/eval_context.h"
#include "calc/expression_tree.h"
#include "calc/expression_value.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using calc::EvalContext;
using calc::FieldIndex;
using calc::FormAccess;
using calc::PageIndex;
using calc::TKepletAdatok;
using calc::TKif;
using text::W;

constexpr const char* kEol = "\r\n";

std::string line(std::string_view text) {
    return std::string(text) + kEol;
}

// A value as the reports show it: a text without its marker.
std::string shownValue(std::string_view value) {
    // Only one leading marker is removed.
    if (!value.empty() && value.front() == calc::kTextMarker) value.remove_prefix(1);
    return std::string(value);
}

std::string dateTime(const num::Date& date, const num::Time& time) {
    return num::formatDate(date) + " " + num::formatTime(time);
}

// While a report evaluates formulas: conditional values write nothing, and the target and the
// check switch are as before afterwards.
class ReportEvaluation {
  public:
    // saved_ keeps the earlier flag, so a nested evaluation restores the outer value; the
    // destructor also runs when an exception leaves the scope.
    explicit ReportEvaluation(EvalContext& context)
        : context_(context), saved_(context.checkRunInProgress) {
        context_.checkRunInProgress = true;
    }
    ~ReportEvaluation() {
        context_.ClearCurrentTarget();
        context_.checkRunInProgress = saved_;
    }
    ReportEvaluation(const ReportEvaluation&) = delete;
    ReportEvaluation& operator=(const ReportEvaluation&) = delete;

  private:
    EvalContext& context_;
    bool saved_;
};

bool broken(const TKif& kif) {
    return !calc::holdsValue(kif.ResultCode());
}

// One line per variable the formula names (each once, in order of appearance) with its value now.
std::string operandLines(TKif& kif, EvalContext& context) {
    std::vector<const calc::TKifVariable*> variables;
    // Names are compared case-insensitively and the first spelling is kept. Each value is resolved
    // after the evaluation, so it is the value the formula just saw.
    kif.Root().ForEachNode([&variables](calc::TKifAtom& node) {
        const auto* variable = dynamic_cast<const calc::TKifVariable*>(&node);
        if (variable == nullptr) return;
        for (const calc::TKifVariable* seen : variables) {
            if (text::equalsIgnoreCase(seen->name, variable->name)) return;
        }
        variables.push_back(variable);
    });
    std::string out;
    for (const calc::TKifVariable* variable : variables) {
        std::string value;
        context.ResolveVariable(*variable, value);
        out += line("  " + variable->name + "=\"" + shownValue(value) + "\"");
    }
    return out;
}

// The report lines of one rule or check: nothing when it holds.
std::string violation(TKif& kif, const std::string& formula, const std::string& message,
                      EvalContext& context) {
    kif.Evaluate(context);
    // A broken formula is reported with its text and error but without operands. Any value other
    // than kFalse, text included, counts as holding.
    if (broken(kif)) return line("Hibas keplet : " + formula) + line(kif.Error());
    if (kif.Value() != calc::kFalse) return {};
    return line(formula) + line(message) + operandLines(kif, context);
}

std::string ruleViolations(const TKepletAdatok& rules, const std::string& suffix,
                           EvalContext& context) {
    std::string out;
    for (std::size_t i = 0; i < rules.formulas.size(); ++i) {
        TKif* kif = rules.expressions[i].get();
        if (kif == nullptr) continue;  // B-function lines and formulas never compiled
        // The message is the companion text plus the suffix, for example " 2.oldal" for the second
        // instance of a dynamic page.
        out += violation(*kif, rules.formulas[i], rules.companions[i] + suffix, context);
    }
    return out;
}

// The prefixes are compared lower-cased; this test splits Variable records between two sections of
// the listing.
bool isPageVariable(std::string_view name) {
    const std::string lower = text::toLower(name);
    for (const std::string_view prefix : {"$sum_", "$lap_", "$osz_", "$prev_", "$first_"}) {
        if (lower.starts_with(prefix)) return true;
    }
    return false;
}

std::string formulaLines(const std::string& formula, const std::string& value,
                         const std::string& warning, const std::string& error) {
    return line("    " + formula) + line("        Value: " + shownValue(value)) +
           line("        Warning: " + warning) + line("        Error: " + error);
}

// Every formula of a record, each evaluated now.
std::string evaluatedLines(const TKepletAdatok& record, EvalContext& context) {
    std::string out;
    for (std::size_t i = 0; i < record.formulas.size(); ++i) {
        TKif* kif = record.expressions[i].get();
        // A formula without an expression is still listed, with empty value, warning and error, so
        // every formula line appears.
        if (kif == nullptr) {
            out += formulaLines(record.formulas[i], {}, {}, {});
            continue;
        }
        kif->Evaluate(context);
        out += formulaLines(record.formulas[i], kif->Value(), kif->Warning(), kif->Error());
    }
    return out;
}

// A named variable with its stored value (what the recalculation left).
std::string variableLines(TKepletAdatok& record) {
    // Only the first formula, expression and value are used, and nothing is evaluated; missing
    // parts give empty fields.
    const TKif* kif = record.expressions.empty() ? nullptr : record.expressions.front().get();
    const std::string value = record.values.empty() ? std::string() : record.values.front();
    return formulaLines(record.formulas.empty() ? std::string() : record.formulas.front(), value,
                        kif != nullptr ? kif->Warning() : std::string(),
                        kif != nullptr ? kif->Error() : std::string());
}

std::optional<int> fieldIdOf(std::string_view name) {
    const std::optional<int64_t> id = num::parseInt(name);
    // Only identifiers 0..65535 are accepted; "70000", "-1" or "x" give nullopt, and the record is
    // skipped.
    if (!id || *id < 0 || *id > 0xFFFF) return std::nullopt;
    return static_cast<int>(*id);
}

}  // namespace

std::string testFolderDialogTitle() {
    return W("Tesztállomány helye");
}

std::string batchStartLine(const num::Date& date, const num::Time& time,
                           std::string_view firstArgument) {
    return line("Start " + dateTime(date, time) + " Params=" + std::string(firstArgument));
}

std::string batchEndLine(const num::Date& date, const num::Time& time) {
    return line("End " + dateTime(date, time));
}

// Example: position 3 of 10 for "C:\a.bev" gives "Zeno 2003 [3/10] <<C:\a.bev>>".
std::string batchCaption(int position, int count, std::string_view path) {
    return "Zeno 2003 [" + num::formatInt(position) + "/" + num::formatInt(count) + "] <<" +
           std::string(path) + ">>";
}

std::string batchTemplateLine(std::string_view caption) {
    // The first 10 characters are exactly "Zeno 2003 ", so the log line starts at "[". A caption
    // of 10 characters or fewer leaves only the two blanks.
    return line("  " + std::string(caption.size() > 10 ? caption.substr(10) : std::string_view()));
}

std::string batchMissingFileLine(std::string_view path) {
    return line("!!! Nincs meg a file  " + std::string(path));
}

std::string batchMessageLine(std::string_view caption, std::string_view text) {
    std::string joined = std::string(caption) + " " + std::string(text);
    // Line breaks become blanks so each message stays on one log line.
    for (char& c : joined) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return line(joined);
}

std::string batchErrorLine(std::string_view message) {
    return batchMessageLine(kErrorCaption, message);
}

std::string batchStatusText() {
    return W("A mezőértékek újraszámolása ...");
}

std::string missingTemplateMessage(std::string_view templatePath) {
    return "A(z) " + std::string(templatePath) + W(" nincs telepítve !!!");
}

std::string damagedDataFileMessage(std::string_view dataFile) {
    return "Az " + std::string(dataFile) + W(" megsérült !!!");
}

// The suffix is appended, so the original extension stays: "a.dat" becomes "a.dat.txt".
std::filesystem::path dataFileReportPath(const std::filesystem::path& dataFile) {
    std::filesystem::path report = dataFile;
    report += ".txt";
    return report;
}

std::string dataFileReport(calc::TAlgoritmus& algorithm, FormAccess& form, std::string_view formId,
                           int formVersion) {
    EvalContext& context = algorithm.Context();
    // The version is split into high and low byte: 513 gives "2.1".
    std::string out = line(formId) + line(num::formatInt(formVersion / 256) + "." +
                                          num::formatInt(formVersion % 256));

    for (FieldIndex field = 0; field < form.FieldCount(); ++field) {
        // Static pages are read from instance 0; dynamic pages are listed below per instance,
        // numbered from 1 in brackets.
        if (form.IsReadOnly(field) && !form.IsDynamic(form.FieldPage(field))) {
            out +=
                line(num::formatInt(form.FieldId(field)) + "=" + form.ReadFieldInstance(0, field));
        }
    }
    for (PageIndex page = 0; page < form.PageCount(); ++page) {
        if (!form.IsDynamic(page)) continue;
        for (int instance = 0; instance < form.InstanceCount(page); ++instance) {
            for (FieldIndex field = 0; field < form.FieldCount(); ++field) {
                if (form.FieldPage(field) != page || !form.IsReadOnly(field)) continue;
                out +=
                    line(num::formatInt(form.FieldId(field)) + "[" + num::formatInt(instance + 1) +
                         "]=" + form.ReadFieldInstance(instance, field));
            }
        }
    }

    // Evaluation begins only after all values are listed, so the listed values are those read
    // before any rule runs.
    ReportEvaluation evaluation(context);
    for (FieldIndex field = 0; field < form.FieldCount(); ++field) {
        const TKepletAdatok* rules = algorithm.FindFieldRules(form.FieldId(field));
        if (rules == nullptr) continue;
        context.SetCurrentTarget(field);
        const PageIndex page = form.FieldPage(field);
        if (!form.IsDynamic(page)) {
            out += ruleViolations(*rules, {}, context);
            continue;
        }
        // Each instance is made the evaluation instance before its rules run, so the same rules
        // are evaluated once per instance.
        calc::EvalInstanceGuard guard(form, {page});
        for (int instance = 0; instance < form.InstanceCount(page); ++instance) {
            form.SetEvalInstance(page, instance);
            out += ruleViolations(*rules, " " + num::formatInt(instance + 1) + ".oldal", context);
        }
    }
    // The target is cleared so the form-wide checks run without a field target.
    context.ClearCurrentTarget();
    for (TKepletAdatok& check : algorithm.FormChecks()) out += ruleViolations(check, {}, context);
    return out;
}

std::string errorListLines(const calc::TAlgoritmus& algorithm) {
    std::string out;
    for (const std::string& diagnostic : algorithm.Diagnostics()) out += line(diagnostic);
    return out;
}

std::string calcListBlock(calc::TAlgoritmus& algorithm, const calc::AlgorithmFile& content,
                          FormAccess& form, std::string_view templateFileName) {
    using Kind = calc::AlgorithmRecord::Kind;
    EvalContext& context = algorithm.Context();
    // The block opens with the template file name in brackets, then the current value of every
    // field.
    std::string out = line("[" + std::string(templateFileName) + "]") + line("Mezok:");
    for (FieldIndex field = 0; field < form.FieldCount(); ++field) {
        out +=
            line("    " + num::formatInt(form.FieldId(field)) + "=" + form.ReadFieldValue(field));
    }

    ReportEvaluation evaluation(context);
    // The records of one kind, in file order, each through `lines`.
    const auto section = [&](const char* title, Kind kind, const auto& lines) {
        out += line(title);
        for (const calc::AlgorithmRecord& record : content.records) {
            if (record.kind == kind) out += lines(record);
        }
    };
    // The target is set only around one record's evaluation; page rules get none.
    const auto fieldFormulas = [&](const TKepletAdatok* record, std::optional<FieldIndex> field) {
        if (record == nullptr) return std::string();
        context.SetCurrentTarget(field);
        std::string lines = evaluatedLines(*record, context);
        context.ClearCurrentTarget();
        return lines;
    };
    section("Mezovalid:", Kind::FieldRules, [&](const calc::AlgorithmRecord& record) {
        const std::optional<int> id = fieldIdOf(record.name);
        if (!id) return std::string();
        return fieldFormulas(algorithm.FindFieldRules(*id), form.FindFieldById(*id));
    });
    section("Lapengedelyezes:", Kind::PageRules, [&](const calc::AlgorithmRecord& record) {
        return fieldFormulas(algorithm.FindPageRules(record.name), std::nullopt);
    });
    const auto variables = [&](bool pageVariables) {
        return [&, pageVariables](const calc::AlgorithmRecord& record) {
            TKepletAdatok* variable = context.FindNamedVariable(record.name);
            if (variable == nullptr || isPageVariable(record.name) != pageVariables)
                return std::string();
            return variableLines(*variable);
        };
    };
    // Variable records appear twice: non-page variables under "Valtozok:" and page variables under
    // "Lapszamitasok:", split by isPageVariable.
    section("Valtozok:", Kind::Variable, variables(false));
    section("Szamitott mezok:", Kind::Calculated, [&](const calc::AlgorithmRecord& record) {
        const std::optional<int> id = fieldIdOf(record.name);
        const calc::TAlgoritmus::CalculatedField* calculated =
            id ? algorithm.FindCalculatedField(*id) : nullptr;
        if (calculated == nullptr) return std::string();
        return fieldFormulas(&calculated->record, calculated->field);
    });
    section("Lapszamitasok:", Kind::Variable, variables(true));
    out += line("Bevallashoz kotott:");
    for (const TKepletAdatok& check : algorithm.FormChecks()) out += evaluatedLines(check, context);
    // The block ends with an empty line, which separates it from the next template's block.
    return out + kEol;
}

}  // namespace zeno::shell
