// Dynamic pages: instances, shared fields, starting values, deletion, disabled pages, moving
// between pages and instances, the navigator's state and the printed page count.
#include "form/dynamic_pages.h"

#include <string>
#include <vector>

#include "form_test_support.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

using test::FormBuilder;
using test::set;

// Page "A" (a1), dynamic page "B" with up to 3 instances (name, first, last, ro, mirror of a1),
// page "C" (c1).
struct DynamicForm {
    FormBuilder builder;
    TPG* a = nullptr;
    TPG* b = nullptr;
    TPG* c = nullptr;
    TDE* a1 = nullptr;
    TDE* name = nullptr;
    TDE* first = nullptr;
    TDE* last = nullptr;
    TDE* ro = nullptr;
    TDE* mirror = nullptr;
    TDE* c1 = nullptr;
    TNY* form = nullptr;

    // Pages are declared in the order A, B, C. Tab movement and the choice of the page to move to
    // on disabling depend on this order.
    explicit DynamicForm(int maxInstances = 3) {
        a = &builder.page("A");
        b = &builder.page("B", maxInstances);
        c = &builder.page("C");
        a1 = &builder.field(*a, 1, "a1", 1);
        name = &builder.field(*b, 2, "name", 2);
        first = &builder.field(*b, 3, "first", 3);
        set(*first, "_FPF", "1");
        last = &builder.field(*b, 4, "last", 4);
        set(*last, "_LPF", "1");
        ro = &builder.field(*b, 5, "ro", 5);
        set(*ro, "_RO", "1");
        // _COP names a1, so a new instance of B starts this field with a1's current value.
        mirror = &builder.field(*b, 6, "mirror", 6);
        set(*mirror, "_COP", "a1");
        c1 = &builder.field(*c, 7, "c1", 7);
        form = &builder.done();
    }

    // Types a value into a field of the shown instance and leaves the field.
    void type(DynamicPages& pages, TDE& field, const std::string& text) {
        // The value is set on the screen field and then committed, the two steps a user's typing
        // and leaving make.
        form->setFieldValue(field, text);
        pages.commitField(field);
    }

    // The name field's value on every instance of page B.
    std::vector<std::string> names(const DynamicPages& pages) const {
        std::vector<std::string> out;
        // This reads the instance store rather than the screen; "?" marks a slot with no value so
        // that it shows up in a failing comparison.
        for (int i = 0; i < b->InstanceCount; ++i)
            out.push_back(pages.instanceValue(i, name->DID()).value_or("?"));
        return out;
    }
};

// With the default limit of 3, two creations after the shown instance move it to 1 and then 2. At
// 3 the create button turns off, and both another creation and ensureInstances(4) are refused
// without growing. The store keeps one slot per field per instance, 3 × FieldCount.
TEST(DynamicPages, CreatingStopsAtTheInstanceLimit) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    pages.activatePage(*f.b);
    EXPECT_TRUE(pages.navigator().create);
    EXPECT_TRUE(pages.createAfterCurrent());
    EXPECT_EQ(f.b->CurrentInstance, 1);
    EXPECT_TRUE(pages.createAfterCurrent());
    EXPECT_EQ(f.b->CurrentInstance, 2);
    EXPECT_EQ(f.b->InstanceCount, 3);
    EXPECT_FALSE(pages.navigator().create);
    EXPECT_FALSE(pages.createAfterCurrent());
    EXPECT_FALSE(pages.ensureInstances(*f.b, 4));
    EXPECT_EQ(f.b->InstanceCount, 3);
    EXPECT_EQ(f.b->InstanceValues.size(), 3 * f.b->FieldCount());
    // A page that is not dynamic never gets a second instance.
    EXPECT_FALSE(pages.createInstance(*f.a, 1, true));
    EXPECT_EQ(f.a->InstanceCount, 1);
}

// A requested limit of 60000 is lowered to TPG::kInstanceLimit. Filling up to that limit succeeds,
// and one more creation fails.
TEST(DynamicPages, InstanceLimitIsCappedAtFourDigits) {
    DynamicForm f(60000);
    DynamicPages pages(*f.form);
    EXPECT_EQ(f.b->maxInstances(), TPG::kInstanceLimit);
    EXPECT_TRUE(pages.ensureInstances(*f.b, TPG::kInstanceLimit));
    EXPECT_FALSE(pages.createInstance(*f.b, 0, false));
    EXPECT_EQ(f.b->InstanceCount, TPG::kInstanceLimit);
}

// Worked: shown 2, delete 0 leaves n1, n2, and the shown index drops to 1 so that n2 stays on
// screen. Shown 2, delete 2 has no successor, so index 1 (n1) is shown.
TEST(DynamicPages, DeletingKeepsTheShownInstanceConsistent) {
    struct Case {
        const char* what;
        int shown;
        int deleted;
        int shownAfter;
        std::vector<std::string> namesAfter;
    };
    const std::vector<Case> cases = {
        {"the shown middle one: the next moves into its place", 1, 1, 1, {"n0", "n2"}},
        {"the shown last one: the previous is shown", 2, 2, 1, {"n0", "n1"}},
        {"the shown first one", 0, 0, 0, {"n1", "n2"}},
        {"one before the shown one", 2, 0, 1, {"n1", "n2"}},
        {"one before the shown middle one", 1, 0, 0, {"n1", "n2"}},
        {"one after the shown one", 0, 2, 0, {"n0", "n1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicForm f;
        DynamicPages pages(*f.form);
        ASSERT_TRUE(pages.ensureInstances(*f.b, 3));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(pages.setInstanceValue(i, f.name->DID(), "n" + std::to_string(i)));
        ASSERT_TRUE(pages.showInstance(*f.b, c.shown));
        // The screen value is captured before deleting so that, when a different instance goes,
        // the screen can be checked to still hold the same name.
        const std::string shownName = f.name->Value;

        ASSERT_TRUE(pages.deleteInstance(*f.b, c.deleted));
        EXPECT_EQ(f.b->InstanceCount, 2);
        EXPECT_EQ(f.b->CurrentInstance, c.shownAfter);
        EXPECT_EQ(f.names(pages), c.namesAfter);
        // The screen shows the slot of the shown instance.
        EXPECT_EQ(f.name->Value, c.namesAfter[static_cast<std::size_t>(c.shownAfter)]);
        if (c.shown != c.deleted) {
            EXPECT_EQ(f.name->Value, shownName);
        }
    }
}

TEST(DynamicPages, DeletingOutOfRangeDoesNothing) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    ASSERT_TRUE(pages.ensureInstances(*f.b, 2));
    EXPECT_FALSE(pages.deleteInstance(*f.b, 2));
    EXPECT_FALSE(pages.deleteInstance(*f.b, -1));
    EXPECT_EQ(f.b->InstanceCount, 2);
}

// Deleting the only instance keeps one instance. The typed name is cleared from both the screen
// and the store, while the read-only field and the mirror keep their values. The delete hook still
// fires once.
TEST(DynamicPages, DeletingTheOnlyInstanceClearsOnlyEditableFields) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    f.type(pages, *f.name, "Kiss");
    ASSERT_TRUE(pages.setInstanceValue(0, f.ro->DID(), "office"));
    ASSERT_TRUE(pages.setInstanceValue(0, f.mirror->DID(), "copied"));
    int deletedEvents = 0;
    pages.OnDeleteDPage = [&](TPG&, int) { ++deletedEvents; };

    ASSERT_TRUE(pages.deleteInstance(*f.b, 0));
    EXPECT_EQ(f.b->InstanceCount, 1);
    EXPECT_EQ(f.name->Value, "");
    EXPECT_EQ(pages.instanceValue(0, f.name->DID()), "");
    EXPECT_EQ(pages.instanceValue(0, f.ro->DID()), "office");
    EXPECT_EQ(f.ro->Value, "office");
    EXPECT_EQ(pages.instanceValue(0, f.mirror->DID()), "copied");
    EXPECT_EQ(deletedEvents, 1);
}

// While instance 0 is shown, first is editable and last is locked; on instance 2 it is the other
// way round. A value typed into the owner's field is written into every instance's slot.
TEST(DynamicPages, FirstAndLastPageFieldsAreSharedByAllInstances) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    ASSERT_TRUE(pages.ensureInstances(*f.b, 3));
    f.type(pages, *f.first, "from first");
    EXPECT_FALSE(DynamicPages::sharedLocked(*f.first));
    EXPECT_TRUE(DynamicPages::sharedLocked(*f.last));

    ASSERT_TRUE(pages.showInstance(*f.b, 2));
    EXPECT_EQ(f.first->Value, "from first");
    EXPECT_TRUE(DynamicPages::sharedLocked(*f.first));
    EXPECT_FALSE(DynamicPages::sharedLocked(*f.last));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pages.instanceValue(i, f.first->DID()), "from first") << i;

    f.type(pages, *f.last, "from last");
    ASSERT_TRUE(pages.showInstance(*f.b, 1));
    EXPECT_EQ(f.last->Value, "from last");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages.instanceValue(i, f.last->DID()), "from last") << i;
}

// A shared value typed while only one instance exists is copied into instances made later, whether
// by createInstance or by ensureInstances.
TEST(DynamicPages, NewInstancesTakeTheSharedValues) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    f.type(pages, *f.first, "shared");
    ASSERT_TRUE(pages.createInstance(*f.b, 1, false));
    ASSERT_TRUE(pages.ensureInstances(*f.b, 3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages.instanceValue(i, f.first->DID()), "shared") << i;
}

// With true the new instance is shown, so the screen holds its starting values: the mirror takes
// a1's value and name is empty. Instance 0 keeps "typed" in the store.
TEST(DynamicPages, NewInstancesStartFromTheirMirrorSourceOrEmpty) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    f.form->setFieldValue(*f.a1, "source");
    f.type(pages, *f.name, "typed");
    ASSERT_TRUE(pages.createInstance(*f.b, 1, true));
    EXPECT_EQ(f.mirror->Value, "source");
    EXPECT_EQ(f.name->Value, "");
    EXPECT_EQ(pages.instanceValue(0, f.name->DID()), "typed");
}

// Inserting at 0 while 1 is shown moves the shown index to 2, so "second" stays on screen, and the
// new slot is empty.
TEST(DynamicPages, InsertingBeforeTheShownInstanceKeepsItShown) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    ASSERT_TRUE(pages.ensureInstances(*f.b, 2));
    ASSERT_TRUE(pages.showInstance(*f.b, 1));
    f.type(pages, *f.name, "second");
    ASSERT_TRUE(pages.createInstance(*f.b, 0, false));
    EXPECT_EQ(f.b->CurrentInstance, 2);
    EXPECT_EQ(f.names(pages), (std::vector<std::string>{"", "", "second"}));
}

// Refusals: a field on the fixed page A, instance 1 before it exists, and the unknown DID 999.
TEST(DynamicPages, InstanceValuesNeedADynamicPage) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    EXPECT_FALSE(pages.setInstanceValue(0, f.a1->DID(), "x"));
    EXPECT_FALSE(pages.instanceValue(0, f.a1->DID()).has_value());
    EXPECT_FALSE(pages.setInstanceValue(1, f.name->DID(), "x"));
    EXPECT_FALSE(pages.setInstanceValue(0, 999, "x"));
    // A fixed page has no instances to show.
    EXPECT_FALSE(pages.showInstance(*f.a1->page(), 0));
    // Writing the hidden instance 1 leaves the screen alone, while writing the shown instance 0
    // updates it.
    ASSERT_TRUE(pages.ensureInstances(*f.b, 2));
    ASSERT_TRUE(pages.setInstanceValue(1, f.name->DID(), "hidden"));
    EXPECT_EQ(f.name->Value, "");
    ASSERT_TRUE(pages.setInstanceValue(0, f.name->DID(), "shown"));
    EXPECT_EQ(f.name->Value, "shown");
    // Showing beyond the end is lowered to the last instance.
    EXPECT_TRUE(pages.showInstance(*f.b, 7));
    EXPECT_EQ(f.b->CurrentInstance, 1);
    EXPECT_EQ(f.name->Value, "hidden");
}

// The refusal is a fixed heading, a blank line, and the stored explanation with "#13" turned into
// a line break. The active page stays A; once C is enabled again, requestPage returns nothing and
// switches to C.
TEST(DynamicPages, DisabledPageRefusesWithItsExplanation) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    ASSERT_TRUE(pages.setDisabled(*f.c, true, "Nincs ilyen#13jogviszony"));
    const auto refusal = pages.requestPage(*f.c);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(*refusal,
              text::W("A lapot nem kell / nem szabad kitölteni!") + "\n\nNincs ilyen\njogviszony");
    EXPECT_EQ(f.form->activePage(), f.a);

    ASSERT_TRUE(pages.setDisabled(*f.c, false, ""));
    EXPECT_FALSE(pages.requestPage(*f.c).has_value());
    EXPECT_EQ(f.form->activePage(), f.c);
}

// The 101-character explanation is longer than 80, so it breaks at its only space into two lines
// of 50.
TEST(DynamicPages, RefusalWrapsTheExplanationAt80Characters) {
    DynamicForm f;
    f.c->Disabled = true;
    f.c->DisabledText = std::string(50, 'a') + " " + std::string(50, 'b');
    EXPECT_EQ(DynamicPages::refusalMessage(*f.c),
              text::W("A lapot nem kell / nem szabad kitölteni!") + "\n\n" + std::string(50, 'a') +
                  "\n" + std::string(50, 'b'));
}

// Disabling the active A moves on to B. Disabling C, the last page, falls back to B. Disabling B,
// the only enabled page left, is refused and the flag stays off.
TEST(DynamicPages, DisablingTheActivePageMovesAwayOrIsRefused) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    ASSERT_TRUE(pages.setDisabled(*f.a, true, ""));
    EXPECT_EQ(f.form->activePage(), f.b);
    pages.activatePage(*f.c);
    ASSERT_TRUE(pages.setDisabled(*f.c, true, ""));
    EXPECT_EQ(f.form->activePage(), f.b);  // the previous page when no later one is enabled
    EXPECT_FALSE(pages.setDisabled(*f.b, true, ""));
    EXPECT_FALSE(f.b->Disabled);
    // In layout mode the flag is just stored.
    f.form->FillMode = false;
    EXPECT_TRUE(pages.setDisabled(*f.b, true, ""));
    EXPECT_TRUE(f.b->Disabled);
}

// B has two instances and A is disabled, so the keys move only between B's instances and C,
// wrapping at both ends.
TEST(DynamicPages, TabKeysStepThroughInstancesAndWrapAroundPages) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    ASSERT_TRUE(pages.ensureInstances(*f.b, 2));
    ASSERT_TRUE(pages.setDisabled(*f.a, true, ""));  // A is skipped by the keys
    ASSERT_EQ(f.form->activePage(), f.b);

    struct Step {
        bool forward;
        TPG* page;
        int instance;
    };
    const std::vector<Step> steps = {
        {true, f.b, 1},   // next instance
        {true, f.c, 0},   // last instance → next page
        {true, f.b, 0},   // last page → wraps past disabled A to B, instance 0
        {false, f.c, 0},  // instance 0 → previous page wraps to the last page
        {false, f.b, 1},  // previous page shows its last instance
        {false, f.b, 0},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].forward) {
            pages.tabForward();
        } else {
            pages.tabBackward();
        }
        // NavDirection records the direction of the last key: 1 forward, -1 backward.
        EXPECT_EQ(pages.NavDirection, steps[i].forward ? 1 : -1);
        EXPECT_EQ(f.form->activePage(), steps[i].page);
        EXPECT_EQ(steps[i].page->CurrentInstance, steps[i].instance);
    }
}

// Limit 30 with 25 instances, indices 0 to 24. navigate returns whether the shown instance
// changed: Previous at 0 and Next at 24 do nothing. Next10 goes 0 to 10 to 20 and then stops at 24
// rather than 30. Previous10 goes from 24 to 14.
TEST(DynamicPages, NavigatorButtonsAndState) {
    DynamicForm f(30);
    DynamicPages pages(*f.form);
    EXPECT_FALSE(pages.navigator().visible);  // page A is not dynamic
    pages.activatePage(*f.b);
    ASSERT_TRUE(pages.ensureInstances(*f.b, 25));

    struct Case {
        NavigatorButton button;
        bool changes;
        int shown;
    };
    const std::vector<Case> cases = {
        {NavigatorButton::Previous, false, 0}, {NavigatorButton::Next10, true, 10},
        {NavigatorButton::Next10, true, 20},   {NavigatorButton::Next10, true, 24},
        {NavigatorButton::Next, false, 24},    {NavigatorButton::Previous10, true, 14},
        {NavigatorButton::Previous, true, 13}, {NavigatorButton::First, true, 0},
        {NavigatorButton::Last, true, 24},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pages.navigate(c.button), c.changes);
        EXPECT_EQ(f.b->CurrentInstance, c.shown);
    }

    // The last instance is shown: shownNumber counts from one (25), the backward buttons are on,
    // and create stays on because 25 is below the limit of 30.
    NavigatorState expected;
    expected.visible = true;
    expected.editEnabled = true;
    expected.shownNumber = 25;
    expected.instanceCount = 25;
    expected.maxInstances = 30;
    expected.first = expected.previous10 = expected.previous = true;
    expected.create = expected.remove = true;
    EXPECT_EQ(pages.navigator(), expected);

    // A form that is not editable turns off editing, create and remove, and the create and delete
    // calls refuse as well.
    f.form->Editable = false;
    expected.editEnabled = expected.create = expected.remove = false;
    EXPECT_EQ(pages.navigator(), expected);
    EXPECT_FALSE(pages.deleteCurrent());
    EXPECT_FALSE(pages.createAfterCurrent());
}

// A limit of 4 makes the fixed page C dynamic, with one instance and one slot per field. A limit
// of 0 makes it fixed again, going back from two instances to one, shown at 0. In layout mode,
// lowering B's limit from 3 to 2 trims its instances to 2.
TEST(DynamicPages, ChangingTheInstanceLimitMakesThePageDynamicOrNot) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    pages.setMaxInstances(*f.c, 4);
    EXPECT_TRUE(f.c->Dynamic());
    EXPECT_EQ(f.c->InstanceCount, 1);
    EXPECT_EQ(f.c->InstanceValues.size(), f.c->FieldCount());
    EXPECT_TRUE(pages.createInstance(*f.c, 1, false));

    pages.setMaxInstances(*f.c, 0);
    EXPECT_FALSE(f.c->Dynamic());
    EXPECT_EQ(f.c->InstanceCount, 1);
    EXPECT_EQ(f.c->CurrentInstance, 0);

    f.form->FillMode = false;
    ASSERT_TRUE(pages.ensureInstances(*f.b, 3));
    pages.setMaxInstances(*f.b, 2);
    EXPECT_EQ(f.b->InstanceCount, 2);
}

// Worked count: A 1 + B 3 + C 1 = 5. Turning C's _PRN off gives 4, and disabling B drops its three
// instances, leaving 1.
TEST(DynamicPages, PrintedPageCountFollowsPrintFlagsAndDisabledPages) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    ASSERT_TRUE(pages.ensureInstances(*f.b, 3));
    EXPECT_EQ(pages.printedPageCount(), 5);
    set(*f.c, "_PRN", "0");
    EXPECT_EQ(pages.printedPageCount(), 4);
    ASSERT_TRUE(pages.setDisabled(*f.b, true, ""));
    EXPECT_EQ(pages.printedPageCount(), 1);
    // The empty-form print counts every page.
    f.form->FillMode = false;
    EXPECT_EQ(pages.printedPageCount(), 5);
}

// A value put into an instance shows on the screen when that instance is the one the field
// shows: the shown one, or for a shared field its owner whichever instance is shown.
TEST(DynamicPages, ASharedFieldShowsItsOwnersValue) {
    // Instance 1 is shown. last is owned by instance 2 and first by 0, so writing through a
    // non-owner leaves the screen at the owner's value, while name follows only the shown
    // instance. The store still returns whatever was written into each slot.
    DynamicForm f;
    DynamicPages pages(*f.form);
    ASSERT_TRUE(pages.ensureInstances(*f.b, 3));
    ASSERT_TRUE(pages.showInstance(*f.b, 1));
    struct Case {
        TDE* field;
        int instance;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {f.last, 2, "L", "L"},  {f.last, 1, "x", "L"}, {f.first, 0, "F", "F"},
        {f.first, 1, "y", "F"}, {f.name, 1, "n", "n"}, {f.name, 2, "m", "n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(pages.setInstanceValue(c.instance, c.field->DID(), c.text));
        EXPECT_EQ(c.field->Value, c.shown) << c.field->VID() << " " << c.instance;
        EXPECT_EQ(pages.instanceValue(c.instance, c.field->DID()), c.text);
    }
    // The owner's value went into every slot; the others' only into their own.
    EXPECT_EQ(pages.instanceValue(0, f.last->DID()), "L");
    EXPECT_EQ(pages.instanceValue(2, f.first->DID()), "F");
}

// The deletion hook calculates from the screen: it already shows the instance that took the
// deleted one's place.
TEST(DynamicPages, DeletingTheShownInstanceShowsItsSuccessorBeforeTheHook) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    ASSERT_TRUE(pages.ensureInstances(*f.b, 3));
    for (int i = 0; i < 3; ++i)
        pages.setInstanceValue(i, f.name->DID(), std::string(1, static_cast<char>('a' + i)));
    ASSERT_TRUE(pages.showInstance(*f.b, 1));
    std::string seen;
    pages.OnDeleteDPage = [&](TPG&, int) { seen = f.name->Value; };
    ASSERT_TRUE(pages.deleteInstance(*f.b, 1));
    EXPECT_EQ(seen, "c");
    EXPECT_EQ(f.names(pages), (std::vector<std::string>{"a", "c"}));
}

// Creating with showing raises create, show, then after-create for index 1. Deleting the shown
// last instance first shows index 0 and only then raises delete with the removed index 1.
TEST(DynamicPages, EventsAreRaisedInOrder) {
    DynamicForm f;
    DynamicPages pages(*f.form);
    std::vector<std::string> events;
    pages.OnCreateDPage = [&](TPG&, int i) { events.push_back("create " + std::to_string(i)); };
    pages.OnAfterCreateDPage = [&](TPG&, int i) { events.push_back("after " + std::to_string(i)); };
    pages.OnChangeDPage = [&](TPG&, int i) { events.push_back("show " + std::to_string(i)); };
    pages.OnDeleteDPage = [&](TPG&, int i) { events.push_back("delete " + std::to_string(i)); };
    ASSERT_TRUE(pages.createInstance(*f.b, 1, true));
    ASSERT_TRUE(pages.deleteInstance(*f.b, 1));
    EXPECT_EQ(events,
              (std::vector<std::string>{"create 1", "show 1", "after 1", "show 0", "delete 1"}));
}

}  // namespace
}  // namespace zeno::form
