// The XML check's windows offscreen: the check window's counters, remaining time and views, its
// close asking "Megszakítja a betöltést?" (a yes cancels, a no goes on), and the file dialog's
// OK enabled only once a file is chosen.
#include "submission/ui/xml_check_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "gui_test_support.h"
#include "submission/ui/xml_file_dialog.h"

namespace zeno::submission::ui {
namespace {

// isHidden is used rather than isVisible because the window is never shown, so every label would
// count as invisible. isHidden reflects only an explicit hide, which is how the views switch.
bool showsLabel(const QWidget& window, const QString& text) {
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->text() == text && !label->isHidden()) return true;
    return false;
}

TEST(XmlCheckWindow, ShowsTheCountersAndTheViews) {
    XmlCheckWindow window;
    window.start(1000);
    // The three counter labels show the last three arguments: 3 processed, 1 bad, 2 good.
    window.advance(250, 3, 1, 2);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("XML file formai és tartalmi ellenőrzése"));
    EXPECT_TRUE(showsLabel(window, QString::fromUtf8("Feldolgozva : 3 db")));
    EXPECT_TRUE(showsLabel(window, QString::fromUtf8("Hibás : 1 db")));
    EXPECT_TRUE(showsLabel(window, QString::fromUtf8("Jó : 2 db")));
    EXPECT_TRUE(showsLabel(window, QString::fromUtf8("Megszakításhoz zárja be az ablakot!")));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // The validating view retitles the window and hides the counters, and validating(false) brings
    // them back.
    window.validating(true);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("XML formai ellenőrzése XSD szerint"));
    EXPECT_FALSE(showsLabel(window, QString::fromUtf8("Feldolgozva : 3 db")));
    window.validating(false);
    EXPECT_TRUE(showsLabel(window, QString::fromUtf8("Feldolgozva : 3 db")));
    // A quarter done in 10 s: 30 s left.
    EXPECT_EQ(XmlCheckWindow::remainingText(std::chrono::seconds(10), 250, 1000), "00:00:30");
    // A third done in an hour leaves two hours.
    EXPECT_EQ(XmlCheckWindow::remainingText(std::chrono::hours(1), 1, 3), "02:00:00");
    // With nothing done yet, the remaining time reads zero instead of dividing by zero.
    EXPECT_EQ(XmlCheckWindow::remainingText(std::chrono::seconds(1), 0, 1000), "00:00:00");
}

TEST(XmlCheckWindow, ClosingAsksAndOnlyAYesCancels) {
    XmlCheckWindow window;
    window.start(1000);
    // No comes first on the same window: it leaves the window not cancelled, so the second close
    // asks again and Yes then cancels.
    for (const auto& [button, cancels] :
         {std::pair{QMessageBox::No, false}, std::pair{QMessageBox::Yes, true}}) {
        QString asked;
        gui_test::onModal([&asked, button = button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            asked = box->text();
            // button() picks the standard button by role, not by its translated text.
            box->button(button)->click();
        });
        window.close();
        EXPECT_EQ(asked, QString::fromUtf8("Megszakítja a betöltést?"));
        EXPECT_EQ(window.cancelled(), cancels);
    }
}

TEST(XmlFileDialog, OkWaitsForAFile) {
    XmlFileDialog dialog;
    QPushButton* ok = nullptr;
    // The OK button is found by its text, since it has no object name here.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == "OK") ok = button;
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("XML file ellenőrzése"));
    EXPECT_FALSE(ok->isEnabled());
    // Choosing a file enables OK, and file() returns the same path.
    dialog.setFile("/tmp/havi.xml");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.file(), std::filesystem::path("/tmp/havi.xml"));
}

}  // namespace
}  // namespace zeno::submission::ui
