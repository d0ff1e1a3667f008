// The comment dialog on its own, and the commands on an open form that the main window carries
// out itself: the comment (typed, saved with the data file, shown again after reopening) and the
// field-definition file. The program folder holds the demo return (Z0101) packed from its sources.
#include "shell/ui/comment_dialog.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

#include "form/data_file.h"
#include "platform/files.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/demo_program.h"
#include "shell/field_definition_csv.h"
#include "shell/form_session_p.h"
#include "shell/ui/main_window.h"
#include "shell_gui_support.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using namespace gui_test;
using text::W;
using C = Command;

QString q(const std::string& cp1250) {
    return QString::fromStdString(text::toUtf8(cp1250));
}

TEST(CommentDialog, CaptionPresetLimitAndSize) {
    TCommentDialog dialog(W("régi megjegyzés"));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Megjegyzés "));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("Ok"));
    EXPECT_EQ(dialog.cancelButton()->text(), QString::fromUtf8("Mégsem"));
    QLineEdit* edit = dialog.edit();
    EXPECT_EQ(edit->text(), QString::fromUtf8("régi megjegyzés"));
    EXPECT_EQ(edit->selectedText(), edit->text());

    // Typing (or pasting) replaces the selection; a text with a character Windows-1250 cannot
    // hold is refused, the rest is kept up to 255 characters.
    struct Case {
        QString typed;
        std::string expected;
    };
    const Case cases[] = {
        {QString::fromUtf8("Új ő€"), W("Új ő€")},
        {QString::fromUtf8("a✓b"), W("Új ő€")},  // refused: the text before stays
        {QString(300, QLatin1Char('x')), std::string(kMaxCommentLength, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        edit->selectAll();
        edit->insert(c.typed);
        EXPECT_EQ(dialog.comment(), c.expected);
    }

    // Sized in dialog units of its font.
    const QFontMetrics metrics(dialog.font());
    EXPECT_EQ(dialog.size(),
              QSize(180 * metrics.averageCharWidth() / 4, 63 * metrics.height() / 8));
}

class OpenFormCommandsTest : public ::testing::Test {
  protected:
    OpenFormCommandsTest() : store(root() / "user.reg", root() / "machine.reg") {
        startup.programFolder = root() / "prog";
        startup.ProgramVersion = "2.45.0";
        test::installDemoProgram(startup.programFolder, system);

        window = std::make_unique<TfrmMain>(startup, ShellServices{store, ui, system},
                                            std::vector<std::string>{});
        EXPECT_TRUE(window->create());
        window->show();
        onModal([](QWidget* dialog) { clickNamed(dialog, "ok"); });
        window->runCommand(C::NewForm);
        EXPECT_TRUE(window->session()->isOpen());
    }
    fs::path root() const { return dir.path().toStdString(); }
    form::TNY& form() { return window->session()->viewParts().form; }
    std::string comment() { return window->session()->comment(); }

    // Runs "Megjegyzés" and answers its dialog: `typed` replaces the text and "Ok" is pressed,
    // or nullopt presses "Mégsem". Answers the text the dialog showed first.
    QString runComment(const std::optional<QString>& typed) {
        QString shown;
        onModal([&shown, typed](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("comment"));
            if (edit == nullptr) {
                ADD_FAILURE() << "no comment box";
                dialog->close();
                return;
            }
            shown = edit->selectedText();
            if (typed) edit->insert(*typed);
            clickNamed(dialog, typed ? "ok" : "cancel");
        });
        window->runCommand(C::CommentButton);
        return shown;
    }

    QTemporaryDir dir;
    reg::Store store;
    OpeningInteraction ui;
    FixedSystemContext system;
    StartupState startup;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(OpenFormCommandsTest, CommentIsSavedAndShownAfterReopening) {
    ASSERT_TRUE(window->action(C::Comment)->isEnabled());
    const std::string before = window->session()->internals().dataFile().serialize().bytes;
    EXPECT_EQ(runComment(QString::fromUtf8("Első változat")), QString());
    EXPECT_EQ(comment(), W("Első változat"));
    EXPECT_FALSE(
        form::sameData(window->session()->internals().dataFile().serialize().bytes, before));

    form().setFieldValue(*form().fieldByVid("nev"), "Teszt Elek");
    form().setFieldValue(*form().fieldByVid("adoszam"), "12345678112");
    form().setFieldValue(*form().fieldByVid("adoazonosito"), "8123456789");
    window->runCommand(C::SaveForm);
    const fs::path file = window->session()->dataFilePath();
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::optional<form::BEVREC> header = form::readSummaryFile(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->DataRemark, W("Első változat"));

    ui.addAnswer("nem");
    window->runCommand(C::CloseForm);
    ASSERT_FALSE(window->session()->isOpen());

    // The open dialog lists the comment; the reopened form's comment box shows it, and
    // "Mégsem" keeps it.
    bool listed = false;
    onModal([&listed](QWidget* dialog) {
        auto* rows = dialog->findChild<QTreeWidget*>(QStringLiteral("rows"));
        if (rows != nullptr && rows->topLevelItemCount() == 1) {
            for (int c = 0; c < rows->columnCount(); ++c)
                listed =
                    listed || rows->topLevelItem(0)->text(c) == QString::fromUtf8("Első változat");
        }
        clickNamed(dialog, "ok");
    });
    window->runCommand(C::OpenForm);
    ASSERT_TRUE(window->session()->isOpen());
    EXPECT_TRUE(listed);
    EXPECT_EQ(runComment(std::nullopt), QString::fromUtf8("Első változat"));
    EXPECT_EQ(comment(), W("Első változat"));
    EXPECT_TRUE(ui.texts("error").empty()) << text::toUtf8(ui.texts("error").front());
}

TEST_F(OpenFormCommandsTest, FieldDefinitionFileOfTheOpenForm) {
    ASSERT_TRUE(window->action(C::FieldDefinitionCsv)->isEnabled());
    const fs::path target = root() / "mezok";
    ui.addAnswer(target.string());
    window->runCommand(C::FieldDefinitionCsv);
    const auto readBack = files::readFile(root() / "mezok.CSV");
    ASSERT_TRUE(readBack.ok);
    const std::string* written = &readBack.value;
    EXPECT_EQ(*written, text::toUtf8(fieldDefinitionCsv(form())));
    // The header and one line per field.
    EXPECT_EQ(std::count(written->begin(), written->end(), '\n'),
              static_cast<long>(form().AllFields().size()) + 1);
    EXPECT_EQ(written->rfind(std::string(kFieldDefinitionHeader) + "\r\nZ0101,", 0), 0u);
    const auto chooser = std::find_if(ui.records().begin(), ui.records().end(),
                                      [](const auto& r) { return r.kind == "chooser"; });
    ASSERT_NE(chooser, ui.records().end());
    EXPECT_EQ(chooser->caption, W("CSV állomány mentése"));
    EXPECT_EQ(q(chooser->text), QString::fromStdString(window->logic().folders().data.string()));
}

}  // namespace
}  // namespace zeno::shell
