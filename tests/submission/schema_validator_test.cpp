// The schema check against our schemas: its verdicts equal xmllint's on the same files, its
// messages carry libxml2's code, text, line and column, and it never reads an external entity.
#include "submission/schema_validator.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "test_support.h"

namespace zeno::submission {
namespace {

// Every test loads this schema, except where a failed load is the point.
const std::filesystem::path kSchema = std::filesystem::path(ZENO_PROG_DIR) / "nyomtatvanyok.xsd";

std::string golden() {
    return zeno::test::readFile(std::filesystem::path(SUBMISSION_FIXTURES) / "export_0608.xml");
}

// Only the first occurrence is replaced. A missing pattern fails the calling test but returns the
// text unchanged, so the remaining assertions still run.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Runs the xmllint command found by the shell with all output discarded; exit status 0 counts as
// acceptance.
bool xmllintAccepts(const std::filesystem::path& file, const std::filesystem::path& schema) {
    const std::string command = "xmllint --noout --schema '" + schema.string() + "' '" +
                                file.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Each case pairs a file's bytes with a fragment that at least one message of the validator must
// contain.
struct VerdictCase {
    const char* name;
    std::string bytes;
    const char* messagePart;  // "" for a valid file
};

// The three valid cases are the Windows-1250 golden file, a UTF-8 copy with a byte order mark, and
// a zeno block inserted before the first nyomtatvany element. The invalid ones change one thing
// each: an element name, the eazon attribute, one byte in a text, or a zeno element placed at the
// end.
std::vector<VerdictCase> verdictCases() {
    const std::string xml = golden();
    const std::string utf8 = replaced(xml, "windows-1250", "UTF-8");
    std::string zeno =
        replaced(xml, "  <nyomtatvany>\r\n",
                 "  <zeno>\r\n    <hibakszama>0</hibakszama>\r\n    <hash>AB12</hash>"
                 "\r\n    <programverzio>2.45</programverzio>\r\n  </zeno>\r\n"
                 "  <nyomtatvany>\r\n");
    return {
        {"windows1250", xml, ""},
        {"utf8_bom", "\xEF\xBB\xBF" + utf8, ""},
        {"zeno_block", zeno, ""},
        {"wrong_element",
         replaced(replaced(xml, "<idoszak>", "<idoszakk>"), "</idoszak>", "</idoszakk>"),
         "This element is not expected. Expected is one of"},
        {"no_eazon", replaced(xml, "<mezo eazon=\"0A0001C002A\">", "<mezo>"),
         "The attribute 'eazon' is required but missing. at line 19, column 12"},
        {"undefined_byte", replaced(xml, "Minta Kft", "Minta\x81Kft"), "Fatal error: ($"},
        {"zeno_block_late", replaced(zeno, "</nyomtatvanyok>", "<zeno/></nyomtatvanyok>"),
         "Error: ($"},
    };
}

// The validator must finish (ok) on every case, and its valid flag must agree both with the case
// and with xmllint. A valid file yields exactly kValidXmlFile as its one message, an invalid one a
// message holding the case's fragment.
TEST(SchemaValidator, VerdictsEqualXmllints) {
    zeno::test::TempDir dir;
    SchemaValidator validator;
    ASSERT_TRUE(validator.loadSchema(kSchema).ok);
    for (const VerdictCase& c : verdictCases()) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir / (std::string(c.name) + ".xml");
        zeno::test::writeFile(file, c.bytes);
        const ValidationResult result = validator.validate(file);
        ASSERT_TRUE(result.ok) << result.message;
        const bool valid = std::string(c.messagePart).empty();
        EXPECT_EQ(result.valid, valid);
        EXPECT_EQ(xmllintAccepts(file, kSchema), valid);
        ASSERT_FALSE(result.messages.empty());
        if (valid) {
            EXPECT_EQ(result.messages, std::vector<std::string>{kValidXmlFile});
        } else {
            bool found = false;
            for (const std::string& message : result.messages)
                found = found || message.find(c.messagePart) != std::string::npos;
            EXPECT_TRUE(found) << testing::PrintToString(result.messages);
        }
    }
}

TEST(SchemaValidator, TheWrongElementIsNamedWithItsLineAndColumn) {
    zeno::test::TempDir dir;
    zeno::test::writeFile(dir / "f.xml", replaced(golden(), "<idoszak>", "<masik>"));
    SchemaValidator validator;
    ASSERT_TRUE(validator.loadSchema(kSchema).ok);
    const ValidationResult result = validator.validate(dir / "f.xml");
    ASSERT_FALSE(result.messages.empty());
    EXPECT_TRUE(result.messages.front().starts_with("Error: ($0000074f) Element '{"));
    EXPECT_TRUE(result.messages.front().ends_with(" at line 12, column 13"))
        << result.messages.front();
}

// The DOCTYPE declares an external entity naming secret.txt, and the entity is used inside nev.
// The verdict must be invalid, as xmllint's is, and no message may quote the file's text or its
// name.
TEST(SchemaValidator, AnExternalEntityIsNeverRead) {
    zeno::test::TempDir dir;
    // Were the entity read, its text would be a fatal error of its own.
    zeno::test::writeFile(dir / "secret.txt", "<TITOK");
    const std::string xml =
        replaced(replaced(golden(), "?>\r\n",
                          "?>\r\n<!DOCTYPE nyomtatvanyok [<!ENTITY e SYSTEM \"secret.txt\">]>\r\n"),
                 "<nev>Minta Kft</nev>", "<nev>&e;</nev>");
    zeno::test::writeFile(dir / "f.xml", xml);
    SchemaValidator validator;
    ASSERT_TRUE(validator.loadSchema(kSchema).ok);
    const ValidationResult result = validator.validate(dir / "f.xml");
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(xmllintAccepts(dir / "f.xml", kSchema), result.valid);
    for (const std::string& message : result.messages) {
        EXPECT_EQ(message.find("TITOK"), std::string::npos) << message;
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    }
}

// After the document's namespace is rewritten, the validator loaded with the schema's own
// namespace rejects it. The one loaded with the other namespace accepts it.
TEST(SchemaValidator, TheConfiguredNamespaceReplacesTheSchemasOwn) {
    zeno::test::TempDir dir;
    const std::string other = "http://pelda.hu/zeno/nyomtatvanyok/2005/01";
    zeno::test::writeFile(
        dir / "f.xml",
        replaced(golden(), "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01", other));
    SchemaValidator own, configured;
    ASSERT_TRUE(own.loadSchema(kSchema).ok);
    ASSERT_TRUE(configured.loadSchema(kSchema, other).ok);
    EXPECT_FALSE(own.validate(dir / "f.xml").valid);
    EXPECT_TRUE(configured.validate(dir / "f.xml").valid);
}

// 2500 extra field lines are added. The expected reports hold just one line number, 2000.
TEST(SchemaValidator, ProgressEveryThousandLinesAndCancel) {
    zeno::test::TempDir dir;
    std::string xml = golden();
    std::string fields;
    for (int i = 0; i < 2500; ++i) fields += "      <mezo eazon=\"0A0001C099A\">1</mezo>\r\n";
    xml = replaced(xml, "    </mezok>", fields + "    </mezok>");
    zeno::test::writeFile(dir / "f.xml", xml);
    SchemaValidator validator;
    ASSERT_TRUE(validator.loadSchema(kSchema).ok);
    std::vector<long> lines;
    validator.onProgress = [&](long line) {
        lines.push_back(line);
        return true;
    };
    EXPECT_TRUE(validator.validate(dir / "f.xml").valid);
    EXPECT_EQ(lines, (std::vector<long>{2000}));
    // A callback that returns false stops validation; the result is cancelled and not valid.
    validator.onProgress = [](long) { return false; };
    const ValidationResult cancelled = validator.validate(dir / "f.xml");
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.valid);
}

// ok is false for each of these: a validate call before any schema is loaded, a missing or
// malformed schema, a missing file, and a folder in place of a file.
TEST(SchemaValidator, MissingSchemaOrFileIsNoVerdict) {
    zeno::test::TempDir dir;
    SchemaValidator validator;
    EXPECT_FALSE(validator.validate(dir / "f.xml").ok);
    EXPECT_FALSE(validator.loadSchema(dir / "nincs.xsd").ok);
    zeno::test::writeFile(dir / "bad.xsd", "<xs:schema");
    EXPECT_FALSE(validator.loadSchema(dir / "bad.xsd").ok);
    ASSERT_TRUE(validator.loadSchema(kSchema).ok);
    EXPECT_FALSE(validator.validate(dir / "nincs.xml").ok);
    EXPECT_FALSE(validator.validate(dir.path()).ok);
}

}  // namespace
}  // namespace zeno::submission
