/*
 * Exercises the mask dialog, which is built from a digit string. Each digit names one mask entry:
 * the chosen list shows them in mask order, the available list holds the rest, and mask() reads
 * the digits back from the chosen list. Buttons are driven by selecting rows and clicking. Double
 * clicks are driven by emitting the list's own signal.
 */
#include "form/ui/file_mask_dialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace zeno::form {
namespace {

// Item texts in row order, so a whole list can be compared at once.
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int row = 0; row < list->count(); ++row) out << list->item(row)->text();
    return out;
}

// Clears first, so only the given rows end up selected.
void select(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (const int row : rows) list->item(row)->setSelected(true);
}

// Matches the caption exactly, mnemonic ampersand included; the first match wins, and nullptr
// means none.
QPushButton* button(const QDialog& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == text) return b;
    }
    return nullptr;
}

TEST(FileMaskDialog, OpensWithTheMaskAndMovesParts) {
    TfrmMaszk dialog("13");
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("File maszk beállítása"));
    EXPECT_EQ(texts(dialog.chosenList()),
              QStringList({QString::fromUtf8("nyomtatvány azonosító"),
                           QString::fromUtf8("név (cégnév vagy személynév)")}));
    EXPECT_EQ(texts(dialog.availableList()),
              QStringList({QString::fromUtf8("adószám vagy adóazonosítójel"),
                           QString::fromUtf8("bevallási időszak kezdete"),
                           QString::fromUtf8("bevallási időszak vége")}));
    // With nothing selected, choosing and reordering are all off.
    EXPECT_FALSE(dialog.chooseButton()->isEnabled());
    EXPECT_FALSE(dialog.upButton()->isEnabled());
    EXPECT_FALSE(dialog.downButton()->isEnabled());

    // Available rows 0 and 2 carry digits 2 and 5, so choosing both appends them in row order:
    // "13" becomes "1325", and one entry is left behind.
    select(dialog.availableList(), {0, 2});
    EXPECT_TRUE(dialog.chooseButton()->isEnabled());
    QTest::mouseClick(dialog.chooseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.mask(), "1325");
    EXPECT_EQ(dialog.availableList()->count(), 1);

    // Fel and Le: one chosen entry that can move.
    select(dialog.chosenList(), {3});
    // Row 3 is the last chosen entry, "5", so it can go up but not down.
    EXPECT_TRUE(dialog.upButton()->isEnabled());
    EXPECT_FALSE(dialog.downButton()->isEnabled());
    QTest::mouseClick(dialog.upButton(), Qt::LeftButton);
    // Moving up swaps it with its neighbour: "1325" becomes "1352".
    EXPECT_EQ(dialog.mask(), "1352");
    EXPECT_TRUE(dialog.chosenList()->item(2)->isSelected());  // the moved entry stays selected
    // After the move it sits at row 2 of four, so down is possible again.
    EXPECT_TRUE(dialog.downButton()->isEnabled());
    select(dialog.chosenList(), {0, 1});
    // With two rows selected, reordering is off while unchoosing stays possible.
    EXPECT_FALSE(dialog.upButton()->isEnabled());
    EXPECT_FALSE(dialog.downButton()->isEnabled());
    EXPECT_TRUE(dialog.unchooseButton()->isEnabled());
    QTest::mouseClick(dialog.unchooseButton(), Qt::LeftButton);
    // Unchoosing rows 0 and 1 takes out "1" and "3" and leaves "52".
    EXPECT_EQ(dialog.mask(), "52");

    // A double click moves the entry across.
    emit dialog.chosenList()->itemDoubleClicked(dialog.chosenList()->item(0));
    // Chosen row 0 holds "5"; sending it back leaves "2".
    EXPECT_EQ(dialog.mask(), "2");
    emit dialog.availableList()->itemDoubleClicked(dialog.availableList()->item(0));
    // Available row 0 holds digit 1 at this point, and it is appended after the 2.
    EXPECT_EQ(dialog.mask(), "21");
}

TEST(FileMaskDialog, OkAcceptsAndCancelRejects) {
    TfrmMaszk dialog("51");
    QPushButton* ok = button(dialog, QString::fromUtf8("&OK"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(button(dialog, QString::fromUtf8("&Mégsem")), nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK accepts and leaves the mask as it was given.
    EXPECT_EQ(dialog.mask(), "51");

    TfrmMaszk other("1");
    QTest::mouseClick(button(other, QString::fromUtf8("&Mégsem")), Qt::LeftButton);
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace zeno::form
