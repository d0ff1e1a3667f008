// "Beállítások" offscreen: the rows the model places, the mask emptied when unticked even after
// "&Mégsem", "Beállítás" running the mask dialog, and "&Ok" leaving the ticks in the model.
#include "shell/ui/settings_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/interaction.h"

namespace zeno::shell {
namespace {

TEST(SettingsDialog, RowsMaskAndOk) {
    UserOptions options;
    options.FileMaszk = "13";
    options.digitalis_alairas = false;
    options.digitalis_alairas_kvt = "/tmp";
    RecordingInteraction ui;
    {
        // This combination of flags gives no Homebanking or Update row, and each placed row's box
        // sits at the model's top coordinate.
        SettingsModel model(options, true, false, false);
        TfrmBeallitasok dialog(options, model, ui);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Beállítások"));
        EXPECT_EQ(dialog.box(SettingsRow::Homebanking), nullptr);
        EXPECT_EQ(dialog.box(SettingsRow::Update), nullptr);
        for (const auto& placed : model.rows()) EXPECT_EQ(dialog.box(placed.row)->y(), placed.top);
        EXPECT_FALSE(dialog.findChild<QLineEdit*>(QStringLiteral("folder"))->isEnabled());
        auto* mask = dialog.findChild<QPushButton*>(QStringLiteral("mask"));
        EXPECT_TRUE(mask->isEnabled());
        bool ran = false;
        // Replaces the real mask dialog. It edits the options in place, so FileMaszk goes from
        // "13" to "31".
        dialog.runMaskDialog = [&ran](UserOptions& target) {
            ran = true;
            target.FileMaszk = "31";
        };
        mask->click();
        EXPECT_TRUE(ran);
        EXPECT_EQ(options.FileMaszk, "31");
        // Unticking the mask row disables its button and empties FileMaszk at once, and "&Mégsem"
        // does not restore it.
        dialog.box(SettingsRow::FileMask)->setChecked(false);
        EXPECT_FALSE(mask->isEnabled());
        dialog.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        EXPECT_EQ(options.FileMaszk, "");  // emptied at once, kept after "&Mégsem"
    }
    // With the other flags, Homebanking gets a box, while the mask box and the proxy button are
    // disabled.
    SettingsModel model(options, false, true, true);
    TfrmBeallitasok dialog(options, model, ui);
    EXPECT_NE(dialog.box(SettingsRow::Homebanking), nullptr);
    EXPECT_FALSE(dialog.box(SettingsRow::FileMask)->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("proxy"))->isEnabled());
    dialog.box(SettingsRow::CalcOn)->setChecked(true);
    dialog.box(SettingsRow::Signature)->setChecked(true);
    // "&Ok" writes the ticks into model.values. The folder comes from digitalis_alairas_kvt,
    // "/tmp", and only apply reports that calculation was switched on.
    dialog.findChild<QPushButton*>(QStringLiteral("ok"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(model.values.CalcOn);
    EXPECT_TRUE(model.values.Signature);
    EXPECT_EQ(model.values.signatureFolder, "/tmp");
    EXPECT_TRUE(model.apply(options).calcSwitchedOn);
}

}  // namespace
}  // namespace zeno::shell
