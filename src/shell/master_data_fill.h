// What a new form takes from the registers: the (common item, value, append) list for the chosen
// taxpayer, adviser and, in general mode, site, in the order the new-form table fills them.
// FormSession::newForm applies the list through fillCommonItem; empty values are left in the list
// and skipped there, an empty mask or an account that is not stored is left out here.
#pragma once

#include <string>
#include <vector>

#include "shell/master_data.h"
#include "shell/new_form_choice.h"

namespace zeno::shell {

struct CommonItemFill {
    std::string item;   // the common item's name (Windows-1250)
    std::string value;  // Windows-1250
    bool append = false;
};

struct MasterDataChoice {
    const TTorzsAdat* taxpayer = nullptr;
    const TAdoTanacsado* adviser = nullptr;
    const TTelephelyTorzsAdat* site = nullptr;
    bool generalMode = false;
};

std::vector<CommonItemFill> masterDataFill(const MasterDataChoice& choice);

// A list of the new-form dialog: its rows sorted byte by byte, and for each row the index of its
// record in the register, so that a chosen row maps back to its record.
struct MasterDataRows {
    std::vector<std::string> rows;
    std::vector<std::size_t> records;
};
// Taxpayers as name + "  (" + key + ")"; advisers by name; the sites of one taxpayer by
// identifier (records index MasterData::sites()).
MasterDataRows taxpayerRows(const MasterData& registers);
MasterDataRows adviserRows(const MasterData& registers);
MasterDataRows siteRows(const MasterData& registers, std::size_t taxpayer);

// The records chosen in the new-form dialog (row indexes of the lists above).
MasterDataChoice chosenMasterData(const MasterData& registers, const NewFormRequest& request,
                                  bool generalMode);

}  // namespace zeno::shell
