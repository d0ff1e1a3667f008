// The adviser register's windows offscreen: the list with its buttons by content, new and
// modify through the data window with the engine's refusals in a plain message box, and the
// delete question.
#include "shell/ui/adviser_dialogs.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using text::W;

using Attempt = std::array<std::string, 3>;  // name, identifier, certificate (UTF-8)

// Types each attempt into the data window and presses "OK" until one is taken; answers what
// the window stored.
std::function<std::optional<TAdoTanacsado>(TfrmAdoTanacsadoAdatai&)> typing(
    std::vector<Attempt> attempts) {
    return [attempts](TfrmAdoTanacsadoAdatai& window) -> std::optional<TAdoTanacsado> {
        const char* names[] = {"neve", "azonosito", "bizonyitvany"};
        for (const Attempt& values : attempts) {
            for (std::size_t i = 0; i < 3; ++i)
                window.findChild<QLineEdit*>(QString::fromLatin1(names[i]))
                    ->setText(QString::fromUtf8(values[i].c_str()));
            window.findChild<QPushButton*>(QStringLiteral("ok"))->click();
            if (window.result() == QDialog::Accepted) return window.adviser();
        }
        return std::nullopt;
    };
}

TEST(AdviserDialogs, NewModifyAndDeleteChangeTheListInPlace) {
    std::vector<TAdoTanacsado> advisers;
    RecordingInteraction ui({"nem", "igen"});
    TfrmAdoTanacsadok dialog(advisers, ui);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Adótanácsadók kezelése"));
    auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("grid"));
    auto* modify = dialog.findChild<QPushButton*>(QStringLiteral("modify"));
    auto* remove = dialog.findChild<QPushButton*>(QStringLiteral("delete"));
    EXPECT_TRUE(grid->isHidden());
    EXPECT_FALSE(modify->isEnabled());
    EXPECT_FALSE(remove->isEnabled());

    // New: an empty name and then a taken identifier are refused with the focus kept on the
    // window, the third attempt is stored trimmed.
    dialog.runDataWindow = typing({{"A", " ID-1 ", "B1"}});
    dialog.findChild<QPushButton*>(QStringLiteral("new"))->click();
    dialog.runDataWindow = typing({{" ", "ID-2", ""}, {"Kő", "id-1", ""}, {"Kő", "ID-2", ""}});
    dialog.findChild<QPushButton*>(QStringLiteral("new"))->click();
    ASSERT_EQ(advisers.size(), 2u);
    EXPECT_EQ(advisers[0].azonosito, "ID-1");
    EXPECT_EQ(advisers[1].neve, W("Kő"));
    EXPECT_TRUE(dialog.changed());
    EXPECT_FALSE(grid->isHidden());
    EXPECT_EQ(grid->item(1, 1)->text(), QString::fromUtf8("Kő"));
    std::vector<std::string> shown;
    for (const auto& record : ui.records())
        if (record.kind == "information") shown.push_back(record.text);
    EXPECT_EQ(shown, (std::vector<std::string>{W("A név NEM lehet üres !"),
                                               W("Ilyen azonosítószám már van !")}));

    // Modify cannot move an adviser onto another's identifier either.
    grid->selectRow(0);
    dialog.runDataWindow = typing({{"A", "ID-2", ""}});
    modify->click();
    EXPECT_EQ(advisers[0].azonosito, "ID-1");

    // Delete asks; "Nem" keeps, "Igen" removes.
    grid->selectRow(1);
    remove->click();
    EXPECT_EQ(advisers.size(), 2u);
    remove->click();
    ASSERT_EQ(advisers.size(), 1u);
    EXPECT_EQ(ui.records().back().text, W("Biztosan törli a(z) Kő adótanácsadót ? "));
}

}  // namespace
}  // namespace zeno::shell
