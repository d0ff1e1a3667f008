// Loading of the algorithm object: records into formula records, compilation in the fixed order,
// initial values, the dependency map and the fast-lookup indexes.
#include "calc/algorithm_object.h"

#include <algorithm>

#include "calc/special_matrix.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;
using Kind = AlgorithmRecord::Kind;

// Pairs naming these are for the other filler's cross-form checks; they are left out.
bool isSkipped(std::string_view line) {
    // The test is a case-sensitive substring search, so a line is dropped when either name appears
    // anywhere in it, not only as a whole word.
    return line.find("compare_am") != std::string_view::npos ||
           line.find("unique_m") != std::string_view::npos;
}

// Both sides are lower-cased before the search, so "Utolso_Lap" in a formula matches "utolso_lap".
bool containsIgnoreCase(std::string_view text, std::string_view word) {
    return text::toLower(text).find(text::toLower(word)) != std::string::npos;
}

// Starting value of a named variable by its type code: "1" starts as kFalse, "3" as a lone
// kTextMarker character, and any other code, "2" included, as "0".
std::string initialValue(std::string_view typeCode) {
    if (typeCode == "1") return std::string(kFalse);
    if (typeCode == "3") return std::string(1, kTextMarker);
    return "0";
}

// A formula record of (condition, message) pairs; "$dll_" lines are not compiled.
TKepletAdatok rulesRecord(const AlgorithmRecord& record) {
    // Conditions and messages stay index-aligned, and expressions and values are sized to match,
    // so each kept pair owns one slot in all four vectors. Example: three pairs, one naming
    // unique_m, give two of each.
    TKepletAdatok rules;
    for (const auto& [condition, message] : record.pairs) {
        if (isSkipped(condition)) continue;
        rules.formulas.push_back(condition);
        rules.companions.push_back(message);
    }
    rules.expressions.resize(rules.formulas.size());
    rules.values.resize(rules.formulas.size());
    return rules;
}

}  // namespace

// messages_ may be null; showError then drops the text.
TAlgoritmus::TAlgoritmus(EvalContext& context, Interaction* messages)
    : context_(context), messages_(messages) {}

void TAlgoritmus::showError(const std::string& text) const {
    if (messages_ != nullptr) messages_->error(text);
}

// Every load path calls this first, so content, page groups, indexes and run-time guards from an
// earlier load never mix with the new one.
void TAlgoritmus::ClearAlgorithm() {
    context_.ResetForLoad();
    loaded_ = false;
    headerA_.clear();
    headerB_.clear();
    calculated_.clear();
    fieldRules_.clear();
    pageRules_.clear();
    formChecks_.clear();
    variableNames_.clear();
    pageGroups_.clear();
    dependencies_.Clear();
    cyclesAtLoad_.clear();
    diagnostics_.clear();
    for (auto* list : {&firstTargets_, &prevSources_, &prevTargets_, &pageCountTargets_,
                       &sumSources_, &sumTargets_, &switchTargets_}) {
        list->clear();
    }
    computing_.clear();
    prevGuard_ = false;
}

// Named variables and page rules alone do not make this true; only calculated fields, field rules
// or form checks do.
bool TAlgoritmus::HasRules() const {
    return !calculated_.empty() || !fieldRules_.empty() || !formChecks_.empty();
}

// The file name comes from swapping the template's extension, e.g. "forms/abc.tpl" becomes
// "forms/abc.alg".
bool TAlgoritmus::LoadAlgorithm(const std::filesystem::path& templatePath,
                                std::string_view formId) {
    ClearAlgorithm();
    std::filesystem::path file = templatePath;
    file.replace_extension(".alg");
    std::error_code ec;
    // With an error_code, exists does not throw; a failed check counts as a missing file, so the
    // load succeeds with nothing loaded.
    if (!std::filesystem::exists(file, ec)) return true;
    // Only the file name, not the full path, appears in messages.
    const std::string fileName = files::textFromPath(file.filename());
    const ReadValue<std::string> bytes = files::readFile(file);
    if (!bytes.ok) {
        showError(DamagedFileMessage(fileName));
        return false;
    }
    return LoadAlgorithmBytes(bytes.value, formId, fileName);
}

bool TAlgoritmus::LoadAlgorithmBytes(std::string_view bytes, std::string_view formId,
                                     std::string_view fileName) {
    // Cleared before reading so that a refused file leaves the object empty; LoadContent clears
    // again on success.
    ClearAlgorithm();
    const ReadValue<AlgorithmFile> read = ReadAlgorithmFile(bytes, formId, fileName);
    if (!read.ok) {
        showError(read.message);
        return false;
    }
    LoadContent(read.value);
    return true;
}

void TAlgoritmus::LoadContent(const AlgorithmFile& content) {
    // Clears here too so that content loaded directly starts from the same empty state as the file
    // paths.
    ClearAlgorithm();
    loaded_ = true;
    headerA_ = content.headerA;
    headerB_ = content.headerB;
    if (content.hasSpecialMatrix) SetSpecialMatrix(content.specialMatrix);
    // Matrices are registered in the context before any formula below is compiled.
    for (const AlgorithmMatrix& matrix : content.matrices)
        context_.Matrices().Add(matrix.name, matrix.rows);
    // The form may be null; every calculated record then fails to resolve and is reported below.
    FormAccess* form = context_.Form();

    // The records, not yet compiled.
    for (const AlgorithmRecord& record : content.records) {
        const std::string header = RecordHeader(record);
        switch (record.kind) {
            case Kind::Calculated: {
                // A calculated record uses only its first pair.
                const auto& [formula, companion] = record.pairs.front();
                if (isSkipped(formula)) break;
                // The name must parse as an integer that fits an int and names a field of the
                // form; otherwise the record is reported and skipped.
                const auto id = num::parseInt(record.name);
                const auto field = form != nullptr && id && *id >= INT32_MIN && *id <= INT32_MAX
                                       ? form->FindFieldById(static_cast<int>(*id))
                                       : std::nullopt;
                if (!field) {
                    showError(W("Hiba a(z) ") + header + W(" feltöltésénél !"));
                    break;
                }
                // Keyed by the name text upper-cased, not by the parsed number; the assignment on
                // the next line resets an entry, so a repeated name keeps the last record.
                CalculatedField& calculated = calculated_[text::toUpper(record.name)];
                calculated = CalculatedField{};
                calculated.field = *field;
                calculated.record.formulas = {formula};
                calculated.record.companions = {companion};
                calculated.record.expressions.resize(1);
                calculated.record.values.resize(1);
                const PageIndex page = form->FieldPage(*field);
                // Example: a field whose _ID is 1234 gets the reference "m1234", the same name the
                // dependency map uses below.
                const std::string reference = "m" + num::formatInt(form->FieldId(*field));
                // Visibility is read once, here; with hooks.visible unset no field joins the
                // hidden group.
                if (hooks.visible && !hooks.visible(*field))
                    pageGroups_[page].hidden.push_back(reference);
                if (form->IsDynamic(page)) {
                    pageGroups_[page].dynamicPage.push_back(reference);
                    // Only calculated fields on dynamic pages can join the last-page group.
                    if (containsIgnoreCase(formula, "utolso_lap"))
                        pageGroups_[page].lastPage.push_back(reference);
                }
                break;
            }
            case Kind::Variable: {
                const auto& [formula, companion] = record.pairs.front();
                if (isSkipped(formula)) break;
                // The variable is stored in the evaluation context; this object keeps only its
                // name, once, in file order, even when the file declares it twice.
                TKepletAdatok& variable =
                    context_.AddNamedVariable(record.name, record.typeCode, formula, companion);
                variable.values = {initialValue(record.typeCode)};
                if (std::find(variableNames_.begin(), variableNames_.end(), record.name) ==
                    variableNames_.end()) {
                    variableNames_.push_back(record.name);
                }
                break;
            }
            case Kind::FieldRules:
                fieldRules_[text::toUpper(record.name)] = rulesRecord(record);
                break;
            case Kind::PageRules: {
                TKepletAdatok rules = rulesRecord(record);
                // Page-rule values start as kTrue for every slot before anything is computed.
                std::fill(rules.values.begin(), rules.values.end(), std::string(kTrue));
                pageRules_[text::toUpper(record.name)] = std::move(rules);
                break;
            }
            case Kind::FormChecks: {
                // Each kept pair becomes its own single-formula record, so all FormChecks blocks
                // form one flat list in file order.
                for (const auto& pair : record.pairs) {
                    if (isSkipped(pair.first)) continue;
                    AlgorithmRecord one;
                    one.pairs = {pair};
                    formChecks_.push_back(rulesRecord(one));
                }
                break;
            }
        }
    }

    // Compilation: form checks, field rules, calculated fields, named variables, page rules.
    const auto compileAll = [this](TKepletAdatok& record) {
        for (std::size_t i = 0; i < record.formulas.size(); ++i) {
            // A "$dll_" slot keeps an empty expression; diagnose and collect skip such slots, and
            // treesOf passes them on as null.
            if (!record.formulas[i].starts_with("$dll_"))
                record.expressions[i] = context_.Compile(record.formulas[i]);
        }
    };
    for (TKepletAdatok& check : formChecks_) compileAll(check);
    for (auto& [name, rules] : fieldRules_) compileAll(rules);
    for (auto& [name, calculated] : calculated_) compileAll(calculated.record);
    // Named variables are compiled inside the context, between calculated fields and page rules.
    context_.CompileNamedVariables();
    for (auto& [name, rules] : pageRules_) compileAll(rules);

    if (collectDiagnostics) {
        const auto diagnose = [this](const TKepletAdatok& record) {
            for (std::size_t i = 0; i < record.expressions.size(); ++i) {
                const TKif* tree = record.expressions[i].get();
                // A formula adds its three lines when either text is non-empty, with both prefixed
                // lines written even if one text is empty.
                if (tree == nullptr || (tree->Error().empty() && tree->Warning().empty())) continue;
                diagnostics_.insert(
                    diagnostics_.end(),
                    {record.formulas[i], "Warning: " + tree->Warning(), "Error: " + tree->Error()});
            }
        };
        for (const TKepletAdatok& check : formChecks_) diagnose(check);
        for (const auto& [name, rules] : fieldRules_) diagnose(rules);
        for (const auto& [name, calculated] : calculated_) diagnose(calculated.record);
        // Variables are visited in file order through variableNames_, while the maps are visited
        // in key order.
        for (const std::string& name : variableNames_) diagnose(*context_.FindNamedVariable(name));
        for (const auto& [name, rules] : pageRules_) diagnose(rules);
    }

    // Dependencies.
    const auto treesOf = [](const TKepletAdatok& record) {
        // Null trees are kept so the list stays index-aligned with the formulas.
        std::vector<const TKif*> trees;
        for (const auto& tree : record.expressions) trees.push_back(tree.get());
        return trees;
    };
    for (const auto& [name, calculated] : calculated_) {
        // Calculated fields register under their "m" + _ID reference, variables under their own
        // name.
        addDependencies("m" + num::formatInt(form->FieldId(calculated.field)),
                        calculated.record.formulas, treesOf(calculated.record));
    }
    for (const std::string& name : variableNames_) {
        const TKepletAdatok* variable = context_.FindNamedVariable(name);
        addDependencies(name, variable->formulas, treesOf(*variable));
    }
    // Page rules are taken from the file's records, so each target keeps the name as written; a
    // name repeated in the file is visited once per record.
    for (const AlgorithmRecord& record : content.records) {
        if (record.kind != Kind::PageRules) continue;
        const TKepletAdatok* rules = FindPageRules(record.name);
        if (rules != nullptr) addDependencies(record.name, rules->formulas, treesOf(*rules));
    }
    // Cycles are converted to names once, at load, for CyclesAtLoad.
    for (const auto& cycle : dependencies_.Cycles()) {
        std::vector<std::string> names;
        for (const DependencyMap::Id id : cycle) names.push_back(dependencies_.Name(id));
        cyclesAtLoad_.push_back(std::move(names));
    }

    // The fast-lookup indexes, over every compiled tree.
    std::vector<TKif*> trees;
    const auto collect = [&trees](TKepletAdatok& record) {
        for (auto& tree : record.expressions) {
            // Only non-null trees are collected, in the same group order as compilation.
            if (tree) trees.push_back(tree.get());
        }
    };
    for (TKepletAdatok& check : formChecks_) collect(check);
    for (auto& [name, rules] : fieldRules_) collect(rules);
    for (auto& [name, calculated] : calculated_) collect(calculated.record);
    for (const std::string& name : variableNames_) collect(*context_.FindNamedVariable(name));
    for (auto& [name, rules] : pageRules_) collect(rules);
    context_.Matrices().PrepareFastIndexes(trees);
}

void TAlgoritmus::addDependencies(const std::string& target,
                                  const std::vector<std::string>& formulas,
                                  const std::vector<const TKif*>& trees) {
    // Interned first, so every target appears in the map even when it refers to nothing.
    dependencies_.Intern(target);
    const std::string lower = text::toLower(target);
    // A target is a switch target when any of its formulas contains din_lap_kapcsol; this test is
    // case-sensitive.
    if (std::any_of(formulas.begin(), formulas.end(), [](const std::string& formula) {
            return formula.find("din_lap_kapcsol") != std::string::npos;
        })) {
        switchTargets_.push_back(lower);
    }
    // The field reference "m" + _ID of a special variable's field, by its _VID.
    const auto fieldReference = [this](std::string_view vid) -> std::optional<std::string> {
        // An unknown _VID is reported and yields no reference, so the caller adds no dependency.
        const auto field = context_.FindFieldByVid(vid);
        if (!field) {
            showError(W("A(z) ") + std::string(vid) + W(" adóazonosító NEM található !!!"));
            return std::nullopt;
        }
        return "m" + num::formatInt(context_.Form()->FieldId(*field));
    };
    // Prefixes are tested on the lower-cased name, but the _VID is cut from the original, so its
    // case is kept. Example: "$SUM_Abc" stores "$sum_abc" and looks up "Abc". Sum, first and
    // page-count targets return early without formula references.
    if (lower.starts_with("$sum_")) {
        if (const auto source = fieldReference(std::string_view(target).substr(5))) {
            sumTargets_.push_back(lower);
            sumSources_.push_back(text::toLower(*source));
            dependencies_.AddDependant(*source, lower);
        }
        return;
    }
    if (lower.starts_with("$first_")) {
        if (const auto source = fieldReference(std::string_view(target).substr(7))) {
            firstTargets_.push_back(lower);
            dependencies_.AddDependant(*source, lower);
        }
        return;
    }
    if (lower.starts_with("$lap_") || lower.starts_with("$osz_")) {
        pageCountTargets_.push_back(lower);
        if (lower.starts_with("$lap_")) {
            const std::size_t at = lower.find('@');
            // The _VID starts after the first '@', else after the first '_' from index 5 on, else
            // it is empty. Example: "$lap_3_abc" gives "abc", and "$lap_x@v12" gives "v12".
            const std::size_t second = lower.find('_', 5);
            const std::size_t start = at != std::string::npos       ? at + 1
                                      : second != std::string::npos ? second + 1
                                                                    : lower.size();
            const auto field = context_.FindFieldByVid(std::string_view(target).substr(start));
            // An unknown _VID here is not reported, and "$osz_" targets get no dependency at all.
            if (field)
                dependencies_.AddDependant("m" + num::formatInt(context_.Form()->FieldId(*field)),
                                           lower);
        }
        return;
    }
    if (lower.starts_with("$prev_")) {
        if (const auto source = fieldReference(std::string_view(target).substr(6))) {
            const std::string sourceLower = text::toLower(*source);
            // Only the first $prev_ target for each source field is recorded; later ones still
            // fall through to the formula references.
            if (std::find(prevSources_.begin(), prevSources_.end(), sourceLower) ==
                prevSources_.end()) {
                prevSources_.push_back(sourceLower);
                prevTargets_.push_back(lower);
            }
        }
    }
    // Formula references are added under the lower-cased target name.
    AddFormulaReferences(dependencies_, lower, formulas, trees, context_.Functions());
}

const TAlgoritmus::CalculatedField* TAlgoritmus::FindCalculatedField(int id) const {
    // The key is formatInt(id), so a record named "007" is never found by id 7.
    const auto found = calculated_.find(num::formatInt(id));
    return found == calculated_.end() ? nullptr : &found->second;
}

const TKepletAdatok* TAlgoritmus::FindFieldRules(int id) const {
    const auto found = fieldRules_.find(num::formatInt(id));
    return found == fieldRules_.end() ? nullptr : &found->second;
}

TKepletAdatok* TAlgoritmus::FindPageRules(std::string_view name) {
    // The lookup upper-cases the name, so matching ignores case.
    const auto found = pageRules_.find(text::toUpper(name));
    return found == pageRules_.end() ? nullptr : &found->second;
}

const std::vector<std::string>& TAlgoritmus::DynamicPageGroup(PageIndex page) const {
    // A page without groups gets this shared empty list, so the returned reference stays valid.
    static const std::vector<std::string> none;
    const auto found = pageGroups_.find(page);
    return found == pageGroups_.end() ? none : found->second.dynamicPage;
}

const std::vector<std::string>& TAlgoritmus::LastPageGroup(PageIndex page) const {
    static const std::vector<std::string> none;
    const auto found = pageGroups_.find(page);
    return found == pageGroups_.end() ? none : found->second.lastPage;
}

}  // namespace zeno::calc
