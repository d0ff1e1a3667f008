/*
 * Records the form's edits as undoable steps by comparing the form with a baseline copy of it.
 * capture() copies every field's Value and each page's instance state. difference() lists what
 * changed as field, slot and whole-page changes, and it moves the baseline forward as it goes.
 * Both commit() and absorb() advance the baseline in this way, but only commit() keeps the step.
 * apply() writes one side of a step into both the form and the baseline, so the next commit after
 * an undo or redo finds nothing new. When the number of fields or pages no longer matches the
 * baseline, the history resets instead of comparing.
 */
#include "form/edit_history.h"

#include "form/data_types.h"
#include "form/form_model.h"

namespace zeno::form {

EditHistory::Baseline EditHistory::capture() const {
    Baseline b;
    b.values.reserve(form_.AllFields().size());
    for (const TDE* field : form_.AllFields()) b.values.push_back(field->Value);
    b.pages.reserve(form_.pages().size());
    for (const auto& page : form_.pages()) {
        PageState state;
        // Only a dynamic page's slots are copied. Other pages keep empty rows, which matches the
        // rowsNow of zero that difference() uses for them.
        if (page->Dynamic()) state.rows = page->InstanceValues;
        state.count = page->InstanceCount;
        state.current = page->CurrentInstance;
        state.disabled = page->Disabled;
        state.disabledText = page->DisabledText;
        b.pages.push_back(std::move(state));
    }
    return b;
}

bool EditHistory::sameShape(const Baseline& b) const {
    // difference() and apply() index the baseline's vectors by position, so a form that gained or
    // lost fields or pages cannot be compared with it.
    return b.values.size() == form_.AllFields().size() && b.pages.size() == form_.pages().size();
}

void EditHistory::reset() {
    done_.clear();
    undone_.clear();
    baseline_ = capture();
}

EditHistory::Step EditHistory::difference() {
    Step step;
    const auto& fields = form_.AllFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // This is a reference into the baseline, so once a change is recorded the old text is
        // overwritten. After the loop the baseline equals the form.
        std::string& old = baseline_.values[i];
        if (fields[i]->Value == old) continue;
        step.fields.push_back({i, old, fields[i]->Value});
        old = fields[i]->Value;
    }
    const auto& pages = form_.pages();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const TPG& page = *pages[p];
        PageState& old = baseline_.pages[p];
        const bool dynamic = page.Dynamic();
        const std::size_t rowsNow = dynamic ? page.InstanceValues.size() : 0;
        // A change in count, disabled state, explanation or number of slots records the whole
        // page. For example, inserting an instance into a page of 3 instances changes count from 3
        // to 4, so both full slot lists are stored rather than single slot changes.
        if (old.count != page.InstanceCount || old.disabled != page.Disabled ||
            old.disabledText != page.DisabledText || old.rows.size() != rowsNow) {
            PageChange change{p, old, {}};
            if (dynamic) change.after.rows = page.InstanceValues;
            change.after.count = page.InstanceCount;
            change.after.current = page.CurrentInstance;
            change.after.disabled = page.Disabled;
            change.after.disabledText = page.DisabledText;
            old = change.after;
            step.pages.push_back(std::move(change));
            continue;
        }
        // Moving to another instance alone never makes a step. It is copied into the baseline so
        // that a later PageChange's before side carries the right current instance.
        old.current = page.CurrentInstance;
        // The number of slots is unchanged here, so slots are compared one by one by index.
        for (std::size_t s = 0; s < rowsNow; ++s) {
            if (page.InstanceValues[s] == old.rows[s]) continue;
            step.slotChanges.push_back({p, s, old.rows[s], page.InstanceValues[s]});
            old.rows[s] = page.InstanceValues[s];
        }
    }
    return step;
}

std::size_t EditHistory::sizeOf(const Step& step) {
    // This is an estimate. Each text counts as a string object plus its characters, and a page
    // change counts both of its full slot lists because it stores two copies.
    constexpr std::size_t kText = sizeof(std::string);
    std::size_t bytes = sizeof(Step);
    for (const FieldChange& c : step.fields) bytes += sizeof c + c.before.size() + c.after.size();
    for (const SlotChange& c : step.slotChanges)
        bytes += sizeof c + c.before.size() + c.after.size();
    for (const PageChange& c : step.pages) {
        for (const InstanceRows* rows : {&c.before.rows, &c.after.rows}) {
            for (std::size_t i = 0; i < rows->size(); ++i) bytes += kText + (*rows)[i].size();
        }
    }
    return bytes;
}

bool EditHistory::commit(const EditPlace& place) {
    // When the shape changed, all history is dropped and nothing is recorded for this commit.
    if (!sameShape(baseline_)) {
        reset();
        return false;
    }
    Step step = difference();
    if (step.fields.empty() && step.slotChanges.empty() && step.pages.empty()) return false;
    step.place = place;
    step.bytes = sizeOf(step);
    done_.push_back(std::move(step));
    // Recording a new step makes the undone steps unreachable, so redo is cleared.
    undone_.clear();
    std::size_t total = 0;
    for (const Step& kept : done_) total += kept.bytes;
    std::size_t dropped = 0;
    // Oldest steps are dropped until both limits hold, but the newest step is always kept, even
    // when it alone exceeds kMaxBytes. With 501 steps under the byte limit, one step is dropped.
    while (done_.size() - dropped > 1 &&
           (done_.size() - dropped > kMaxSteps || total > kMaxBytes)) {
        total -= done_[dropped].bytes;
        ++dropped;
    }
    // The dropped steps are removed from the front in one erase after counting, not one by one
    // inside the loop.
    done_.erase(done_.begin(), done_.begin() + static_cast<std::ptrdiff_t>(dropped));
    return true;
}

void EditHistory::absorb() {
    if (!sameShape(baseline_)) {
        reset();
        return;
    }
    // The returned step is discarded; only the baseline update that difference() makes matters.
    difference();
}

const EditPlace* EditHistory::nextUndo() const {
    return done_.empty() ? nullptr : &done_.back().place;
}

const EditPlace* EditHistory::nextRedo() const {
    return undone_.empty() ? nullptr : &undone_.back().place;
}

// The whole page states first (they hold the rows), then the slots, then the screen texts, so
// that what the screen shows ends up exactly as it was; the baseline follows every text.
void EditHistory::apply(const Step& step, bool forward) {
    const auto& pages = form_.pages();
    for (const PageChange& change : step.pages) {
        const PageState& state = forward ? change.after : change.before;
        TPG& page = *pages[change.page];
        // Only a dynamic page's slots are replaced. The baseline takes the same state so that the
        // next commit does not record this change again.
        if (page.Dynamic()) page.InstanceValues = state.rows;
        page.InstanceCount = state.count;
        page.CurrentInstance = state.current;
        page.Disabled = state.disabled;
        page.DisabledText = state.disabledText;
        baseline_.pages[change.page] = state;
    }
    for (const SlotChange& change : step.slotChanges) {
        const std::string& text = forward ? change.after : change.before;
        pages[change.page]->InstanceValues[change.slot] = text;
        baseline_.pages[change.page].rows[change.slot] = text;
    }
    const auto& fields = form_.AllFields();
    for (const FieldChange& change : step.fields) {
        const std::string& text = forward ? change.after : change.before;
        // The baseline reads back the field's Value after assignValue rather than copying the
        // text, so it matches whatever assignValue stored.
        assignValue(form_, *fields[change.field], text);
        baseline_.values[change.field] = fields[change.field]->Value;
    }
}

bool EditHistory::undo() {
    if (done_.empty()) return false;
    // Undo applies the step's before side and moves the step onto undone_. Redo mirrors this with
    // the after side.
    apply(done_.back(), false);
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    return true;
}

bool EditHistory::redo() {
    if (undone_.empty()) return false;
    apply(undone_.back(), true);
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return true;
}

}  // namespace zeno::form
