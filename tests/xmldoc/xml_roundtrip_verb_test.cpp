// zenotool xml-roundtrip: parse a file and write it back in the format it was read.
#include <gtest/gtest.h>

#include <fstream>

#include "tools/verbs.h"
#include "xml_test_support.h"

namespace zeno::xml::test {
namespace {

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode writes the bytes exactly as given, so CR LF pairs and UTF-16 zero bytes reach
    // the file unchanged; the unnamed stream closes at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes, with no newline translation, so the comparison sees
    // exactly what the verb wrote.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ASCII text as UTF-16 little-endian with its byte-order mark.
std::string Utf16(std::string_view ascii) {
    // FF FE is the little-endian byte-order mark, and each ASCII character is followed by a zero
    // byte, so "a" becomes FF FE 61 00.
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(XmlRoundtripVerb, WritesTheDocumentBackInItsFormat) {
    // Each input is already in the exact form the writer produces, so byte-for-byte equality shows
    // that the readable CR LF layout, the compact LF layout and UTF-16 are each detected and
    // written back.
    const std::pair<std::string_view, std::string> cases[] = {
        {"readable",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<!--c & d-->\r\n<a x='1'>\r\n"
         "  <b>\xF5</b>\r\n  <c/>\r\n</a>"},
        {"compact", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<a><b>1\r\n2</b><c/></a>"},
        {"UTF-16",
         Utf16("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<a>\r\n  <b/>\r\n</a>")},
    };
    TempFolder folder;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(std::string(name));
        const auto in = folder.path() / "in.xml";
        const auto out = folder.path() / "out.xml";
        WriteBytes(in, bytes);
        // The verb takes the input and output paths and returns 0 on success.
        ASSERT_EQ(tool::xmlRoundtripVerb({in.string(), out.string()}), 0);
        EXPECT_EQ(Visible(ReadBytes(out)), Visible(bytes));
    }
}

TEST(XmlRoundtripVerb, ParseFailurePrintsTheMessage) {
    TempFolder folder;
    const auto in = folder.path() / "in.xml";
    const auto out = folder.path() / "out.xml";
    WriteBytes(in, "<a/><b/>");
    testing::internal::CaptureStderr();
    // Two root elements make the parse fail: the exit code is 1, the Hungarian message goes to
    // stderr, and no output file is created.
    EXPECT_EQ(tool::xmlRoundtripVerb({in.string(), out.string()}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Egynél több gyökér elem az xml-ben\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    testing::internal::CaptureStderr();
    // A missing input file also returns 1; only the presence of a message is checked, not its
    // wording.
    EXPECT_EQ(tool::xmlRoundtripVerb({(folder.path() / "missing.xml").string(), out.string()}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    // A single argument is a usage error with code 2, and the usage text names the verb.
    EXPECT_EQ(tool::xmlRoundtripVerb({in.string()}), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("xml-roundtrip"), std::string::npos);
}

}  // namespace
}  // namespace zeno::xml::test
