/*
 * Tests two interaction front ends and the rules their dialogs share. ScriptedInteraction answers
 * prompts from a queue of answers, which can also come from ZENO_ANSWERS split at ';', and prints
 * every message as one line on stderr. RecordingInteraction records each call's kind, caption and
 * text without printing anything. Only calls that need an answer take one, in call order, and an
 * empty queue gives each call's fallback. The dialog tests check message-box layouts, line-end
 * handling for display, classification of shell-open targets, the initially selected item and
 * progress scaling.
 */
#include "platform/interaction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/interaction_rules.h"
#include "platform/text_codec.h"

namespace zeno {
namespace {

using testing::ElementsAre;
using text::W;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
  public:
    // The old value is saved before the change so the destructor can restore it. A null value
    // means the variable is unset for the scope.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // A variable that did not exist before is removed again rather than left set to an empty
    // value.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    // Copies are deleted so that each saved value is restored exactly once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    // nullopt records that the variable was unset when the scope began.
    std::optional<std::string> old_;
};

// Matching ignores case, accented letters included, and accepts unaccented and English forms.
// Cancel is given only for YesNoCancel. An unknown, empty or missing answer gives No for both
// button sets.
TEST(ScriptedInteraction, QuestionAnswers) {
    struct Case {
        std::optional<std::string> answer;
        Buttons buttons;
        Answer expected;
    };
    const std::vector<Case> cases = {
        {"igen", Buttons::YesNo, Answer::Yes},
        {"IGEN", Buttons::YesNo, Answer::Yes},
        {"yes", Buttons::YesNoCancel, Answer::Yes},
        {"Nem", Buttons::YesNoCancel, Answer::No},
        {"no", Buttons::YesNo, Answer::No},
        {"mégsem", Buttons::YesNoCancel, Answer::Cancel},
        {"MÉGSEM", Buttons::YesNoCancel, Answer::Cancel},
        {"megsem", Buttons::YesNoCancel, Answer::Cancel},
        {"cancel", Buttons::YesNoCancel, Answer::Cancel},
        {"mégsem", Buttons::YesNo, Answer::No},  // a Yes/No question has no Cancel
        {"talán", Buttons::YesNoCancel, Answer::No},
        {"", Buttons::YesNo, Answer::No},
        {std::nullopt, Buttons::YesNo, Answer::No},
        {std::nullopt, Buttons::YesNoCancel, Answer::No},
    };
    for (const Case& c : cases) {
        // A fresh object per case keeps the queue to at most this case's answer and records() to
        // this single call.
        RecordingInteraction ui;
        if (c.answer) ui.addAnswer(*c.answer);
        EXPECT_EQ(ui.question(W("Kívánja az adatokat menteni?"), c.buttons), c.expected)
            << c.answer.value_or("(none)");
        ASSERT_EQ(ui.records().size(), 1u);
        EXPECT_EQ(ui.records()[0].kind, "question");
        EXPECT_EQ(ui.records()[0].caption, W("Kérdés"));
        EXPECT_EQ(ui.records()[0].text, W("Kívánja az adatokat menteni?"));
    }
}

// notice without a check box, choose with an empty list, error and showWait take no answer. So "1"
// reaches the notice with a check box, "nem" the question, "2" the choice and the path the folder
// chooser.
TEST(ScriptedInteraction, AnswersAreTakenInOrderOnlyByCallsThatNeedOne) {
    RecordingInteraction ui({"1", "nem", "2", "/tmp/adat"});
    Notice plain;
    plain.caption = W("Figyelem !");
    plain.paragraphs = {"egy"};
    EXPECT_FALSE(ui.notice(plain));  // no check box: takes no answer
    Choice none;
    EXPECT_EQ(ui.choose(none), std::nullopt);  // empty list: takes no answer
    ui.error("x");
    ui.showWait("y");

    Notice withBox = plain;
    withBox.checkBoxText = W("Többet ne jelenjen meg ez az üzenet");
    EXPECT_TRUE(ui.notice(withBox));                          // "1"
    EXPECT_EQ(ui.question("q", Buttons::YesNo), Answer::No);  // "nem"
    Choice three;
    three.items = {"a", "b", "c"};
    EXPECT_EQ(ui.choose(three), 2u);  // "2"
    EXPECT_EQ(ui.chooseFolder("t", "/"), "/tmp/adat");
    // The queue is empty now.
    EXPECT_EQ(ui.question("q", Buttons::YesNoCancel), Answer::No);
    EXPECT_FALSE(ui.notice(withBox));
    EXPECT_EQ(ui.chooseFolder("t", "/"), std::nullopt);
}

TEST(ScriptedInteraction, NoticeCheckBox) {
    struct Case {
        std::optional<std::string> answer;
        bool ticked;
    };
    const std::vector<Case> cases = {
        {"1", true}, {"0", false}, {"igen", false}, {"", false}, {std::nullopt, false}};
    // Only "1" ticks the box; "igen", "0", an empty answer or no answer leave it clear. The
    // recorded text joins title and paragraphs with "\r".
    for (const Case& c : cases) {
        RecordingInteraction ui;
        if (c.answer) ui.addAnswer(*c.answer);
        Notice n;
        n.caption = W("Figyelmeztetés");
        n.title = W("Figyelem!");
        n.paragraphs = {W("A Java titkosító nem működőképes!"), W("Második bekezdés")};
        n.checkBoxText = W("Többet ne jelenjen meg ez az üzenet");
        EXPECT_EQ(ui.notice(n), c.ticked) << c.answer.value_or("(none)");
        ASSERT_EQ(ui.records().size(), 1u);
        EXPECT_EQ(ui.records()[0].kind, "notice");
        EXPECT_EQ(ui.records()[0].caption, W("Figyelmeztetés"));
        EXPECT_EQ(ui.records()[0].text, W("Figyelem!") + "\r" +
                                            W("A Java titkosító nem működőképes!") + "\r" +
                                            W("Második bekezdés"));
    }
}

TEST(ScriptedInteraction, ChoiceAnswers) {
    struct Case {
        std::optional<std::string> answer;
        std::size_t preselected;
        std::optional<std::size_t> expected;
    };
    // An answer picks an item either by index in range or by exact, case-sensitive item text. An
    // answer that matches nothing gives nullopt. Only a missing answer falls back to the
    // preselected item, or to the first item when the preselection is out of range.
    const std::vector<Case> cases = {
        {"0", 1, 0u},
        {"2", 0, 2u},
        {"Egyéb szervezet", 0, 1u},  // exact item text (UTF-8)
        {"egyéb szervezet", 0, std::nullopt},
        {"3", 0, std::nullopt},  // no such index
        {"-1", 0, std::nullopt},
        {"", 0, std::nullopt},
        {std::nullopt, 2, 2u},  // no answer: the preselected item
        {std::nullopt, 7, 0u},  // preselection outside the list: the first
    };
    for (const Case& c : cases) {
        RecordingInteraction ui;
        if (c.answer) ui.addAnswer(*c.answer);
        Choice choice;
        choice.caption = W("Választás");
        choice.prompt = W("Kérjük, válasszon szervezetet!");
        choice.items = {W("Adóhatóság"), W("Egyéb szervezet"), W("Vámhivatal")};
        choice.preselected = c.preselected;
        EXPECT_EQ(ui.choose(choice), c.expected) << c.answer.value_or("(none)");
        EXPECT_THAT(ui.texts("choose"), ElementsAre(W("Kérjük, válasszon szervezetet!")));
    }
}

// An empty answer cancels a chooser. shellOpen takes no answer, returns false and is still
// recorded, giving five records. A chooser's record keeps its start folder or file as the text.
TEST(ScriptedInteraction, ChoosersAndShellOpen) {
    RecordingInteraction ui({"/home/anna/adat", "", "/home/anna/új.dat"});
    const std::vector<FileFilter> filters = {{W("Adatállományok"), {"*.dat"}}};
    EXPECT_EQ(ui.chooseFolder(W("Könyvtár választás"), "/home/anna"), "/home/anna/adat");
    EXPECT_EQ(ui.chooseOpenFile("Megnyitás", "/home", filters), std::nullopt);  // empty: cancel
    EXPECT_EQ(ui.chooseSaveFile("Mentés", "/home/anna/x.dat", filters), "/home/anna/új.dat");
    EXPECT_EQ(ui.chooseSaveFile("Mentés", "/home/anna/x.dat", filters), std::nullopt);
    EXPECT_FALSE(ui.shellOpen("https://example.org/"));

    ASSERT_EQ(ui.records().size(), 5u);
    EXPECT_EQ(ui.records()[0].kind, "chooser");
    EXPECT_EQ(ui.records()[0].caption, W("Könyvtár választás"));
    EXPECT_EQ(ui.records()[0].text, "/home/anna");
    EXPECT_EQ(ui.records()[4].kind, "shellOpen");
    EXPECT_EQ(ui.records()[4].text, "https://example.org/");
}

TEST(ScriptedInteraction, AnswersFromTheEnvironment) {
    {
        // Splitting at ';' gives "igen", an empty answer, "/tmp/x" and "mégsem". The empty one
        // cancels the first chooser, and the fifth call finds the queue empty. stderr is captured
        // to keep the printed messages out of the test output.
        ScopedEnv answers("ZENO_ANSWERS", "igen;;/tmp/x;mégsem");
        const auto ui = ScriptedInteraction::fromEnvironment();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ui->question("q", Buttons::YesNo), Answer::Yes);
        EXPECT_EQ(ui->chooseFolder("t", "/"), std::nullopt);
        EXPECT_EQ(ui->chooseFolder("t", "/"), "/tmp/x");
        EXPECT_EQ(ui->question("q", Buttons::YesNoCancel), Answer::Cancel);
        EXPECT_EQ(ui->question("q", Buttons::YesNoCancel), Answer::No);  // queue exhausted
        testing::internal::GetCapturedStderr();
    }
    {
        // With ZENO_ANSWERS unset, the queue starts empty and the chooser gives nullopt.
        ScopedEnv answers("ZENO_ANSWERS", nullptr);
        const auto ui = ScriptedInteraction::fromEnvironment();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ui->chooseFolder("t", "/"), std::nullopt);
        testing::internal::GetCapturedStderr();
    }

    struct Case {
        const char* value;
        bool requested;
    };
    // Unset, empty and "0" do not request scripted mode; "1" and "yes" do.
    for (const Case& c : std::vector<Case>{
             {nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}}) {
        ScopedEnv flag("ZENO_NONINTERACTIVE", c.value);
        EXPECT_EQ(ScriptedInteraction::requestedByEnvironment(), c.requested)
            << (c.value ? c.value : "(unset)");
    }
}

// Each message is printed as "caption | text" on one line. CR and LF inside the text are written
// as the two characters \r and \n, so a message never spans lines. Questions are printed too.
TEST(ScriptedInteraction, EveryMessageIsOneUtf8LineOnStderr) {
    ScriptedInteraction ui;
    testing::internal::CaptureStderr();
    ui.error(W("A file nem található!\rMásodik sor"));
    ui.warning(W("Figyelmeztetés\r\nvége"));
    ui.question(W("Törli a nyomtatvány eddigi adatait ?"), Buttons::YesNo);
    ui.information(W("Nyomtatás"), W("Nem adott meg nyomtatandó lapot!"));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out,
              "Hiba !!! | A file nem található!\\rMásodik sor\n"
              "Figyelem ! | Figyelmeztetés\\r\\nvége\n"
              "Kérdés | Törli a nyomtatvány eddigi adatait ?\n"
              "Nyomtatás | Nem adott meg nyomtatandó lapot!\n");
}

// Texts are kept exactly, trailing CR included, and nothing reaches stderr. Six calls produce
// records: two errors, warning, information, showWait and beginProgress. stepProgress, endProgress
// and hideWait add none.
TEST(RecordingInteraction, RecordsExactTextsAndPrintsNothing) {
    RecordingInteraction ui;
    testing::internal::CaptureStderr();
    ui.error(W("Hiba a kliens oldali titkosító meghívása során\r"));
    ui.warning(W("A nyomtatvány verziója régi!"));
    ui.information(W("Nyomtatás"), W("Nem adott meg nyomtatandó lapot!"));
    ui.error(W("Második hiba"));
    ui.showWait(W("Kérem várjon"));
    ui.beginProgress(W("Archiválás"), 12);
    EXPECT_TRUE(ui.stepProgress(3));
    ui.endProgress();
    ui.hideWait();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_THAT(
        ui.texts("error"),
        ElementsAre(W("Hiba a kliens oldali titkosító meghívása során\r"), W("Második hiba")));
    ASSERT_EQ(ui.records().size(), 6u);
    EXPECT_EQ(ui.records()[0].caption, "Hiba !!!");
    EXPECT_EQ(ui.records()[1].kind, "warning");
    EXPECT_EQ(ui.records()[1].caption, "Figyelem !");
    EXPECT_EQ(ui.records()[2].kind, "information");
    EXPECT_EQ(ui.records()[2].caption, W("Nyomtatás"));
    EXPECT_EQ(ui.records()[4].kind, "wait");
    EXPECT_EQ(ui.records()[4].text, W("Kérem várjon"));
    EXPECT_EQ(ui.records()[5].kind, "progress");
    EXPECT_EQ(ui.records()[5].caption, W("Archiválás"));
    // The progress record stores the maximum, 12, as decimal text.
    EXPECT_EQ(ui.records()[5].text, "12");
    ui.clear();
    EXPECT_TRUE(ui.records().empty());
}

// ---------------------------------------------------------------------------------------------
// The rules the dialogs follow

std::vector<std::string> buttonTexts(const dialog::MessageBoxLayout& layout) {
    // Collects the button labels in display order.
    std::vector<std::string> texts;
    for (const dialog::MessageButton& b : layout.buttons) texts.push_back(b.text);
    return texts;
}

// The '&' in each label marks its keyboard shortcut. dismissAnswer is what closing the box without
// a button gives: No for YesNo and Cancel for YesNoCancel. Warnings use the Information icon, not
// a separate one.
TEST(DialogRules, MessageBoxes) {
    const auto error = dialog::errorBox(W("Hibás adat"));
    EXPECT_EQ(error.caption, "Hiba !!!");
    EXPECT_EQ(error.text, W("Hibás adat"));
    EXPECT_EQ(error.icon, dialog::Icon::Error);
    EXPECT_THAT(buttonTexts(error), ElementsAre("&Rendben"));

    const auto warning = dialog::warningBox("w");
    EXPECT_EQ(warning.caption, "Figyelem !");
    EXPECT_EQ(warning.icon, dialog::Icon::Information);
    EXPECT_THAT(buttonTexts(warning), ElementsAre("&Rendben"));

    const auto info = dialog::informationBox(W("Nyomtatás"), "i");
    EXPECT_EQ(info.caption, W("Nyomtatás"));
    EXPECT_THAT(buttonTexts(info), ElementsAre("&Rendben"));

    const auto yesNo = dialog::questionBox("q", Buttons::YesNo);
    EXPECT_EQ(yesNo.caption, W("Kérdés"));
    EXPECT_EQ(yesNo.icon, dialog::Icon::Confirmation);
    EXPECT_THAT(buttonTexts(yesNo), ElementsAre("&Igen", "&Nem"));
    EXPECT_EQ(yesNo.buttons[0].answer, Answer::Yes);
    EXPECT_EQ(yesNo.buttons[1].answer, Answer::No);
    EXPECT_EQ(yesNo.dismissAnswer, Answer::No);

    const auto yesNoCancel = dialog::questionBox("q", Buttons::YesNoCancel);
    EXPECT_THAT(buttonTexts(yesNoCancel), ElementsAre("&Igen", "&Nem", W("&Mégsem")));
    EXPECT_EQ(yesNoCancel.buttons[2].answer, Answer::Cancel);
    EXPECT_EQ(yesNoCancel.dismissAnswer, Answer::Cancel);
}

TEST(DialogRules, DisplayText) {
    // CRLF, a lone CR and a lone LF each become one LF. So "\r\r\n" is a lone CR then a CRLF,
    // giving two lines. Multi-byte UTF-8 text passes through unchanged.
    EXPECT_EQ(dialog::displayText(W("első\rmásodik\r\nharmadik\nnegyedik\r")),
              "első\nmásodik\nharmadik\nnegyedik\n");
    EXPECT_EQ(dialog::displayText("\r\r\n"), "\n\n");
    EXPECT_EQ(dialog::displayText(W("Őrző")), "Őrző");
}

TEST(DialogRules, OpenTargets) {
    using Kind = dialog::OpenTarget::Kind;
    struct Case {
        std::string target;
        Kind kind;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"https://www.example.hu/info", Kind::Address, "https://www.example.hu/info"},
        {"HTTP://example.hu", Kind::Address, "HTTP://example.hu"},
        {"mailto:info@example.hu", Kind::Address, "mailto:info@example.hu"},
        {"file:///home/anna/a.pdf", Kind::Address, "file:///home/anna/a.pdf"},
        {"www.example.hu", Kind::Address, "http://www.example.hu"},
        {"/home/anna/súgó.pdf", Kind::LocalPath, "/home/anna/súgó.pdf"},
        {"docs/readme.txt", Kind::LocalPath, "docs/readme.txt"},
        {"C:\\doc.txt", Kind::LocalPath, "C:\\doc.txt"},  // a drive letter is not a scheme
        {"javascript:alert(1)", Kind::Refused, ""},
        {"smb://server/share", Kind::Refused, ""},
        {"x-scheme-handler:foo", Kind::Refused, ""},
        {"", Kind::Refused, ""},
        {"https://a.hu/\nrm", Kind::Refused, ""},
        {std::string("/tmp/a\0b", 8), Kind::Refused, ""},
    };
    for (const Case& c : cases) {
        const dialog::OpenTarget t = dialog::classifyOpenTarget(c.target);
        EXPECT_EQ(t.kind, c.kind) << c.target;
        EXPECT_EQ(t.value, c.value) << c.target;
    }
}

TEST(DialogRules, InitialItemAndProgressRange) {
    // initialItem keeps the preselected index only while it is below the item count, so 2 of two
    // items gives 0.
    Choice choice;
    choice.items = {"a", "b"};
    choice.preselected = 1;
    EXPECT_EQ(dialog::initialItem(choice), 1u);
    choice.preselected = 2;
    EXPECT_EQ(dialog::initialItem(choice), 0u);

    // A small total is used as the maximum itself, and value clamps there: 25 of 10 gives 10.
    const dialog::ProgressRange small(10);
    EXPECT_EQ(small.maximum(), 10);
    EXPECT_EQ(small.value(3), 3);
    EXPECT_EQ(small.value(25), 10);

    // For 2^40 the range is scaled to 1,000,000 steps. Half gives 500,000, and huge - 1 gives
    // 999,999 because the scaled value rounds down.
    const std::size_t huge = std::size_t{1} << 40;
    const dialog::ProgressRange big(huge);
    EXPECT_EQ(big.maximum(), 1'000'000);
    EXPECT_EQ(big.value(huge / 2), 500'000);
    EXPECT_EQ(big.value(huge), 1'000'000);
    EXPECT_EQ(big.value(huge - 1), 999'999);

    // A zero total gives a zero maximum and value 0.
    const dialog::ProgressRange empty(0);
    EXPECT_EQ(empty.maximum(), 0);
    EXPECT_EQ(empty.value(0), 0);
}

}  // namespace
}  // namespace zeno
