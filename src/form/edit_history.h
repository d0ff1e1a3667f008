// The undo and redo history of a form's values. It keeps a copy of the values as they were after
// the last step (the baseline); commit() compares the form with it and records what differs as
// one step: the changed screen texts of fields, the changed slots of dynamic pages, a dynamic
// page's whole instance rows when instances were inserted or deleted, and pages disabled or
// enabled. undo() and redo() put one step's texts back exactly, so the calculated fields return
// together with the field that fed them and nothing is calculated again.
//
// The history knows nothing of locks or focus: each step carries the place the user worked on
// (field, page, instance), and the caller decides whether the step may be applied there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "form/form_elements.h"

namespace zeno::form {

class TNY;

// Where a step was made: the field left (its _DID; -1 for an instance command or another
// command on the whole form) on a page and instance.
struct EditPlace {
    int did = -1;
    std::size_t page = 0;  // index in TNY::pages()
    int instance = 0;
};

class EditHistory {
  public:
    explicit EditHistory(TNY& form) : form_(form) {}

    // Forgets every step and takes the form as it is now as the baseline (a form opened, loaded
    // or closed).
    void reset();
    // Records what differs from the baseline as one step made at `place`; false when nothing
    // differs. A new step drops the steps that were undone.
    bool commit(const EditPlace& place);
    // Takes changes made outside the user's steps into the baseline without recording them.
    void absorb();

    // The place of the step undo() (redo()) would apply; nullptr when there is none.
    const EditPlace* nextUndo() const;
    const EditPlace* nextRedo() const;
    // Puts the form back to the values before (after) that step; false when there is none.
    bool undo();
    bool redo();

  private:
    struct PageState {
        InstanceRows rows;  // dynamic pages only
        int count = 1;
        int current = 0;
        bool disabled = false;
        std::string disabledText;
    };
    struct Baseline {
        std::vector<std::string> values;  // TDE::Value by TNY::AllFields() order
        std::vector<PageState> pages;
    };
    struct FieldChange {
        std::size_t field;
        std::string before, after;
    };
    struct SlotChange {
        std::size_t page;
        std::size_t slot;
        std::string before, after;
    };
    // Instances inserted, deleted or disabled: the page's whole state on both sides.
    struct PageChange {
        std::size_t page;
        PageState before, after;
    };
    struct Step {
        EditPlace place;
        std::vector<FieldChange> fields;
        std::vector<SlotChange> slotChanges;
        std::vector<PageChange> pages;
        std::size_t bytes = 0;  // about what the step holds in memory
    };
    // The oldest steps are forgotten beyond these (a page of thousands of instances makes a
    // large step each time one is inserted).
    static constexpr std::size_t kMaxSteps = 500;
    static constexpr std::size_t kMaxBytes = 64u * 1024 * 1024;

    Baseline capture() const;
    bool sameShape(const Baseline& b) const;
    // The differences between the baseline and the form; the baseline becomes the form.
    Step difference();
    void apply(const Step& step, bool forward);
    static std::size_t sizeOf(const Step& step);

    TNY& form_;
    Baseline baseline_;
    std::vector<Step> done_;
    std::vector<Step> undone_;
};

}  // namespace zeno::form
