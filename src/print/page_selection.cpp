/*
 * Turns a form's pages into the entries of the page-selection list and the one-page choice, and
 * turns typed instance ranges into sets of instances. rangeMarks parses a range text into one mark
 * per instance. normaliseRange rebuilds those marks as ascending runs, and rangeInstances lists
 * them counted from 0. PageSelection keeps one entry per listed page with its tick and stored
 * range; modify, tickAll and untickAll change the entries, and sheets expands the ticked ones into
 * page/instance pairs. OnePageSelection lists the same pages and yields a single sheet.
 */
#include "print/page_selection.h"

#include <algorithm>
#include <cstdint>

#include "form/form_model.h"
#include "platform/text_codec.h"

namespace zeno::print {
namespace {

using form::TPG;

// A number of the range edit; a number too long for an int saturates (it only has to compare
// above any instance count). Nothing for an empty or non-digit text.
std::optional<long long> rangeNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Clamping after each digit keeps value below INT32_MAX before the next multiply, so the
        // long long never overflows: "99999999999" ends at 2147483647.
        value = std::min<long long>(value * 10 + (c - '0'), INT32_MAX);
    }
    return value;
}

// The marks of a range: marks[i] for instance i (from 1).
std::vector<bool> rangeMarks(std::string_view typed, int instanceCount) {
    // One slot per instance plus an unused slot 0, so instance i is marks[i]; a negative count
    // still gives that one slot.
    std::vector<bool> marks(static_cast<std::size_t>(std::max(0, instanceCount)) + 1, false);
    const auto mark = [&](long long from, long long to) {
        // Reversed runs are swapped, so "5-2" marks 2..5. Clamping to 1..instanceCount drops 0 and
        // anything past the page: "2-9" on 3 instances marks 2 and 3.
        if (from > to) std::swap(from, to);
        from = std::max<long long>(from, 1);
        to = std::min<long long>(to, instanceCount);
        for (long long i = from; i <= to; ++i) marks[static_cast<std::size_t>(i)] = true;
    };
    std::size_t start = 0;
    // The `<=` also handles the item after the last ';', or the whole text when there is none. An
    // empty text or a trailing ';' yields an empty item, which rangeNumber rejects. Setting start
    // to size + 1 ends the loop.
    while (start <= typed.size()) {
        std::size_t end = typed.find(';', start);
        if (end == std::string_view::npos) end = typed.size();
        std::string_view item = typed.substr(start, end - start);
        // "--" counts as "-".
        const std::size_t dash = item.find('-');
        if (dash == std::string_view::npos) {
            if (const auto n = rangeNumber(item)) mark(*n, *n);
        } else {
            // Skipping the whole dash run reads "2--4" as 2..4. An open end such as "-4" or "3-",
            // or a second dash as in "2-3-4", leaves a side that is not a number, so nothing is
            // marked.
            std::size_t after = dash;
            while (after < item.size() && item[after] == '-') ++after;
            const auto a = rangeNumber(item.substr(0, dash));
            const auto b = rangeNumber(item.substr(after));
            if (a && b) mark(*a, *b);
        }
        start = end + 1;
    }
    return marks;
}

bool listsAll(const form::TNY& form) {
    return !form.FillMode;
}

}  // namespace

std::string nothingChosenCaption() {
    return text::W("Nyomtatás");
}

std::string nothingChosenMessage() {
    return text::W("Nem adott meg nyomtatandó lapot!");
}

bool rangeKeyAccepted(char key) {
    return (key >= '0' && key <= '9') || key == '-' || key == ';' || key == '\b';
}

std::string normaliseRange(std::string_view typed, int instanceCount) {
    const std::vector<bool> marks = rangeMarks(typed, instanceCount);
    std::string out;
    // Each marked instance starts a run that extends while the next one is marked. Setting i to
    // last skips the run: marks 1, 2, 3 and 5 give "1-3;5".
    for (int i = 1; i <= instanceCount; ++i) {
        if (!marks[static_cast<std::size_t>(i)]) continue;
        int last = i;
        while (last < instanceCount && marks[static_cast<std::size_t>(last + 1)]) ++last;
        if (!out.empty()) out += ';';
        out += std::to_string(i);
        if (last > i) out += '-' + std::to_string(last);
        i = last;
    }
    return out;
}

std::vector<int> rangeInstances(std::string_view range, int instanceCount) {
    const std::vector<bool> marks = rangeMarks(range, instanceCount);
    std::vector<int> out;
    for (int i = 1; i <= instanceCount; ++i) {
        // Marks count from 1, and the sheets use instances from 0.
        if (marks[static_cast<std::size_t>(i)]) out.push_back(i - 1);
    }
    return out;
}

std::string fullRange(const TPG& page) {
    // A count of 0 or 1 both give "1".
    return page.InstanceCount <= 1 ? "1" : "1-" + std::to_string(page.InstanceCount);
}

std::vector<TPG*> listedPages(const form::TNY& form) {
    // Disabled pages are left out up to the page holding the barcode's common item.
    const int barcodeDid = form.commonItemDataEdit(text::W("Vonalkód"));
    const TPG* barcodePage =
        barcodeDid >= 0 ? form.pageOfId(static_cast<std::uint16_t>(barcodeDid)) : nullptr;
    bool beforeBarcode = barcodePage != nullptr;
    std::vector<TPG*> out;
    for (const auto& page : form.pages()) {
        const bool hidden =
            (form.FillMode && page->props().PRS == form::TPrintState::psNotDisabled &&
             page->Disabled) ||
            (beforeBarcode && page->Disabled);
        // The flag is cleared only after hidden is computed, so the barcode page itself is also
        // dropped when it is disabled.
        if (page.get() == barcodePage) beforeBarcode = false;
        if (!hidden) out.push_back(page.get());
    }
    return out;
}

// --- PageSelection ---

PageSelection::PageSelection(const form::TNY& form) {
    for (TPG* page : listedPages(form)) {
        // The preset tick is every page when FillMode is off, otherwise the page's PRN. The range
        // always starts as the full one.
        entries_.push_back({page, fullRange(*page), listsAll(form) || page->props().PRN});
    }
}

std::string PageSelection::listText(std::size_t index) const {
    const TPrintPages& entry = entries_.at(index);
    std::string out = entry.page->props().PID;
    if (entry.page->Dynamic()) out += "   [" + entry.PageRangeText + "]";
    return out;
}

void PageSelection::setTicked(std::size_t index, bool ticked) {
    entries_.at(index).ticked = ticked;
}

void PageSelection::tickAll() {
    for (TPrintPages& entry : entries_) {
        entry.ticked = true;
        // Resetting the range means a range narrowed earlier does not survive ticking everything
        // or nothing.
        entry.PageRangeText = fullRange(*entry.page);
    }
}

void PageSelection::untickAll() {
    for (TPrintPages& entry : entries_) {
        entry.ticked = false;
        entry.PageRangeText = fullRange(*entry.page);
    }
}

const std::string& PageSelection::modify(std::size_t index, std::string_view typed) {
    TPrintPages& entry = entries_.at(index);
    entry.PageRangeText = normaliseRange(typed, entry.page->InstanceCount);
    // Typing only numbers beyond the page, such as "7" on a page of 3 instances, stores "" and
    // unticks the page.
    entry.ticked = !entry.PageRangeText.empty();
    return entry.PageRangeText;
}

const std::string& PageSelection::storedRange(std::size_t index) const {
    return entries_.at(index).PageRangeText;
}

std::string PageSelection::allInstances(std::size_t index) const {
    return fullRange(*entries_.at(index).page);
}

std::vector<PrintSheet> PageSelection::sheets() const {
    std::vector<PrintSheet> out;
    for (const TPrintPages& entry : entries_) {
        if (!entry.ticked) continue;
        // A page that is not dynamic gives one sheet at instance 0, whatever its stored range.
        if (!entry.page->Dynamic()) {
            out.push_back({entry.page, 0});
            continue;
        }
        for (const int instance : rangeInstances(entry.PageRangeText, entry.page->InstanceCount)) {
            out.push_back({entry.page, instance});
        }
    }
    return out;
}

// --- OnePageSelection ---

OnePageSelection::OnePageSelection(const form::TNY& form) : pages_(listedPages(form)) {}

int OnePageSelection::clampNumber(const TPG& page, int typed) {
    // The upper limit is at least 1, so a dynamic page with 0 instances keeps clamp's low ≤ high.
    // Typing 9 on 4 instances gives 4, which sheet turns into instance 3.
    return std::clamp(typed, 1, std::max(1, page.Dynamic() ? page.InstanceCount : 1));
}

std::optional<PrintSheet> OnePageSelection::sheet(std::optional<std::size_t> index,
                                                  int number) const {
    // No choice, or an index past the list, gives no sheet.
    if (!index || *index >= pages_.size()) return std::nullopt;
    TPG* page = pages_[*index];
    return PrintSheet{page, clampNumber(*page, number) - 1};
}

}  // namespace zeno::print
