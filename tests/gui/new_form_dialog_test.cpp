/*
 * Exercises the new-form dialog over a two-form catalogue. The OK button follows the typed name
 * and the drop-down, a chosen entry becomes a request with form id, template path and master-data
 * choices, and cancel leaves no request. It also covers the variant that shows the form list alone
 * and the two master-data layouts: tax adviser in the authority mode, sites of the chosen taxpayer
 * in the general mode.
 */
#include "shell/ui/new_form_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/text_codec.h"
#include "shell_gui_support.h"

namespace zeno::shell {
namespace {

using text::W;

// Each path is the form id, a '$' and the template path the request should carry.
InstalledForms installed() {
    InstalledForms f;
    f.formIds = {"0601", "06SZJA"};
    f.paths = {"0601$/bev/0601.bev", "06SZJA$/bev/06szja.bev"};
    return f;
}

TEST(NewFormDialog, OkFollowsTheTypedNameAndTheDropDown) {
    const InstalledForms forms = installed();
    // false selects the authority mode, whose second list holds advisers.
    const NewFormChoice choice(forms, false);
    RecordingInteraction ui;
    TfrmNewForm dialog(choice, ui);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Kérem válasszon nyomtatványt !"));
    // The list starts on the first installed form, so OK is already possible.
    EXPECT_EQ(dialog.formList()->currentText(), QStringLiteral("0601"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());

    dialog.formList()->setEditText(QStringLiteral("06S"));
    // A typed prefix alone is no exact name, so OK turns off.
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    // dropDownChanged makes the dialog check the typed text again, and a name beginning with "06S"
    // turns OK back on.
    emit static_cast<DropDownComboBox*>(dialog.formList())->dropDownChanged();
    EXPECT_TRUE(dialog.okButton()->isEnabled());  // a name begins with it
    dialog.formList()->setEditText(QStringLiteral("06SZJA"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());

    dialog.okButton()->click();
    ASSERT_TRUE(dialog.request());
    EXPECT_EQ(dialog.request()->formId, "06SZJA");
    // The template path is the part after the '$': "06SZJA$/bev/06szja.bev" gives
    // "/bev/06szja.bev".
    EXPECT_EQ(dialog.request()->templatePath, std::filesystem::path("/bev/06szja.bev"));
    // No taxpayer was chosen, so the request carries none.
    EXPECT_FALSE(dialog.request()->taxpayer);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(NewFormDialog, EmptyFormVariantShowsTheFormListAlone) {
    const InstalledForms forms = installed();
    const NewFormChoice choice(forms, false);
    RecordingInteraction ui;
    TfrmNewForm dialog(choice, ui);
    // Hides the master-data lists and their labels and shrinks the dialog to 132 pixels.
    dialog.showFormListOnly();
    dialog.show();
    // Each of the four widgets still exists and is only hidden.
    for (const char* name : {"taxpayers", "advisers", "taxpayersLabel", "secondListLabel"}) {
        auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_FALSE(widget->isVisible()) << name;
    }
    EXPECT_TRUE(dialog.formList()->isVisible());
    EXPECT_EQ(dialog.height(), 132);
    dialog.okButton()->click();
    ASSERT_TRUE(dialog.request());
    // With nothing typed or picked, OK takes the first form.
    EXPECT_EQ(dialog.request()->formId, "0601");
}

TEST(NewFormDialog, APrefixIsNoFormAndCancelResets) {
    const InstalledForms forms = installed();
    const NewFormChoice choice(forms, false);
    RecordingInteraction ui;
    TfrmNewForm dialog(choice, ui);
    dialog.formList()->setEditText(QStringLiteral("06S"));
    // The prefix turns OK on, but OK still finds no form with that exact name.
    emit static_cast<DropDownComboBox*>(dialog.formList())->dropDownChanged();
    dialog.okButton()->click();
    EXPECT_FALSE(dialog.request());
    // It warns instead of making a request.
    EXPECT_EQ(ui.texts("warning"),
              std::vector<std::string>{W("A keresett nyomtatvány nem található!")});

    // A second dialog on the same choice: cancel leaves no request and puts the list back on the
    // first form.
    TfrmNewForm second(choice, ui);
    second.formList()->setCurrentIndex(1);
    second.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    EXPECT_FALSE(second.request());
    EXPECT_EQ(second.formList()->currentText(), QStringLiteral("0601"));
    EXPECT_EQ(second.result(), QDialog::Rejected);
}

// The second list depends on the mode. In the authority mode it lists advisers; in the general
// mode it lists the sites of the chosen taxpayer, fetched through the site source.
TEST(NewFormDialog, MasterDataListsAreWired) {
    const InstalledForms forms = installed();
    RecordingInteraction ui;

    const NewFormChoice authority(forms, false);
    TfrmNewForm dialog(authority, ui);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("secondListLabel"))->text(),
              QString::fromUtf8("Adótanácsadó :"));
    dialog.setTaxpayers({W("Kiss Ágnes  (12345678241)")});
    dialog.setAdvisers({"Dr. Tanácsadó"});
    auto* taxpayers = dialog.findChild<QComboBox*>(QStringLiteral("taxpayers"));
    EXPECT_EQ(taxpayers->itemText(0), QString::fromUtf8("Kiss Ágnes  (12345678241)"));
    taxpayers->setCurrentIndex(0);
    dialog.findChild<QComboBox*>(QStringLiteral("advisers"))->setCurrentIndex(0);
    dialog.okButton()->click();
    ASSERT_TRUE(dialog.request());
    // Both choices come back as indexes into the lists given to the dialog.
    EXPECT_EQ(dialog.request()->taxpayer, 0u);
    EXPECT_EQ(dialog.request()->adviser, 0u);

    // General mode: the sites of the chosen taxpayer take the advisers' place.
    const NewFormChoice general(forms, true);
    TfrmNewForm generalDialog(general, ui);
    EXPECT_EQ(generalDialog.findChild<QLabel*>(QStringLiteral("secondListLabel"))->text(),
              QStringLiteral("Telephely :"));
    // Called with the taxpayer's index; each call here returns one site named after that index.
    generalDialog.setSiteSource([](std::size_t taxpayer) {
        return std::vector<std::string>{"telephely " + std::to_string(taxpayer)};
    });
    generalDialog.setTaxpayers({"A", "B"});
    auto* sites = generalDialog.findChild<QComboBox*>(QStringLiteral("sites"));
    // Filling the taxpayers alone does not fill the sites.
    EXPECT_EQ(sites->count(), 0);
    generalDialog.findChild<QComboBox*>(QStringLiteral("taxpayers"))->setCurrentIndex(1);
    // Choosing taxpayer 1 asks the source for its sites and shows the one returned.
    ASSERT_EQ(sites->count(), 1);
    EXPECT_EQ(sites->itemText(0), QStringLiteral("telephely 1"));
}

}  // namespace
}  // namespace zeno::shell
