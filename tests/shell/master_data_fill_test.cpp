// The common items a new form takes from the registers: the order and append flags of the
// table, the account split, the empty masks and the site items of general mode.
#include "shell/master_data_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using text::W;

// "item=value" for each fill, "+" before "=" for an appended one; empty values left out.
std::vector<std::string> lines(const std::vector<CommonItemFill>& fills) {
    std::vector<std::string> out;
    for (const CommonItemFill& fill : fills)
        if (!fill.value.empty())
            out.push_back(text::toUtf8(fill.item) + (fill.append ? "+=" : "=") +
                          text::toUtf8(fill.value));
    return out;
}

// A sole trader (tipus 1) with both names and a three-group account. Its vpid is only the HU mask
// padded with spaces, so no VPID item is expected from it.
TTorzsAdat taxpayer() {
    TTorzsAdat t;
    t.tipus = 1;
    t.nev = W("Kis Éva");
    t.vnev = "Kis";
    t.knev = W("Éva");
    t.adoszam = "12345676-1-42";
    t.adoazonosito = "8000000016";
    t.cim = {"1065", "Budapest", W("Nagymező"), "utca", "3", "", "", "", "7"};
    t.levelezesi.kozt = W("postafiók");
    t.levelezesi.hazszam = "12";
    t.szamlaszam = "11773054-12345678-90123452";
    t.vpid = "HU" + std::string(10, ' ');
    t.regisztraciosSzam = "1234567896";
    t.engedelyszam = "HU123456";
    return t;
}

// The order is the name items, then the tax number with its dashes removed, then the address with
// every item after the postal code appended. Mailing items follow with an L prefix, then the
// account split into its first 8 digits and the other 16, then the further data and the adviser.
// Site items come last with a T prefix, and the site identifier fills the T licence-number item.
TEST(MasterDataFill, TaxpayerAdviserAndSiteInTableOrder) {
    const TTorzsAdat t = taxpayer();
    const TAdoTanacsado adviser{"Tanacsado", "A1", "B2"};
    TTelephelyTorzsAdat site;
    site.azonosito = "T-7";
    site.cim.irszam = "9000";
    site.cim.varos = W("Győr");

    EXPECT_EQ(lines(masterDataFill({&t, &adviser, &site, true})),
              (std::vector<std::string>{"Adózó neve=Kis Éva",
                                        "Vezetékneve=Kis",
                                        "Keresztneve=Éva",
                                        "Adózó adószáma=12345676142",
                                        "Adózó adóazonosító jele=8000000016",
                                        "Irányítószám=1065",
                                        "Település+=Budapest",
                                        "Közterület neve+=Nagymező",
                                        "Közterület jellege+=utca",
                                        "Házszám+=3",
                                        "Ajtó+=7",
                                        "L Közterület jellege+=postafiók",
                                        "L Házszám+=12",
                                        "Pénzintézet-azonosító=11773054",
                                        "Számla-azonosító=1234567890123452",
                                        "Regisztrációs szám=1234567896",
                                        "Engedélyszám=HU123456",
                                        "Adótanácsadó neve=Tanacsado",
                                        "Adótanácsadó azonosítószáma=A1",
                                        "Adótanácsadó bizonyítvány=B2",
                                        "T Irányítószám=9000",
                                        "T Település+=Győr",
                                        "T Engedélyszám+=T-7"}));
}

TEST(MasterDataFill, AccountsAndGeneralModeItems) {
    TTorzsAdat t = taxpayer();
    // A two-group account with a trailing dash gives only its second group, 12000014, as the
    // account item.
    t.szamlaszam = "11773054-12000014-";
    t.vpid = "HU0123456788";
    TTelephelyTorzsAdat site;
    site.cim.varos = "Eger";
    // With the last flag true (general mode), the VPID and the site items are filled.
    const auto general = lines(masterDataFill({&t, nullptr, &site, true}));
    EXPECT_NE(std::find(general.begin(), general.end(), "Számla-azonosító=12000014"),
              general.end());
    EXPECT_NE(std::find(general.begin(), general.end(), "VPID=HU0123456788"), general.end());

    // Authority mode: no further data, no site.
    const auto authority = lines(masterDataFill({&t, nullptr, &site, false}));
    for (const std::string& line : authority) {
        EXPECT_FALSE(line.starts_with("VPID") || line.starts_with("T ") ||
                     line.starts_with("Regisztr"))
            << line;
    }
    // No account stored: neither account item, not even an empty one.
    t.szamlaszam.clear();
    // The fills are read directly, not through lines(), so an account item with an empty value
    // would also be caught here.
    for (const CommonItemFill& fill : masterDataFill({&t, nullptr, nullptr, false}))
        EXPECT_NE(fill.item, W("Pénzintézet-azonosító"));
    // A default input with no taxpayer yields no fills at all.
    EXPECT_TRUE(masterDataFill({}).empty());
}

}  // namespace
}  // namespace zeno::shell
