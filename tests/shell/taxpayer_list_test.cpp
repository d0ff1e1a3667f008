// The list page's model: the "Név" text, sorting by byte order, header clicks that reverse, the
// selection kept across a re-sort; and the street-type table.
#include "shell/taxpayer_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using text::W;

TTorzsAdat taxpayer(std::string key, std::string name, std::string town) {
    TTorzsAdat t;
    t.adoszam = std::move(key);
    t.nev = std::move(name);
    t.cim.irszam = "1000";
    t.cim.varos = std::move(town);
    return t;
}

std::vector<std::string> keys(const TaxpayerListModel& model) {
    std::vector<std::string> out;
    for (std::size_t row = 0; row < model.rowCount(); ++row)
        out.push_back(model.cell(row, TaxpayerListModel::KeyColumn));
    return out;
}

TEST(TaxpayerListModel, SortsByNameThenByAClickedColumnKeepingTheSelection) {
    // Byte order: "Z" before "a", "á" (0xE1) after both.
    const std::vector<TTorzsAdat> taxpayers = {taxpayer("3", W("ábel"), "Eger"),
                                               taxpayer("1", "adam", "Pecs"),
                                               taxpayer("2", "Zoltan", "Gyor")};
    TaxpayerListModel model;
    model.reset(taxpayers);
    EXPECT_EQ(keys(model), (std::vector<std::string>{"2", "1", "3"}));
    EXPECT_EQ(model.cell(0, TaxpayerListModel::NameColumn), "Zoltan 1000 Gyor   ");
    EXPECT_FALSE(model.selectedRow());

    model.selectRow(2);  // "3"
    model.clickHeader(TaxpayerListModel::KeyColumn);
    EXPECT_EQ(keys(model), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(model.ascending());
    EXPECT_EQ(model.selectedRow(), 2u);
    model.clickHeader(TaxpayerListModel::KeyColumn);
    EXPECT_EQ(keys(model), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_FALSE(model.ascending());
    EXPECT_EQ(model.selectedRow(), 0u);
    EXPECT_EQ(model.record(0), 0u);

    // Showing the dialog again sorts by name, ascending.
    model.reset(taxpayers);
    EXPECT_EQ(model.sortColumn(), TaxpayerListModel::NameColumn);
    EXPECT_EQ(keys(model), (std::vector<std::string>{"2", "1", "3"}));
}

TEST(StreetTypes, FixedTableFoundWithoutRegardToCase) {
    EXPECT_EQ(kStreetTypes.front(), std::string("utca"));
    EXPECT_EQ(kStreetTypes.back(), std::string("zug"));
    EXPECT_EQ(streetTypeIndex(W("POSTAFIÓK")), 7u);
    EXPECT_EQ(streetTypeIndex(W("Hegyhát dűlő")), 63u);
    EXPECT_FALSE(streetTypeIndex("utcaa"));
}

}  // namespace
}  // namespace zeno::shell
