// The calculated fields of an open form always equal what the full recalculation gives: after a
// field is left, after an instance is inserted, deleted or shown, and in the saved data file
// (what the "-e" run computes from it). Random sequences of those steps with a fixed seed on the
// demo return's repeated page and on 0608M, and the concrete case of a running total.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "form/data_file.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/demo_program.h"
#include "shell/form_session.h"
#include "shell/form_session_p.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using zeno::test::TempDir;

using Values = std::map<std::string, std::string>;

// Every calculated field as the screen and the data file hold it: the field's value, and on a
// dynamic page each instance's slot (a shared field's slots are the chain's steps: the file holds
// the value shown).
Values calculatedValues(FormSession& session) {
    Values values;
    calc::FormModelAccess& access = session.internals().access();
    for (calc::FieldIndex i = 0; i < access.FieldCount(); ++i) {
        if (session.internals().algorithm().FindCalculatedField(access.FieldId(i)) == nullptr)
            continue;
        const form::TDE& field = access.Field(i);
        const std::string name = text::toUtf8(field.VID());
        values[name] = field.Value;
        const form::TPG& page = *field.page();
        if (!page.Dynamic() || field.props().LPF || field.props().FPF) continue;
        for (int k = 0; k < page.InstanceCount; ++k)
            values[name + "#" + std::to_string(k + 1)] = access.ReadFieldInstance(k, i);
    }
    return values;
}

class InstanceRecalcTest : public ::testing::Test {
  protected:
    // The program started on the form's template: it opens without its package's key.
    FormSessionSettings settings() const {
        FormSessionSettings settings = test::demoSessionSettings(folder.path());
        settings.startTemplate = bev;
        return settings;
    }

    FormSession& open(const std::string& formId) {
        bev = test::installBundledForm(folder.path(), system, formId);
        session = std::make_unique<FormSession>(settings(), options, ui, system);
        EXPECT_TRUE(session->newForm(bev));
        // The taxpayer's data, without which nothing is saved.
        session->fillCommonItem(text::W("Adózó neve"), "Teszt Elek");
        session->fillCommonItem(text::W("Adózó adószáma"), "12345676112");
        session->fillCommonItem(text::W("Adózó adóazonosító jele"), "8123456786");
        return *session;
    }

    form::TDE& field(const std::string& vid) {
        form::TDE* found = session->internals().form().fieldByVid(vid);
        EXPECT_NE(found, nullptr) << vid;
        return *found;
    }

    // Types into a field as the user does, and leaves it; its page is shown first.
    void enter(const std::string& vid, const std::string& typed) {
        form::TDE& target = field(vid);
        form::TPG& page = *target.page();
        if (&page != session->internals().form().activePage())
            session->internals().pages().activatePage(page);
        form::FieldEntry& entry = session->internals().entry();
        ASSERT_TRUE(entry.focus(target)) << vid;
        for (int i = 0; i < 20; ++i) entry.keyDown(form::EntryKey::Backspace);
        entry.keyDown(form::EntryKey::End);
        for (int i = 0; i < 20; ++i) entry.keyDown(form::EntryKey::Backspace);
        for (const char c : typed) entry.keyPress(static_cast<unsigned char>(c));
        entry.leave();
    }

    // The calculated fields equal the full recalculation's.
    void expectRecalculated(const std::string& step) {
        const Values before = calculatedValues(*session);
        ASSERT_TRUE(session->recalculate(false));
        EXPECT_EQ(before, calculatedValues(*session)) << step;
    }

    // Saves, then reads the file into a second session as the "-e" run does: its values are
    // what the full recalculation computes from it.
    void expectSavedFileRecalculated(const std::string& step) {
        ASSERT_TRUE(session->save()) << step;
        const fs::path file = session->internals().dataFile().CurrentDataFile;
        FormSession check(settings(), options, ui, system);
        ASSERT_TRUE(check.openTemplate(bev, false));
        ASSERT_TRUE(form::loadDataFile(check.internals().form(), file).ok);
        const Values saved = calculatedValues(check);
        check.internals().algorithm().RecalcFull();
        EXPECT_EQ(saved, calculatedValues(check)) << step;
    }

    // Random steps: a field typed into (`typed` names the fields and the digits they take),
    // "Új", "Törlés" and showing an instance on the page `pid`.
    void runRandomSteps(const std::string& pid, const std::vector<std::string>& typed, int steps) {
        std::mt19937 random(20260314);
        form::TPG& page = *session->internals().form().pageByPid(pid);
        const auto pick = [&](int n) { return static_cast<int>(random() % n); };
        for (int step = 0; step < steps; ++step) {
            std::string done;
            switch (pick(6)) {
                case 0:
                    done = "new";
                    session->internals().pages().activatePage(page);
                    session->internals().pages().createAfterCurrent();
                    break;
                case 1:
                    done = "delete";
                    session->internals().pages().activatePage(page);
                    session->internals().pages().deleteCurrent();
                    break;
                case 2:
                    done = "show";
                    if (page.Dynamic())
                        session->internals().pages().showInstance(page, pick(page.InstanceCount));
                    break;
                default: {
                    const std::string& vid =
                        typed[static_cast<std::size_t>(pick(static_cast<int>(typed.size())))];
                    const std::string digits = std::to_string(random() % 1000000);
                    done = "set " + vid + " " + digits;
                    enter(vid, digits);
                    break;
                }
            }
            const std::string where = "step " + std::to_string(step) + ": " + done;
            expectRecalculated(where);
            if (step % 50 == 49) expectSavedFileRecalculated(where);
            if (HasFailure()) return;
        }
        expectSavedFileRecalculated("the end");
    }

    TempDir folder;
    fs::path bev;
    RecordingInteraction ui;
    FixedSystemContext system;
    UserOptions options;
    std::unique_ptr<FormSession> session;
};

TEST_F(InstanceRecalcTest, DeletingAnInstanceLeavesTheRunningTotalOfTheOthers) {
    struct Case {
        const char* name;
        std::vector<std::string> amounts;
        int deleted;  // from 1, shown when it is deleted
        const char* total;
    };
    const Case cases[] = {
        {"the middle one", {"100000", "550005", "125"}, 2, "100125"},
        {"the first one", {"100000", "550005", "125"}, 1, "550130"},
        {"the last one", {"100000", "550005", "125"}, 3, "650005"},
        {"the only one", {"700"}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("Z0101");
        enter("nyilatkozat", "X");
        form::TPG& supplement = *session->internals().form().pageByPid("04");
        ASSERT_FALSE(supplement.Disabled);
        session->internals().pages().activatePage(supplement);
        for (std::size_t i = 0; i < c.amounts.size(); ++i) {
            if (i > 0) {
                ASSERT_TRUE(session->internals().pages().createAfterCurrent());
            }
            enter("tetel_osszeg", c.amounts[i]);
        }
        session->internals().pages().showInstance(supplement, c.deleted - 1);
        ASSERT_TRUE(session->internals().pages().deleteCurrent());
        EXPECT_EQ(field("potlap_osszeg").Value, c.total);
        expectRecalculated(c.name);
        expectSavedFileRecalculated(c.name);
        session->closeForm();
    }
}

TEST_F(InstanceRecalcTest, RandomStepsOnTheDemoReturnsRepeatedPage) {
    open("Z0101");
    enter("nyilatkozat", "X");
    runRandomSteps("04", {"tetel_osszeg", "tetel_osszeg", "bevetel", "korrekcio"}, 300);
}

TEST_F(InstanceRecalcTest, RandomStepsOn0608M) {
    open("0608M");
    runRandomSteps("01", {"brutto", "adoelo", "jarulek"}, 200);
}

}  // namespace
}  // namespace zeno::shell
