/*
 * Navigation model of the print preview window. The position is a page pointer plus an instance
 * index. target computes where a move would land without changing anything; items enables each
 * button whose target differs from the current position, and move applies a target. Disabled pages
 * are skipped in both directions.
 */
#include "print/print_preview.h"

#include <algorithm>

#include "form/dynamic_pages.h"
#include "form/form_model.h"

namespace zeno::print {

namespace {

// A page that is not dynamic has only instance 0; a dynamic page with no instances also gives 0.
int lastInstance(const form::TPG& page) {
    return page.Dynamic() ? std::max(0, page.InstanceCount - 1) : 0;
}

}  // namespace

PrintPreview::PrintPreview(const form::TNY& form) : form_(form) {
    // Null when every page is disabled; target then always returns the current position, so every
    // item is off and move fails.
    page_ = enabledPage(0, 1);
}

int PrintPreview::indexOf(const form::TPG* page) const {
    const auto& pages = form_.pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].get() == page) return static_cast<int>(i);
    }
    return -1;
}

// Walks from index from by step (+1 or -1) and returns the first page that is not disabled; a
// start outside the page list returns null at once.
form::TPG* PrintPreview::enabledPage(int from, int step) const {
    const auto& pages = form_.pages();
    for (int i = from; i >= 0 && i < static_cast<int>(pages.size()); i += step) {
        if (!pages[static_cast<std::size_t>(i)]->Disabled)
            return pages[static_cast<std::size_t>(i)].get();
    }
    return nullptr;
}

PrintPreview::Position PrintPreview::target(PreviewMove move) const {
    const Position here{page_, instance_};
    if (page_ == nullptr) return here;
    const int last = lastInstance(*page_);
    const int index = indexOf(page_);
    switch (move) {
        case PreviewMove::First:
            return {enabledPage(0, 1), 0};
        case PreviewMove::Last: {
            form::TPG* page = enabledPage(static_cast<int>(form_.pages().size()) - 1, -1);
            return {page, page != nullptr ? lastInstance(*page) : 0};
        }
        case PreviewMove::Previous10:
            // The ten-step moves stay on the same page and clamp, e.g. instance 4 goes back to 0.
            // On a page that is not dynamic they do nothing.
            return page_->Dynamic() ? Position{page_, std::max(0, instance_ - 10)} : here;
        case PreviewMove::Next10:
            return page_->Dynamic() ? Position{page_, std::min(last, instance_ + 10)} : here;
        case PreviewMove::Previous: {
            // Stepping back past instance 0 lands on the last instance of the previous enabled
            // page.
            if (instance_ > 0) return {page_, instance_ - 1};
            form::TPG* page = enabledPage(index - 1, -1);
            return page != nullptr ? Position{page, lastInstance(*page)} : here;
        }
        case PreviewMove::Next: {
            if (instance_ < last) return {page_, instance_ + 1};
            // Stepping forward past the last instance enters the next enabled page at instance 0.
            form::TPG* page = enabledPage(index + 1, 1);
            return page != nullptr ? Position{page, 0} : here;
        }
    }
    return here;
}

PreviewItems PrintPreview::items() const {
    const Position here{page_, instance_};
    const auto moves = [&](PreviewMove move) { return target(move) != here; };
    return {moves(PreviewMove::First), moves(PreviewMove::Previous10), moves(PreviewMove::Previous),
            moves(PreviewMove::Next),  moves(PreviewMove::Next10),     moves(PreviewMove::Last)};
}

bool PrintPreview::move(PreviewMove move) {
    const Position to = target(move);
    // A null target or a target equal to the current position leaves the state unchanged.
    if (to.page == nullptr || to == Position{page_, instance_}) return false;
    page_ = to.page;
    instance_ = to.instance;
    return true;
}

std::string PrintPreview::caption() const {
    std::string out = form_.FormId + ": ";
    if (page_ != nullptr) {
        out += page_->props().PID;
        if (page_->Dynamic()) out += " / " + std::to_string(instance_ + 1);
    }
    // DynamicPages only reads the form here.
    const int count = form::DynamicPages(const_cast<form::TNY&>(form_)).printedPageCount();
    return out + " [" + std::to_string(count) + "]";
}

}  // namespace zeno::print
