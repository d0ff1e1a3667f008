// The page text on a purpose-made template (fixtures/barcode_pages.bev.txt): which fields give
// lines, the first- and last-instance fields of a repeatable page, and the "LAPOK=" entries.
#include <gtest/gtest.h>

#include "calc/algorithm_object.h"
#include "calc/algorithm_source.h"
#include "calc/form_model_access.h"
#include "calc/function_dispatcher.h"
#include "calc/function_library.h"
#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "form/template_source.h"
#include "platform/files.h"
#include "print/barcode/page_text.h"

#include <set>
#include <string>

namespace zeno::print::barcode {
namespace {

class PageTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto source =
            files::readFile(std::string(ZENO_PRINT_FIXTURES) + "/barcode_pages.bev.txt");
        ASSERT_TRUE(source.ok) << source.message;
        ASSERT_TRUE(form::readTemplateSource(form, source.value).ok);
        ASSERT_EQ(form.pages().size(), 6U);
    }

    form::TPG& page(int n) { return *form.pages()[static_cast<std::size_t>(n - 1)]; }
    void set(const char* vid, const std::string& value) {
        form::TDE* field = form.fieldByVid(vid);
        ASSERT_NE(field, nullptr) << vid;
        form.setFieldValue(*field, value);
    }
    std::string text(int n) { return pageText(form, page(n), osFields); }

    form::TNY form;
    std::set<std::uint16_t> osFields;
};

TEST_F(PageTextTest, fieldLinesSkipOffHiddenEmptyAndUnprinted) {
    set("nev", "Kovács Ödön");
    set("kikapcsolt", "x");
    set("rejtett", "y");
    set("nemnyomtatott", "z");
    set("szabad", "12");
    // Page 1 starts the page list; the repeatable page and page 3 hold no data.
    EXPECT_EQ(text(1),
              "LAPOK=1,0,0,1,0\r\n"
              "0A0001A001A=Kovács Ödön\r\n"
              "0A0001A006A=12\r\n");
    // The last page is landscape, not _MNP: no list.
    set("fekvo", "a=b");
    EXPECT_EQ(text(6), "0D0001A001A=a=b\r\n");
}

TEST_F(PageTextTest, firstAndLastInstanceFieldsOnARepeatablePage) {
    form::DynamicPages pages(form);
    ASSERT_TRUE(pages.ensureInstances(page(2), 3));
    const char* expected[] = {
        "0B0001A001A=t\r\n0B0001A002A=elso\r\n",
        "0B0002A001A=t\r\n",
        "0B0003A001A=t\r\n0B0003A003A=utolso\r\n",
    };
    for (int instance = 0; instance < 3; ++instance) {
        ASSERT_TRUE(pages.showInstance(page(2), instance));
        set("tetel", "t");
        set("elsolapon", "elso");
        set("utolsolapon", "utolso");
        EXPECT_EQ(text(2), expected[instance]) << instance;
    }
}

TEST_F(PageTextTest, pageListEntries) {
    form::DynamicPages pages(form);
    // No data anywhere: data pages 0, the psNone page 1, the internal page left out.
    EXPECT_EQ(pagesLine(form, osFields), "LAPOK=0,0,0,1,0");
    set("tiltott", "1");
    set("fekvo", "1");
    EXPECT_EQ(pagesLine(form, osFields), "LAPOK=0,0,1,1,1");
    ASSERT_TRUE(pages.setDisabled(page(3), true, "nem kell"));
    ASSERT_TRUE(pages.ensureInstances(page(2), 3));
    EXPECT_EQ(pagesLine(form, osFields), "LAPOK=0,3,0,1,1");
}

TEST_F(PageTextTest, copiedAndOsFieldsDoNotCountAsData) {
    // A copy of a field bound to a common item is not data of the page.
    form::TDE& copy = *form.fieldByVid("nevmasolat");
    form.setFieldValue(copy, "Kovács Ödön");
    EXPECT_FALSE(pageHoldsData(form, page(1), osFields));
    // A copy of an unbound field is.
    form.setFieldValue(copy, "");
    set("szabadmasolat", "12");
    EXPECT_TRUE(pageHoldsData(form, page(1), osFields));
    set("szabadmasolat", "");
    // A read-only "1" counts unless an "$os" formula writes the field.
    set("jelolo", "1");
    EXPECT_TRUE(pageHoldsData(form, page(1), osFields));
    osFields.insert(form.fieldByVid("jelolo")->DID());
    EXPECT_FALSE(pageHoldsData(form, page(1), osFields));
    set("jelolo", "2");
    EXPECT_TRUE(pageHoldsData(form, page(1), osFields));
}

// The "$os" fields come from the algorithm: the calculated fields whose formula, trimmed and
// lower-cased, begins with "$os".
TEST_F(PageTextTest, osFieldsAreTheCalculatedFieldsOfOsFormulas) {
    calc::FormModelAccess access(form);
    calc::FunctionDispatcher functions;
    calc::RegisterBuiltinFunctions(functions);
    calc::EvalContext context(&access, functions, nullptr);
    calc::TAlgoritmus algorithm(context, nullptr);
    const auto source = calc::ReadAlgorithmSource(
        "FormId=B0417\n"
        "Var=$osszes;number\n= 1\n"
        "Calc=8\n=   $OSszes\n"
        "Calc=6\n= 2 + $osszes\n"
        "Calc=1\n= $osszes\n");
    ASSERT_TRUE(source.ok) << source.message;
    std::string bytes, problem;
    ASSERT_TRUE(calc::WriteAlgorithmFile(source.value, bytes, problem)) << problem;
    ASSERT_TRUE(algorithm.LoadAlgorithmBytes(bytes, "B0417", "b.alg"));
    EXPECT_EQ(osFormulaFields(algorithm), (std::set<std::uint16_t>{1, 8}));
}

}  // namespace
}  // namespace zeno::print::barcode
