// What the check window (TfrmEllenorzes) and the field-exit dialog (TfrmHibauzenet) decide,
// apart from the widgets: the kind (and so the icon) of an error-list item, the texts shown in
// the list and in the text pane, which items are listed while warnings are hidden, where a
// double-click leads, the saved list and the window's placement.
//
// Markers: "#x#" serious error, "#w#" warning, none: error; "#13" is a line break. Texts are
// Windows-1250.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/check_engine.h"
#include "platform/interaction.h"

namespace zeno::shell {

enum class CheckItemKind { Error, Warning, Serious };

// The kind an item's markers give it: "#x#" anywhere makes it serious, otherwise "#w#" anywhere
// a warning, otherwise an error.
CheckItemKind itemKind(std::string_view text);
// The kind of a field-exit failure, told by its caption.
CheckItemKind exitFailureKind(const calc::CheckEngine::ExitFailure& failure);

// A list line: markers removed, "#13" shown as a blank.
std::string itemListText(std::string_view text);
// The text pane: markers removed, "#13" as a carriage return.
std::string itemPaneText(std::string_view text);

// The positions of the items the list shows: every item, or with warnings hidden every item
// that is not a warning.
std::vector<std::size_t> visibleItems(const std::vector<calc::CheckItem>& items, bool showWarnings);

// The text pane after a check run that listed nothing: "A nyomtatvány hibátlan!".
std::string cleanCheckText();

// The list row the text pane shows: the selected one, else the first; none for an empty list.
std::optional<std::size_t> paneRow(std::optional<std::size_t> selected, std::size_t rowCount);

// Where a double-click on an item leads: its field and its dynamic-page instance (from 0; -1
// when it has none). Items without a field lead nowhere.
struct CheckTarget {
    calc::FieldIndex field = 0;
    int instance = -1;
    bool operator==(const CheckTarget&) const = default;
};
std::optional<CheckTarget> itemTarget(const calc::CheckItem& item);

// The saved error list: the texts of the listed items, markers included, one a line (CR LF).
std::string savedListText(const std::vector<calc::CheckItem>& items,
                          const std::vector<std::size_t>& listed);
// The chosen save path with ".txt" added when the name has no extension.
std::filesystem::path savePathWithExtension(const std::filesystem::path& chosen);
// Writes the saved list (in UTF-8, a text for people); on failure false with the message for the
// "Hiba !!!" box.
bool writeCheckList(const std::filesystem::path& file, const std::string& text,
                    std::string& message);

// The save dialog of the list: "A hibák elmentése", default name "hibak", ".txt" files.
std::string saveListTitle();
std::string saveListDefaultName();  // "hibak.txt"
std::vector<FileFilter> saveListFilters();

// The placement of the check window: its frame rectangle and the height of the list above the
// splitter.
struct CheckWindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int listHeight = 0;
    bool operator==(const CheckWindowPlacement&) const = default;
};

struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline constexpr int kCheckWindowMinWidth = 300;
inline constexpr int kCheckWindowMinHeight = 150;

// Where the window opens: the remembered placement on each axis that lies within the screen;
// an axis that does not (or nothing remembered) gets left 10 and width 300, or top 10 and height
// 200. The size is never below 300 by 150. A list height of 0 leaves the split to the window.
CheckWindowPlacement placeCheckWindow(const std::optional<CheckWindowPlacement>& remembered,
                                      const ScreenArea& screen);

}  // namespace zeno::shell
