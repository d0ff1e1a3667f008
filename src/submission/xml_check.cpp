/*
 * Checks a form-data XML file in one forward pass through XmlLineReader, with CheckRun holding all
 * state of that pass. After the first two lines and an optional schema validation, the first
 * instance is loaded once to capture the main form, each following sub-form instance is loaded,
 * checked and reported as its own block, the main form is loaded again last, and repeated employee
 * tax ids are reported at the end. A stop ends the pass early; the report file and XmlCheckResult
 * are the only output.
 */
#include "submission/xml_check.h"

#include <fstream>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"
#include "submission/form_data_xml_reader.h"
#include "submission/form_families.h"
#include "submission/pairing.h"
#include "submission/schema_validator.h"
#include "submission/xml_check_instance.h"
#include "submission/xml_check_scan.h"
#include "xmldoc/xml_document.h"

namespace zeno::submission {
namespace {

using text::W;

// Any report line starting this way marks the whole result severe, whichever step produced it.
bool isSevere(std::string_view line) {
    return line.starts_with(W("Súlyos hiba"));
}

bool containsText(std::string_view line, std::string_view part) {
    return line.find(part) != std::string_view::npos;
}

// One run of the check over one file.
class CheckRun {
  public:
    CheckRun(XmlCheckDriver& driver, const XmlCheckSettings& settings,
             const std::filesystem::path& file, XmlCheckProgress* progress, Interaction* ui)
        : driver_(driver),
          settings_(settings),
          file_(file),
          progress_(progress),
          ui_(ui),
          reader_(file),
          loader_(driver, settings.generalMode) {}

    XmlCheckResult run();

  private:
    // The next non-empty line; false (the run stopped) at the end of the file or a cap.
    bool fetch(std::string& line);
    std::string lineTooLongMessage() const;
    void add(std::string line);
    void stop(std::string line) {
        add(std::move(line));
        stopped_ = true;
    }
    bool cancelled();
    bool checkLayoutStart();
    void validate();
    void processInstances();
    // Collects the lines of one instance after its "<nyomtatvany>" line into `chunk`.
    bool collectInstance(const std::string& first, std::string& chunk);
    void processInstance(const std::string& chunk, InstancePass pass);
    void findDuplicates();
    // Writes the instance's lines into the report and counts them.
    void endInstance();

    XmlCheckDriver& driver_;
    const XmlCheckSettings& settings_;
    std::filesystem::path file_;
    XmlCheckProgress* progress_;
    Interaction* ui_;
    XmlLineReader reader_;
    InstanceLoader loader_;
    std::ofstream report_;
    XmlCheckResult result_;
    std::vector<std::string> lines_;  // the current instance's report lines
    bool stopped_ = false;
    std::string firstLine_;  // the declaration the instances are parsed under
    bool utf8_ = false;
    std::vector<std::string> employeeIds_;
};

// The line the reader stopped at is the one after the last it gave.
std::string CheckRun::lineTooLongMessage() const {
    return W("Súlyos hiba! A(z) ") + num::formatInt(reader_.lineNumber() + 1) +
           W(". sor hosszabb 1 MiB-nál!");
}

// Lines of only spaces and tabs are skipped; a file end or an over-long line stops the run with a
// severe line, so callers simply return on false.
bool CheckRun::fetch(std::string& line) {
    for (;;) {
        switch (reader_.next(line)) {
            case XmlLineReader::Read::End:
                stop(W("Súlyos hiba! Túl korai a file vége!"));
                return false;
            case XmlLineReader::Read::TooLong:
                stop(lineTooLongMessage());
                return false;
            case XmlLineReader::Read::Line:
                if (line.find_first_not_of(" \t") != std::string::npos) return true;
        }
    }
}

void CheckRun::add(std::string line) {
    if (isSevere(line)) result_.severe = true;
    lines_.push_back(std::move(line));
}

// Cancellation latches: once the window reports it, the window is not asked again; with no window
// nothing is cancelled this way.
bool CheckRun::cancelled() {
    if (!result_.cancelled && progress_ != nullptr && progress_->cancelled())
        result_.cancelled = true;
    return result_.cancelled;
}

// An instance without lines writes nothing, so lastInstanceLines keeps the count of the last
// instance that had any. Each block ends in an empty line and is flushed.
void CheckRun::endInstance() {
    if (lines_.empty()) return;
    for (const std::string& line : lines_) report_ << text::toUtf8(line) << '\n';
    report_ << '\n';
    report_.flush();
    result_.errorLines += static_cast<int>(lines_.size());
    result_.lastInstanceLines = static_cast<int>(lines_.size());
    lines_.clear();
}

bool CheckRun::checkLayoutStart() {
    std::string line;
    if (!fetch(line)) return false;
    std::string encoding;
    if (std::string error = checkFirstLine(line, &encoding); !error.empty()) {
        stop(std::move(error));
        return false;
    }
    // The declared encoding arrives in lower case, so only "utf-8" makes instances be converted.
    utf8_ = encoding == "utf-8";
    // The instances are parsed in Windows-1250 whatever the file declares.
    firstLine_ = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>";
    if (!fetch(line)) return false;
    if (std::string error = checkSecondLine(line, settings_.formNamespace); !error.empty()) {
        stop(std::move(error));
        return false;
    }
    return true;
}

void CheckRun::validate() {
    SchemaValidator validator;
    const ReadResult loaded = validator.loadSchema(settings_.schemaFile, settings_.formNamespace);
    if (!loaded.ok) {
        stop(W("Súlyos hiba! XML formai ellenőrzése során fellépett hiba:"));
        add(loaded.message);
        return;
    }
    bool shrunk = false;
    validator.onProgress = [&](long line) {
        if (!shrunk && line > 1000 && progress_ != nullptr) {
            progress_->validating(true);
            shrunk = true;
        }
        return !cancelled();
    };
    const ValidationResult checked = validator.validate(file_);
    if (shrunk) progress_->validating(false);
    if (checked.cancelled || cancelled()) {
        result_.cancelled = true;
        return;
    }
    if (!checked.ok || !checked.valid) {
        stop(W("Súlyos hiba! XML formai ellenőrzése során fellépett hiba:"));
        if (!checked.ok) add(checked.message);
        for (const std::string& message : checked.messages) add(message);
    }
}

// The chunk starts with the fixed declaration so each instance parses as a document of its own.
// The loop ends on the first line holding the closing tag, possibly `first` itself; blank lines
// are kept here, unlike in fetch. The size check counts the newline, so the chunk never exceeds
// kXmlCheckInstanceLimit.
bool CheckRun::collectInstance(const std::string& first, std::string& chunk) {
    chunk = firstLine_;
    chunk += '\n';
    chunk += first;
    std::string line = first;
    while (!containsText(line, "</nyomtatvany>")) {
        switch (reader_.next(line)) {
            case XmlLineReader::Read::End:
                stop(W("Súlyos hiba! Hiányzó \"</nyomtatvany>\" tag!"));
                return false;
            case XmlLineReader::Read::TooLong:
                stop(lineTooLongMessage());
                return false;
            case XmlLineReader::Read::Line:
                break;
        }
        if (chunk.size() + line.size() + 1 > kXmlCheckInstanceLimit) {
            stop(W("Súlyos hiba! Egy nyomtatvány hosszabb 64 MiB-nál!"));
            return false;
        }
        chunk += '\n';
        chunk += line;
    }
    return true;
}

// Each instance adds to processed and to exactly one of erroneous and good. A UTF-8 instance that
// cannot be converted is a severe stop. Employee ids are recorded only on the sub-form pass, for
// findDuplicates.
void CheckRun::processInstance(const std::string& chunk, InstancePass pass) {
    ++result_.processed;
    std::string converted;
    if (utf8_) {
        std::string error;
        std::optional<std::string> cp1250 = instanceToCp1250(chunk, error);
        if (!cp1250) {
            ++result_.erroneous;
            stop(std::move(error));
            return;
        }
        converted = std::move(*cp1250);
    }
    InstanceOutcome outcome = loader_.load(utf8_ ? converted : chunk, pass);
    if (outcome.stop) stopped_ = true;
    if (pass == InstancePass::Sub && !outcome.employeeTaxId.empty())
        employeeIds_.push_back(outcome.employeeTaxId);
    if (outcome.lines.empty()) {
        ++result_.good;
        return;
    }
    ++result_.erroneous;
    for (std::string& line : outcome.lines) add(std::move(line));
}

void CheckRun::processInstances() {
    std::string line;
    if (!fetch(line)) return;
    // An optional <zeno> block before the first instance is skipped up to its closing line.
    if (containsText(line, "<zeno>")) {
        while (!containsText(line, "</zeno>")) {
            if (!fetch(line)) return;
        }
        if (!fetch(line)) return;
    }
    if (!containsText(line, "<nyomtatvany>")) {
        stop(W("Súlyos hiba! Hiányzó \"<nyomtatvany>\" tag!"));
        return;
    }
    // Totals are cleared once, before the first instance, and not again between the passes.
    driver_.totals().ClearTotals();
    std::string mainChunk;
    if (!collectInstance(line, mainChunk)) return;
    processInstance(mainChunk, InstancePass::Capture);
    result_.mainFormId = loader_.mainFormId();
    // A capture that stops the run keeps its lines and counts; run writes them at its end.
    if (stopped_) return;
    // The first pass only captures the main form's values.
    lines_.clear();
    // The capture's severe flag and counters are reset too, so the main form is counted once, by
    // the Main pass.
    result_.severe = false;
    result_.processed = result_.erroneous = result_.good = 0;
    std::string chunk;
    for (;;) {
        // Cancel is checked once per instance, before its first line is read.
        if (cancelled() || !fetch(line)) return;
        if (containsText(line, "</nyomtatvanyok>")) break;
        if (!containsText(line, "<nyomtatvany>")) {
            stop(W("Súlyos hiba! Hiányzó \"<nyomtatvany>\" vagy \"</nyomtatvanyok>\" tag!"));
            return;
        }
        if (!collectInstance(line, chunk)) return;
        processInstance(chunk, InstancePass::Sub);
        endInstance();
        if (progress_ != nullptr)
            progress_->advance(reader_.position(), result_.processed, result_.erroneous,
                               result_.good);
        if (stopped_) return;
    }
    // The closing tag must end its line and be the file's last line; anything after it is severe.
    const std::size_t end =
        line.find("</nyomtatvanyok>") + std::string_view("</nyomtatvanyok>").size();
    if (line.find_first_not_of(" \t", end) != std::string::npos) {
        stop(W("Súlyos hiba! Felesleges karakter(ek) a \"</nyomtatvanyok>\" tag után!"));
        return;
    }
    if (!reader_.atEnd()) {
        stop(W("Súlyos hiba! Felesleges sor(ok) a \"</nyomtatvanyok>\" tag után!"));
        return;
    }
    // The main form is checked after every sub-form was loaded, as the report's last block before
    // the duplicates.
    processInstance(mainChunk, InstancePass::Main);
    endInstance();
    if (!stopped_) findDuplicates();
}

// Each repeated id is reported once, at its first place. Example: ids A, B, A count A=2, B=1; the
// first A is reported and its count set to 0, so the second A is skipped, giving duplicates 1 and
// erroneous one higher.
void CheckRun::findDuplicates() {
    std::unordered_map<std::string, int> seen;
    seen.reserve(employeeIds_.size());
    for (const std::string& id : employeeIds_) ++seen[id];
    for (const std::string& id : employeeIds_) {
        auto found = seen.find(id);
        if (found->second < 2) continue;
        found->second = 0;
        add(W("Súlyos hiba! Ugyanaz az <adoazonosito> értéke több alnyomtatványban: ") + id);
        ++result_.duplicates;
        ++result_.erroneous;
    }
    endInstance();
}

// Only an unopenable file or an unwritable report returns with ok false and a message; every other
// ending, cancel and stop included, is a verdict with ok true.
XmlCheckResult CheckRun::run() {
    result_.report = xmlCheckReportOf(file_);
    if (!reader_.isOpen()) {
        result_.message = W("A(z) ") + files::textFromPath(file_) + W(" file nem található !");
        return result_;
    }
    report_.open(result_.report, std::ios::binary | std::ios::trunc);
    if (!report_) {
        result_.message =
            W("A(z) ") + files::textFromPath(result_.report) + W(" file nem írható !");
        return result_;
    }
    for (const char* header :
         {"Az alábbiakban az \"Adóügyi_azonosító=\" után található szöveg ",
          "táblázatban lévő mező esetén a mező sorát és oszlopát jelenti ",
          "(pl. D61: 61.sor, \"d\". oszlop), nem táblázatban lévő mező esetén pedig ",
          "a mező tartalmára utal (pl. adószám). ", "",
          "Az angol nyelvű hibaüzenetek az xml file szerkezeti hibájára utalnak.",
          "A hiba pontos helyét a sor (line) és oszlop (column) értékek adják meg.", ""})
        report_ << header << '\n';
    std::error_code ignored;
    // A size the filesystem cannot report is not treated as an error; the error code is dropped.
    if (progress_ != nullptr) progress_->start(std::filesystem::file_size(file_, ignored));
    const bool withSchema = std::filesystem::exists(settings_.schemaFile);
    if (!withSchema && ui_ != nullptr) ui_->warning(missingSchemaWarning(settings_.schemaFile));
    if (checkLayoutStart()) {
        if (withSchema) validate();
        if (!stopped_ && !result_.cancelled) processInstances();
    }
    // A cancelled run writes none of its pending lines.
    if (result_.cancelled) lines_.clear();
    endInstance();
    result_.ok = true;
    result_.passed = !result_.cancelled && !stopped_ && !result_.severe && result_.erroneous == 0 &&
                     result_.duplicates == 0;
    return result_;
}

}  // namespace

// The suffix is appended to the full name: "a.xml" gives "a.xml-hiba.txt".
std::filesystem::path xmlCheckReportOf(const std::filesystem::path& xmlFile) {
    std::filesystem::path report = xmlFile;
    report += "-hiba.txt";
    return report;
}

std::string missingSchemaWarning(const std::filesystem::path& schemaFile) {
    return W("Hiányzik a \"") + files::textFromPath(schemaFile) +
           W("\" file, az XML séma szerinti ellenőrzés így nem biztosított!\rKérem telepítse "
             "újra az ZENO-et!");
}

XmlCheckResult CheckXmlFile(XmlCheckDriver& driver, const XmlCheckSettings& settings,
                            const std::filesystem::path& xmlFile, XmlCheckProgress* progress,
                            Interaction* ui) {
    return CheckRun(driver, settings, xmlFile, progress, ui).run();
}

}  // namespace zeno::submission
