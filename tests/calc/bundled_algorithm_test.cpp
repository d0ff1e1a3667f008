// The bundled demo return (Z0101) with its algorithm: the template and the algorithm from their
// sources, over the real form model, behave like a return.
#include <gtest/gtest.h>

#include <string>

#include "calc/algorithm_file.h"
#include "calc/algorithm_object.h"
#include "calc/algorithm_source.h"
#include "calc/eval_context.h"
#include "calc/form_model_access.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "form/form_model.h"
#include "form/template_source.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

// Loads the Z0101 demo template and algorithm from their text sources and drives them the way
// entries on a return would. enter writes a field by its vid and recalculates, value reads a field
// back, and rule writes a field by id and evaluates that field's first rule condition. SetUp's
// order is needed: read the template, reindex, register the builtin functions, compile the
// algorithm to bytes and load it against the model's form id.
std::string sourceOf(const std::string& form, const std::string& kind) {
    const auto path = std::filesystem::path(ZENO_SOURCE_DIR) / "forms" / form / (form + kind);
    const auto text = files::readFile(path);
    EXPECT_TRUE(text.ok) << path;
    return text.value;
}

class DemoReturn : public ::testing::Test {
  protected:
    void SetUp() override {
        const ReadResult templateRead =
            form::readTemplateSource(model, sourceOf("Z0101", ".bev.txt"));
        ASSERT_TRUE(templateRead.ok) << templateRead.message;
        // Reindexing after the template fills the model lets lookups by vid and id find the new
        // fields.
        access.Reindex();
        RegisterBuiltinFunctions(functions);
        const ReadValue<AlgorithmFile> content = ReadAlgorithmSource(sourceOf("Z0101", ".alg.txt"));
        ASSERT_TRUE(content.ok) << text::toUtf8(content.message);
        std::string bytes;
        std::string error;
        ASSERT_TRUE(WriteAlgorithmFile(content.value, bytes, error));
        // The algorithm loads from bytes, as a shipped file would, and only under the model's own
        // form id.
        ASSERT_TRUE(algorithm.LoadAlgorithmBytes(bytes, model.FormId, "Z0101.alg"));
        EXPECT_TRUE(algorithm.CyclesAtLoad().empty());
    }

    FieldIndex field(const char* vid) { return *access.FindFieldByVid(vid); }
    void enter(const char* vid, const std::string& value) {
        access.WriteFieldValue(field(vid), value);
        algorithm.RecalcAfterFieldChange(field(vid));
    }
    std::string value(const char* vid) { return access.ReadFieldValue(field(vid)); }
    std::string rule(int id, const std::string& value) {
        const FieldIndex f = *access.FindFieldById(id);
        access.WriteFieldValue(f, value);
        const TKepletAdatok* record = algorithm.FindFieldRules(id);
        EXPECT_NE(record, nullptr);
        // Only the first expression of the field's rules is evaluated, and its result text is
        // returned.
        return record->expressions.front()->Evaluate(context);
    }

    // Declaration order matters, because each later member is built from the ones above it.
    form::TNY model;
    FormModelAccess access{model};
    RecordingInteraction messages;
    FunctionDispatcher functions{&messages};
    EvalContext context{&access, functions, &messages};
    TAlgoritmus algorithm{context, &messages};
};

TEST_F(DemoReturn, TaxThroughTheYearlyTableAndTotals) {
    // The two entries add up to 2,000,000. The 450,000 above the threshold at 36 % gives 162,000,
    // and adding 279,000 gives the expected 441,000.
    enter("bevetel", "1800000");
    enter("korrekcio", "200000");
    // 2006 table: 279,000 + 36 % above 1,550,000.
    EXPECT_EQ(value("egyenleg"), "441000");
    enter("tabla_1_2", "3");
    enter("tabla_1_3", "100");
    enter("tabla_2_2", "2");
    enter("tabla_2_3", "50");
    // Row 1 is 3 × 100 = 300, and the total adds row 2's 2 × 50 for 400.
    EXPECT_EQ(value("tabla_1_4"), "300");
    EXPECT_EQ(value("tabla_osszesen"), "400");
    EXPECT_TRUE(messages.texts("error").empty());
}

TEST_F(DemoReturn, FieldRulesOfSeveralTypes) {
    EXPECT_EQ(rule(210, "HU"), "true");  // matrix look-up
    EXPECT_EQ(rule(210, "XX"), "false");
    EXPECT_EQ(rule(212, "102"), "true");  // code list
    EXPECT_EQ(rule(212, "104"), "false");
    EXPECT_EQ(rule(203, "1001"), "false");
}

}  // namespace
}  // namespace zeno::calc
