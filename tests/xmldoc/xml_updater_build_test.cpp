// The updater's build of the library: the same engine with English messages (checked by the
// shared error table) and without FindNodeDeep and FullPath.
#include <gtest/gtest.h>

#include "xml_test_support.h"
#include "xmldoc/xml_node.h"

namespace zeno::xml::test {
namespace {

template <typename Node>
constexpr bool kHasFullPath = requires(const Node& node) {
    node.FullPath();
};
template <typename Node>
constexpr bool kHasFindNodeDeep = requires(const Node& node) {
    node.FindNodeDeep("x");
};

TEST(UpdaterXmlBuild, LeavesOutDeepSearch) {
    EXPECT_FALSE(kHasFullPath<TXmlNode>);
    EXPECT_FALSE(kHasFindNodeDeep<TXmlNode>);
    TXmlDocument document;
    document.ReadFromString("<r><a>1</a></r>");
    EXPECT_EQ(document.Root()->ReadString("a"), "1");
}

}  // namespace
}  // namespace zeno::xml::test
