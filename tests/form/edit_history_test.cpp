// The undo history on the form model: a step holds what changed on the screen and in the
// instance slots (a shared field's copies in every slot with it), an instance inserted or
// deleted comes back whole, a step with no change is none, and the oldest steps go beyond the
// history's limit.
#include "form/edit_history.h"

#include <string>
#include <vector>

#include "form/dynamic_pages.h"
#include "form_test_support.h"

namespace zeno::form {
namespace {

using test::FormBuilder;
using test::set;

// Page "A" (a1) and dynamic page "B" (name, and last shared by the last instance).
struct HistoryForm {
    FormBuilder builder;
    TPG* a = &builder.page("A");
    TPG* b = &builder.page("B", 5);
    TDE* a1 = &builder.field(*a, 1, "a1", 1);
    TDE* name = &builder.field(*b, 2, "name", 2);
    TDE* last = &builder.field(*b, 3, "last", 3);
    TNY* form = nullptr;

    HistoryForm() {
        set(*last, "_LPF", "1");
        form = &builder.done();
    }
    // Every text of the form: the screen, then each slot of page B.
    std::vector<std::string> texts(const DynamicPages& pages) const {
        std::vector<std::string> out{a1->Value, name->Value, last->Value};
        for (int i = 0; i < b->InstanceCount; ++i) {
            out.push_back(pages.instanceValue(i, 2).value_or("?"));
            out.push_back(pages.instanceValue(i, 3).value_or("?"));
        }
        return out;
    }
};

TEST(EditHistory, UndoAndRedoPutEveryTextBackAcrossInstanceCommands) {
    HistoryForm f;
    DynamicPages pages(*f.form);
    EditHistory history(*f.form);
    history.reset();
    const std::vector<std::string> empty = f.texts(pages);
    EXPECT_FALSE(history.commit({}));

    f.form->setFieldValue(*f.a1, "alpha");
    ASSERT_TRUE(history.commit({1, 0, 0}));
    const std::vector<std::string> typed = f.texts(pages);
    ASSERT_TRUE(pages.createInstance(*f.b, 1, true));
    f.form->setFieldValue(*f.name, "second");
    f.form->setFieldValue(*f.last, "shared");
    pages.commitField(*f.name);
    pages.commitField(*f.last);
    ASSERT_TRUE(history.commit({-1, 1, 1}));
    const std::vector<std::string> inserted = f.texts(pages);
    ASSERT_EQ(f.b->InstanceCount, 2);

    ASSERT_NE(history.nextUndo(), nullptr);
    EXPECT_EQ(history.nextUndo()->page, 1u);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(f.b->InstanceCount, 1);
    EXPECT_EQ(f.texts(pages), typed);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(f.texts(pages), empty);
    EXPECT_FALSE(history.undo());
    ASSERT_TRUE(history.redo());
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(f.texts(pages), inserted);
    EXPECT_FALSE(history.redo());

    // A deletion comes back with the deleted instance's texts.
    ASSERT_TRUE(pages.deleteInstance(*f.b, 0));
    ASSERT_TRUE(history.commit({-1, 1, 0}));
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(f.texts(pages), inserted);
}

TEST(EditHistory, ChangesOutsideStepsAreTakenWithoutAStepAndANewStepDropsRedo) {
    HistoryForm f;
    DynamicPages pages(*f.form);
    EditHistory history(*f.form);
    history.reset();
    f.form->setFieldValue(*f.a1, "one");
    ASSERT_TRUE(history.commit({1, 0, 0}));
    ASSERT_TRUE(history.undo());
    f.form->setFieldValue(*f.name, "calculated");
    pages.commitField(*f.name);
    history.absorb();
    EXPECT_NE(history.nextRedo(), nullptr) << "absorbing is no step";
    f.form->setFieldValue(*f.a1, "two");
    ASSERT_TRUE(history.commit({1, 0, 0}));
    EXPECT_EQ(history.nextRedo(), nullptr);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(f.a1->Value, "");
    EXPECT_EQ(f.name->Value, "calculated");
}

TEST(EditHistory, TheOldestStepsGoBeyondTheLimit) {
    HistoryForm f;
    EditHistory history(*f.form);
    history.reset();
    for (int i = 1; i <= 520; ++i) {
        f.form->setFieldValue(*f.a1, std::to_string(i));
        ASSERT_TRUE(history.commit({1, 0, 0}));
    }
    int undone = 0;
    while (history.undo()) ++undone;
    EXPECT_EQ(undone, 500);
    EXPECT_EQ(f.a1->Value, "20");
}

}  // namespace
}  // namespace zeno::form
