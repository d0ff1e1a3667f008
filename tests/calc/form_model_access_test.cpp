// The form model seen by formulas: lookups, reads and writes on fixed and dynamic pages, the
// evaluation instance, and the field services extension libraries ask for.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "calc/eval_context.h"
#include "calc/expression_tree.h"
#include "calc/form_model_access.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "calc/host_field_services.h"
#include "form/dynamic_pages.h"
#include "form/form_test_support.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using form::test::FormBuilder;
using form::test::set;

// Page "01" (fixed): m1 money "Bevetel" = 1000, m2 money "Koltseg" = 400, m3 text with code
// 0A0001A001A; page "02" (dynamic, up to 5 instances, 3 made, the second shown): m20 money
// "Tetel" 10 / 20 / 30 with code 0A0001B001A, m21 text at row 2 column B (code 0A0001B002A).
class ModelFixture : public ::testing::Test {
  protected:
    ModelFixture() {
        form::TPG& fixed = builder.page("01");
        form::TDE& m1 = builder.field(fixed, 1, "Bevetel", 1);
        set(m1, "_DT", "0");
        form::TDE& m2 = builder.field(fixed, 2, "Koltseg", 2);
        set(m2, "_DT", "0");
        form::TDE& m3 = builder.field(fixed, 3, "Megjegyzes", 3);
        set(m3, "_CID", "0A0001A001A");
        form::TPG& dynamic = builder.page("02", 5);
        form::TDE& m20 = builder.field(dynamic, 20, "Tetel", 1);
        set(m20, "_DT", "0");
        set(m20, "_CID", "0A0001B001A");
        form::TDE& m21 = builder.field(dynamic, 21, "Megnevezes", 2);
        set(m21, "_CID", "0A0001B002A");
        set(m21, "_ROW", "2");
        set(m21, "_COL", "2");
        form::TNY& model = builder.done();

        form::DynamicPages pages(model);
        pages.ensureInstances(dynamic, 3);
        for (int i = 0; i < 3; ++i) pages.setInstanceValue(i, 20, std::to_string((i + 1) * 10));
        pages.setInstanceValue(1, 21, "alma");
        pages.showInstance(dynamic, 1);
        model.setFieldValue(m1, "1000");
        model.setFieldValue(m2, "400");
        model.setFieldValue(m3, text::W("megjegyzés"));
        access.Reindex();
        RegisterBuiltinFunctions(functions);
    }

    std::string eval(std::string_view formula) {
        TKif kif(text::W(formula), context);
        kif.Evaluate(context);
        return text::toUtf8(kif.Error().empty() ? kif.Value() : kif.Error());
    }

    FieldIndex index(int id) { return *access.FindFieldById(id); }

    FormBuilder builder;
    FormModelAccess access{builder.form};
    ScriptedInteraction messages;
    FunctionDispatcher functions{&messages};
    EvalContext context{&access, functions, &messages};
};

TEST_F(ModelFixture, FindsFieldsByIdentifierAndVariableName) {
    EXPECT_EQ(access.FieldCount(), 5);
    EXPECT_EQ(access.FieldId(index(20)), 20);
    EXPECT_FALSE(access.FindFieldById(4));
    ASSERT_TRUE(access.FindFieldByVid("bevetel"));
    EXPECT_EQ(access.FieldId(*access.FindFieldByVid("BEVETEL")), 1);
    EXPECT_FALSE(access.FindFieldByVid("nincs"));
    EXPECT_EQ(access.FieldDataType(index(1)), TDataType::dtMoney);
    EXPECT_EQ(access.FieldPage(index(21)), 1);
    EXPECT_EQ(access.PagePid(1), "02");
    EXPECT_TRUE(access.IsDynamic(1));
    EXPECT_EQ(access.InstanceCount(1), 3);
    EXPECT_EQ(access.CurrentInstance(1), 1);
}

TEST_F(ModelFixture, FormulasReadTheModelsValues) {
    EXPECT_EQ(eval("m1-m2"), "600");
    // The shown instance of the dynamic page, then the instance formulas are evaluated on.
    EXPECT_EQ(eval("m20"), "20");
    access.SetEvalInstance(1, 2);
    EXPECT_EQ(eval("m20*2"), "60");
    access.SetEvalInstance(1, -1);
    EXPECT_EQ(eval("m20"), "20");
}

TEST_F(ModelFixture, WritesReachTheScreenAndTheInstanceStore) {
    form::TNY& model = builder.form;
    form::TPG& dynamic = *model.pageByPid("02");
    // The value shown belongs to the shown instance: a write keeps its slot in step.
    access.WriteFieldValue(index(20), "25");
    EXPECT_EQ(model.fieldById(20)->Value, "25");
    EXPECT_EQ(access.ReadFieldInstance(1, index(20)), "25");
    // A hidden instance changes in its slot only; the shown one also on the screen.
    access.WriteFieldInstance(2, index(20), "35");
    EXPECT_EQ(access.ReadFieldInstance(2, index(20)), "35");
    EXPECT_EQ(model.fieldById(20)->Value, "25");
    access.WriteFieldInstance(1, index(20), "26");
    EXPECT_EQ(model.fieldById(20)->Value, "26");
    // Instances that do not exist are left alone; a fixed page has instance 0 only.
    access.WriteFieldInstance(3, index(20), "99");
    EXPECT_EQ(dynamic.InstanceCount, 3);
    EXPECT_EQ(access.ReadFieldInstance(3, index(20)), "");
    access.WriteFieldInstance(1, index(1), "5");
    EXPECT_EQ(access.ReadFieldInstance(0, index(1)), "1000");
    EXPECT_EQ(access.ReadFieldInstance(1, index(1)), "");
    access.SetReadOnly(index(2), true);
    EXPECT_TRUE(model.fieldById(2)->props().RO);
}

TEST_F(ModelFixture, FieldServicesFindFieldsByTheirCodes) {
    using Lookup = std::function<int(std::string&)>;
    struct Case {
        const char* what;
        Lookup lookup;
        int answer;
        const char* value;  // UTF-8
    };
    const FormAccess& f = access;
    const Case cases[] = {
        {"fixed page, any instance",
         [&](std::string& v) { return HostFieldValue(f, "0A", 7, "A", 1, v); }, 0, "megjegyzés"},
        {"dynamic page, instance 3",
         [&](std::string& v) { return HostFieldValue(f, "0A", 3, "B", 1, v); }, 0, "30"},
        {"dynamic page, instance 4 of 3",
         [&](std::string& v) { return HostFieldValue(f, "0A", 4, "B", 1, v); }, 2, ""},
        {"dynamic page, instance 0",
         [&](std::string& v) { return HostFieldValue(f, "0A", 0, "B", 1, v); }, 2, ""},
        {"no such number", [&](std::string& v) { return HostFieldValue(f, "0A", 1, "B", 9, v); }, 1,
         ""},
        {"no such code", [&](std::string& v) { return HostFieldValue(f, "0B", 1, "B", 1, v); }, 1,
         ""},
        {"row and column",
         [&](std::string& v) { return HostFieldValueAt(f, "0A", 2, "B", 2, "B", v); }, 0, "alma"},
        {"row, wrong column",
         [&](std::string& v) { return HostFieldValueAt(f, "0A", 2, "B", 2, "C", v); }, 1, ""},
        {"column not one letter",
         [&](std::string& v) { return HostFieldValueAt(f, "0A", 2, "B", 2, "BB", v); }, 3, ""},
        {"full code, instance 2",
         [&](std::string& v) { return HostFieldValueByCid(f, "0A0002B001A", v); }, 0, "20"},
        {"full code, instance 9",
         [&](std::string& v) { return HostFieldValueByCid(f, "0A0009B001A", v); }, 2, ""},
        {"full code, unknown",
         [&](std::string& v) { return HostFieldValueByCid(f, "0A0001C001A", v); }, 1, ""},
        {"full code, too short", [&](std::string& v) { return HostFieldValueByCid(f, "0A0", v); },
         1, ""},
    };
    for (const Case& c : cases) {
        std::string value = "left over";
        EXPECT_EQ(c.lookup(value), c.answer) << c.what;
        EXPECT_EQ(text::toUtf8(value), c.value) << c.what;
    }
}

TEST_F(ModelFixture, LastFilledRowAndColumnOnAnInstance) {
    std::string row;
    std::string column;
    // Instance 2 holds m20 (row 0, column 0) and m21 (row 2, column 2).
    ASSERT_EQ(HostLastFilled(access, "0A", 2, "B", row, column), 0);
    EXPECT_EQ(row, "2");
    EXPECT_EQ(column, "2");
    // Instance 1 holds only m20, which has no row or column.
    ASSERT_EQ(HostLastFilled(access, "0A", 1, "B", row, column), 0);
    EXPECT_EQ(row, "0");
    EXPECT_EQ(column, "0");
    EXPECT_EQ(HostLastFilled(access, "0A", 4, "B", row, column), 2);
    EXPECT_EQ(HostLastFilled(access, "0C", 1, "B", row, column), 1);
}

}  // namespace
}  // namespace zeno::calc
