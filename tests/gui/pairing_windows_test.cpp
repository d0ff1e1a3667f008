// The pairing window and the "XML file generálás" window, offscreen, on a form session over a
// program folder with 0608A and 0608M: the main form's values as shown, the rows sorted by the
// employee's identifier with their marks kept across a sort, the count, "&OK" writing the exact
// pairing file or removing it, a duplicate identifier keeping the window open until "&Mégsem",
// the error view, the box about pairings that changed, and a generation run cancelled by closing
// its window, which writes nothing.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "shell/form_session.h"
#include "shell/pairing_program.h"
#include "shell_gui_support.h"
#include "submission/form_data_xml.h"
#include "submission/pairing_choice.h"
#include "submission/ui/generation_window.h"
#include "submission/ui/pairing_window.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using gui_test::clickNamed;
using submission::ui::Tfrm0608set;
using text::W;

QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

class PairingWindows : public test::PairingProgram {
  protected:
    void SetUp() override {
        PairingProgram::SetUp();
        writeMain({{7560, "Minta Kft"}, {7559, "12345678212"}});
        writeSub("m1.dat", "Kiss Anna", "8123456791", "100000");
        writeSub("m2.dat", "Nagy Bela", "8123456789", "2500");
        writeSub("m3.dat", "Abel Eva", "8123456790", "7");
    }
    void writeMain(std::vector<std::pair<std::uint16_t, std::string>> values) {
        writeData("a.dat", "0608A", std::move(values));
    }

    // Opens the main form and its pairing window (shown, not modal, so the test drives it).
    Tfrm0608set& openWindow() {
        if (!session().isOpen()) {
            EXPECT_TRUE(openMain());
        }
        choice = session().pairingChoice();
        EXPECT_NE(choice, nullptr);
        window = std::make_unique<Tfrm0608set>(*choice);
        window->show();
        return *window;
    }
    QTreeWidget& list() { return *window->findChild<QTreeWidget*>(QStringLiteral("clbox")); }
    QString label(const char* name) {
        return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // The employee identifiers of the rows, "*" before a checked one.
    std::vector<std::string> rows() {
        std::vector<std::string> shown;
        for (int i = 0; i < list().topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list().topLevelItem(i);
            shown.push_back((item->checkState(0) == Qt::Checked ? "*" : "") +
                            item->text(1).toStdString());
        }
        return shown;
    }
    void check(int row) { list().topLevelItem(row)->setCheckState(0, Qt::Checked); }

    std::unique_ptr<submission::PairingChoice> choice;
    std::unique_ptr<Tfrm0608set> window;
};

TEST_F(PairingWindows, ShowsTheMainFormAndSortedRowsAndWritesThePairingOnOk) {
    Tfrm0608set& w = openWindow();
    EXPECT_EQ(w.windowTitle(), q("Nyomtatványok összerendelése (08, 081K, 082, 083, 084)"));
    EXPECT_EQ(label("key0"), q("12345678-2-12"));
    EXPECT_EQ(label("key1"), q("Minta Kft"));
    EXPECT_EQ(label("key3"), q("2006.01.01 - 2006.01.31"));
    EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("lbHelyesbites"))->isVisible());
    EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("lbHiba"))->isVisible());
    EXPECT_EQ(list().headerItem()->text(1), q("Adóazonosító"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"8123456789", "8123456790", "8123456791"}));
    EXPECT_EQ(label("count"), q("0"));

    check(0);
    check(2);
    EXPECT_EQ(label("count"), q("2"));
    // "Név" sorts by the employee's name; the marks go with their rows.
    list().header()->sectionClicked(2);
    EXPECT_EQ(rows(), (std::vector<std::string>{"8123456790", "*8123456791", "*8123456789"}));
    list().header()->sectionClicked(3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"8123456790", "*8123456791", "*8123456789"}));

    clickNamed(&w, "ok");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(zeno::test::readFile(data / "a.sel"), "m1.dat\r\nm2.dat\r\n");
    EXPECT_EQ(session().subFormTotal("9310"), "102500");
    EXPECT_TRUE(session().viewParts().form.fieldById(7559)->props().RO);

    // Shown again: the paired rows are checked; nothing checked removes the file.
    openWindow();
    EXPECT_EQ(rows(), (std::vector<std::string>{"*8123456789", "8123456790", "*8123456791"}));
    clickNamed(window.get(), "all");
    EXPECT_EQ(label("count"), q("3"));
    clickNamed(window.get(), "none");
    EXPECT_EQ(label("count"), q("0"));
    clickNamed(window.get(), "ok");
    EXPECT_FALSE(fs::exists(data / "a.sel"));
    EXPECT_EQ(session().subFormTotal("9310"), "0");
    EXPECT_FALSE(session().viewParts().form.fieldById(7559)->props().RO);
    EXPECT_TRUE(ui.texts("error").empty());
}

TEST_F(PairingWindows, ADuplicateKeepsTheWindowOpenUntilMegsem) {
    writeSub("m4.dat", "Masik Anna", "8123456789", "1");
    Tfrm0608set& w = openWindow();
    clickNamed(&w, "all");
    // The close box runs the duplicate check.
    w.close();
    EXPECT_TRUE(w.isVisible());
    clickNamed(&w, "ok");
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(fs::exists(data / "a.sel"));
    const std::string duplicate = W("A következő adóazonosító többször szerepel: 8123456789");
    EXPECT_EQ(ui.texts("error"), (std::vector<std::string>{duplicate, duplicate}));
    // After a failed "&OK" even a list without duplicates closes only by a button.
    clickNamed(&w, "none");
    w.close();
    EXPECT_TRUE(w.isVisible());
    clickNamed(&w, "cancel");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(fs::exists(data / "a.sel"));
}

TEST_F(PairingWindows, TheErrorViewAndThePairingsThatChanged) {
    zeno::test::writeFile(data / "a.sel", "m1.dat\r\nm2.dat\r\n");
    // m2 now belongs to another period: its file is there, but it is no longer a candidate.
    writeData("m2.dat", "0608M",
              {{7559, "12345678212"}, {7572, "20050101"}, {7573, "20050131"}, {9296, "1"}});
    ASSERT_TRUE(openMain());
    ui.clear();
    openWindow();
    EXPECT_EQ(ui.texts("error"),
              std::vector<std::string>{W("A legutolsó kijelölés óta összesen 1 darab bevallás "
                                         "megváltozott (törölve vagy archiválva lett)!")});
    EXPECT_EQ(rows(), (std::vector<std::string>{"8123456790", "*8123456791"}));
    window->close();
    choice.reset();
    window.reset();
    session().closeForm();
    session_.reset();

    // Without the tax number: the error label, no list; "&OK" removes the pairing.
    writeMain({{7560, "Minta Kft"}});
    Tfrm0608set& w = openWindow();
    const auto* error = w.findChild<QLabel*>(QStringLiteral("lbHiba"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), q("Az adószámot vagy az adóazonosítót meg kell adnia!\n"));
    EXPECT_FALSE(list().isVisible());
    clickNamed(&w, "ok");
    EXPECT_FALSE(fs::exists(data / "a.sel"));
}

TEST_F(PairingWindows, AnUnsavedMainFormHasNoWindow) {
    ASSERT_TRUE(session().newForm(folder / "bev" / "0608A.bev"));
    EXPECT_TRUE(session().displayedState().pairingMainForm);
    EXPECT_EQ(session().pairingChoice(), nullptr);
    EXPECT_EQ(
        ui.texts("information"),
        std::vector<std::string>{W("         Kérem először mentse el a nyomtatványt!       ")});
    session().closeForm();
    ASSERT_TRUE(session().newForm(folder / "bev" / "0608M.bev"));
    EXPECT_FALSE(session().displayedState().pairingMainForm);
}

// The progress of the run as the window shows it, and closing the window before the third
// block: the question answered yes stops the run, nothing is written.
TEST_F(PairingWindows, ClosingTheGenerationWindowCancelsTheRun) {
    zeno::test::writeFile(data / "a.sel", "m1.dat\r\nm2.dat\r\nm3.dat\r\n");
    ASSERT_TRUE(openMain());
    const std::string ns = "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01";
    submission::ui::TfrmGen0608XML generation(ui);
    EXPECT_EQ(generation.windowTitle(), q("XML file generálás"));
    const auto* processed = generation.findChild<QLabel*>(QStringLiteral("processed"));
    const auto* bar = generation.findChild<QProgressBar*>(QStringLiteral("progress"));

    const submission::GenerationResult done =
        generation.run([&](submission::GenerationProgress& progress) {
            return session().exportFormDataXml(data / "all.xml", ns, std::nullopt, &progress);
        });
    ASSERT_TRUE(done.ok) << text::toUtf8(done.message);
    EXPECT_EQ(bar->maximum(), 4);
    EXPECT_EQ(bar->value(), 4);
    EXPECT_EQ(processed->text(), q("3 db"));
    EXPECT_FALSE(generation.isVisible());

    // A progress that closes the window before block 3.
    class Closing : public submission::GenerationProgress {
      public:
        explicit Closing(submission::ui::TfrmGen0608XML& w) : w_(w) {}
        void start(int maximum) override { w_.start(maximum); }
        void advance(int written) override {
            if (written == 2) w_.close();
            w_.advance(written);
        }
        bool cancelled() override { return w_.cancelled(); }

      private:
        submission::ui::TfrmGen0608XML& w_;
    };
    ui.addAnswer("igen");
    const submission::GenerationResult stopped =
        generation.run([&](submission::GenerationProgress&) {
            Closing closing(generation);
            return session().exportFormDataXml(data / "cut.xml", ns, std::nullopt, &closing);
        });
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(ui.texts("question"), std::vector<std::string>{W("Megszakítja a betöltést?")});
    EXPECT_FALSE(fs::exists(data / "cut.xml"));
    EXPECT_EQ(session().formId(), "0608A");
}

}  // namespace
}  // namespace zeno::shell
