/*
 * Tests the taxpayer-data guard and the save question. The guard reads the form's common items
 * that name the tax number, the name and the tax ID, each bound to a field by its id in _DataEdit.
 * missingTaxpayerData reports the bound fields that are both required (_REQ) and empty.
 * saveGuardMessage turns a purpose and that missing set into one warning, and SaveGuard::check
 * shows it or logs it and returns false. The save-question table drives askToSave with a scripted
 * RecordingInteraction and a save callback that counts its calls.
 */
#include "shell/save_guard.h"

#include <gtest/gtest.h>

#include "form/form_model.h"
#include "form/form_test_support.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using form::test::FormBuilder;
using text::W;

// These numbers serve both as the fields' ids and as the _DataEdit text of the common items, so
// binding and filling meet on the same value.
enum : int { kTaxNumber = 10, kName = 11, kTaxId = 12 };

// A form with the three taxpayer items; `required` marks which fields are _REQ.
struct TaxpayerForm {
    // Builds page "01" with the fields and binds each to its item; withTaxId false leaves out both
    // the tax ID field and its item, giving a form without one. b.done() comes only after every
    // field and item is added.
    explicit TaxpayerForm(bool taxNumberRequired, bool nameRequired, bool taxIdRequired,
                          bool withTaxId = true) {
        b.form.FormId = "T1";
        form::TPG& page = b.page("01");
        form::test::set(b.field(page, kTaxNumber, "adoszam", 0), "_REQ",
                        taxNumberRequired ? "TRUE" : "FALSE");
        form::test::set(b.field(page, kName, "nev", 1), "_REQ", nameRequired ? "TRUE" : "FALSE");
        if (withTaxId)
            form::test::set(b.field(page, kTaxId, "adoazon", 2), "_REQ",
                            taxIdRequired ? "TRUE" : "FALSE");
        bind("Adózó adószáma", kTaxNumber);
        bind("Adózó neve", kName);
        if (withTaxId) bind("Adózó adóazonosító jele", kTaxId);
        b.done();
    }
    // Binds a fixed item name to a field by writing the field id as decimal text into _DataEdit,
    // e.g. kName becomes "11".
    void bind(const char* item, int did) {
        form::TAD& tad = b.form.addCommonItem();
        form::test::set(tad, "_Name", W(item));
        form::test::set(tad, "_DataEdit", num::formatInt(did));
    }
    // Sets the stored value directly by field id, without going through typing.
    void fill(int did, const std::string& value) {
        b.form.setFieldValue(*b.form.fieldById(static_cast<std::uint16_t>(did)), value);
    }
    FormBuilder b;
};

TEST(SaveGuard, MessagesForEveryPurposeAndMissingPart) {
    struct Case {
        GuardPurpose purpose;
        MissingTaxpayerData missing;
        const char* text;
    };
    // The flags run tax number, name, tax ID; each missing part is named in that order and joined
    // by "vagy", e.g. {true, true, false} gives "az adószámot vagy a nevet". Nothing missing gives
    // an empty text, and the double space before "!!!" must match exactly.
    const Case cases[] = {
        {GuardPurpose::Save,
         {true, false, false},
         "Csak akkor mentheti el a nyomtatványt, ha kitöltötte az adószámot  !!!"},
        {GuardPurpose::Save,
         {false, true, false},
         "Csak akkor mentheti el a nyomtatványt, ha kitöltötte a nevet  !!!"},
        {GuardPurpose::Print,
         {true, true, false},
         "Csak akkor nyomtathatja ki a nyomtatványt, ha kitöltötte az adószámot vagy a nevet  !!!"},
        {GuardPurpose::Send,
         {true, true, true},
         "Csak akkor küldheti el a nyomtatványt, ha kitöltötte az adószámot vagy a nevet vagy az "
         "adóazonosító jelet  !!!"},
        {GuardPurpose::DigitalSignature,
         {false, true, true},
         "Csak akkor készítheti elő digitális aláírásra a nyomtatványt, ha kitöltötte a nevet vagy "
         "az adóazonosító jelet  !!!"},
        {GuardPurpose::Save,
         {false, false, true},
         "Csak akkor mentheti el a nyomtatványt, ha kitöltötte az adóazonosító jelet  !!!"},
        {GuardPurpose::Attach,
         {true, false, true},
         "Csak akkor csatolhat file-t a nyomtatványhoz, ha kitöltötte az adószámot vagy az "
         "adóazonosító jelet  !!!"},
        {GuardPurpose::Print, {false, false, false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(saveGuardMessage(c.purpose, c.missing), W(c.text));
    }
}

TEST(SaveGuard, OnlyRequiredEmptyItemsAreMissing) {
    TaxpayerForm f(/*taxNumber*/ true, /*name*/ true, /*taxId*/ false);
    MissingTaxpayerData m = missingTaxpayerData(f.b.form);
    EXPECT_TRUE(m.taxNumber);
    EXPECT_TRUE(m.name);
    // Not required, so it is never reported even while empty.
    EXPECT_FALSE(m.taxId);  // empty, but not required
    f.fill(kName, "Kiss");
    m = missingTaxpayerData(f.b.form);
    EXPECT_TRUE(m.taxNumber);
    EXPECT_FALSE(m.name);

    // A form whose tax number is not required saves without one.
    TaxpayerForm optional(false, false, false, /*withTaxId*/ false);
    RecordingInteraction ui;
    EXPECT_TRUE(SaveGuard::check(optional.b.form, GuardPurpose::Save, ui));
    EXPECT_TRUE(ui.records().empty());
}

TEST(SaveGuard, WarnsOrLogsDuringImport) {
    TaxpayerForm f(true, false, false);
    RecordingInteraction ui;
    EXPECT_FALSE(SaveGuard::check(f.b.form, GuardPurpose::Save, ui));
    EXPECT_EQ(ui.texts("warning"),
              std::vector<std::string>{
                  W("Csak akkor mentheti el a nyomtatványt, ha kitöltötte az adószámot  !!!")});

    ui.clear();
    std::vector<std::string> log;
    // Given a log, the message goes to the log as one line and no warning is shown.
    EXPECT_FALSE(SaveGuard::check(f.b.form, GuardPurpose::Print, ui, &log));
    EXPECT_TRUE(ui.records().empty());
    EXPECT_EQ(log.size(), 1u);

    // The only missing part is now filled, so the same form passes.
    f.fill(kTaxNumber, "12345678241");
    EXPECT_TRUE(SaveGuard::check(f.b.form, GuardPurpose::Save, ui));
}

// saveQuestionAsked must predict whether askToSave asks; each row also fixes how many saves run
// and the outcome. Program close never asks and continues even after a failed save, while menu
// close and replace turn a failed save into Cancelled.
TEST(SaveQuestion, WhoIsAskedAndWhatEachAnswerDoes) {
    struct Case {
        const char* name;
        SaveQuestionCaller caller;
        SaveQuestionForm form;
        const char* answer;  // scripted answer; "" when no question is expected
        bool saveSucceeds;
        bool asked;
        int saves;
        SaveQuestionOutcome outcome;
    };
    using C = SaveQuestionCaller;
    using O = SaveQuestionOutcome;
    // The other forms each differ from editable in a few flags: unmodified in the fourth, viewing
    // in the second and third, closed in the first; the row names give their meaning.
    const SaveQuestionForm editable{true, true, false, true, {}};
    const SaveQuestionForm unmodified{true, true, false, false, {}};
    const SaveQuestionForm viewing{true, false, true, true, {}};
    const SaveQuestionForm closed{false, true, false, true, {}};
    const Case cases[] = {
        {"menu close, yes saves", C::MenuClose, editable, "igen", true, true, 1, O::Continue},
        {"menu close, guard refuses", C::MenuClose, editable, "igen", false, true, 1, O::Cancelled},
        {"menu close, no", C::MenuClose, editable, "nem", true, true, 0, O::Continue},
        {"menu close, cancel keeps the form", C::MenuClose, editable, "megsem", true, true, 0,
         O::Cancelled},
        {"menu close, unchanged data", C::MenuClose, unmodified, "", true, false, 0, O::Continue},
        {"menu close, view only", C::MenuClose, viewing, "", true, false, 0, O::Continue},
        {"program close saves unasked", C::ProgramClose, editable, "", true, false, 1, O::Continue},
        {"program close, guard refuses", C::ProgramClose, editable, "", false, false, 1,
         O::Continue},
        {"program close, view only", C::ProgramClose, viewing, "", true, false, 0, O::Continue},
        {"replace, cancel", C::Replace, editable, "megsem", true, true, 0, O::Cancelled},
        {"replace while viewing asks", C::Replace, viewing, "nem", true, true, 0, O::Continue},
        {"replace, failed save stops", C::Replace, editable, "igen", false, true, 1, O::Cancelled},
        {"replace, no form", C::Replace, closed, "", true, false, 0, O::Continue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingInteraction ui;
        // Rows that expect no question get no queued answer.
        if (*c.answer) ui.addAnswer(c.answer);
        int saves = 0;
        SaveQuestionForm form = c.form;
        // The save counts its calls and returns the row's result, so a refusing guard is simulated
        // without a real form.
        form.save = [&] {
            ++saves;
            return c.saveSucceeds;
        };
        EXPECT_EQ(saveQuestionAsked(c.caller, form), c.asked);
        EXPECT_EQ(askToSave(c.caller, form, ui), c.outcome);
        EXPECT_EQ(saves, c.saves);
        const std::vector<std::string> asked = ui.texts("question");
        EXPECT_EQ(asked.size(), c.asked ? 1u : 0u);
        // The size check above may already have failed; this keeps asked[0] from being read on an
        // empty list.
        if (c.asked && !asked.empty()) {
            EXPECT_EQ(asked[0], W("Kívánja az adatokat menteni?"));
        }
    }
}

}  // namespace
}  // namespace zeno::shell
