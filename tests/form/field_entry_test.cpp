// Typing into fields: keys by data type, pictures, first-key-replaces, caret keys, locks shared
// by typing and the clipboard, leaving a field, moving between fields and pages, value lists.
#include "form/field_entry.h"

#include <string>
#include <vector>

#include "form/data_types.h"
#include "form_test_support.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

using test::FormBuilder;
using test::set;

using Props = std::vector<std::pair<std::string, std::string>>;

// One page "P" with a field "f" (the given properties), a plain field "g" and page "Q" with
// fields "q1", "q2"; a dynamic page "D" (3 instances allowed) with "d" and a _FPF field "s".
struct EntryForm {
    // Builds the form; the raw pointers below point into it and are filled in the constructor.
    FormBuilder builder;
    TDE* f = nullptr;
    TDE* g = nullptr;
    TDE* q1 = nullptr;
    TDE* q2 = nullptr;
    TDE* d = nullptr;
    TDE* s = nullptr;
    TPG* p = nullptr;
    TPG* q = nullptr;
    TPG* dyn = nullptr;
    TNY* form = nullptr;
    // Created only after builder.done(), since it takes the finished form.
    std::unique_ptr<DynamicPages> pages;
    // Records the messages the entry shows; ThousandsWarning reads them back by kind.
    RecordingInteraction interaction;
    // Declared after pages and interaction, so it is built after them and destroyed before them
    // while it still refers to both.
    std::unique_ptr<FieldEntry> entry;

    // Pages are created in the order P, Q, D, which is the order the PgUp and PgDn wrap-around
    // follows in TabAndPageKeysMoveTheFocus.
    explicit EntryForm(const Props& props = {}) {
        p = &builder.page("P");
        q = &builder.page("Q");
        dyn = &builder.page("D", 3);
        f = &builder.field(*p, 1, "f", 1);
        // The caller's properties go onto "f" right after it is created, before done(), so every
        // case starts with them in place.
        for (const auto& [name, value] : props) set(*f, name, value);
        g = &builder.field(*p, 2, "g", 2);
        q1 = &builder.field(*q, 3, "q1", 3);
        q2 = &builder.field(*q, 4, "q2", 4);
        d = &builder.field(*dyn, 5, "d", 5);
        s = &builder.field(*dyn, 6, "s", 6);
        set(*s, "_FPF", "1");
        form = &builder.done();
        pages = std::make_unique<DynamicPages>(*form);
        entry = std::make_unique<FieldEntry>(*form, *pages, &interaction);
    }

    // Types a script into the focused field: characters as they are, {Name} for a key.
    void type(const std::string& script) {
        // Each byte outside braces is read as unsigned and passed through text::toUnicode as one
        // character, so a text::W script is typed one byte at a time.
        for (std::size_t i = 0; i < script.size(); ++i) {
            if (script[i] != '{') {
                entry->keyPress(text::toUnicode(static_cast<unsigned char>(script[i])));
                continue;
            }
            // The text between the braces names a key; i moves to the closing brace so the loop's
            // ++i resumes after it.
            const std::size_t end = script.find('}', i);
            const std::string key = script.substr(i + 1, end - i - 1);
            i = end;
            static const std::vector<std::pair<std::string, EntryKey>> keys = {
                {"Left", EntryKey::Left},
                {"Right", EntryKey::Right},
                {"Home", EntryKey::Home},
                {"End", EntryKey::End},
                {"Backspace", EntryKey::Backspace},
                {"Delete", EntryKey::Delete},
                {"Tab", EntryKey::Tab},
                {"BackTab", EntryKey::BackTab},
                {"PgUp", EntryKey::PgUp},
                {"PgDn", EntryKey::PgDn},
            };
            const auto found = std::find_if(keys.begin(), keys.end(),
                                            [&](const auto& k) { return k.first == key; });
            // An unknown key name fails the test and, as a fatal assertion, leaves type() at once,
            // so the rest of the script is not typed.
            ASSERT_NE(found, keys.end()) << key;
            // Named keys go through keyDown, while characters go through keyPress.
            entry->keyDown(found->second);
        }
    }
};

// RawText is what was typed and Value is what the field holds. "%Ft" adds its text, raw "12"
// giving "Ft12". "###,##" takes three integer digits, so 4 and 5 are refused, and "," places the
// point: 123.67. Caret trace: "abc", Home, x gives "xabc"; End, y gives "xabcy"; two Lefts then
// Backspace removes "b", leaving "xacy".
TEST(FieldEntry, TypingByDataTypeAndPicture) {
    struct Case {
        const char* what;
        Props props;
        std::string script;
        std::string raw;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"money drops leading zeros", {{"_DT", "dtMoney"}}, "007", "7", "7"},
        {"a lone zero stays", {{"_DT", "dtMoney"}}, "0", "0", "0"},
        {"money refuses letters and signs", {{"_DT", "dtMoney"}}, "1a-+2", "12", "12"},
        {"minus goes in front", {{"_DT", "dtSMoney"}}, "5-", "-5", "-5"},
        {"plus removes it", {{"_DT", "dtSMoney"}}, "5-+", "5", "5"},
        {"digit at the start goes after the minus",
         {{"_DT", "dtSMoney"}},
         "5-{Home}3",
         "-35",
         "-35"},
        {"date picture",
         {{"_DT", "dtDate"}, {"_F", "####.##.##"}},
         "20061231",
         "20061231",
         "20061231"},
        {"position picture limits length",
         {{"_DT", "dtCode"}, {"_F", "##-#"}},
         "12345",
         "123",
         "123"},
        {"free picture prefix", {{"_DT", "dtAll"}, {"_F", "%Ft"}}, "12", "12", "Ft12"},
        {"free picture length", {{"_DT", "dtAll"}, {"_ML", "3"}}, "abcd", "abc", "abc"},
        {"upper-cased letters", {{"_DT", "dtChNuUp"}}, "ab-1", "AB1", "AB1"},
        {"Hungarian capitals", {{"_DT", "dtChUpHu"}}, text::W("őx1"), text::W("ŐX"), text::W("ŐX")},
        {"no digits", {{"_DT", "dtAlNu"}}, "a1 b", "a b", "a b"},
        {"decimal point once",
         {{"_DT", "dtMoney"}, {"_FLOAT", "1"}},
         "1,2.3",
         "1.32",
         "1.32"},  // "." sends the caret after the point
        {"decimal picture positions",
         {{"_DT", "dtMoney"}, {"_FLOAT", "1"}, {"_F", "###,##"}},
         "12345,678",
         "123.67",
         "123.67"},
        {"decimal point without _FLOAT", {{"_DT", "dtMoney"}}, "1,2", "12", "12"},
        {"caret keys",
         {{"_DT", "dtAll"}},
         "abc{Home}x{End}y{Left}{Left}{Backspace}",
         "xacy",
         "xacy"},
        {"delete at the caret", {{"_DT", "dtAll"}}, "abc{Home}{Delete}{Right}{Delete}", "b", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh form per case, so no text or caret carries over.
        EntryForm form(c.props);
        ASSERT_TRUE(form.entry->focus(*form.f));
        form.type(c.script);
        // The refused keys are absent from RawText, e.g. "1a-+2" in a money field leaves "12".
        EXPECT_EQ(form.f->RawText, c.raw);
        EXPECT_EQ(form.f->Value, c.value);
        // A value loaded from a file gives the same raw text.
        EXPECT_EQ(rawFromValue(form.f->props(), form.f->Value), form.f->RawText);
    }
}

TEST(FieldEntry, CharactersOutsideWindows1250AreRefused) {
    EntryForm form;
    ASSERT_TRUE(form.entry->focus(*form.f));
    form.entry->keyPress(U'a');
    form.entry->keyPress(U'\u263A');  // a smiley
    form.entry->keyPress(U'\u0151');  // ő
    form.entry->keyPress(U'\u20AC');  // the euro sign is in Windows-1250
    // Only the smiley is dropped: "a", "ő" and the euro sign all pass the codec check.
    EXPECT_EQ(form.f->RawText, text::W("aő€"));
}

// In overwrite mode the first accepted key after focusing replaces the whole text; a caret key
// before it cancels the replacement, and a refused key leaves it pending.
TEST(FieldEntry, FirstKeyReplacesInOverwriteMode) {
    struct Case {
        bool overwrite;
        std::string script;
        std::string raw;
    };
    const std::vector<Case> cases = {
        {true, "4", "4"},
        {true, "{Right}4", "1234"},
        {true, "x4", "4"},  // a refused key keeps the state
        {false, "4", "1234"},
    };
    for (const Case& c : cases) {
        EntryForm form(Props{{"_DT", "dtNums"}});
        // The setting is changed after construction and before focus, so focus already sees it.
        form.entry->settings.OverwriteMode = c.overwrite;
        // "123" is assigned before focusing, so focus finds a text to replace or append to.
        assignValue(*form.form, *form.f, "123");
        ASSERT_TRUE(form.entry->focus(*form.f));
        // Focus puts the caret at 4, past the last of the three characters.
        EXPECT_EQ(form.f->Caret, 4);
        form.type(c.script);
        EXPECT_EQ(form.f->RawText, c.raw) << c.script;
    }
}

// Clicking a logical field switches it between "X" and empty, and typing "a" into the empty field
// gives "X".
TEST(FieldEntry, LogicalFieldsToggle) {
    EntryForm form(Props{{"_DT", "dtLogical"}});
    form.entry->click(*form.f);
    EXPECT_EQ(form.f->Value, "X");
    form.entry->click(*form.f);
    EXPECT_EQ(form.f->Value, "");
    form.type("a");
    EXPECT_EQ(form.f->Value, "X");
}

// Typing, pasting, cutting and Backspace must agree for each lock. A read-only but overwritable
// field opens only when ManageCalculatedFields is false. A value list refuses "5" and "9", which
// are not among its codes, and Backspace can empty it unless it is required.
TEST(FieldEntry, LockedFieldsRefuseTypingPastingAndDeletingAlike) {
    enum class Action { Type, Paste, Cut, Backspace };
    struct Case {
        const char* what;
        Props props;
        bool manageCalculated;
        // Whether typing, pasting, cutting and Backspace change the field.
        bool type, paste, cut, backspace;
    };
    const std::vector<Case> cases = {
        {"open", {}, true, true, true, true, true},
        {"read-only", {{"_RO", "1"}, {"_OW", "0"}}, true, false, false, false, false},
        {"read-only overwritable, managed",
         {{"_RO", "1"}, {"_OW", "1"}},
         true,
         false,
         false,
         false,
         false},
        {"read-only overwritable, not managed",
         {{"_RO", "1"}, {"_OW", "1"}},
         false,
         true,
         true,
         true,
         true},
        {"office-filled", {{"_OFF", "1"}}, false, false, false, false, false},
        {"copied", {{"_COP", "g"}}, false, false, false, false, false},
        // A value list takes only its own codes; Backspace clears it.
        {"value list", {{"_VL", "1=egy;2=kettő"}}, true, false, false, false, true},
        {"required value list",
         {{"_VL", "1=egy;2=kettő"}, {"_REQ", "1"}},
         true,
         false,
         false,
         false,
         false},
    };
    const std::vector<Action> actions = {Action::Type, Action::Paste, Action::Cut,
                                         Action::Backspace};
    // Every case is run with every action, each on a fresh form, so one action's change never
    // affects the next.
    for (const Case& c : cases) {
        for (const Action action : actions) {
            SCOPED_TRACE(std::string(c.what) + " action " +
                         std::to_string(static_cast<int>(action)));
            EntryForm form(c.props);
            form.entry->settings.ManageCalculatedFields = c.manageCalculated;
            // "1" is the starting value, and a change is detected as Value != "1".
            assignValue(*form.form, *form.f, "1");
            // The clipboard is reached through the class rather than the form, so it is reset to
            // "9" before every run; a refused cut must leave it as it was.
            FieldEntry::clipboard() = "9";
            // The focus result is not asserted, since locked fields may refuse focus; it only
            // appears in the failure message.
            const bool focused = form.entry->focus(*form.f);
            bool expected = false;
            switch (action) {
                case Action::Type:
                    // "{End}5" appends after the existing "1", so an accepted key gives "15".
                    form.type("{End}5");
                    expected = c.type;
                    break;
                case Action::Paste:
                    form.entry->paste();
                    expected = c.paste;
                    break;
                case Action::Cut:
                    form.entry->cut();
                    expected = c.cut;
                    break;
                case Action::Backspace:
                    form.type("{End}{Backspace}");
                    expected = c.backspace;
                    break;
            }
            EXPECT_EQ(form.f->Value != "1", expected) << "focused " << focused;
            // A refused cut or paste must not touch the clipboard either.
            if (!expected) {
                EXPECT_EQ(FieldEntry::clipboard(), "9");
            }
        }
    }
}

// Cut moves the value "20061231" to the clipboard and empties the field; paste puts it back as raw
// text with the caret at 1, and the same text pastes into the plain field "g".
TEST(FieldEntry, ClipboardCopiesCutsAndPastesValues) {
    EntryForm form(Props{{"_DT", "dtDate"}, {"_F", "####.##.##"}});
    ASSERT_TRUE(form.entry->focus(*form.f));
    form.type("20061231");
    form.entry->cut();
    EXPECT_EQ(FieldEntry::clipboard(), "20061231");
    EXPECT_EQ(form.f->Value, "");
    form.entry->paste();
    EXPECT_EQ(form.f->RawText, "20061231");
    EXPECT_EQ(form.f->Caret, 1);
    ASSERT_TRUE(form.entry->focus(*form.g));
    form.entry->paste();
    EXPECT_EQ(form.g->Value, "20061231");
}

// Leaving rewrites an unfinished number: a lone "-" becomes empty, "5." becomes "5", ".5" becomes
// "0.5", and ".5-" becomes "-0.5". "9.999" rounded to the picture's two decimal places becomes 10.
TEST(FieldEntry, LeavingAFieldTidiesItsValue) {
    struct Case {
        Props props;
        std::string script;
        std::string value;
    };
    const std::vector<Case> cases = {
        {{{"_DT", "dtSMoney"}}, "-", ""},
        {{{"_DT", "dtMoney"}, {"_FLOAT", "1"}}, "5.", "5"},
        {{{"_DT", "dtMoney"}, {"_FLOAT", "1"}}, ".5", "0.5"},
        {{{"_DT", "dtSMoney"}, {"_FLOAT", "1"}}, ".5-", "-0.5"},
        {{{"_DT", "dtMoney"}, {"_FLOAT", "1"}, {"_F", "##,##"}}, "9.999", "10"},
    };
    for (const Case& c : cases) {
        EntryForm form(c.props);
        std::vector<TDE*> exits;
        // Counts calls to the exit hook; each case must see exactly one, for "f".
        form.entry->OnEditExit = [&](TDE& field) { exits.push_back(&field); };
        ASSERT_TRUE(form.entry->focus(*form.f));
        // "9.999" is assigned rather than typed, since typing stops at the picture's two decimal
        // places and never reaches the value that rounds up.
        if (c.script == "9.999") {
            assignValue(*form.form, *form.f, c.script);
        } else {
            form.type(c.script);
        }
        form.entry->leave();
        EXPECT_EQ(form.f->Value, c.value) << c.script;
        EXPECT_EQ(exits, std::vector<TDE*>{form.f});
        // After leave() no field holds the focus.
        EXPECT_EQ(form.entry->focused(), nullptr);
    }
}

// With the picture "%!ezer", only "1000" of these values shows one information message on leaving.
// "000" is cut to "0" by the money type and shows nothing.
TEST(FieldEntry, ThousandsWarning) {
    struct Case {
        std::string typed;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"1000", true}, {"100", false}, {"1500", false}, {"000", false}};
    for (const Case& c : cases) {
        EntryForm form(Props{{"_DT", "dtMoney"}, {"_F", "%!ezer"}});
        ASSERT_TRUE(form.entry->focus(*form.f));
        form.type(c.typed);
        form.entry->leave();
        // The recorded texts of the "information" kind; the size check proves that nothing shows
        // when no warning is due.
        const auto shown = form.interaction.texts("information");
        EXPECT_EQ(shown.size(), c.warns ? 1u : 0u) << c.typed;
        if (c.warns) {
            EXPECT_EQ(shown[0],
                      text::W("Ellenőrizze, hogy valóban ezer forintban adta meg az adatot !"));
        }
    }
}

TEST(FieldEntry, TabAndPageKeysMoveTheFocus) {
    // "g" is the only field on P that Tab and PgDn can reach.
    EntryForm form(Props{{"_RO", "1"}});  // "f" is locked: Tab skips it
    ASSERT_TRUE(form.entry->focus(*form.g));
    form.type("{BackTab}");
    EXPECT_TRUE(form.entry->tabsFocused());
    form.type("{Tab}");  // from the tabs on a plain page: the next page
    EXPECT_EQ(form.form->activePage(), form.q);
    EXPECT_EQ(form.entry->focused(), form.q1);
    form.type("{Tab}");
    EXPECT_EQ(form.entry->focused(), form.q2);
    form.type("{PgDn}");  // back to the previous page, its last reachable field
    EXPECT_EQ(form.form->activePage(), form.p);
    EXPECT_EQ(form.entry->focused(), form.g);
    form.type("{PgDn}");  // before the first page: wraps to the last
    EXPECT_EQ(form.form->activePage(), form.dyn);
    EXPECT_EQ(form.entry->focused(), form.s);  // "s" is reachable on instance 0
    form.type("{PgUp}");  // the last page on its only instance: wraps to the first
    EXPECT_EQ(form.form->activePage(), form.p);
}

TEST(FieldEntry, SharedFieldsOnDynamicPages) {
    EntryForm form;
    // The dynamic page is made active before its instances are added and before its fields are
    // focused.
    form.pages->activatePage(*form.dyn);
    ASSERT_TRUE(form.pages->ensureInstances(*form.dyn, 2));
    ASSERT_TRUE(form.entry->focus(*form.s));
    form.type("shared");
    ASSERT_TRUE(form.entry->focus(*form.d));
    form.type("first");
    // PgUp on a dynamic page moves to the next instance, and "d" keeps the focus but shows
    // instance 1's empty slot.
    form.type("{PgUp}");  // next instance; the focus stays
    EXPECT_EQ(form.dyn->CurrentInstance, 1);
    EXPECT_EQ(form.entry->focused(), form.d);
    EXPECT_EQ(form.d->Value, "");
    EXPECT_EQ(form.s->Value, "shared");
    // "s" can be focused only on instance 0, though it shows the shared text on every instance.
    EXPECT_FALSE(form.entry->focus(*form.s));
    EXPECT_EQ(form.pages->instanceValue(0, form.d->DID()), "first");
    // On the first instance again the shared field is open; leaving it for another instance
    // moves the focus to the previous reachable field.
    form.type("{PgDn}");
    ASSERT_TRUE(form.entry->focus(*form.s));
    form.type("{PgUp}");
    EXPECT_EQ(form.dyn->CurrentInstance, 1);
    EXPECT_EQ(form.entry->focused(), form.d);
    // The text typed into "s" on instance 0 is also in instance 1's slot.
    EXPECT_EQ(form.pages->instanceValue(1, form.s->DID()), "shared");
}

// A value list with _ML 2 refuses typed text that is not a code. Choosing a line sets the value at
// once. Closing with false keeps the value the list was opened with, and Backspace still clears
// it.
TEST(FieldEntry, ValueLists) {
    EntryForm form(Props{{"_VL", "A=alfa;BB=béta"}, {"_ML", "2"}});
    ASSERT_TRUE(form.entry->focus(*form.f));
    form.type("x");
    EXPECT_EQ(form.f->RawText, "");
    ASSERT_TRUE(form.entry->openValueList());
    ASSERT_TRUE(form.entry->valueList().has_value());
    // Each line shows the code, padded with spaces, then its text: "A   alfa" and "BB  béta".
    EXPECT_EQ(form.entry->valueList()->lines(), (std::vector<std::string>{"A   alfa", "BB  béta"}));
    EXPECT_FALSE(form.entry->valueList()->selected.has_value());
    ASSERT_TRUE(form.entry->chooseValue(1));
    EXPECT_EQ(form.f->Value, "BB");
    form.entry->closeValueList(true);
    EXPECT_EQ(form.f->Value, "BB");
    ASSERT_TRUE(form.entry->openValueList());
    // Reopening selects the line that matches the current value, BB at index 1.
    EXPECT_EQ(form.entry->valueList()->selected, 1u);
    ASSERT_TRUE(form.entry->chooseValue(0));
    form.entry->closeValueList(false);  // Escape
    EXPECT_EQ(form.f->Value, "BB");
    form.type("{Backspace}");
    EXPECT_EQ(form.f->Value, "");
}

// setMemoText writes a multi-line field's text into the slot of the instance shown, here 1, and
// returns false for a field that is not multi-line or is read-only, leaving the value unchanged.
TEST(FieldEntry, MultiLineTextGoesStraightIntoTheInstanceSlot) {
    EntryForm form;
    set(*form.d, "_MUL", "1");
    ASSERT_TRUE(form.pages->ensureInstances(*form.dyn, 2));
    ASSERT_TRUE(form.pages->showInstance(*form.dyn, 1));
    EXPECT_TRUE(form.entry->setMemoText(*form.d, "egy\r\nketto"));
    EXPECT_EQ(form.pages->instanceValue(1, form.d->DID()), "egy\r\nketto");
    EXPECT_FALSE(form.entry->setMemoText(*form.f, "x"));  // not a multi-line field
    set(*form.d, "_RO", "1");
    EXPECT_FALSE(form.entry->setMemoText(*form.d, "other"));
    EXPECT_EQ(form.d->Value, "egy\r\nketto");
}

// With Editable cleared after the field was focused, both typing and pasting leave the field
// empty.
TEST(FieldEntry, NothingIsTypedWhileTheFormIsNotEditable) {
    EntryForm form;
    ASSERT_TRUE(form.entry->focus(*form.f));
    form.form->Editable = false;
    form.type("abc");
    form.entry->paste();
    EXPECT_EQ(form.f->Value, "");
}

}  // namespace
}  // namespace zeno::form
