/*
 * Checks the data image that serializeDataFile writes and loadDataImage reads back. The image is a
 * marker and version, a fixed-size program version, three flag bytes, the length-prefixed header
 * texts and remark, then the non-empty fixed values in DID order, then each dynamic page with its
 * instances and their values. A fixed writer context makes the bytes reproducible, so the filled
 * demo form is compared byte for byte with an annotated listing. The tests then load images back,
 * damage them to check that each refusal leaves the form untouched, and read the header alone
 * through readSummary and readSummaryFile.
 */
#include "form/data_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/data_file/demo_form.h"
#include "form/dynamic_pages.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

using test::allValues;
using test::bytesFromListing;
using test::demoForm;
using test::fillDemo;
using text::W;

DataFileWriterContext fixedContext() {
    // A fixed program version and saving date, and no electronic-taxpayer lookup, so two
    // serializations of the same form give identical bytes.
    return DataFileWriterContext{"2.45.0", {2026, 1, 15}, nullptr};
}

std::string filledImage(const DataFileExtras& extras = {}) {
    auto b = demoForm();
    fillDemo(b->form);
    return serializeDataFile(b->form, extras, fixedContext()).bytes;
}

void putU16(std::string& image, std::size_t at, std::uint16_t value) {
    // Writes value little-endian at `at`. For example, 99 becomes the bytes 63 00.
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>(value >> 8);
}

// The expected image of the filled demo form saved with origin "program" and remark "megj".
constexpr const char* kFilledListing = R"(
    "D4" 12                                   # marker; version 1.2 → 2 + 16 × 1
    06 00 "2.45.0" 00 00 00 00 00 00 00 00 00 00 00 00 00   # program version, 21 bytes
    01 01 00                                  # from the program, remark follows, not electronic
    02 00 "T1"
    0B 00 "12345678241"
    11 00 "Kiss & T" E1 "rsa Kft."
    08 00 "20250101"  08 00 "20251231"
    0A 00 "2026.01.15"
    00 00  00 00                              # "Vonatkozik", tax identifier
    04 00 "megj"                              # DataRemark
    05 00                                     # fixed values, _DID order, empty ones left out
    0A 00 0B 00 "12345678241"
    0B 00 11 00 "Kiss & T" E1 "rsa Kft."
    0C 00 08 00 "20250101"
    0D 00 08 00 "20251231"
    0E 00 04 00 "1500"
    02 00                                     # two dynamic pages
    02 00 "02" 03 00                          # page "02", three instances
    04 00 14 00 07 00 "t" E9 "tel 1" 15 00 03 00 "100" 16 00 03 00 "fej" 17 00 04 00 "vege"
    03 00 14 00 07 00 "t" E9 "tel 2" 16 00 03 00 "fej" 17 00 04 00 "vege"
    04 00 14 00 07 00 "t" E9 "tel 3" 15 00 03 00 "300" 16 00 03 00 "fej" 17 00 04 00 "vege"
    02 00 "03" 01 00                          # page "03", one instance
    00 00                                     # with no values
)";

TEST(DataFile, ImageLayout) {
    EXPECT_EQ(filledImage(DataFileExtras{kOriginProgram, "megj"}),
              bytesFromListing(kFilledListing));

    // An empty form: no fixed values, every dynamic page with its instances and no values.
    auto b = demoForm();
    const std::string empty = serializeDataFile(b->form, {}, fixedContext()).bytes;
    // The last 20 bytes of an empty form's image: 2 for zero fixed values, 2 for the page count,
    // then 8 per page. Each page takes its PID length, the PID, one instance and that instance's
    // zero value count.
    const std::string tail = empty.substr(empty.size() - 20);
    EXPECT_EQ(tail,
              bytesFromListing(R"(00 00  02 00  02 00 "02" 01 00 00 00  02 00 "03" 01 00 00 00)"));
}

TEST(DataFile, HeaderFlagsAndTheTaxpayerLookUp) {
    auto b = demoForm();
    fillDemo(b->form);
    std::vector<std::string> keys;
    DataFileWriterContext context = fixedContext();
    // The lookup records the key it is asked about, and answering true marks the taxpayer as
    // electronic.
    context.ElectronicTaxpayer = [&keys](const std::string& key) {
        keys.push_back(key);
        return true;
    };
    // The program version has 19 bytes of room after its 2-byte length, so 23 characters are cut
    // to the first 19, and the length reads 13 00.
    context.ProgramVersion = "12345678901234567890123";  // longer than the 19 bytes of room
    const std::string image =
        serializeDataFile(b->form, DataFileExtras{kOriginXml, ""}, context).bytes;
    // The tax number is passed to the lookup split as 8-1-2 digits with hyphens.
    EXPECT_EQ(keys, std::vector<std::string>{"12345678-2-41"});
    EXPECT_EQ(image.substr(3, 21), bytesFromListing(R"(13 00 "1234567890123456789")"));
    // The three flag bytes show origin XML, 00 because the remark is empty, and the taxpayer flag
    // set by the lookup's answer.
    EXPECT_EQ(image.substr(24, 3), bytesFromListing("02 00 02"));

    // Without a tax number the tax identifier is the key.
    b->form.setFieldValue(*b->form.fieldById(test::kTaxNumber), "");
    b->form.setFieldValue(*b->form.fieldById(test::kTaxId), "8123456789");
    keys.clear();
    serializeDataFile(b->form, {}, context);
    EXPECT_EQ(keys, std::vector<std::string>{"8123456789"});
}

TEST(DataFile, LoadsBackIntoANewFormWithItsInstances) {
    auto filled = demoForm();
    fillDemo(filled->form);
    const DataFileExtras extras{kOriginXml, W("megjegyzés")};
    const std::string image = serializeDataFile(filled->form, extras, fixedContext()).bytes;

    auto fresh = demoForm();
    // A fresh demo form has one instance of page "02", and loading grows it to the three in the
    // image.
    ASSERT_EQ(fresh->form.pageByPid("02")->InstanceCount, 1);
    DataFileExtras read;
    const DataLoadResult result = loadDataImage(fresh->form, image, &read);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(allValues(fresh->form), allValues(filled->form));
    EXPECT_EQ(read.DataOrigin, kOriginXml);
    EXPECT_EQ(read.DataRemark, W("megjegyzés"));
    // Serializing the loaded form again reproduces the same bytes, so nothing is lost in the round
    // trip.
    EXPECT_EQ(serializeDataFile(fresh->form, extras, fixedContext()).bytes, image);
    // Loading is cleared once the load finishes.
    EXPECT_FALSE(fresh->form.Loading);

    // "D3" has the same layout and loads the same way.
    std::string d3 = image;
    d3[1] = '3';
    auto other = demoForm();
    ASSERT_TRUE(loadDataImage(other->form, d3).ok);
    EXPECT_EQ(allValues(other->form), allValues(filled->form));
}

TEST(DataFile, UnknownFieldsAndPagesAreSkipped) {
    std::string image = filledImage();
    // The page "03" becomes "99", and the fixed value of _DID 14 becomes _DID 99.
    const std::size_t page = image.rfind("03");
    image.replace(page, 2, "99");
    const std::size_t amount = image.find(bytesFromListing(R"(0E 00 04 00 "1500")"));
    // Overwrites the DID in front of the amount's fixed value with 99, which the form has no field
    // for.
    putU16(image, amount, 99);

    auto b = demoForm();
    const DataLoadResult result = loadDataImage(b->form, image);
    ASSERT_TRUE(result.ok) << result.message;
    // Only the unknown value is lost: the other fixed values and page "02"'s three instances still
    // load.
    EXPECT_EQ(b->form.fieldById(test::kAmount)->Value, "");
    EXPECT_EQ(b->form.fieldById(test::kName)->Value, W("Kiss & Társa Kft."));
    EXPECT_EQ(b->form.pageByPid("02")->InstanceCount, 3);
}

// Every refused image leaves the form exactly as it was, with the reason.
TEST(DataFile, RefusedImagesLeaveTheFormUnchanged) {
    const std::string image = filledImage();
    struct Case {
        const char* name;
        std::function<std::string()> make;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"older format D2", [&] { return "D2" + image.substr(2); }, "ismeretlen vagy régi"},
        {"older format D1", [&] { return "D1" + image.substr(2); }, "ismeretlen vagy régi"},
        {"not a data file", [] { return std::string("PK\x03\x04 something else"); },
         "ismeretlen vagy régi"},
        {"empty", [] { return std::string(); }, "váratlanul véget ér"},
        {"count beyond the end",
         [&] {
             std::string damaged = image;
             // The fixed-value count becomes 65535, far more than the image holds, so reading runs
             // past the end.
             putU16(damaged, damaged.find(bytesFromListing(R"(05 00 0A 00 0B 00)")), 0xFFFF);
             return damaged;
         },
         "váratlanul véget ér"},
        {"instances above the page's limit",
         [&] {
             std::string more = image;
             const std::size_t at = more.find(bytesFromListing(R"(02 00 "02" 03 00)"));
             // Page "02" now claims four instances, one above its limit of three.
             putU16(more, at + 4, 4);
             // A fourth instance block with no values at the end of the page's instances.
             more.insert(more.find(bytesFromListing(R"(02 00 "03")")), std::string(2, '\0'));
             return more;
         },
         "legfeljebb 3"},
        {"another form's data",
         [&] {
             std::string other = image;
             other.replace(other.find("T1"), 2, "T2");
             return other;
         },
         "T2"},
    };
    for (const Case& c : cases) {
        auto b = demoForm();
        // A value is set first, so "unchanged" means an existing value survives, not merely an
        // empty form.
        b->form.setFieldValue(*b->form.fieldById(test::kNote), "before");
        const std::vector<std::string> before = allValues(b->form);
        const DataLoadResult result = loadDataImage(b->form, c.make());
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_NE(result.message.find(W(c.message)), std::string::npos)
            << c.name << ": " << text::toUtf8(result.message);
        EXPECT_EQ(allValues(b->form), before) << c.name;
    }

    // Every image cut short is refused.
    auto b = demoForm();
    const std::vector<std::string> before = allValues(b->form);
    // No proper prefix of a valid image is accepted, from the empty string up to one byte short.
    for (std::size_t size = 0; size < image.size(); ++size) {
        ASSERT_FALSE(loadDataImage(b->form, image.substr(0, size)).ok) << size;
    }
    EXPECT_EQ(allValues(b->form), before);
}

TEST(DataFile, ValuesTooLongAreLeftOutAndNamed) {
    auto b = demoForm();
    fillDemo(b->form);
    // kMaxDataText characters are still saved, and one more character gets the value left out. The
    // 70000-character instance value is left out too.
    b->form.setFieldValue(*b->form.fieldById(test::kNote), std::string(kMaxDataText + 1, 'x'));
    b->form.setFieldValue(*b->form.fieldById(test::kAmount), std::string(kMaxDataText, 'y'));
    DynamicPages pages(b->form);
    ASSERT_TRUE(pages.setInstanceValue(1, test::kValue, std::string(70000, 'z')));

    const DataImage image = serializeDataFile(b->form, {}, fixedContext());
    // Each skipped value is named by VID and DID. An instance value also gets a one-based instance
    // number, so index 1 appears as "2.".
    EXPECT_EQ(image.skipped, (std::vector<std::string>{"megjegyzes (15)", "ertek (21) 2."}));
    const std::string message = skippedValuesMessage(image.skipped);
    EXPECT_EQ(message,
              W("Max 65kb-os lehet egy mezö tartalma !!!\rEzek a mezők nem kerültek mentésre:\r"
                "megjegyzes (15)\rertek (21) 2."));

    // The image stays whole: everything else loads back.
    auto fresh = demoForm();
    ASSERT_TRUE(loadDataImage(fresh->form, image.bytes).ok);
    EXPECT_EQ(fresh->form.fieldById(test::kNote)->Value, "");
    EXPECT_EQ(fresh->form.fieldById(test::kAmount)->Value, std::string(kMaxDataText, 'y'));
    // Only the skipped instance reads back empty, and the instance after it keeps its value.
    EXPECT_EQ(DynamicPages(fresh->form).instanceValue(1, test::kValue), "");
    EXPECT_EQ(DynamicPages(fresh->form).instanceValue(2, test::kValue), "300");
}

TEST(DataFile, SummaryReadsTheHeaderAlone) {
    const std::string image = filledImage(DataFileExtras{kOriginProgram, "megj"});
    const std::optional<BEVREC> summary = readSummary(image);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->Marker, "D4");
    // Version is the single byte after the marker.
    EXPECT_EQ(summary->Version, 0x12);
    EXPECT_EQ(summary->DataOrigin, 1);
    EXPECT_EQ(summary->TaxpayerFlag, 0);
    EXPECT_EQ(summary->FormId, "T1");
    EXPECT_EQ(summary->TaxNumber, "12345678241");
    EXPECT_EQ(summary->Name, W("Kiss & Társa Kft."));
    EXPECT_EQ(summary->PeriodStart, "20250101");
    EXPECT_EQ(summary->PeriodEnd, "20251231");
    EXPECT_EQ(summary->SavedOn, "2026.01.15");
    EXPECT_EQ(summary->Vonatkozik, "");
    EXPECT_EQ(summary->TaxId, "");
    EXPECT_EQ(summary->DataRemark, "megj");

    std::string d3 = image;
    d3[1] = '3';
    EXPECT_TRUE(readSummary(d3));
    EXPECT_FALSE(readSummary("D2" + image.substr(2)));
    // 40 bytes end inside the header texts, so there is no summary.
    EXPECT_FALSE(readSummary(image.substr(0, 40)));  // the header cut short

    test::TempDir dir;
    test::writeFile(dir / "adat.dat", image);
    const std::optional<BEVREC> fromFile = readSummaryFile(dir / "adat.dat");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->Name, summary->Name);
    EXPECT_EQ(fromFile->DataRemark, "megj");
    EXPECT_FALSE(readSummaryFile(dir / "nincs.dat"));
}

// An image whose header takes `length` bytes: the fixed part with the remark flag set, then the
// nine texts, each of its own letter, filled in order up to the longest a text can be; then no
// values and no pages.
std::string imageWithHeaderOf(std::size_t length, std::string_view marker = "D4") {
    // The fixed part is 2 marker bytes, 1 version byte, 21 program-version bytes and 3 flag bytes,
    // 27 in all, with the remark flag set.
    std::string image =
        std::string(marker) + '\x12' + std::string(21, '\0') + std::string("\x01\x01\x00", 3);
    // `length` must be at least 45, the fixed part plus nine empty length prefixes.
    std::size_t left = length - image.size() - 9 * 2;
    for (char letter = 'a'; letter < 'a' + 9; ++letter) {
        // Each text takes as much as is left, up to 65535. For example, length 200 leaves 155
        // bytes, which all go to text 'a', and the other eight are empty.
        const std::size_t n = std::min<std::size_t>(left, 0xFFFF);
        left -= n;
        image += std::string(1, static_cast<char>(n & 0xFF)) + static_cast<char>(n >> 8) +
                 std::string(n, letter);
    }
    // Four zero bytes follow the header: no fixed values and no dynamic pages.
    return image + std::string(4, '\0');
}

// A header as a short text: the flags, then each text's length and a hash of it.
std::string summaryText(const std::optional<BEVREC>& h) {
    if (!h) return "none";
    std::string out = h->Marker + " " + std::to_string(h->Version) + " " +
                      std::to_string(h->DataOrigin) + " " + std::to_string(h->TaxpayerFlag);
    for (const std::string* text :
         {&h->FormId, &h->TaxNumber, &h->Name, &h->PeriodStart, &h->PeriodEnd, &h->SavedOn,
          &h->Vonatkozik, &h->TaxId, &h->DataRemark}) {
        // Each text becomes its length and hash, so headers up to nearly 600 KB compare as short
        // strings.
        out += " " + std::to_string(text->size()) + "#" +
               std::to_string(std::hash<std::string>{}(*text));
    }
    return out;
}

// The file's header is read from as much of the file as it takes, whatever its length: the
// answer is the one the whole image gives.
TEST(DataFile, SummaryFileReadsHeadersOfAnyLength) {
    // The fixed 27 bytes plus nine texts at their longest, each behind a 2-byte length.
    constexpr std::size_t kLongest = 27 + 9 * (2 + 0xFFFF);
    const std::string longest = imageWithHeaderOf(kLongest);
    const struct {
        const char* what;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"a short header", imageWithHeaderOf(200), true},
        {"1023 bytes", imageWithHeaderOf(1023), true},
        {"1024 bytes", imageWithHeaderOf(1024), true},
        {"1025 bytes", imageWithHeaderOf(1025), true},
        {"8193 bytes", imageWithHeaderOf(8193), true},
        {"65,537 bytes", imageWithHeaderOf(65537), true},
        {"the longest header", longest, true},
        {"the longest header with values after it", longest + std::string(70000, 'v'), true},
        {"the longest header one byte short", longest.substr(0, kLongest - 1), false},
        {"a long header cut short", imageWithHeaderOf(70000).substr(0, 30000), false},
        {"a short header cut short", imageWithHeaderOf(200).substr(0, 100), false},
        {"a foreign marker before a long header", imageWithHeaderOf(70000, "D2"), false},
        {"the marker alone", "D4", false},
        {"an empty file", "", false},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeFile(dir / "adat.dat", c.bytes);
        const std::optional<BEVREC> fromFile = readSummaryFile(dir / "adat.dat");
        EXPECT_EQ(fromFile.has_value(), c.whole);
        // Whatever the length, reading from the file must agree with reading the whole image in
        // memory, including when both refuse.
        EXPECT_EQ(summaryText(fromFile), summaryText(readSummary(c.bytes)));
    }
}

TEST(DataFile, NameFallsBackToFamilyAndGivenName) {
    test::FormBuilder b;
    TPG& page = b.page("01");
    b.field(page, 1, "vezetek", 0);
    b.field(page, 2, "kereszt", 1);
    test::bind(b, "Vezetékneve", 1);
    test::bind(b, "Keresztneve", 2);
    TNY& form = b.done();
    form.setFieldValue(*form.fieldById(1), "Kiss");
    form.setFieldValue(*form.fieldById(2), "Anna");
    // With no bound taxpayer-name item, the name is the family name and given name joined by a
    // space.
    EXPECT_EQ(taxpayerName(form), "Kiss Anna");
    EXPECT_EQ(commonItemValue(form, "Adózó neve"), "");
}

TEST(DataFile, EnvelopeParameters) {
    auto b = demoForm();
    fillDemo(b->form);
    // The parameters are the form id, the format version as "1.2", the remark, the two period
    // dates and the tax number, then the two header texts left empty here.
    EXPECT_EQ(nyParams(b->form, DataFileExtras{kOriginProgram, "megj"}),
              (std::vector<std::string>{"T1", "1.2", "megj", "20250101", "20251231", "12345678241",
                                        "", ""}));
}

TEST(DataFile, SameDataIgnoresOnlyTheSavingDate) {
    auto b = demoForm();
    fillDemo(b->form);
    const std::string saved = serializeDataFile(b->form, {}, fixedContext()).bytes;

    DataFileWriterContext later = fixedContext();
    later.SavingDate = {2027, 12, 31};
    // A different saving date alone still counts as the same data.
    EXPECT_TRUE(sameData(saved, serializeDataFile(b->form, {}, later).bytes));

    b->form.setFieldValue(*b->form.fieldById(test::kAmount), "1501");
    EXPECT_FALSE(sameData(saved, serializeDataFile(b->form, {}, fixedContext()).bytes));
    b->form.setFieldValue(*b->form.fieldById(test::kAmount), "1500");
    DynamicPages(b->form).setInstanceValue(2, test::kValue, "301");
    // Changing a dynamic instance's value counts as different, just as changing a fixed value
    // does.
    EXPECT_FALSE(sameData(saved, serializeDataFile(b->form, {}, fixedContext()).bytes));

    EXPECT_FALSE(sameData(saved, ""));
    // An image too short to read compares equal to nothing, not even to itself.
    EXPECT_FALSE(
        sameData(saved.substr(0, 30), saved.substr(0, 30)));  // damaged images equal nothing
}

}  // namespace
}  // namespace zeno::form
