// Which pages and instances a print covers: the page-selection list ("Nyomtatandó lapok") with
// its listing rule, preset ticks and range edit, the one-page choice ("Egy lap nyomtatása"),
// and the sheets they denote. Ranges are written as instance numbers from 1 and runs "a-b"
// joined by ";"; a typed range is normalised as "Módosít" does, and only the normalised set is
// counted and printed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeno::form {
class TNY;
class TPG;
}  // namespace zeno::form

namespace zeno::print {

// "Nyomtatás" / "Nem adott meg nyomtatandó lapot!" (Windows-1250).
std::string nothingChosenCaption();
std::string nothingChosenMessage();

// Whether the range edit takes the key: digits, "-", ";" and backspace.
bool rangeKeyAccepted(char key);
// "Módosít": the typed range's instances (a-b marks from the smaller to the larger, a number
// itself, marks beyond `instanceCount` dropped) rebuilt as ascending runs. Empty when nothing
// is marked.
std::string normaliseRange(std::string_view typed, int instanceCount);
// The instances (from 0) a range denotes, ascending, none beyond `instanceCount`.
std::vector<int> rangeInstances(std::string_view range, int instanceCount);
// The whole range of a page: "1", or "1-" + InstanceCount.
std::string fullRange(const form::TPG& page);

// Whether the selection lists the page: not a disabled psNotDisabled page in fill mode, and no
// disabled page up to and including the page that holds the common item "Vonalkód".
std::vector<form::TPG*> listedPages(const form::TNY& form);

// One entry of the selection list.
struct TPrintPages {
    form::TPG* page = nullptr;
    std::string PageRangeText;  // dynamic pages; the stored range
    bool ticked = false;
};

// One sheet to print: a page and its instance (from 0).
struct PrintSheet {
    form::TPG* page = nullptr;
    int instance = 0;
};

class PageSelection {
  public:
    // The listed pages with their preset ticks (every page when FillMode is off, else _PRN) and
    // full ranges.
    explicit PageSelection(const form::TNY& form);

    const std::vector<TPrintPages>& entries() const { return entries_; }
    // The list text: _PID, and "   [" + range + "]" for a dynamic page.
    std::string listText(std::size_t index) const;
    void setTicked(std::size_t index, bool ticked);
    // "Mind" and "Egy sem"; both reset every dynamic page's range to all instances.
    void tickAll();
    void untickAll();
    // "Módosít": the typed range normalised and stored; the page is ticked exactly when it is
    // not empty. Answers the stored text.
    const std::string& modify(std::size_t index, std::string_view typed);
    // "Nem módosít": the stored range; "Minden dinamikus lap": the full range.
    const std::string& storedRange(std::size_t index) const;
    std::string allInstances(std::size_t index) const;

    // The sheets in order, and their number; nothing ticked gives none.
    std::vector<PrintSheet> sheets() const;
    int sheetCount() const { return static_cast<int>(sheets().size()); }

  private:
    std::vector<TPrintPages> entries_;
};

// The one-page choice: the listed pages and, for a dynamic page, its instance number clamped to
// 1..InstanceCount.
class OnePageSelection {
  public:
    explicit OnePageSelection(const form::TNY& form);
    const std::vector<form::TPG*>& pages() const { return pages_; }
    // The instance number box's limits for a listed page.
    static int clampNumber(const form::TPG& page, int typed);
    // The sheet for the chosen page (index into pages()) and number; none without a choice.
    std::optional<PrintSheet> sheet(std::optional<std::size_t> index, int number) const;

  private:
    std::vector<form::TPG*> pages_;
};

}  // namespace zeno::print
