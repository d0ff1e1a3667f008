// Extension libraries: the tests' own global and per-form libraries, loaded from a temporary
// program folder and template folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "calc/extension_libraries.h"
#include "calc/function_library.h"
#include "calc_test_support.h"

namespace zeno::calc::test {
namespace {

namespace fs = std::filesystem;
using text::W;

// The folder holding the built test libraries, fixed at build time.
const fs::path kExtensions = ZENO_TEST_EXTENSION_DIR;

// Each test gets a fresh temporary folder, a dispatcher with the built-ins, a context with one
// named variable, and libraries reading through that context. The members are initialised in
// declaration order, so messages must stay above the members that take its address.
class ExtensionFixture : public ::testing::Test {
  protected:
    ExtensionFixture() {
        // mkdtemp replaces the XXXXXX in place, which is why the pattern is passed as a writable
        // buffer.
        std::string pattern = (fs::temp_directory_path() / "zeno-ext-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        // The built-ins are registered before any library loads, so a library name that clashes
        // with a built-in can be checked.
        RegisterBuiltinFunctions(functions);
        // The value "123456" is what the host-services test reads back through a 4-byte buffer.
        context.AddNamedVariable("alap", "2", "123456");
        context.CompileNamedVariables();
        // Libraries answer variable and field queries through this context.
        libraries.SetEvaluationContext(&context);
    }
    ~ExtensionFixture() override { fs::remove_all(folder); }

    // Copies a test library into the temporary folder under `name` with `mode`.
    fs::path place(const char* library, const char* name, fs::perms mode = fs::perms(0755)) {
        const fs::path target = folder / name;
        fs::copy_file(kExtensions / library, target, fs::copy_options::overwrite_existing);
        // Permissions are set after copying, so a test can make the file group- or other-writable.
        fs::permissions(target, mode);
        return target;
    }

    // Compiles the formula against the shared context, evaluates it and returns its outcome.
    Outcome eval(std::string_view utf8Formula) {
        TKif kif(W(utf8Formula), context);
        kif.Evaluate(context);
        return outcomeOf(kif);
    }

    fs::path folder;
    RecordingInteraction messages;
    FunctionDispatcher functions{&messages};
    EvalContext context{nullptr, functions, &messages};
    ExtensionLibraries libraries{functions, &messages};
};

// The library exports "Duplaz", yet both the formula and Find use "duplaz".
TEST_F(ExtensionFixture, GlobalLibraryAddsFunctionsAfterTheBuiltIns) {
    place("global_extension.so", "zenofunc.so");
    ASSERT_TRUE(libraries.LoadGlobal(folder));
    EXPECT_EQ(libraries.GlobalVersion(), "1.2.3");
    EXPECT_EQ(eval("duplaz(21)").value, "42");
    // The arguments arrive joined by a separator that the library shows as "|".
    EXPECT_EQ(eval("argumentumok('a', 2, true)").value, "§§a|2|true");
    // The library's own sum returns -1, so "3" proves it was never called.
    EXPECT_EQ(eval("sum(1, 2)").value, "3");  // the built-in kept
    const auto errors = messages.texts("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(text::toUtf8(errors[0]), "A(z) sum függvény többször van van definiálva !!!");
    // The flag and the global scope come from the library's entry.
    EXPECT_EQ(functions.Find("duplaz")->flag, 7);
    EXPECT_FALSE(functions.Find("duplaz")->perForm);
}

// A missing global library counts as success, with an empty version.
TEST_F(ExtensionFixture, NoGlobalLibraryIsNoError) {
    EXPECT_TRUE(libraries.LoadGlobal(folder));
    EXPECT_TRUE(libraries.GlobalVersion().empty());
    EXPECT_TRUE(messages.texts("error").empty());
}

TEST_F(ExtensionFixture, GlobalLibraryOthersCanWriteIsRefused) {
    // 0775 is group-writable and 0757 is other-writable; each one is refused. place overwrites the
    // file on every pass.
    for (const fs::perms mode : {fs::perms(0775), fs::perms(0757)}) {
        place("global_extension.so", "zenofunc.so", mode);
        messages.clear();
        EXPECT_FALSE(libraries.LoadGlobal(folder));
        ASSERT_EQ(messages.texts("error").size(), 1u);
        EXPECT_NE(text::toUtf8(messages.texts("error")[0]).find("mások is módosíthatják"),
                  std::string::npos);
        EXPECT_FALSE(functions.IsFunctionName("duplaz"));
    }
}

// The form library lacks GetDLLVersion, so it cannot serve as the global library.
TEST_F(ExtensionFixture, LibraryWithoutTheRequiredExportsIsRefused) {
    place("form_extension.so", "zenofunc.so");  // no GetDLLVersion
    EXPECT_FALSE(libraries.LoadGlobal(folder));
    EXPECT_FALSE(functions.IsFunctionName("urlap_fv"));
}

// Call success tracks the function's return code, while the violation flag tracks whether it added
// messages: NEGYVEN returns 0 yet reports a violation. Names match despite case.
TEST_F(ExtensionFixture, BFunctionsReportThroughTheMessageList) {
    place("global_extension.so", "zenofunc.so");
    ASSERT_TRUE(libraries.LoadGlobal(folder));
    bool violated = true;
    EXPECT_TRUE(libraries.CallBFunction("rendben", "A0", violated));
    EXPECT_FALSE(violated);

    EXPECT_TRUE(libraries.CallBFunction("NEGYVEN", "A0", violated));
    EXPECT_TRUE(violated);
    ASSERT_EQ(libraries.Messages().size(), kMaxBFunctionMessages);  // 40 added, 31 kept
    EXPECT_EQ(text::toUtf8(libraries.Messages()[0]),
              "Kód : A0 Típus : T Helyes érték : 0 Információ : sok");

    messages.clear();
    // A nonzero return code of 7 makes the call fail, with the code in the error text.
    EXPECT_FALSE(libraries.CallBFunction("hibas", "", violated));
    ASSERT_EQ(messages.texts("error").size(), 1u);
    EXPECT_EQ(text::toUtf8(messages.texts("error")[0]),
              "Hiba a(z) hibas függvény hívásakor !\rHibakód : 7");

    messages.clear();
    EXPECT_FALSE(libraries.CallBFunction("nincs", "", violated));
    EXPECT_EQ(text::toUtf8(messages.texts("error").at(0)), "Ismeretlen a(z) nincs B-függvény  !");
}

// Unknown variable "nincs" gives a nonzero answer, and reserved7 answers 200.
TEST_F(ExtensionFixture, HostServicesCopyWithinTheCallersBuffer) {
    place("global_extension.so", "zenofunc.so");
    ASSERT_TRUE(libraries.LoadGlobal(folder));
    bool violated = false;
    ASSERT_TRUE(libraries.CallBFunction("szolgaltatasok", "", violated));
    ASSERT_EQ(libraries.Messages().size(), 3u);
    // The variable's value "123456" cut to the 4-byte buffer.
    EXPECT_EQ(text::toUtf8(libraries.Messages()[0]),
              "Kód : alap Típus : van Helyes érték : 123 Információ : ");
    EXPECT_EQ(text::toUtf8(libraries.Messages()[1]),
              "Kód : nincs Típus : nincs Helyes érték :  Információ : ");
    EXPECT_EQ(text::toUtf8(libraries.Messages()[2]),
              "Kód : 7 Típus : 200 Helyes érték :  Információ : ");
}

// fieldValueByCid answers 1 without a form and 0 once the field is found.
TEST_F(ExtensionFixture, FieldServicesLookInTheEvaluatedForm) {
    place("global_extension.so", "zenofunc.so");
    ASSERT_TRUE(libraries.LoadGlobal(folder));
    bool violated = false;
    // No form behind the evaluation context: no such field.
    ASSERT_TRUE(libraries.CallBFunction("mezo", "0A0001A001A", violated));
    EXPECT_EQ(text::toUtf8(libraries.Messages().at(0)),
              "Kód : 0A0001A001A Típus : 1 Helyes érték :  Információ : ");

    MemoryForm form;
    form.AddPage({"01", "01", false, 1, 0, -1});
    MemoryForm::Field field;
    field.id = 1;
    field.cid = "0A0001A001A";
    field.value = "12345678901";
    form.AddField(field);
    EvalContext withForm(&form, functions, &messages);
    libraries.SetEvaluationContext(&withForm);
    ASSERT_TRUE(libraries.CallBFunction("mezo", "0A0001A001A", violated));
    // Found; the value cut to the library's 8-byte buffer.
    EXPECT_EQ(text::toUtf8(libraries.Messages().at(0)),
              "Kód : 0A0001A001A Típus : 0 Helyes érték : 1234567 Információ : ");
    // Restored before withForm goes out of scope, so the libraries never keep a pointer to a
    // destroyed context.
    libraries.SetEvaluationContext(&context);
}

// The per-form library is the template's name with ".so" in the same folder. The second argument
// refuses loading when false.
TEST_F(ExtensionFixture, PerFormLibraryComesAndGoesWithItsForm) {
    const fs::path templatePath = folder / "urlap.tpl";
    place("form_extension.so", "urlap.so");

    EXPECT_FALSE(libraries.LoadPerForm(templatePath, false));  // the package did not pass its gate
    EXPECT_FALSE(functions.IsFunctionName("urlap_fv"));

    messages.clear();
    ASSERT_TRUE(libraries.LoadPerForm(templatePath, true));
    EXPECT_EQ(eval("urlap_fv()").value, "§urlap");
    EXPECT_TRUE(functions.Find("urlap_fv")->perForm);
    EXPECT_EQ(functions.Find("urlap_fv")->flag, 9);
    bool violated = true;
    EXPECT_TRUE(libraries.CallBFunction("urlap_b", "", violated));

    // Another form without a library of its own: the previous one is gone.
    ASSERT_TRUE(libraries.LoadPerForm(folder / "masik.tpl", true));
    EXPECT_FALSE(functions.IsFunctionName("urlap_fv"));
    EXPECT_EQ(eval("urlap_fv()").code, -1);
    EXPECT_FALSE(libraries.CallBFunction("urlap_b", "", violated));
    EXPECT_TRUE(functions.IsFunctionName("sum"));
}

// At most capacity-1 characters are written plus a terminator: capacity 4 writes "abc", and
// buffer[4] stays untouched.
TEST(ExtensionBuffers, CopyToBufferNeverPassesTheCapacity) {
    char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    CopyToBuffer("abcdefgh", buffer, 4);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'x');
    CopyToBuffer("abcdefgh", buffer, 0);  // nothing written
    EXPECT_STREQ(buffer, "abc");
}

}  // namespace
}  // namespace zeno::calc::test
