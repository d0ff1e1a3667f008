// What the window "Kontroll állomány létrehozása " shows and enables, decided without widgets:
// the accepted control descriptions (the damaged ones reported once), the tax numbers of the
// saved data files of the chosen form type, the taxpayer's name and the output names of the
// chosen tax number, the data-file rows, and the request OK hands to the export.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "housekeeping/control_export.h"

namespace zeno::housekeeping {

struct ControlDataRow {
    std::filesystem::path file;
    std::string taxNumber;  // as shown
    std::string name;       // the taxpayer's name
    std::string info;       // "Információ": what the return concerns (Vonatkozik)
    std::string saved;      // "Elmentve"
    std::string remark;     // "Megjegyzés"
};

class ControlExportModel {
  public:
    // `descriptionFiles`: the template folder's "*.kvf", or the one description of the template
    // the program was started on. `dataFolder` holds the saved data files.
    ControlExportModel(std::vector<std::filesystem::path> descriptionFiles,
                       std::filesystem::path dataFolder, std::filesystem::path controlFolder);

    // The descriptions of a template folder ("*.kvf", in name order), or, for a template given
    // on the command line, its "<base>.kvf" when it exists.
    static std::vector<std::filesystem::path> descriptionFiles(
        const std::filesystem::path& templateFolder,
        const std::optional<std::filesystem::path>& startTemplate);

    // The damaged descriptions' messages, in file order (shown once when the window opens).
    const std::vector<std::string>& damagedMessages() const { return damaged_; }
    // The form types of the accepted descriptions: the form combo.
    std::vector<std::string> formTypes() const;
    const std::filesystem::path& controlFolder() const { return controlFolder_; }

    void chooseFormType(std::size_t index);
    std::optional<std::size_t> formType() const { return formType_; }
    // The distinct, non-empty tax numbers of the form type's data files, as shown.
    const std::vector<std::string>& taxNumbers() const { return taxNumbers_; }

    void chooseTaxNumber(std::size_t index);
    // "Az adozó neve : " and the name; empty before a tax number is chosen.
    std::string taxpayerText() const;
    // The output file names, three spaces apart.
    std::string outputNamesText() const;
    // The data files of the chosen tax number.
    const std::vector<ControlDataRow>& rows() const { return rows_; }

    bool okEnabled() const { return taxNumber_.has_value(); }
    // "EgyDATból" = 0: several rows may be chosen, and all are chosen at first.
    bool multiSelection() const;

    // The question asked when the first output exists; nullopt when it does not.
    std::optional<std::string> overwriteQuestion() const;
    // The export of the chosen rows (indexes into rows()).
    ControlExportRequest request(const std::vector<std::size_t>& chosen,
                                 const LocalDateTime& clock) const;

  private:
    struct Loaded {
        std::filesystem::path file;
        ControlDescription description;
    };
    const ControlDescription* description() const;

    std::vector<Loaded> descriptions_;
    std::vector<std::string> damaged_;
    std::filesystem::path dataFolder_;
    std::filesystem::path controlFolder_;
    std::optional<std::size_t> formType_;
    std::vector<ControlDataRow> allRows_;  // of the form type
    std::vector<std::string> taxNumbers_;
    std::optional<std::size_t> taxNumber_;
    std::vector<ControlDataRow> rows_;
};

}  // namespace zeno::housekeeping
