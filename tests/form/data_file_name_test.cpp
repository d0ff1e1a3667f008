#include "form/data_file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/data_file/demo_form.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

using test::demoForm;
using text::W;

TEST(DataFileName, TaxpayerNameFilter) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Kiss & Társa Kft.", "Kiss  Társa Kft"},  // "&" and "." dropped, the spaces stay
        {"Őri Űrhajó ő ű", "Öri Ürhajó ö ü"},      // ő and ű become ö and ü
        {"Äpfel/Birne:*?<>\\\"|", "pfelBirne"},    // outside the allowed set
        {"Nagyon Hosszú Nevű Vállalkozás", "Nagyon Hosszú Nevü V"},  // 20 characters
        {"123 Bt", "123 Bt"},
    };
    for (const auto& c : cases) EXPECT_EQ(filterTaxpayerName(W(c.name)), W(c.expected)) << c.name;
    EXPECT_EQ(filterTaxpayerName(std::string("a\tb\x01"
                                             "c\x7F")),
              "abc");
}

TEST(DataFileName, PrefixFollowsTheMask) {
    auto b = demoForm();
    TNY& form = b->form;
    const auto value = [&form](std::uint16_t did, const std::string& text) {
        form.setFieldValue(*form.fieldById(did), text);
    };
    value(test::kName, W("Kiss & Társa Kft."));
    value(test::kTaxId, "8123456789");
    value(test::kEnd, "2025.12.31");
    const struct {
        const char* mask;
        const char* expected;
    } cases[] = {
        {"13", "T1_Kiss  Társa Kft_"},
        {"51", "2025.12.31_T1_"},
        {"2", "8123456789_"},  // no tax number: the tax identifier
        {"4", ""},             // an empty part adds nothing
        {"", ""},
        {"19x", "T1_"},  // unknown digits are ignored
    };
    for (const auto& c : cases)
        EXPECT_EQ(dataFileNamePrefix(form, c.mask), W(c.expected)) << c.mask;

    value(test::kTaxNumber, "12345678241");
    EXPECT_EQ(dataFileNamePrefix(form, "2"), "12345678241_");
    value(test::kName, "   ");
    EXPECT_EQ(dataFileNamePrefix(form, "31"), "T1_");  // a blank name adds nothing

    // What cannot stand in a file name: separators and "*?<>:|" become spaces, control
    // characters and bytes Windows-1250 leaves undefined go, a leading "." goes.
    form.FormId = std::string("..A/B\\C:D*E?F<G>H|I\"J\x01K\x81L");
    EXPECT_EQ(dataFileNamePrefix(form, "1"), "A B C D E F G H I JKL_");
}

TEST(DataFileName, TimeCode) {
    // 2026.01.15 10:30:00 packs to ((46 << 9 | 1 << 5 | 15) << 16) | (10 << 11 | 30 << 5)
    // = 1546605504 = "pkt4g0" in base 36; 999 ms = "rr".
    const LocalDateTime when{{2026, 1, 15}, {10, 30, 0}};
    EXPECT_EQ(timeCode(when, 999), "pkt4g0rr");
    EXPECT_EQ(timeCode(when, 0), "pkt4g00");
    EXPECT_EQ(timeCode(when, 35), "pkt4g0z");
    EXPECT_EQ(timeCode(LocalDateTime{{1980, 1, 1}, {0, 0, 0}}, 0), "1acqo0");
}

TEST(DataFileName, TakenNamesInAnyStateAreAvoided) {
    auto b = demoForm();
    b->form.setFieldValue(*b->form.fieldById(test::kName), "Kiss Anna");
    test::TempDir dir;
    FixedSystemContext system;
    const std::optional<std::filesystem::path> first =
        newDataFileName(b->form, "13", dir.path(), system);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->filename().string(), "T1_Kiss Anna_" + timeCode(system.local, 0));
    EXPECT_FALSE(dataFileNameTaken(*first));

    // A ".kat" twin (the file is marked for sending) makes the name taken: a new suffix.
    for (const char* extension : kStateExtensions) {
        std::filesystem::path twin = *first;
        twin += extension;
        test::writeFile(twin, "x");
        EXPECT_TRUE(dataFileNameTaken(*first)) << extension;
        const std::optional<std::filesystem::path> next =
            newDataFileName(b->form, "13", dir.path(), system);
        ASSERT_TRUE(next);
        EXPECT_NE(*next, *first) << extension;
        EXPECT_EQ(next->filename().string().rfind("T1_Kiss Anna_", 0), 0u);
        std::filesystem::remove(twin);
    }
}

}  // namespace
}  // namespace zeno::form
