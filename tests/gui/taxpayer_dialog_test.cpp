// "Törzsadatok kezelése" offscreen over a temporary program folder: the list page sorted and
// re-sorted, the edit page by kind, a refused "&Ok" with its message and focus, the
// tax-identifier question, a store and a delete with their files, and in general mode the site
// panels (a new site stored, a cancelled one never written).
#include "shell/ui/taxpayer_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <string>

#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;

class TaxpayerDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MasterData data(folder.path());
        ASSERT_TRUE(data.load().ok);
        TTorzsAdat b;
        b.nev = "Beta";
        b.adoszam = "23456787-1-42";
        TTorzsAdat a;
        a.tipus = 2;
        a.vnev = "Alfa";
        a.knev = "Anna";
        a.nev = "Alfa Anna";
        a.adoazonosito = "8111111118";
        data.taxpayers() = {b, a};
        TTelephelyTorzsAdat site;
        site.OwnerKey = "23456787-1-42";
        site.azonosito = "T1";
        site.cim.varos = "Eger";
        data.sites() = {site};
        ASSERT_TRUE(data.saveTaxpayers().ok);
        ASSERT_TRUE(data.saveSites().ok);
        ASSERT_TRUE(registers.load().ok);
    }

    void click(QWidget& dialog, const char* name) {
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    static void type(QLineEdit* edit, const char* utf8) { edit->setText(QString::fromUtf8(utf8)); }
    std::string sitesOnDisk() const { return test::readFile(folder / kSiteFile); }

    test::TempDir folder;
    MasterData registers{folder.path()};
};

TEST_F(TaxpayerDialogTest, ListSortsAndAuthorityModeStoresWithoutTabs) {
    RecordingInteraction ui({"nem"});
    TfrmTorzsAdatok dialog(registers, false, ui);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Törzsadatok kezelése"));
    auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("grid"));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("8111111118"));  // "Alfa" before "Beta"
    grid->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("23456787-1-42"));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("envelope"))->isEnabled());

    // A new company: the name is missing first, then a tax number another taxpayer has.
    click(dialog, "new");
    ASSERT_TRUE(dialog.editing());
    EXPECT_FALSE(dialog.edit("adoazonosito")->isVisible());
    type(dialog.edit("adoszam"), "23456787-1-42");
    click(dialog, "ok");
    ASSERT_FALSE(ui.records().empty());
    EXPECT_EQ(ui.records().back().text, W("A cég nevét ki kell töltenie !"));
    EXPECT_EQ(dialog.focusWidget(), dialog.edit("nev"));
    type(dialog.edit("nev"), "Gamma Kft.");
    click(dialog, "ok");
    EXPECT_EQ(ui.records().back().text,
              W("A(z) Beta-nél is ez az adószám szerepel, kérem írja be a jó adószámot !"));
    EXPECT_EQ(dialog.focusWidget(), dialog.edit("adoszam"));
    type(dialog.edit("adoszam"), "12345676-1-42");
    dialog.streetType("kozt")->setCurrentIndex(7);
    click(dialog, "ok");
    EXPECT_FALSE(dialog.editing());
    EXPECT_TRUE(dialog.changed());
    ASSERT_EQ(registers.taxpayers().size(), 3u);
    EXPECT_EQ(registers.taxpayers()[2].nev, "Gamma Kft.");
    EXPECT_EQ(registers.taxpayers()[2].cim.kozt, W("postafiók"));
    EXPECT_EQ(grid->rowCount(), 3);

    // A private individual's identifier that fails its rule: "Nem" lets it stand.
    click(dialog, "new");
    dialog.findChild<QComboBox*>(QStringLiteral("tipus"))->setCurrentIndex(2);
    EXPECT_FALSE(dialog.edit("adoszam")->isVisible());
    type(dialog.edit("vnev"), "Kis");
    type(dialog.edit("knev"), "Éva");
    type(dialog.edit("adoazonosito"), "K-77");
    click(dialog, "ok");
    EXPECT_EQ(ui.records().back().kind, "question");
    ASSERT_EQ(registers.taxpayers().size(), 4u);
    EXPECT_EQ(registers.taxpayers()[3].nev, W("Kis Éva"));

    // Delete asks with the row's "Név" text; the sites go at once.
    RecordingInteraction yes({"igen"});
    TfrmTorzsAdatok again(registers, false, yes);
    auto* list = again.findChild<QTableWidget*>(QStringLiteral("grid"));
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->item(row, 0)->text() == QStringLiteral("23456787-1-42")) list->selectRow(row);
    click(again, "delete");
    EXPECT_EQ(yes.records().back().text.rfind(W("Biztosan törli a(z) Beta"), 0), 0u);
    EXPECT_EQ(registers.taxpayers().size(), 3u);
    EXPECT_EQ(sitesOnDisk(), "");
}

TEST_F(TaxpayerDialogTest, GeneralModeSitePanels) {
    RecordingInteraction ui;
    TfrmTorzsAdatok dialog(registers, true, ui);
    dialog.show();
    auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("grid"));
    grid->selectRow(1);  // Beta
    click(dialog, "modify");
    ASSERT_EQ(dialog.sitePanelIds().size(), 1u);
    EXPECT_EQ(dialog.sitePanelIds()[0]->text(), QStringLiteral("T1"));

    // "Új telephely", then "&Mégsem": the file stays as it was.
    const std::string before = sitesOnDisk();
    click(dialog, "newSite");
    ASSERT_EQ(dialog.sitePanelIds().size(), 2u);
    click(dialog, "cancel");
    EXPECT_EQ(sitesOnDisk(), before);

    // Again: an empty identifier is refused, then the site is stored under the owner.
    click(dialog, "modify");
    ASSERT_EQ(dialog.sitePanelIds().size(), 1u);
    click(dialog, "newSite");
    click(dialog, "ok");
    EXPECT_EQ(ui.records().back().text, W("Kérjük, töltse ki a telephely azonosítót!"));
    EXPECT_EQ(dialog.focusWidget(), dialog.sitePanelIds()[1]);
    type(dialog.sitePanelIds()[1], "T0");
    dialog.sitePanelIds()[1]
        ->parentWidget()
        ->findChild<QLineEdit*>(QStringLiteral("varos"))
        ->setText(QStringLiteral("Pápa"));
    click(dialog, "ok");
    EXPECT_FALSE(dialog.editing());
    EXPECT_NE(sitesOnDisk().find("[23456787-1-42=2]\r\ntelephely azonosito=T1"), std::string::npos);
    EXPECT_NE(sitesOnDisk().find("[23456787-1-42=1]\r\ntelephely azonosito=T0"), std::string::npos);
}

}  // namespace
}  // namespace zeno::shell
