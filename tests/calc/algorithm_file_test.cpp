// The algorithm file: its bytes (reader and writer), its refusals, and the readable source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/algorithm_file.h"
#include "calc/algorithm_source.h"
#include "platform/checksum.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::calc {
namespace {

using text::W;
using Kind = AlgorithmRecord::Kind;

// Round-trips algorithm content through the binary writer and reader and through the readable
// source form, and checks each refusal shown here. sampleContent builds content whose optional
// blocks depend on the version, and bytesOf writes it with WriteAlgorithmFile. fileWithPayload
// assembles a file by hand, so the reader can be fed payloads the writer would never produce.
// Every refusal must give its message and leave the returned value equal to an empty
// AlgorithmFile. The source tests compile readable text, write it as bytes, read those back and
// compare the whole content.
AlgorithmFile sampleContent(char version) {
    AlgorithmFile content;
    content.version = version;
    content.formId = "Z0101";
    content.headerA = W("Bemutató");
    content.headerB = "B";
    // Version 2 carries no special-matrix block. Versions 3 and 4 carry one, and only version 4
    // carries named matrices; the writer refuses matrices in version 3, as a later test shows.
    if (version != '2') {
        content.hasSpecialMatrix = true;
        // The empty second row checks that an empty line survives the round trip.
        content.specialMatrix = {"a;b", ""};
    }
    if (version == '4') {
        content.hasMatrices = true;
        // The matrix with no rows checks that an empty matrix is kept as well.
        content.matrices = {{"orszagok", {"HU,Magyarország", "AT,Ausztria"}}, {"ures", {}}};
    }
    // One record of each kind. The Calculated record has exactly one formula, because the writer
    // refuses two, and every other record pairs a condition or formula with its companion text.
    content.records = {
        {Kind::Calculated, "213", "", {{"m201 + m202", ""}}},
        {Kind::Variable, "ado", "2", {{W("évesadó2006(m201)"), "companion"}}},
        {Kind::FieldRules, "201", "", {{"m201 > 0", "#w#kicsi"}, {"$dll_check", "B"}}},
        {Kind::PageRules, "04_eng", "", {{"m206", W("nem#13engedélyezett")}}},
        {Kind::FormChecks, "", "", {{"m201 + m330 > 0", "[x]"}}},
    };
    return content;
}

std::string bytesOf(const AlgorithmFile& content) {
    std::string bytes, problem;
    // EXPECT rather than ASSERT, because a fatal assertion cannot sit in a helper that returns a
    // value. On failure the empty bytes make the caller's read fail too.
    EXPECT_TRUE(WriteAlgorithmFile(content, bytes, problem)) << text::toUtf8(problem);
    return bytes;
}

// Builds a file around a payload by hand, with the right sizes and checksum.
std::string fileWithPayload(char version, const std::string& payload,
                            const std::string& formId = "Z0101") {
    // Four little-endian bytes: 0x01020304 becomes 04 03 02 01.
    const auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    };
    // Prefixes the text with its length as two little-endian bytes, so "Z0101" becomes 05 00
    // followed by its five characters.
    const auto shortText = [](const std::string& t) {
        return std::string{static_cast<char>(t.size() & 0xFF), static_cast<char>(t.size() >> 8)} +
               t;
    };
    // Tail order: form id, then the "A" text that the reader returns as headerA, then the payload
    // length and the payload.
    const std::string tail = shortText(formId) + shortText("A") +
                             u32(static_cast<std::uint32_t>(payload.size())) + payload;
    // Head: "M", the version character, and the "B" text that is read as headerB.
    const std::string head = std::string("M") + version + shortText("B");
    // The total counts the whole file, including the size and checksum fields between head and
    // tail. With an empty payload and "Z0101": head 2+3=5, tail 7+3+4=14, total 5+8+14=27.
    const auto total = static_cast<std::uint32_t>(head.size() + 8 + tail.size());
    // The checksum covers only the payload. Hand-made files therefore pass the checksum test, and
    // refusals come from what the payload says.
    return head + u32(total) + u32(checksum::crc32(payload)) + tail;
}

TEST(AlgorithmFile, EveryVersionReadsBackWhatWasWritten) {
    for (const char version : {'2', '3', '4'}) {
        const AlgorithmFile content = sampleContent(version);
        const std::string bytes = bytesOf(content);
        EXPECT_EQ(bytes.substr(0, 2), std::string("M") + version);
        // The expected form "Z0101" matches the sample; "z.alg" appears only inside the messages.
        const ReadValue<AlgorithmFile> read = ReadAlgorithmFile(bytes, "Z0101", "z.alg");
        ASSERT_TRUE(read.ok) << text::toUtf8(read.message);
        EXPECT_EQ(read.value, content) << version;
    }
}

TEST(AlgorithmFile, PayloadIsCrLfLinesAfterTheInfoLines) {
    AlgorithmFile content;
    content.formId = "X";
    content.records = {{Kind::Calculated, "5", "", {{"m1", "c"}}}};
    const std::string bytes = bytesOf(content);
    // A Calculated record is written as "mc$" plus its code, then its formula line and its
    // companion line, all ended with CR LF after the three info lines.
    EXPECT_TRUE(bytes.ends_with("infodb=2\r\nspecmatrix=0\r\nmatrix=0\r\nmc$5\r\nm1\r\nc\r\n"));
}

TEST(AlgorithmFile, RefusalsGiveTheirMessageAndLeaveTheContentEmpty) {
    const std::string good = bytesOf(sampleContent('4'));
    std::string flipped = good;
    // Flipping the lowest bit of a byte near the end changes the payload, so the stored checksum
    // no longer matches.
    flipped[flipped.size() - 3] ^= 0x01;
    std::string wrongVersion = good;
    // '5' lies outside the versions 2 to 4.
    wrongVersion[1] = '5';
    std::string notM = good;
    notM[0] = 'N';
    const std::string damaged = DamagedFileMessage("z.alg");
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // The head of the sample file is 5 bytes plus 8 for size and checksum, so 14 bytes end inside
    // the form id's two-byte length. Version 2 payloads start directly with a record header,
    // version 3 payloads with a special-matrix row count, and version 4 payloads with "infodb="
    // lines, where only 2 is accepted and 3 asks for a newer program.
    const std::vector<Case> cases = {
        {"flipped payload byte", flipped, damaged},
        {"version marker 5", wrongVersion, damaged},
        {"no M", notM, damaged},
        {"empty file", "", damaged},
        {"cut short", good.substr(0, good.size() - 1), damaged},
        {"one byte more", good + "x", damaged},
        {"head cut inside the form id", good.substr(0, 14), damaged},
        {"other form", fileWithPayload('4', "infodb=2\r\nx\r\ny\r\n", "Z0202"),
         WrongFormMessage("Z0202")},
        {"newer program", fileWithPayload('4', "infodb=3\r\nx\r\ny\r\n"), NewerProgramMessage()},
        {"info lines missing", fileWithPayload('4', "infodb=2\r\n"), damaged},
        {"records without a header", fileWithPayload('2', "m1+m2\r\n"), damaged},
        {"calculated field cut short", fileWithPayload('2', "mc$1\r\nm2\r\n"), damaged},
        {"variable cut short", fileWithPayload('2', "vv$a\r\n2\r\nm2\r\n"), damaged},
        {"rule without its message", fileWithPayload('2', "mv$1\r\nm2>0\r\n"), damaged},
        {"special matrix count too large", fileWithPayload('3', "5\r\na\r\n"), damaged},
        {"special matrix count not a number", fileWithPayload('3', "x\r\n"), damaged},
        {"matrix block cut short",
         fileWithPayload('4', "infodb=2\r\nspecmatrix=0\r\nmatrix=1\r\n1\r\nname\r\n3\r\nrow\r\n"),
         damaged},
    };
    for (const Case& c : cases) {
        const ReadValue<AlgorithmFile> read = ReadAlgorithmFile(c.bytes, "Z0101", "z.alg");
        EXPECT_FALSE(read.ok) << c.name;
        // Messages are compared in UTF-8, so a failure prints readable text.
        EXPECT_EQ(text::toUtf8(read.message), text::toUtf8(c.message)) << c.name;
        EXPECT_EQ(read.value, AlgorithmFile{}) << c.name;
    }
    // The damaged message embeds the file name given to the reader and joins its two sentences
    // with a lone CR.
    EXPECT_EQ(text::toUtf8(damaged),
              "A(z) z.alg file valószínűleg sérült !!!\rAz algoritmusokat nem lehet használni !!!");
    EXPECT_EQ(text::toUtf8(WrongFormMessage("Z0202")),
              "Figyelem , az algoritmusok a(z) Z0202 nyomtatványhoz tartoznak !!!");
    EXPECT_EQ(text::toUtf8(NewerProgramMessage()),
              "Az algoritmusok betöltéséhez újabb kitöltő szükséges !!!");
}

TEST(AlgorithmFile, AcceptedEdgeCases) {
    // An empty payload is an empty algorithm, whatever the version.
    const ReadValue<AlgorithmFile> empty =
        ReadAlgorithmFile(fileWithPayload('4', ""), "Z0101", "z.alg");
    // An empty payload still yields the header texts, and headerA is the "A" from the hand-built
    // tail.
    ASSERT_TRUE(empty.ok);
    EXPECT_TRUE(empty.value.records.empty());
    EXPECT_EQ(empty.value.headerA, "A");
    // The announcement lines are consumed whatever they say; lone LF line ends are read too.
    const ReadValue<AlgorithmFile> announced = ReadAlgorithmFile(
        fileWithPayload('4', "infodb=2\nspecmatrix=9\nmatrix=\nbev$\nm1>0\nhiba"), "", "z.alg");
    ASSERT_TRUE(announced.ok);
    // "specmatrix=9" is consumed without setting the flag.
    EXPECT_FALSE(announced.value.hasSpecialMatrix);
    ASSERT_EQ(announced.value.records.size(), 1u);
    EXPECT_EQ(announced.value.records[0].kind, Kind::FormChecks);
    EXPECT_EQ(announced.value.records[0].pairs,
              (std::vector<std::pair<std::string, std::string>>{{"m1>0", "hiba"}}));
    // An empty form identifier expected accepts any form.
    const ReadValue<AlgorithmFile> anyForm =
        ReadAlgorithmFile(fileWithPayload('2', "", "Q"), "", "z.alg");
    ASSERT_TRUE(anyForm.ok);
    EXPECT_EQ(anyForm.value.formId, "Q");
}

TEST(AlgorithmFile, WriterRefusesWhatWouldReadBackDifferently) {
    struct Case {
        const char* name;
        AlgorithmFile content;
    };
    std::vector<Case> cases;
    AlgorithmFile lineBreak = sampleContent('4');
    // A line break would split the formula into two payload lines.
    lineBreak.records[0].pairs[0].first = "m1\r\n+m2";
    cases.push_back({"line break in a formula", lineBreak});
    AlgorithmFile headerCondition = sampleContent('4');
    // This condition would read back as the header of a Calculated record.
    headerCondition.records[2].pairs[0].first = "mc$1";
    cases.push_back({"condition that looks like a header", headerCondition});
    AlgorithmFile twoFormulas = sampleContent('4');
    twoFormulas.records[0].pairs.push_back({"m3", ""});
    cases.push_back({"calculated field with two formulas", twoFormulas});
    AlgorithmFile matricesInVersion3 = sampleContent('3');
    // Version 3 has no matrix block, so the flag cannot be written.
    matricesInVersion3.hasMatrices = true;
    cases.push_back({"matrix block in version 3", matricesInVersion3});
    for (const Case& c : cases) {
        std::string bytes, problem;
        EXPECT_FALSE(WriteAlgorithmFile(c.content, bytes, problem)) << c.name;
        // Each refusal also explains itself in `problem`.
        EXPECT_FALSE(problem.empty()) << c.name;
    }
}

TEST(AlgorithmSource, DumpReadsBackAsTheSameContent) {
    for (const char version : {'2', '3', '4'}) {
        AlgorithmFile content = sampleContent(version);
        content.records[1].typeCode = "7";  // a raw type code survives
        // The source reader drops the blank after "=" (see ReadsTheDocumentedForm), so a formula
        // that begins with a blank checks that the dump keeps it.
        content.records[0].pairs[0].first = " leading blank";
        const std::string source = WriteAlgorithmSource(content);
        const ReadValue<AlgorithmFile> read = ReadAlgorithmSource(source);
        ASSERT_TRUE(read.ok) << text::toUtf8(read.message) << source;
        EXPECT_EQ(read.value, content) << source;
    }
}

// Shows ";" comments, both CR LF and LF line ends, "|" matrix rows (a bare "|" is an empty row),
// "Var=name;type", and "=" condition lines with an optional following ">" message.
TEST(AlgorithmSource, ReadsTheDocumentedForm) {
    const std::string source =
        "; comment\n"
        "FormId=Z0101\r\n"
        "Matrix=m\n| a,b\n|\n"
        "Var=ado;number\n= m1*2\n"
        "FieldRules=201\n=m201>0\n> #w#kicsi\n= m201<10\n"
        "FormChecks\n= true\n";
    const ReadValue<AlgorithmFile> read = ReadAlgorithmSource(source);
    ASSERT_TRUE(read.ok) << text::toUtf8(read.message);
    const AlgorithmFile& content = read.value;
    // No Version line is given, and version 4 results.
    EXPECT_EQ(content.version, '4');
    EXPECT_EQ(content.formId, "Z0101");
    EXPECT_TRUE(content.hasMatrices);
    ASSERT_EQ(content.matrices.size(), 1u);
    EXPECT_EQ(content.matrices[0].rows, (std::vector<std::string>{"a,b", ""}));
    // Matrix blocks are not records, so only Var, FieldRules and FormChecks count.
    ASSERT_EQ(content.records.size(), 3u);
    // The type word "number" is stored as code "2".
    EXPECT_EQ(content.records[0].typeCode, "2");
    // A condition with no ">" line gets an empty message.
    EXPECT_EQ(content.records[1].pairs, (std::vector<std::pair<std::string, std::string>>{
                                            {"m201>0", "#w#kicsi"}, {"m201<10", ""}}));
}

TEST(AlgorithmSource, ProblemsNameTheirLine) {
    // Each message starts with the 1-based number of the offending line. A Calc with two formulas
    // is reported at the second formula, and the last case holds a character that Windows-1250
    // cannot encode.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"FormId=X\nBogus=1\n", "2. sor: ismeretlen kulcs: Bogus"},
        {"FormId=X\nwhat\n", "2. sor: ismeretlen sor"},
        {"| row\n", "1. sor: sor mátrix nélkül"},
        {"= m1\n", "1. sor: képlet rekord nélkül"},
        {"Calc=1\n> only a message\n", "2. sor: üzenet képlet nélkül"},
        {"Var=x\n= 1\n", "1. sor: a változó alakja: Var=név;típus"},
        {"Version=5\n", "1. sor: a változat 2, 3 vagy 4"},
        {"Calc=1\n= m1\n= m2\n", "3. sor: mc$1: pontosan egy képlet kell"},
        {"Calc=1\n= m1 \xE4\xB8\x80\n", "2. sor: a Windows-1250 kódlapon nem ábrázolható karakter"},
    };
    for (const auto& [source, expected] : cases) {
        const ReadValue<AlgorithmFile> read = ReadAlgorithmSource(source);
        EXPECT_FALSE(read.ok) << source;
        EXPECT_EQ(text::toUtf8(read.message), expected) << source;
        // As with the binary reader, a refusal leaves the content empty.
        EXPECT_EQ(read.value, AlgorithmFile{});
    }
}

// Every bundled source must compile, carry its own form id, and survive a write and read of its
// bytes unchanged.
TEST(AlgorithmSource, BundledFormsCompileAndReadBack) {
    for (const char* form : {"Z0101", "0608A", "0608M"}) {
        const auto path = std::filesystem::path(ZENO_SOURCE_DIR) / "forms" / form /
                          (std::string(form) + ".alg.txt");
        const auto source = files::readFile(path);
        ASSERT_TRUE(source.ok) << path;
        const ReadValue<AlgorithmFile> compiled = ReadAlgorithmSource(source.value);
        ASSERT_TRUE(compiled.ok) << form << text::toUtf8(compiled.message);
        EXPECT_EQ(compiled.value.formId, form);
        const ReadValue<AlgorithmFile> read =
            ReadAlgorithmFile(bytesOf(compiled.value), form, "x.alg");
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.value, compiled.value);
    }
}

}  // namespace
}  // namespace zeno::calc
