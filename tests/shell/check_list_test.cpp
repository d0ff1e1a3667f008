// The decisions of the check window: item kinds, the texts of the list and the pane, the
// warnings filter, where a double-click leads, the saved list and the window's placement.
#include "shell/check_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

using text::W;

// "#13" stands for a line break, shown as a space in the list and as CR in the pane. "#x#" makes
// an item serious and "#w#" a warning; both are removed wherever they occur, along with one space
// after them. A leading "[Nyomtatvány] " prefix stays in front. Text with no complete marker is a
// plain error.
TEST(CheckList, KindsAndTextsOfItems) {
    struct Case {
        const char* text;  // UTF-8
        CheckItemKind kind;
        const char* listText;
        const char* paneText;
    };
    const Case cases[] = {
        {"Sima hiba#13második sor", CheckItemKind::Error, "Sima hiba második sor",
         "Sima hiba\rmásodik sor"},
        {"#x#Súlyos", CheckItemKind::Serious, "Súlyos", "Súlyos"},
        {"#w# Figyelj 2.oldal", CheckItemKind::Warning, "Figyelj 2.oldal", "Figyelj 2.oldal"},
        {"[Nyomtatvány] #w# Csak jelzés", CheckItemKind::Warning, "[Nyomtatvány] Csak jelzés",
         "[Nyomtatvány] Csak jelzés"},
        {"[Nyomtatvány] #x#Baj#13van", CheckItemKind::Serious, "[Nyomtatvány] Baj van",
         "[Nyomtatvány] Baj\rvan"},
        // A serious marker anywhere outranks a warning marker.
        {"#w#egy #x#kettő", CheckItemKind::Serious, "egy kettő", "egy kettő"},
        {"Súlyos hiba! A mezőbe írt érték érvénytelen!", CheckItemKind::Error,
         "Súlyos hiba! A mezőbe írt érték érvénytelen!",
         "Súlyos hiba! A mezőbe írt érték érvénytelen!"},
        {"#1 nem jelölő #x", CheckItemKind::Error, "#1 nem jelölő #x", "#1 nem jelölő #x"},
    };
    for (const Case& c : cases) {
        // The cases are written in UTF-8 and converted with W into the encoding the functions
        // take. Their results are converted back with toUtf8 for comparison.
        const std::string item = W(c.text);
        EXPECT_EQ(itemKind(item), c.kind) << c.text;
        EXPECT_EQ(text::toUtf8(itemListText(item)), c.listText) << c.text;
        EXPECT_EQ(text::toUtf8(itemPaneText(item)), c.paneText) << c.text;
    }
    // The kind is chosen from the first string of the pair: the three titles map to Serious,
    // Warning and Error in turn.
    EXPECT_EQ(exitFailureKind({W("Súlyos hiba !"), "x"}), CheckItemKind::Serious);
    EXPECT_EQ(exitFailureKind({W("Figyelmeztetés !"), "x"}), CheckItemKind::Warning);
    EXPECT_EQ(exitFailureKind({W("Hibaüzenet !"), "x"}), CheckItemKind::Error);
}

// With warnings hidden, visibleItems drops every "#w#" item, prefixed or not. It returns indices
// into the full list, so index 3 stays 3.
TEST(CheckList, WarningsFilterPaneRowAndTargets) {
    const std::vector<calc::CheckItem> items = {
        {"hiba", 0, ""},
        {"#w#figyelj", 1, "2"},
        {W("[Nyomtatvány] #w#űrlapszintű"), std::nullopt, ""},
        {"#x#komoly", 3, ""},
    };
    EXPECT_EQ(visibleItems(items, true), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(visibleItems(items, false), (std::vector<std::size_t>{0, 3}));
    EXPECT_TRUE(visibleItems({}, false).empty());

    // paneRow takes the selection and the number of visible rows. An empty list gives no row. No
    // selection, or a selection at or past the end, gives row 0. Any other selection is returned
    // unchanged.
    EXPECT_EQ(paneRow(std::nullopt, 0), std::nullopt);
    EXPECT_EQ(paneRow(2, 0), std::nullopt);
    EXPECT_EQ(paneRow(std::nullopt, 3), 0u);
    EXPECT_EQ(paneRow(2, 3), 2u);
    EXPECT_EQ(paneRow(5, 3), 0u);  // a stale selection after the list shrank

    // itemTarget pairs the item's second member with its third read as a number, using -1 when the
    // third is empty or not a number. A nullopt second member gives no target.
    EXPECT_EQ(itemTarget(items[0]), (CheckTarget{0, -1}));
    EXPECT_EQ(itemTarget(items[1]), (CheckTarget{1, 2}));
    EXPECT_EQ(itemTarget(items[2]), std::nullopt);
    EXPECT_EQ(itemTarget({"x", 4, "nem szám"}), (CheckTarget{4, -1}));
}

// savedListText joins the chosen items' raw texts in the order of the index list, keeping markers
// and "#13" as they are, and ends each with CR LF. No indices give an empty string.
TEST(CheckList, SavedListKeepsMarkersAndReportsAFailedWrite) {
    const std::vector<calc::CheckItem> items = {{"#x#egy#13sor", 0, ""},
                                                {W("#w#kettő"), 1, "0"},
                                                {W("[Nyomtatvány] három"), std::nullopt, ""}};
    EXPECT_EQ(savedListText(items, {0, 2}), W("#x#egy#13sor\r\n[Nyomtatvány] három\r\n"));
    EXPECT_EQ(savedListText(items, {}), "");

    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "hibak.txt";
    std::string message;
    ASSERT_TRUE(writeCheckList(file, savedListText(items, {0, 1, 2}), message));
    // In UTF-8, as every list only people read: "ő" is two bytes.
    EXPECT_EQ(files::readFile(file).value, "#x#egy#13sor\r\n#w#kettő\r\n[Nyomtatvány] három\r\n");

    // A parent folder that does not exist makes the write fail, and the message starts with a
    // fixed prefix followed by the details.
    EXPECT_FALSE(writeCheckList(dir.path() / "nincs" / "hibak.txt", "x", message));
    EXPECT_TRUE(message.starts_with(W("A hibalista nem írható: "))) << text::toUtf8(message);

    struct PathCase {
        const char* chosen;
        const char* saved;
    };
    // savePathWithExtension adds .txt only when the file name itself has no extension; a dot in a
    // folder name does not count.
    for (const PathCase c :
         {PathCase{"/tmp/hibak", "/tmp/hibak.txt"}, PathCase{"/tmp/lista.log", "/tmp/lista.log"},
          PathCase{"/tmp/a.b/hibak", "/tmp/a.b/hibak.txt"}}) {
        EXPECT_EQ(savePathWithExtension(c.chosen), std::filesystem::path(c.saved)) << c.chosen;
    }
    EXPECT_EQ(text::toUtf8(saveListTitle()), "A hibák elmentése");
    ASSERT_EQ(saveListFilters().size(), 1u);
    EXPECT_EQ(saveListFilters()[0].description, "Text file-ok");
    EXPECT_EQ(saveListFilters()[0].patterns, std::vector<std::string>{"*.txt"});
}

// placeCheckWindow handles x and y separately. A remembered position and size are kept where they
// fit the screen. On an axis that does not fit, the position becomes 10 and the size becomes the
// default (300 wide, 200 high). A smaller size is raised to 300 by 150, and the fifth value is
// capped at the window height.
TEST(CheckList, PlacementKeepsWhatLiesOnTheScreenPerAxis) {
    const ScreenArea screen{0, 0, 1024, 768};
    struct Case {
        const char* name;
        std::optional<CheckWindowPlacement> remembered;
        CheckWindowPlacement expected;
    };
    const Case cases[] = {
        {"nothing remembered", std::nullopt, {10, 10, 300, 200, 0}},
        {"inside", CheckWindowPlacement{100, 50, 500, 400, 250}, {100, 50, 500, 400, 250}},
        {"off to the right", CheckWindowPlacement{900, 50, 500, 400, 250}, {10, 50, 300, 400, 250}},
        {"off the bottom", CheckWindowPlacement{100, 700, 500, 400, 100}, {100, 10, 500, 200, 100}},
        {"negative left", CheckWindowPlacement{-5, 50, 400, 300, 0}, {10, 50, 300, 300, 0}},
        {"too small", CheckWindowPlacement{100, 50, 120, 90, 80}, {100, 50, 300, 150, 80}},
        {"list taller than the window",
         CheckWindowPlacement{0, 0, 400, 300, 900},
         {0, 0, 400, 300, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeCheckWindow(c.remembered, screen), c.expected) << c.name;
    // A screen that does not start at the origin.
    EXPECT_EQ(placeCheckWindow(CheckWindowPlacement{50, 50, 300, 200, 0}, {100, 0, 800, 600}),
              (CheckWindowPlacement{10, 50, 300, 200, 0}));
}

}  // namespace
}  // namespace zeno::shell
