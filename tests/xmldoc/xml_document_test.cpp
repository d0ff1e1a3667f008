// Documents and nodes: what a failed parse leaves, limits on outside input, events, files,
// copies and the node operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "xml_test_support.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_error.h"
#include "xmldoc/xml_stream.h"

namespace zeno::xml::test {
namespace {

// Whole file, binary, so line ends are compared exactly.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two roots, no root, a repeated stylesheet, content after the root, and a wrong closing tag. The
// cases with version "9" also show that a failed header is not taken up.
TEST(XmlDocument, FailedParseKeepsTheDocument) {
    const std::string broken[] = {
        "<x/><y/>",
        "<!-- no root -->",
        "<?xml version=\"9\"?><?xml-stylesheet a?><?xml-stylesheet b?><x/>",
        "<?xml version=\"9\"?><!--new--><x/><![CDATA[c]]>",
        "<x><y></x>",
    };
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        TXmlDocument document;
        // This parses successfully before each failing parse, so the expectations below check that
        // the failing one changed nothing.
        document.ReadFromString("<?xml-stylesheet s?><!--old--><a><b>1</b></a>");
        EXPECT_THROW(document.ReadFromString(text), XmlFormatError);
        EXPECT_EQ(Dump(*document.Root()), "0:a{0:b=\"1\"}");
        EXPECT_EQ(document.Comments(), std::vector<std::string>{"old"});
        EXPECT_EQ(document.Stylesheet(), "s");
        EXPECT_EQ(document.Version(), "1.0");
    }
}

// Unlike ReadFromString, a failed LoadFromStream resets everything: no root content, version
// "1.0", and Compact format even though Readable was set.
TEST(XmlDocument, FailedLoadLeavesDefaultsAndAnEmptyRoot) {
    TXmlDocument document;
    document.ReadFromString("<?xml version=\"2\"?><a x=\"1\"><b/></a>");
    document.SetFormat(TXmlFormat::Readable);
    TMemoryStream in("<a><b></a>");
    EXPECT_THROW(document.LoadFromStream(in), XmlFormatError);
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_EQ(document.Version(), "1.0");
    EXPECT_EQ(document.Format(), TXmlFormat::Compact);
}

// The walk counts the root as 1, while TreeDepth counts it as 0, hence the one-level difference at
// the deepest node.
TEST(XmlDocument, NestingIsCappedNotRecursedWithoutEnd) {
    TXmlDocument document;
    document.ReadFromString(NestedElements(kMaxNestingDepth));
    const TXmlNode* node = document.Root();
    int depth = 1;
    while (node->NodeCount() > 0) node = node->NodeByIndex(0), ++depth;
    EXPECT_EQ(depth, kMaxNestingDepth);
    EXPECT_EQ(node->TreeDepth(), kMaxNestingDepth - 1);

    // Input far deeper than the limit must be refused with a format error by both a document and a
    // lone node. That includes 300000 unclosed '<' signs, not just well-formed nesting.
    const std::string deep = NestedElements(200000);
    EXPECT_THROW(document.ReadFromString(deep), XmlFormatError);
    TXmlNode loose;
    EXPECT_THROW(loose.ReadFromString(deep), XmlFormatError);
    std::string unclosed(300000, '<');
    EXPECT_THROW(document.ReadFromString("<a>" + unclosed), XmlFormatError);
}

// The limit includes its bound: 12 bytes with a limit of 12 loads, and 11 refuses both the string
// and the stream.
TEST(XmlDocument, SizeIsCappedAtWhatTheCallerAllows) {
    const std::string text = "<a>12345</a>";  // 12 bytes
    TXmlDocument document;
    document.SetMaxSize(text.size());
    document.ReadFromString(text);
    TMemoryStream exact(text);
    document.LoadFromStream(exact);
    EXPECT_EQ(document.Root()->Value(), "12345");

    document.SetMaxSize(text.size() - 1);
    EXPECT_THROW(document.ReadFromString(text), XmlFormatError);
    TMemoryStream over(text);
    EXPECT_THROW(document.LoadFromStream(over), XmlFormatError);

    TempFolder folder;
    const auto file = folder.path() / "big.xml";
    // The file is 3 + 1000 + 4 = 1007 bytes against a limit of 100.
    std::ofstream(file, std::ios::binary) << "<a>" << std::string(1000, 'x') << "</a>";
    document.SetMaxSize(100);
    EXPECT_THROW(document.LoadFromFile(file), XmlFormatError);
}

// The answering loads: ok for a whole document, else the message the throwing load raises.
TEST(XmlDocument, AnsweringLoadsGiveTheErrorsMessage) {
    TXmlDocument document;
    TMemoryStream good("<a><b>1</b></a>");
    // loadXmlStream reports instead of throwing; success gives an empty message.
    const ReadResult read = loadXmlStream(document, good);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.message, "");
    EXPECT_EQ(Dump(*document.Root()), "0:a{0:b=\"1\"}");

    std::string thrown;
    try {
        TMemoryStream broken("<a><b></a>");
        TXmlDocument other;
        other.LoadFromStream(broken);
    } catch (const XmlFormatError& e) {
        thrown = e.what();
    }
    ASSERT_NE(thrown, "");
    // A fresh stream is needed because the throwing load read the first one. The report must carry
    // the same text as the exception.
    TMemoryStream broken("<a><b></a>");
    const ReadResult refused = loadXmlStream(document, broken);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, thrown);

    // A file that cannot be opened is reported with the CannotOpenFile text for that path, not
    // thrown.
    const ReadResult missing = loadXmlFile(document, "/nonexistent-zeno-folder/a.xml");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message,
              XmlMessageText(XmlMessage::CannotOpenFile, "/nonexistent-zeno-folder/a.xml"));
}

// Nothing beyond the five references is ever expanded: the classic nested-entity document stays
// as small as it was read.
TEST(XmlDocument, EntityBombIsInert) {
    // Ten entities are built, each but the first naming the one below it ten times, so expanding
    // the last would multiply the text by 10 at each of nine levels.
    std::string bomb =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
        " <!ELEMENT lolz (#PCDATA)>\n";
    for (int level = 1; level <= 9; ++level) {
        bomb += " <!ENTITY lol" + std::to_string(level) + " \"";
        const std::string inner = level == 1 ? "&lol;" : "&lol" + std::to_string(level - 1) + ";";
        for (int i = 0; i < 10; ++i) bomb += inner;
        bomb += "\">\n";
    }
    bomb += "]>\n<lolz>&lol9;</lolz>";

    TXmlDocument document;
    document.ReadFromString(bomb);
    EXPECT_EQ(document.Root()->Name(), "lolz");
    // The reference stays in the value as literal text, and the written document is smaller than
    // the input.
    EXPECT_EQ(document.Root()->ValueAsString(), "&lol9;");
    EXPECT_LT(document.WriteToString().size(), bomb.size());
}

TEST(XmlDocument, EventsFollowTheParse) {
    const std::string text = "<r><a x=\"1\">t</a><b/><!--c--></r>";
    TXmlDocument document;
    std::vector<std::string> created;
    std::vector<std::string> loaded;
    std::vector<std::int32_t> positions;
    // OnNodeNew fires when a node starts, in document order; the comment node carries the name
    // "Comment".
    document.OnNodeNew = [&created](const TXmlDocument&, TXmlNode& node) {
        created.push_back(node.Name());
    };
    // OnNodeLoaded fires when a node is finished, so children come before their parent; each entry
    // also carries the node's TreeDepth.
    document.OnNodeLoaded = [&loaded](const TXmlDocument&, TXmlNode& node) {
        loaded.push_back(node.Name() + "@" + std::to_string(node.TreeDepth()));
    };
    // Progress starts at 0, ends at the length of the input and never goes back.
    document.OnProgress = [&positions](const TXmlDocument&, std::int32_t position) {
        positions.push_back(position);
    };
    document.ReadFromString(text);
    EXPECT_EQ(created, (std::vector<std::string>{"r", "a", "b", "Comment"}));
    EXPECT_EQ(loaded, (std::vector<std::string>{"a@1", "b@1", "Comment@1", "r@0"}));
    ASSERT_GE(positions.size(), 2u);
    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(positions.back(), static_cast<std::int32_t>(text.size()));
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));

    // A node that fails is still reported as loaded, and so is every node around it.
    loaded.clear();
    // Unlike the text above, the unclosed "a" is reported before "r" on the way out of the failed
    // parse.
    EXPECT_THROW(document.ReadFromString("<r><a></r>"), XmlFormatError);
    EXPECT_EQ(loaded, (std::vector<std::string>{"a@1", "r@0"}));

    // Writing reports progress too, this time ending at the length of the written text.
    positions.clear();
    const std::string written = document.WriteToString();
    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(positions.back(), static_cast<std::int32_t>(written.size()));
}

// A stream that is not held in memory and hands out a few bytes per read, as a pipe does.
class TrickleStream final : public TStream {
  public:
    explicit TrickleStream(std::string data) : data_(std::move(data)) {}
    // At most 3 bytes per read, so tags and attribute values arrive split across reads; 0 marks
    // the end.
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t n = std::min({count, std::size_t{3}, data_.size() - position_});
        std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
        return n;
    }
    // Writes are refused by answering 0 bytes.
    std::size_t Write(const void*, std::size_t) override { return 0; }
    // Clamped to between 0 and the data size, so no seek can leave the data.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        const auto base = origin == TSeekOrigin::Beginning ? 0
                          : origin == TSeekOrigin::Current
                              ? static_cast<std::int64_t>(position_)
                              : static_cast<std::int64_t>(data_.size());
        position_ = static_cast<std::size_t>(
            std::clamp<std::int64_t>(base + offset, 0, static_cast<std::int64_t>(data_.size())));
        return static_cast<std::int64_t>(position_);
    }

  private:
    std::string data_;
    std::size_t position_ = 0;
};

TEST(XmlDocument, StreamsReadInPiecesOrInPlaceGiveTheSameDocument) {
    const std::string text =
        "<?xml version=\"1.0\"?>\r\n<!--c-->\r\n<r a=\"1\">\r\n  <b>x y</b>\r\n</r>";
    TXmlDocument expected;
    expected.ReadFromString(text);
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory);
        // Both streams start with 4 junk bytes, skipped by the seek below; loading must begin at
        // the current position, not at the start.
        TMemoryStream memory("junk" + text);
        TrickleStream trickle("junk" + text);
        TStream& stream = inMemory ? static_cast<TStream&>(memory) : trickle;
        stream.Seek(4, TSeekOrigin::Beginning);
        TXmlDocument document;
        document.LoadFromStream(stream);
        EXPECT_EQ(document.WriteToString(), expected.WriteToString());
        // After the load the stream stands at the end of the data, 4 junk bytes plus the text.
        EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(text.size()) + 4);
    }
}

TEST(XmlDocument, FilesKeepTheirBytesAndTheirUtf16) {
    TempFolder folder;
    // W gives the Windows-1250 bytes of the text, so the non-Unicode save can be compared byte for
    // byte.
    const std::string text = W("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<a>ő</a>");
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        TXmlDocument document;
        document.ReadFromString(text);
        document.SetUnicode(unicode);
        const auto file = folder.path() / (unicode ? "u.xml" : "p.xml");
        document.SaveToFile(file);
        const std::string bytes = ReadBytes(file);
        // Only the UTF-16 file starts with the little-endian mark. Reloading either file must find
        // Unicode again by itself and give the same text.
        EXPECT_EQ(bytes.substr(0, 2) == "\xFF\xFE", unicode);
        if (!unicode) {
            EXPECT_EQ(bytes, text);
        }

        TXmlDocument loaded;
        loaded.LoadFromFile(file);
        EXPECT_EQ(loaded.Unicode(), unicode);
        EXPECT_EQ(loaded.WriteToString(), text);
    }
}

TEST(XmlDocument, CopyFromAndAssign) {
    TXmlDocument source;
    source.ReadFromString(
        "<?xml-stylesheet s?><!--c--><a k=\"v\">x<b>1</b><c><d>&amp;</d></c></a>");
    // The copy has a different root name beforehand, and after CopyFrom its root must belong to
    // the copy, not to the source.
    TXmlDocument copy("other");
    copy.CopyFrom(source);
    EXPECT_EQ(copy.WriteToString(), source.WriteToString());
    EXPECT_EQ(copy.Root()->Document(), &copy);

    TXmlNode& target = *copy.Root()->NodeByName("b");
    // The target is turned into a comment first. After Assign its dump matches the source's "c"
    // with its children, and each child now points to the target as parent.
    target.SetKind(TXmlNodeKind::Comment);
    target.Assign(*source.Root()->NodeByName("c"));
    EXPECT_EQ(Dump(target), "0:c{0:d=\"&amp;\"}");
    EXPECT_EQ(target.NodeByIndex(0)->Parent(), &target);
    // The source is unchanged after the assignment.
    EXPECT_EQ(Dump(*source.Root()), "0:a[k=\"v\"]=\"x\"{0:b=\"1\",0:c{0:d=\"&amp;\"}}");
}

TEST(XmlDocument, ClearResetsDefaults) {
    // Clear resets more than the tree: version, encoding, stylesheet, comments, UTF-16, format and
    // header line break all return to their defaults.
    TXmlDocument document("r");
    document.ReadFromString("<?xml version=\"2\" encoding=\"x\"?><?xml-stylesheet s?><!--c--><a/>");
    document.SetFormat(TXmlFormat::Readable);
    document.SetUnicode(true);
    document.Clear();
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_EQ(document.Version(), "1.0");
    EXPECT_EQ(document.Encoding(), "windows-1250");
    EXPECT_EQ(document.Stylesheet(), "");
    EXPECT_TRUE(document.Comments().empty());
    EXPECT_FALSE(document.Unicode());
    EXPECT_EQ(document.Format(), TXmlFormat::Compact);
    EXPECT_EQ(document.HeaderLineBreak(), "\n");
}

TEST(XmlNode, ChildOperations) {
    TXmlDocument document("r");
    TXmlNode& root = *document.Root();
    // Names are matched regardless of case: NodeFindOrCreate("A") returns the existing "a", and
    // NodeByName("b") finds "B". NodeNew always adds, so a second "a" appears.
    TXmlNode* a = root.NodeNew("a");
    root.NodeNew("B");
    TXmlNode* a2 = root.NodeFindOrCreate("A");
    EXPECT_EQ(a2, a);
    root.NodeNew("a");
    EXPECT_EQ(root.NodeCount(), 3);
    EXPECT_EQ(root.NodeByName("b"), root.NodeByIndex(1));
    EXPECT_EQ(root.NodeIndexByName("A"), 0);
    // The search starts at index 1, skipping the first "a" and finding the one at 2.
    EXPECT_EQ(root.NodeIndexByNameFrom("a", 1), 2);
    EXPECT_EQ(root.NodeIndexByName("z"), -1);
    EXPECT_EQ(root.NodeByIndex(3), nullptr);
    EXPECT_EQ(root.NodeByIndex(-1), nullptr);
    EXPECT_EQ(root.NodeAdd(nullptr), -1);
    EXPECT_EQ(a->Document(), &document);
    EXPECT_EQ(a->Parent(), &root);
    EXPECT_EQ(a->TreeDepth(), 1);

    // The second exchange names index 7, past the three children, and changes nothing; the same
    // holds for NodeDelete(5).
    root.NodesExchange(0, 1);
    root.NodesExchange(0, 7);
    EXPECT_EQ(Dump(root), "0:r{0:B,0:a,0:a}");
    root.NodeDelete(5);
    root.NodeDelete(0);
    EXPECT_EQ(Dump(root), "0:r{0:a,0:a}");

    // A node that is not a child cannot be extracted. A child that is extracted is handed over
    // with its parent cleared, and adding it back appends it after the remaining child at index 1.
    TXmlNode stranger(nullptr, "s");
    EXPECT_EQ(root.NodeExtract(&stranger), nullptr);
    std::unique_ptr<TXmlNode> taken = root.NodeExtract(a);
    ASSERT_EQ(taken.get(), a);
    EXPECT_EQ(taken->Parent(), nullptr);
    EXPECT_EQ(root.NodeCount(), 1);
    EXPECT_EQ(root.NodeAdd(std::move(taken)), 1);

    root.NodesClear();
    EXPECT_EQ(root.NodeCount(), 0);
}

TEST(XmlNode, EmptyAndClear) {
    // A CData node with no name counts as empty.
    TXmlNode node(nullptr, TXmlNodeKind::CData);
    EXPECT_TRUE(node.IsEmpty());
    node.SetName("n");
    // Having a name makes it no longer empty, but it stays clear until an attribute is added.
    EXPECT_TRUE(node.IsClear());
    EXPECT_FALSE(node.IsEmpty());
    node.AttributeAdd("a", "1");
    EXPECT_FALSE(node.IsClear());
    node.NodeNew("c");
    node.SetValue("v");
    // Clear empties the node but keeps its kind.
    node.Clear();
    EXPECT_TRUE(node.IsEmpty());
    EXPECT_EQ(node.Kind(), TXmlNodeKind::CData);

    // The constructor escapes the value: Value holds "a&amp;b" and ValueAsString gives back "a&b".
    TXmlNode valued(nullptr, "v", "a&b");
    EXPECT_EQ(valued.Value(), "a&amp;b");
    EXPECT_EQ(valued.ValueAsString(), "a&b");
}

TEST(XmlNode, ReadFromStreamLeavesTheStreamAfterTheNode) {
    // Leading spaces are skipped and exactly one node is read: "  <a>1</a>" is 10 bytes, so the
    // stream stops just after "</a>".
    TMemoryStream stream("  <a>1</a> <b x=\"2\"/>");
    TXmlNode first;
    first.ReadFromStream(stream);
    EXPECT_EQ(Dump(first), "0:a=\"1\"");
    EXPECT_EQ(stream.Position(), 10);
    TXmlNode second;
    second.ReadFromStream(stream);
    EXPECT_EQ(Dump(second), "2:b[x=\"2\"]");
    TXmlNode none(nullptr, "kept");
    // Nothing is left to read, so the node keeps what it had.
    none.ReadFromStream(stream);
    EXPECT_EQ(Dump(none), "0:kept");
}

#ifndef ZENO_XMLDOC_UPDATER
// Built only without ZENO_XMLDOC_UPDATER. FullPath joins the names from the root with "/".
// FindNodeDeep matches regardless of case: a bare name finds the first match in document order,
// and a path starting with "/" is matched from the root down. The node's own name does not count
// as a match.
TEST(XmlNode, FullPathAndFindNodeDeep) {
    TXmlDocument document;
    document.ReadFromString("<r><a><x>1</x></a><b><x>2</x><y><x>3</x></y></b></r>");
    const TXmlNode& root = *document.Root();
    const TXmlNode* deepX = root.NodeByIndex(1)->NodeByIndex(1)->NodeByIndex(0);
    EXPECT_EQ(deepX->FullPath(), "/r/b/y/x");
    EXPECT_EQ(root.FullPath(), "/r");

    EXPECT_EQ(root.FindNodeDeep("X")->ValueAsString(), "1");
    EXPECT_EQ(root.FindNodeDeep("/r/B/y/x"), deepX);
    EXPECT_EQ(root.FindNodeDeep("y")->FullPath(), "/r/b/y");
    EXPECT_EQ(root.FindNodeDeep("/r/c"), nullptr);
    EXPECT_EQ(root.FindNodeDeep("r"), nullptr);  // only below the node itself
}
#endif

}  // namespace
}  // namespace zeno::xml::test
