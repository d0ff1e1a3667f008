/*
 * Builds the rows of the control-copy screen from the ".kif" summaries of one folder and copies
 * the output files those summaries list. The constructor scans the folder once, sorts the matching
 * names and reads each file through controlLines. It keeps the first four lines as tax number,
 * form type, record count and creation stamp, and the rest as output paths. The filter lists and
 * visible() only read that stored vector, so the pointers visible() returns stay valid while the
 * model lives. copy() takes such pointers and checks every listed path against the folder before
 * copying it.
 */
#include "housekeeping/control_copy.h"

#include <algorithm>
#include <system_error>

#include "housekeeping/control_description.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "shell/folders.h"

namespace zeno::housekeeping {

namespace fs = std::filesystem;

namespace {

// The blank entry goes first so that the combo's first row means "all". Example: tax numbers "A",
// "B", "A" give {"", "A", "B"}. A summary whose value is blank matches the leading entry and adds
// no second blank.
std::vector<std::string> withBlankFirst(const std::vector<ControlSummary>& summaries,
                                        std::string ControlSummary::*member) {
    std::vector<std::string> values{std::string()};
    for (const ControlSummary& s : summaries) {
        if (std::find(values.begin(), values.end(), s.*member) == values.end())
            values.push_back(s.*member);
    }
    return values;
}

}  // namespace

ControlCopyModel::ControlCopyModel(fs::path controlFolder) : folder_(std::move(controlFolder)) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code form never throws: a missing or unreadable folder leaves the model empty, and
    // an error part way through ends the scan with the files found so far.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The suffix is compared without regard to case. The name must be longer than four
        // characters, so a file named just ".kif" is skipped.
        if (name.size() > 4 && text::equalsIgnoreCase(name.substr(name.size() - 4), ".kif"))
            files.push_back(it->path());
    }
    // Sorting the paths makes the rows come out in name order, whatever order the directory yields
    // them in.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const ReadValue<std::string> bytes = files::readFile(file, kMaxControlDescriptionBytes);
        // An unreadable file, or one with fewer than the four fixed lines, is passed over without
        // a message.
        if (!bytes.ok) continue;
        const std::vector<std::string_view> lines = controlLines(bytes.value);
        if (lines.size() < 4) continue;
        ControlSummary summary{file,
                               std::string(lines[0]),
                               std::string(lines[1]),
                               std::string(lines[2]),
                               std::string(lines[3]),
                               {}};
        // Every line after the fourth is an output path, kept exactly as written.
        for (std::size_t i = 4; i < lines.size(); ++i) summary.outputs.emplace_back(lines[i]);
        summaries_.push_back(std::move(summary));
    }
}

std::string ControlCopyModel::noSummaryMessage() {
    return text::W("Ön még nem készített kontroll mentést !!!");
}

std::string ControlCopyModel::nothingChosenMessage() {
    return text::W("Nincs kijelölve egy sor sem !!!");
}

std::vector<std::string> ControlCopyModel::taxNumberFilter() const {
    return withBlankFirst(summaries_, &ControlSummary::taxNumber);
}

std::vector<std::string> ControlCopyModel::formTypeFilter() const {
    return withBlankFirst(summaries_, &ControlSummary::formType);
}

std::vector<const ControlSummary*> ControlCopyModel::visible(const std::string& taxNumber,
                                                             const std::string& formType) const {
    std::vector<const ControlSummary*> rows;
    for (const ControlSummary& s : summaries_) {
        // An empty filter value passes every summary.
        if ((taxNumber.empty() || s.taxNumber == taxNumber) &&
            (formType.empty() || s.formType == formType))
            rows.push_back(&s);
    }
    return rows;
}

ControlCopyModel::CopyResult ControlCopyModel::copy(
    const std::vector<const ControlSummary*>& chosen, const fs::path& target) const {
    CopyResult result;
    for (const ControlSummary* summary : chosen) {
        for (const std::string& line : summary->outputs) {
            const fs::path file = files::pathFromText(line);
            std::string error;
            // The checks run in order: a line with no file name, or one lying outside the control
            // folder, is never copied and counts as a failure. Only the file name is kept in the
            // target path.
            const bool copied =
                file.has_filename() && shell::liesIn(file, folder_) &&
                files::copyFileKeepTime(file, target / file.filename(), true, &error);
            if (!copied) {
                result.errors.push_back(text::W("Hiba történt a(z) ") + line +
                                        text::W(" file másolásakor !!! "));
            }
        }
    }
    // Success means no line failed. A choice with no outputs, or an empty choice, therefore counts
    // as ok and gets the success text.
    result.ok = result.errors.empty();
    if (result.ok) {
        result.message = text::W("               A másolás megtörtént !!!             ");
    }
    return result;
}

}  // namespace zeno::housekeeping
