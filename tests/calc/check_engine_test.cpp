// The check engine over a small in-memory form: the field-exit check, the full check run with its
// items, the 100-item stop, calculated-field comparison, and the silent verdicts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "calc/algorithm_file.h"
#include "calc/algorithm_object.h"
#include "calc/algorithm_source.h"
#include "calc/check_engine.h"
#include "calc/eval_context.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/memory_form.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;
using Type = TDataType;

// Exercises CheckEngine over a MemoryForm with a static page "01" and a dynamic page "04" whose
// instance count the constructor sets. Fields are added by id, and the algorithm is compiled from
// readable source under form id "T" and loaded as bytes. Tests then run CheckFieldOnExit,
// RunFormCheck or SilentCheck and compare item texts, captions, instances and codes. Engine flags
// (testMode, checkWindowVisible, showWarnings, compareCalculated) and the valueList and required
// hooks change what gets listed.
class Checker {
  public:
    explicit Checker(int instances = 3) {
        RegisterBuiltinFunctions(functions);
        form.AddPage({"01", "01", false, 1, 0, -1});
        form.AddPage({"04", "04", true, instances, 0, -1});
    }
    void Add(int id, Type type, std::string value, PageIndex page = 0, std::string cid = {}) {
        MemoryForm::Field field;
        field.id = id;
        field.vid = "f" + std::to_string(id);
        field.dataType = type;
        field.page = page;
        field.value = std::move(value);
        // The default code embeds the id, so field 401 gets "0A0001C401A".
        field.cid = cid.empty() ? "0A0001C" + std::to_string(id) + "A" : cid;
        form.AddField(field);
    }
    void Load(const std::string& source) {
        const ReadValue<AlgorithmFile> content =
            ReadAlgorithmSource("FormId=T\n" + text::toUtf8(source));
        ASSERT_TRUE(content.ok) << text::toUtf8(content.message);
        std::string problem, bytes;
        ASSERT_TRUE(WriteAlgorithmFile(content.value, bytes, problem));
        ASSERT_TRUE(algorithm.LoadAlgorithmBytes(bytes, "T", "t.alg"));
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const CheckItem& item : check.Items()) out.push_back(text::toUtf8(item.text));
        return out;
    }
    // The id must exist, because the result is dereferenced without a check.
    FieldIndex Index(int id) { return *form.FindFieldById(id); }

    MemoryForm form;
    RecordingInteraction messages;
    FunctionDispatcher functions{&messages};
    EvalContext context{&form, functions, &messages};
    // Members are built in declaration order, and the algorithm and engine need the ones above
    // them.
    TAlgoritmus algorithm{context, &messages};
    CheckEngine check{algorithm, &messages};
};

TEST(CheckOnExit, CaptionsMarkersAndTheEmptyValue) {
    struct Case {
        std::string message;
        std::string caption;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"#x#Súlyos#13baj", "Súlyos hiba !", "Súlyos\rbaj"},
        {"#w# Figyelj", "Figyelmeztetés !", "Figyelj"},
        {"Sima hiba", "Hibaüzenet !", "Sima hiba"},
    };
    // "#x#" picks the serious caption, "#w#" the warning caption and no marker the plain one. The
    // marker and the blank after it are dropped, and "#13" becomes CR.
    for (const Case& c : cases) {
        Checker k;
        k.Add(1, Type::dtMoney, "5");
        // With m1 = 5 the condition m1 < 3 is false, so leaving the field fails.
        k.Load(W("FieldRules=1\n= m1 < 3\n> ") + W(c.message) + "\n");
        const auto failure = k.check.CheckFieldOnExit(k.Index(1));
        ASSERT_TRUE(failure) << c.message;
        EXPECT_EQ(text::toUtf8(failure->caption), c.caption);
        EXPECT_EQ(text::toUtf8(failure->text), c.text);
    }
    // A condition giving an empty text fails when the field is left, but passes the full check.
    Checker k;
    k.Add(1, Type::dtMoney, "5");
    // The condition gives an empty text rather than a truth value.
    k.Load("FieldRules=1\n= \"\"\n> ures\n");
    EXPECT_TRUE(k.check.CheckFieldOnExit(k.Index(1)));
    k.check.RunFormCheck();
    EXPECT_TRUE(k.check.Items().empty());
    // Test mode names the formula; with the check window open nothing is shown.
    k.check.testMode = true;
    // Test mode adds a blank line and the condition's formula text.
    EXPECT_EQ(text::toUtf8(k.check.CheckFieldOnExit(k.Index(1))->text), "ures\n\n\"\"");
    k.check.checkWindowVisible = true;
    EXPECT_FALSE(k.check.CheckFieldOnExit(k.Index(1)));
}

TEST(FullCheck, ValueListAndRequiredItemsWithInstances) {
    for (const bool testMode : {false, true}) {
        Checker k;
        k.Add(2, Type::dtCode, "104");
        k.Add(3, Type::dtAll, "");
        MemoryForm::Field date;
        date.id = 4;
        date.vid = "";
        date.dataType = Type::dtDate;
        date.format = "20##.##.##";
        // The date field has no vid, so its item names it by "sorszáma".
        date.value = "20";  // only the fixed century digits
        k.form.AddField(date);
        k.Add(401, Type::dtCode, "", 1);
        k.form.FieldById(401).instances = {"101", "999", ""};
        k.Load("Calc=3\n= \"x\"\n");
        k.check.testMode = testMode;
        // Only fields 2 and 401 get a value list, so "104" and the instance value "999" are
        // invalid, while "101" passes.
        k.check.hooks.valueList = [&k](FieldIndex f) {
            const int id = k.form.FieldId(f);
            return id == 2 || id == 401 ? std::string("101=a;102=b") : std::string();
        };
        // Every field except 2 is required, so the empty f3, the date and f401's third instance
        // are listed.
        k.check.hooks.required = [&k](FieldIndex f) { return k.form.FieldId(f) != 2; };
        k.check.RunFormCheck();
        const std::vector<std::string> expected =
            testMode ? std::vector<std::string>{"Súlyos hiba! A mezőbe írt érték érvénytelen! ( Adóügyi=f2 ) ID=2",
                                                "Súlyos hiba! A mezőbe írt érték érvénytelen! ( Adóügyi=f401 ) 2.oldal ID=401",
                                                "A mező kötelezően kitöltendő ! ( f3 )",
                                                "A mező kötelezően kitöltendő ! ( sorszáma = 4 )",
                                                "A mező kötelezően kitöltendő ! ( Adóügyi=f401 ) 3.oldal ID=401"}
                     : std::vector<std::string>{"Súlyos hiba! A mezőbe írt érték érvénytelen!",
                                                "Súlyos hiba! A mezőbe írt érték érvénytelen! 2.oldal",
                                                "A mező kötelezően kitöltendő !", "A mező kötelezően kitöltendő !",
                                                "A mező kötelezően kitöltendő ! 3.oldal"};
        EXPECT_EQ(k.Texts(), expected) << testMode;
        ASSERT_EQ(k.check.Items().size(), 5u);
        // Item instances count from 0 while page texts count from 1: the second instance is "1"
        // and "2.oldal". A static field has no instance.
        EXPECT_EQ(k.check.Items()[1].instance, "1");
        EXPECT_EQ(k.check.Items()[0].instance, "");
        // The last item is f401's third instance, and its code swaps the "0001" in "0A0001C401A"
        // for that instance number, giving "0A0003C401A".
        EXPECT_EQ(k.check.ItemCode(k.check.Items()[4]), "0A0003C401A");
    }
}

TEST(FullCheck, OnlyTheFormChecksCompareInstancesBehindAnEmptyValue) {
    Checker k;
    k.Add(2, Type::dtAll, "a");
    k.Add(401, Type::dtCode, "", 1);
    k.form.FieldById(401).instances = {"", "3", "4"};
    k.Load(
        W("FieldRules=2\n= d_érték_azonos('f401', true)\n> mezo\n"
          "FormChecks\n= d_érték_azonos('f401', true)\n> urlap\n"));
    // The same formula gives an item only as a form check, because only form checks compare the
    // instances behind f401's empty first value.
    k.check.RunFormCheck();
    EXPECT_EQ(k.Texts(), std::vector<std::string>{"[Nyomtatvány] urlap"});
    // Both run flags are cleared again once the run ends.
    EXPECT_FALSE(k.context.formChecksInProgress);
    EXPECT_FALSE(k.context.checkRunInProgress);
}

TEST(FullCheck, StopsGrowingThroughDynamicPagesAfterAHundredItems) {
    // 300 instances of an empty money field, each failing m401 > 0.
    Checker k(300);
    k.Add(401, Type::dtMoney, "", 1);
    k.Load(W("FieldRules=401\n= m401 > 0\n> kell\nFormChecks\n= false\n> #w#nyomtatvány\n"));
    k.check.RunFormCheck();
    const auto texts = k.Texts();
    // Once the item list passes 100, the remaining instances are skipped, but the form check still
    // runs and adds its item.
    ASSERT_EQ(texts.size(), 102u);  // 101 instances, then the form check
    EXPECT_EQ(texts[0], "kell 1.oldal");
    EXPECT_EQ(texts[100], "kell 101.oldal");
    EXPECT_EQ(texts[101], "[Nyomtatvány] #w#nyomtatvány");
    // The dynamic page's evaluation instance is reset to -1 after the run.
    EXPECT_EQ(k.form.EvalInstance(1), -1);
    // Warnings are not listed while the box is unticked.
    k.check.showWarnings = false;
    // Only the "#w#" form check is dropped, leaving the 101 field items.
    k.check.RunFormCheck();
    EXPECT_EQ(k.check.Items().size(), 101u);
}

TEST(FullCheck, CalculatedFieldComparison) {
    struct Case {
        const char* value;
        const char* formula;
        const char* item;  // empty: no item
    };
    const std::vector<Case> cases = {
        {"12", "12.0", ""},
        {"13", "12.0", "A program szerint a helyes érték '12'. A mezőben lévő érték '13'. "},
        {"", "12", "A program szerint a helyes érték '12'. A mező most üres. "},
        {"it's", "m1-m1",
         "A program szerint a mezőt üresen kell hagyni. A mezőben lévő érték jelenleg 'it''s'. "},
    };
    // "12" equals 12.0 as a number and gives no item. With m1 empty, m1-m1 gives an empty result,
    // so the field should be empty, and the apostrophe in "it's" is doubled in the message.
    for (const Case& c : cases) {
        Checker k;
        k.Add(1, Type::dtMoney, "");
        k.Add(5, Type::dtNums, c.value, 0, "0A0001C005A");
        k.form.FieldById(5).readOnly = true;
        k.Load(std::string("Calc=5\n= ") + c.formula + "\n");
        k.check.RunFormCheck();
        // A read-only calculated field is compared only when compareCalculated is set.
        EXPECT_TRUE(k.check.Items().empty()) << "compared only with the flag";
        k.check.compareCalculated = true;
        k.check.RunFormCheck();
        const auto texts = k.Texts();
        if (std::string(c.item).empty()) {
            EXPECT_TRUE(texts.empty()) << c.value;
        } else {
            EXPECT_EQ(texts, std::vector<std::string>{c.item}) << c.value;
        }
    }
}

TEST(SilentCheck, TheThreeVerdictsAndTheSeriousFlag) {
    Checker empty;
    empty.Add(1, Type::dtMoney, "5");
    empty.Load("Var=x;number\n= 1\n");
    // An algorithm with no rules or form checks gives this verdict, with its leading blank.
    EXPECT_EQ(text::toUtf8(empty.check.SilentCheck()), " Nem ellenőrzött");

    Checker k;
    k.Add(1, Type::dtMoney, "5");
    // With m1 = 5 both conditions hold.
    k.Load("FieldRules=1\n= m1 < 10\n> #x#nagy\nFormChecks\n= m1 > 1\n> #w#kicsi\n");
    EXPECT_EQ(text::toUtf8(k.check.SilentCheck()), "Ellenőrzött");
    EXPECT_FALSE(k.check.SeriousErrorFound());
    // At 50 the "#x#" rule fails, which makes the verdict "Hibás" and sets the serious flag.
    k.form.FieldById(1).value = "50";
    EXPECT_EQ(text::toUtf8(k.check.SilentCheck()), "Hibás");
    EXPECT_TRUE(k.check.SeriousErrorFound());
    // Warnings are left out of the silent check.
    k.form.FieldById(1).value = "1";
    EXPECT_EQ(text::toUtf8(k.check.SilentCheck()), "Ellenőrzött");
}

TEST(SilentCheck, BrokenRuleIsAnItemNotASilentPass) {
    Checker k;
    k.Add(1, Type::dtMoney, "5");
    k.Load(
        W("FieldRules=1\n= nemlétező_függvény(m1)\n> baj\nFormChecks\n= ismeretlen_fv(m1) > 0\n> "
          "x\n"));
    // The verdict is "Hibás", yet a broken formula does not count as a serious error.
    EXPECT_EQ(text::toUtf8(k.check.SilentCheck()), "Hibás");
    EXPECT_FALSE(k.check.SeriousErrorFound());
    const auto texts = k.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].starts_with("Hibás képlet ! ")) << texts[0];
    EXPECT_TRUE(texts[1].starts_with("[Nyomtatvány] Hibás képlet ! ")) << texts[1];
    // Each broken formula also raises one error box.
    const auto boxes = k.messages.texts("error");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(text::toUtf8(boxes[0]).starts_with("Hibás képlet ! (1) "))
        << text::toUtf8(boxes[0]);
    EXPECT_TRUE(text::toUtf8(boxes[1]).starts_with("Hibás képlet ! (3) \r"))
        << text::toUtf8(boxes[1]);
}

TEST(SilentCheck, CollectedReadOnlyFieldsThatHoldAValue) {
    Checker k;
    // Field 2's code "short" is reported as "Nincs EAZON" with an extra "ID=2" part, and the empty
    // field 3 is not listed.
    k.Add(1, Type::dtMoney, "5", 0, "0A0001C00001A");
    k.Add(2, Type::dtMoney, "7", 0, "short");
    k.Add(3, Type::dtMoney, "", 0, "0A0001C00003A");
    for (const int id : {1, 2, 3}) k.form.FieldById(id).readOnly = true;
    k.Load("FormChecks\n= true\n");
    std::vector<FieldIndex> collected{k.Index(1), k.Index(2), k.Index(3)};
    // The list points at a local vector, so it is cleared again right after the check.
    k.context.collectionList = &collected;
    // The only form check holds, so the "Hibás" verdict comes from the collected read-only fields
    // that hold a value.
    EXPECT_EQ(text::toUtf8(k.check.SilentCheck()), "Hibás");
    k.context.collectionList = nullptr;
    EXPECT_EQ(
        k.Texts(),
        (std::vector<std::string>{
            "A program szerint a mezőt üresen kell hagyni. A mezőben lévő érték jelenleg '5'. "
            "EAZON=0A0001C00001A, Adóügyi_azonosító=f1",
            "A program szerint a mezőt üresen kell hagyni. A mezőben lévő érték jelenleg '7'. "
            "Nincs EAZON, Adóügyi_azonosító=f2, ID=2"}));
}

}  // namespace
}  // namespace zeno::calc
