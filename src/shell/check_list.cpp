/*
 * Turns the items of a check run into what the check window shows and saves. It decides each
 * item's kind, builds the list and pane texts, chooses which items are listed, finds where an item
 * leads, writes the saved list and places the window. The list text and the pane text share one
 * marker-stripping pass and differ only in what replaces "#13". visibleItems returns positions
 * into the item vector rather than copies. savedListText takes the same vector and positions, so
 * the saved file holds exactly the listed rows with their markers. placeCheckWindow checks each
 * axis on its own, then enforces the minimum size.
 */
#include "shell/check_list.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using text::W;

// Each marker is three characters long; withoutMarkers skips exactly three when it meets one.
constexpr std::string_view kSerious = "#x#";
constexpr std::string_view kWarning = "#w#";
constexpr std::string_view kLineBreak = "#13";

// The text with every marker (and one blank right after it) removed and "#13" replaced.
std::string withoutMarkers(std::string_view text, std::string_view lineBreak) {
    std::string out;
    out.reserve(text.size());
    // Markers are removed wherever they occur, not only at the start. Example with lineBreak " ":
    // "#w# Kevés#13adat" drops "#w#" and its one blank, then turns "#13" into " ", giving "Kevés
    // adat".
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with(kSerious) || rest.starts_with(kWarning)) {
            at += 3;
            if (at < text.size() && text[at] == ' ') ++at;
        } else if (rest.starts_with(kLineBreak)) {
            out += lineBreak;
            at += 3;
        } else {
            out += text[at++];
        }
    }
    return out;
}

int clampedSize(int size, int minimum) {
    return std::max(size, minimum);
}

}  // namespace

CheckItemKind itemKind(std::string_view text) {
    if (text.find(kSerious) != std::string_view::npos) return CheckItemKind::Serious;
    if (text.find(kWarning) != std::string_view::npos) return CheckItemKind::Warning;
    return CheckItemKind::Error;
}

// The caption is compared with literals converted through W, so it must be in that same encoding;
// any other caption, including an empty one, gives Error.
CheckItemKind exitFailureKind(const calc::CheckEngine::ExitFailure& failure) {
    if (failure.caption == W("Súlyos hiba !")) return CheckItemKind::Serious;
    if (failure.caption == W("Figyelmeztetés !")) return CheckItemKind::Warning;
    return CheckItemKind::Error;
}

std::string itemListText(std::string_view text) {
    return withoutMarkers(text, " ");
}

std::string itemPaneText(std::string_view text) {
    return withoutMarkers(text, "\r");
}

std::vector<std::size_t> visibleItems(const std::vector<calc::CheckItem>& items,
                                      bool showWarnings) {
    std::vector<std::size_t> listed;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The index is kept, not the item, so a list row can be mapped back to its item in the
        // full vector.
        if (showWarnings || itemKind(items[i].text) != CheckItemKind::Warning) listed.push_back(i);
    }
    return listed;
}

std::string cleanCheckText() {
    return text::W("A nyomtatvány hibátlan!");
}

// The selection can fall outside the list once warnings are hidden: selected 5 with rowCount 3
// gives row 0.
std::optional<std::size_t> paneRow(std::optional<std::size_t> selected, std::size_t rowCount) {
    if (rowCount == 0) return std::nullopt;
    if (selected && *selected < rowCount) return selected;
    return 0;
}

std::optional<CheckTarget> itemTarget(const calc::CheckItem& item) {
    if (!item.field) return std::nullopt;
    // The instance stays -1 unless the text parses as a non-negative integer; "abc" or "-2" leave
    // -1.
    CheckTarget target{*item.field, -1};
    if (!item.instance.empty()) {
        const std::optional<int64_t> instance = num::parseInt(item.instance);
        if (instance && *instance >= 0) target.instance = static_cast<int>(*instance);
    }
    return target;
}

std::string savedListText(const std::vector<calc::CheckItem>& items,
                          const std::vector<std::size_t>& listed) {
    std::string out;
    // at() throws when a position lies beyond the items.
    for (const std::size_t i : listed) out += items.at(i).text + "\r\n";
    return out;
}

std::filesystem::path savePathWithExtension(const std::filesystem::path& chosen) {
    // A name like "lista.dat" keeps its own extension. A path with no file name part is returned
    // unchanged, so nothing is appended to it.
    if (chosen.has_extension() || chosen.filename().empty()) return chosen;
    std::filesystem::path withExtension = chosen;
    withExtension += ".txt";
    return withExtension;
}

bool writeCheckList(const std::filesystem::path& file, const std::string& text,
                    std::string& message) {
    std::string error;
    if (files::writeTextForPeople(file, text, &error)) return true;
    // The message is the fixed text, the path as text, a carriage return, then the writer's own
    // error.
    message = W("A hibalista nem írható: ") + files::textFromPath(file) + "\r" + error;
    return false;
}

std::string saveListTitle() {
    return W("A hibák elmentése");
}

std::string saveListDefaultName() {
    return "hibak.txt";
}

std::vector<FileFilter> saveListFilters() {
    return {{W("Text file-ok"), {"*.txt"}}};
}

CheckWindowPlacement placeCheckWindow(const std::optional<CheckWindowPlacement>& remembered,
                                      const ScreenArea& screen) {
    CheckWindowPlacement place;
    // An axis is kept only when its size is positive and the whole span lies inside the area.
    // Example: left 1800 with width 300 on a screen 0..1920 ends at 2100, so that axis falls back
    // to 10 and 300.
    const auto within = [](int start, int size, int areaStart, int areaSize) {
        return size > 0 && start >= areaStart && start + size <= areaStart + areaSize;
    };
    if (remembered && within(remembered->left, remembered->width, screen.left, screen.width)) {
        place.left = remembered->left;
        place.width = remembered->width;
    } else {
        place.left = 10;
        place.width = 300;
    }
    if (remembered && within(remembered->top, remembered->height, screen.top, screen.height)) {
        place.top = remembered->top;
        place.height = remembered->height;
    } else {
        place.top = 10;
        place.height = 200;
    }
    // The clamp comes after the choice, so a remembered width of 200 that fits the screen still
    // grows to 300.
    place.width = clampedSize(place.width, kCheckWindowMinWidth);
    place.height = clampedSize(place.height, kCheckWindowMinHeight);
    // Without a remembered placement listHeight stays 0; otherwise it is kept within 0..height.
    if (remembered) place.listHeight = std::clamp(remembered->listHeight, 0, place.height);
    return place;
}

}  // namespace zeno::shell
