// The copy of created control files ("Kontroll állományok másolása"): the summaries (".kif") of
// the control folder as rows, filtered by tax number and form type, and the copy of the output
// files a chosen summary lists into a target folder. Only files lying directly in the control
// folder are copied: any other line of a summary is a failed copy.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zeno::housekeeping {

struct ControlSummary {
    std::filesystem::path file;
    std::string taxNumber;  // Windows-1250
    std::string formType;
    std::string records;  // of the main output file
    std::string created;
    std::vector<std::string> outputs;  // the listed paths, as written
};

class ControlCopyModel {
  public:
    // Reads every ".kif" of the control folder (in name order).
    explicit ControlCopyModel(std::filesystem::path controlFolder);

    bool empty() const { return summaries_.empty(); }
    // "Ön még nem készített kontroll mentést !!!"
    static std::string noSummaryMessage();

    // The filter combos: a blank entry (all), then the distinct values in order of appearance.
    std::vector<std::string> taxNumberFilter() const;
    std::vector<std::string> formTypeFilter() const;
    // The summaries the filters let through (an empty filter lets every value through).
    std::vector<const ControlSummary*> visible(const std::string& taxNumber,
                                               const std::string& formType) const;

    // Copies the outputs of the chosen summaries into `target`; the message to show: an error
    // per failed file, or the success text when every copy succeeded.
    struct CopyResult {
        bool ok = false;
        std::vector<std::string> errors;  // "Hiba történt a(z) <file> file másolásakor !!! "
        std::string message;              // the success text, when ok
    };
    CopyResult copy(const std::vector<const ControlSummary*>& chosen,
                    const std::filesystem::path& target) const;
    // "Nincs kijelölve egy sor sem !!!"
    static std::string nothingChosenMessage();

  private:
    std::filesystem::path folder_;
    std::vector<ControlSummary> summaries_;
};

}  // namespace zeno::housekeeping
