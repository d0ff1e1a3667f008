// libeuvat.so, loaded from the program folder: eu_vat(country, number) with the rules of every
// member state. Every valid number below is made up for the test, its check computed by hand
// in the comment; the invalid twin differs in one digit.
#include "stand-ins/euvat/euvat.h"
#include "loaded_library.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zeno::test::LoadedLibrary;

class EuVatTest : public ::testing::Test {
  protected:
    static const LoadedLibrary& library() {
        static const LoadedLibrary loaded(zeno::test::programFolderFile("libeuvat.so"));
        return loaded;
    }
    void SetUp() override {
        ASSERT_TRUE(library().loaded()) << library().error();
        ASSERT_NE(euVat_, nullptr) << "eu_vat is missing from the library";
    }
    bool valid(const char* country, const char* number) const {
        return euVat_(country, number) != 0;
    }
    EuVatFn euVat_ = library().call<EuVatFn>("eu_vat");
};

struct NumberPair {
    const char* country;
    const char* valid;
    const char* oneDigitOff;
};

// clang-format off
const NumberPair kPairs[] = {
    // AT: U + 1234567; digits 2, 4, 6 doubled and cross-summed: 1 + 4 + 3 + 8 + 5 + (12 → 3) + 7
    // = 31; check = (10 − (31 + 4) mod 10) mod 10 = 5.
    {"AT", "U12345675", "U12345676"},
    // BE: 01234567 mod 97 = 1234567 − 97 × 12727 = 48; check 97 − 48 = 49.
    {"BE", "0123456749", "0123456748"},
    // BG, 9 digits: 1·1 + 2·2 + … + 8·8 = 204; 204 mod 11 = 6.
    {"BG", "123456786", "123456787"},
    // BG, personal number born 1975-06-15: 750615123 with weights 2, 4, 8, 5, 10, 9, 7, 3, 6:
    // 14 + 20 + 0 + 30 + 10 + 45 + 7 + 6 + 18 = 150; 150 mod 11 = 7.
    {"BG", "7506151237", "7506151238"},
    // CY: 10259136; odd places 1, 2, 9, 3 recode to 0, 5, 21, 7 = 33; even places
    // 0 + 5 + 1 + 6 = 12; 45 mod 26 = 19 = T.
    {"CY", "10259136T", "10259137T"},
    // CZ, legal entity: 4637182 with weights 8 … 2: 32 + 42 + 18 + 35 + 4 + 24 + 4 = 159;
    // 159 mod 11 = 5; 11 − 5 = 6.
    {"CZ", "46371826", "46371827"},
    // CZ, birth number of a woman born 1985-01-23 (month 51): 855123012c divisible by 11;
    // alternating sum from the right c − 2 + 1 − 0 + 3 − 2 + 1 − 5 + 5 − 8 = c − 7, so c = 7.
    {"CZ", "8551230127", "8551230128"},
    // CZ, 9 digits starting 6: 1234567 with weights 8 … 2 = 112; 112 mod 11 = 2; A = 11 − 2 = 9;
    // check = (9 − A) mod 10 = 0.
    {"CZ", "612345670", "612345671"},
    // DE: ISO 7064 MOD 11,10 over 12345678, product p from 10: (1+10)→1 p 2; (2+2)→4 p 8;
    // (3+8)→1 p 2; (4+2)→6 p 1; (5+1)→6 p 1; (6+1)→7 p 3; (7+3)→10 p 9; (8+9)→7 p 3;
    // check = 11 − 3 = 8.
    {"DE", "123456788", "123456789"},
    // DK: 1357246 with weights 2, 7, 6, 5, 4, 3, 2: 2 + 21 + 30 + 35 + 8 + 12 + 12 = 120
    // ≡ 10 (mod 11); the last digit (weight 1) makes it 0 mod 11: 1.
    {"DK", "13572461", "13572462"},
    // EE: 10234567 with weights 3, 7, 1: 3 + 0 + 2 + 9 + 28 + 5 + 18 + 49 = 114;
    // (10 − 4) mod 10 = 6.
    {"EE", "102345676", "102345677"},
    // EL: 12345678 with weights 256 … 2: 256 + 256 + 192 + 128 + 80 + 48 + 28 + 16 = 1004;
    // 1004 mod 11 = 3; 3 mod 10 = 3.
    {"EL", "123456783", "123456784"},
    // ES, citizen: 12345678 mod 23 = 12345678 − 23 × 536768 = 14 → Z (TRWAGMYFPDXBNJZ…).
    {"ES", "12345678Z", "12345679Z"},
    // ES, foreigner: X → 0, 01234567 mod 23 = 1234567 − 23 × 53676 = 19 → L.
    {"ES", "X1234567L", "X1234568L"},
    // ES, company: B + 1234567; places 1, 3, 5, 7 doubled and cross-summed 2 + 6 + 1 + 5 = 14,
    // places 2, 4, 6: 2 + 4 + 6 = 12; 26; (10 − 6) mod 10 = 4, as a letter D (JABCD…).
    {"ES", "B12345674", "B12345684"},
    {"ES", "B1234567D", "B1234568D"},
    // FI: 1357924 with weights 7, 9, 10, 5, 8, 4, 2: 7 + 27 + 50 + 35 + 72 + 8 + 8 = 207;
    // 207 mod 11 = 9; 11 − 9 = 2.
    {"FI", "13579242", "13579243"},
    // FR: SIREN 123456782 passes Luhn (from the right 2 + 7 + 7 + 3 + 5 + 8 + 3 + 4 + 1 = 40);
    // 123456782 mod 97 = 123456782 − 97 × 1272750 = 32; key (12 + 3 × 32) mod 97 = 11.
    {"FR", "11123456782", "11123456783"},
    // HR: ISO 7064 MOD 11,10 over 1234567890: as DE up to 8 (p 3), then (9+3)→2 p 4;
    // (0+4)→4 p 8; check = 11 − 8 = 3.
    {"HR", "12345678903", "12345678904"},
    // HU: 1234567 with weights 9, 7, 3, 1, 9, 7, 3: 9 + 14 + 9 + 4 + 45 + 42 + 21 = 144;
    // (10 − 4) mod 10 = 6.
    {"HU", "12345676", "12345677"},
    // IE: 1234567 with weights 8 … 2 = 112; 112 mod 23 = 20 → T (W, A, B, … T = 20).
    {"IE", "1234567T", "1234568T"},
    // IE with a second letter A (= 1, weight 9): 112 + 9 = 121; 121 mod 23 = 6 → F.
    {"IE", "1234567FA", "1234568FA"},
    // IE, older form 5X12345F reads 0123455F: 0 + 7 + 12 + 15 + 16 + 15 + 10 = 75;
    // 75 mod 23 = 6 → F.
    {"IE", "5X12345F", "5X12346F"},
    // IT: company 1234567, office 012; Luhn from the right: doubled 2, 0, 6, 4, 2 → 4 + 0 + 3 +
    // 8 + 4 = 19, as they are 1, 7, 5, 3, 1 = 17; 36 + c ≡ 0 (mod 10): c = 4.
    {"IT", "12345670124", "12345670125"},
    // LT, 9 digits (8th digit 1): 12345671 with weights 1 … 8: 1 + 4 + 9 + 16 + 25 + 36 + 49 + 8
    // = 148; 148 mod 11 = 5.
    {"LT", "123456715", "123456716"},
    // LT, first remainder 10: 20000001 with weights 1 … 8: 2 + 8 = 10; weights 3 … 9, 1:
    // 6 + 1 = 7.
    {"LT", "200000017", "200000018"},
    // LT, 12 digits (11th digit 1): 12345678901 with weights 1 … 9, 1, 2:
    // 1 + 4 + 9 + 16 + 25 + 36 + 49 + 64 + 81 + 0 + 2 = 287; 287 mod 11 = 1.
    {"LT", "123456789011", "123456789012"},
    // LU: 123456 mod 89 = 123456 − 89 × 1387 = 13.
    {"LU", "12345613", "12345614"},
    // LV, legal entity: 4123456789 with weights 9, 1, 4, 8, 3, 10, 2, 5, 7, 6:
    // 36 + 1 + 8 + 24 + 12 + 50 + 12 + 35 + 56 + 54 = 288 ≡ 2 (mod 11); + c ≡ 3: c = 1.
    {"LV", "41234567891", "41234567892"},
    // LV, personal code born 15.06.1975 (century digit 1): 1506751234 with weights 1, 6, 3, 7,
    // 9, 10, 5, 8, 4, 2: 1 + 30 + 0 + 42 + 63 + 50 + 5 + 16 + 12 + 8 = 227;
    // (1101 − 227) mod 11 = 874 mod 11 = 5.
    {"LV", "15067512345", "15067512346"},
    // MT: 123456 with weights 3, 4, 6, 7, 8, 9: 3 + 8 + 18 + 28 + 40 + 54 = 151 ≡ 3 (mod 37);
    // the last two digits make it 0 mod 37: 34.
    {"MT", "12345634", "12345635"},
    // NL, company (mod 11): 12345678 with weights 9 … 2: 9 + 16 + 21 + 24 + 25 + 24 + 21 + 16
    // = 156; 156 mod 11 = 2.
    {"NL", "123456782B01", "123456783B01"},
    // NL, sole trader (mod 97): NL123456789B13 reads 2321 123456789 11 13; mod 97 in steps:
    // 23211 → 28; 2823456 → 77; 7778911 → 93; 9313 → 1. (123456789 fails mod 11: 156 mod 11
    // = 2, not 9.)
    {"NL", "123456789B13", "123456789B14"},
    // PL: 123456788 with weights 6, 5, 7, 2, 3, 4, 5, 6, 7: 6 + 10 + 21 + 8 + 15 + 24 + 35 + 48
    // + 56 = 223; 223 mod 11 = 3.
    {"PL", "1234567883", "1234567884"},
    // PT: 12345678 with weights 9 … 2 = 156; 156 mod 11 = 2; 11 − 2 = 9.
    {"PT", "123456789", "123456788"},
    // RO: 1234567 padded 001234567 with weights 7, 5, 3, 2, 1, 7, 5, 3, 2:
    // 0 + 0 + 3 + 4 + 3 + 28 + 25 + 18 + 14 = 95; 950 mod 11 = 4; 4 mod 10 = 4.
    {"RO", "12345674", "12345675"},
    // RO, two digits: 000000001 → 2 × 1 = 2; 20 mod 11 = 9.
    {"RO", "19", "18"},
    // SE: Luhn over 123456789c: doubled 9, 7, 5, 3, 1 → 9 + 5 + 1 + 6 + 2 = 23, as they are
    // 8 + 6 + 4 + 2 = 20; 43 + c ≡ 0 (mod 10): c = 7; suffix 01.
    {"SE", "123456789701", "123456789801"},
    // SI: 1234567 with weights 8 … 2 = 112; 112 mod 11 = 2; 11 − 2 = 9.
    {"SI", "12345679", "12345678"},
    // SK: third digit 2; 202345678c divisible by 11: alternating sum from the right
    // c − 8 + 7 − 6 + 5 − 4 + 3 − 2 + 0 − 2 = c − 7, so c = 7.
    {"SK", "2023456787", "2023456788"},
};
// clang-format on

TEST_F(EuVatTest, EveryMemberStateHasItsRule) {
    for (const NumberPair& pair : kPairs) {
        SCOPED_TRACE(std::string(pair.country) + " " + pair.valid);
        EXPECT_TRUE(valid(pair.country, pair.valid));
        EXPECT_FALSE(valid(pair.country, pair.oneDigitOff)) << pair.oneDigitOff;
    }
    const std::string members =
        "AT BE BG CY CZ DE DK EE EL ES FI FR HR HU IE IT LT LU LV MT NL "
        "PL PT RO SE SI SK";
    for (std::size_t i = 0; i < members.size(); i += 3) {
        const std::string country = members.substr(i, 2);
        bool covered = false;
        for (const NumberPair& pair : kPairs) covered = covered || country == pair.country;
        EXPECT_TRUE(covered) << country << " has no case";
    }
}

TEST_F(EuVatTest, ValidNumberOfAnotherCountryIsRejected) {
    // The HU number fails every other 8-digit rule here.
    for (const char* country : {"DK", "FI", "LU", "MT", "SI"}) {
        EXPECT_FALSE(valid(country, "12345676")) << country;
    }
}

struct FormatCase {
    const char* country;
    const char* number;
    const char* why;
};

TEST_F(EuVatTest, WrongFormatsAreInvalid) {
    const FormatCase cases[] = {
        {"HU", "", "empty"},
        {"HU", "1234567", "one digit short"},
        {"HU", "123456760", "one digit too many"},
        {"HU", "1234567A", "letter in a digit place"},
        {"HU", "12345676X", "trailing letter"},
        // ISO 7064 gives 2 for 02345678, but DE numbers do not start with 0.
        {"DE", "023456782", "DE must not start with 0"},
        {"AT", "12345675", "AT needs the U"},
        {"AT", "X12345675", "AT needs the U, not another letter"},
        // 21234567 mod 97 = 6, key 91: right check, but the first digit must be 0 or 1.
        {"BE", "2123456791", "BE starting 2"},
        // 2013456786 is divisible by 11 (6 − 8 + 7 − 6 + 5 − 4 + 3 − 1 + 0 − 2 = 0), but the third
        // digit 1 is not used.
        {"SK", "2013456786", "SK third digit"},
        // Luhn holds (c = 5 for 1234567200), but office 200 does not exist.
        {"IT", "12345672005", "IT office code"},
        // Luhn holds (the doubled 1 gives 2, c = 8) and office 100 exists.
        {"IT", "00000001008", "IT company number all zeros"},
        {"NL", "123456782B00", "NL suffix 00"},
        {"NL", "123456782X01", "NL without B"},
        {"FR", "IO123456789", "FR key letters I and O are not used"},
        // 12345678: odd places recode to 0 + 7 + 13 + 19 = 39, even places 2 + 4 + 6 + 8 = 20;
        // 59 mod 26 = 7 = F holds, but no Cypriot number starts 12.
        {"CY", "12345678F", "CY starting 12"},
        // SIREN 123456789 fails Luhn (47); the key (12 + 3 × 39) mod 97 = 32 holds.
        {"FR", "32123456789", "FR company number failing its Luhn check"},
        // 12345672: 1 + 4 + 9 + 16 + 25 + 36 + 49 + 16 = 156, 156 mod 11 = 2 holds.
        {"LT", "123456722", "LT 9 digits need 1 in the 8th place"},
        {"RO", "12345678901", "RO longer than 10 digits"},
        {"RO", "012345674", "RO starting 0"},
        {"ES", "I1234567D", "ES entity letter I is not used"},
        {"SE", "123456789700", "SE suffix 00"},
        {"CY", "102591369", "CY check must be a letter"},
        {"HU", "1234\u00E9676", "non-ASCII byte"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_FALSE(valid(c.country, c.number)) << c.why << ": " << c.country << c.number;
    }
}

TEST_F(EuVatTest, UnknownCountriesAreInvalid) {
    for (const char* country : {"XX", "GB", "UK", "CH", "NO", "H", "HUN", "1", "??"}) {
        EXPECT_FALSE(valid(country, "12345676")) << country;
    }
}

TEST_F(EuVatTest, NullArgumentsAreInvalid) {
    EXPECT_EQ(euVat_(nullptr, "12345676"), 0);
    EXPECT_EQ(euVat_("HU", nullptr), 0);
    EXPECT_EQ(euVat_(nullptr, nullptr), 0);
}

TEST_F(EuVatTest, WrittenFormsOfOneNumber) {
    struct Written {
        const char* country;
        const char* number;
        bool expected;
    };
    const Written cases[] = {
        {"HU", "HU12345676", true},  // the code repeated in front
        {"EL", "EL123456783", true},
        {"EL", "GR123456783", true},
        {"GR", "123456783", true},  // ISO code for Greece
        {"", "HU12345676", true},   // the code only in front
        {"", "EL123456783", true},
        {"", "12345676", false},  // no code anywhere
        {"", "H", false},
        {"hu", "hu 1234-5676", true},  // lower case, separators
        {"HU", "1234 5676", true},
        {"HU", "1234.5676", true},
        {" HU ", "12345676", true},
        {"HU", "DE12345676", false},  // another country's code in front
        {"HU", "HU12345677", false},  // the code in front does not mend a wrong check
        {"NL", "NL123456782B01", true},
        {"IE", "ie1234567t", true},
        {"BE", "123456749", true},  // BE in the older 9-digit form
        // EL in the older 8-digit form, read as 023456780: 2·128 + 3·64 + 4·32 + 5·16 + 6·8 +
        // 7·4 + 8·2 = 748 = 11 × 68, check 0.
        {"EL", "23456780", true},
        {"EL", "23456781", false},
    };
    for (const Written& c : cases) {
        EXPECT_EQ(valid(c.country, c.number), c.expected)
            << '"' << c.country << "\" \"" << c.number << '"';
    }
}

TEST_F(EuVatTest, OverlongTextsAreInvalid) {
    // The program copies each argument into a 1025-byte buffer: 1024 characters at most.
    const std::string padded = std::string(1016, ' ') + "12345676";  // 1024 characters
    EXPECT_TRUE(valid("HU", padded.c_str()));
    const std::string tooLong = " " + padded;
    EXPECT_FALSE(valid("HU", tooLong.c_str()));
    EXPECT_FALSE(valid(std::string(2000, 'H').c_str(), "12345676"));
}

// ---- The table of euvat_cases.tsv: per member state a valid number, its check digit changed,
// a wrong length, an individual's number where the state has them, and the reference library's
// documented examples. The differential test (euvat_reference.py) holds the same rows against
// the reference and against `zenotool eval`.

struct TableRow {
    std::size_t line = 0;
    std::string country;
    std::string number;
    bool valid = false;
    std::string what;
};

// Shown by GoogleTest in place of the row's bytes.
void PrintTo(const TableRow& row, std::ostream* out) {
    *out << row.country << row.number;
}

std::vector<TableRow> tableRows() {
    std::vector<TableRow> rows;
    std::ifstream in(std::string(ZENO_TEST_DATA_DIR) + "/stand-ins/euvat_cases.tsv");
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        TableRow row;
        std::string verdict;
        row.line = number;
        std::getline(fields, row.country, '\t');
        std::getline(fields, row.number, '\t');
        std::getline(fields, verdict, '\t');
        std::getline(fields, row.what);
        row.valid = verdict == "valid";
        rows.push_back(row);
    }
    return rows;
}

class EuVatTableTest : public EuVatTest, public ::testing::WithParamInterface<TableRow> {};

TEST_P(EuVatTableTest, GivesTheRowsVerdict) {
    const TableRow& row = GetParam();
    EXPECT_EQ(valid(row.country.c_str(), row.number.c_str()), row.valid)
        << "euvat_cases.tsv:" << row.line << " " << row.country << row.number << " (" << row.what
        << ")";
}

INSTANTIATE_TEST_SUITE_P(Cases, EuVatTableTest, ::testing::ValuesIn(tableRows()),
                         [](const ::testing::TestParamInfo<TableRow>& param) {
                             const TableRow& row = param.param;
                             return zeno::test::caseName(row.line, row.country + " " + row.what);
                         });

TEST(EuVatTable, EveryMemberStateHasItsRows) {
    const std::vector<TableRow> rows = tableRows();
    for (const char* country :
         {"AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "EL", "ES", "FI", "FR", "HR", "HU",
          "IE", "IT", "LT", "LU", "LV", "MT", "NL", "PL", "PT", "RO", "SE", "SI", "SK"}) {
        std::vector<std::string> kinds;
        for (const TableRow& row : rows) {
            if (row.country == country) kinds.push_back(row.what);
        }
        for (const char* kind : {"made up", "check", "wrong length", "example"}) {
            bool present = false;
            for (const std::string& what : kinds) present = present || what.starts_with(kind);
            EXPECT_TRUE(present) << country << " has no row \"" << kind << "…\"";
        }
    }
}

}  // namespace
