/*
 * Holds pages and fields in vectors and answers the form-access calls from them. Fields stay
 * sorted by id, so id lookups are binary searches. On dynamic pages each field keeps one slot per
 * instance beside the shown value. Reads honour the page's evaluation instance, and writes to the
 * current instance also update the shown value.
 */
#include "calc/memory_form.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/text_codec.h"

namespace zeno::calc {

// The instance count is raised to at least 1. The returned index is the page's position in pages_.
PageIndex MemoryForm::AddPage(Page page) {
    page.instanceCount = std::max(page.instanceCount, 1);
    pages_.push_back(std::move(page));
    return static_cast<PageIndex>(pages_.size() - 1);
}

int MemoryForm::AddField(Field field) {
    const Page& page = pageAt(field.page);
    // The page must already exist, since pageAt throws otherwise. The instance slots are only
    // padded, never shortened.
    if (page.dynamic && field.instances.size() < static_cast<std::size_t>(page.instanceCount)) {
        field.instances.resize(static_cast<std::size_t>(page.instanceCount));
    }
    const int id = field.id;
    // Binary search for the insertion point keeps fields_ sorted by id. An equal id replaces the
    // field in place, so indexes of other fields do not move.
    const auto at = std::lower_bound(fields_.begin(), fields_.end(), id,
                                     [](const Field& f, int value) { return f.id < value; });
    if (at != fields_.end() && at->id == id) {
        *at = std::move(field);
    } else {
        fields_.insert(at, std::move(field));
    }
    return id;
}

MemoryForm::Field& MemoryForm::FieldById(int id) {
    const auto field = FindFieldById(id);
    if (!field) throw std::out_of_range("no field with this _ID");
    return at(*field);
}

std::optional<FieldIndex> MemoryForm::FindFieldById(int id) const {
    const auto found = std::lower_bound(fields_.begin(), fields_.end(), id,
                                        [](const Field& f, int value) { return f.id < value; });
    if (found == fields_.end() || found->id != id) return std::nullopt;
    return static_cast<FieldIndex>(found - fields_.begin());
}

// A linear scan that returns the first field whose vid matches, ignoring case.
std::optional<FieldIndex> MemoryForm::FindFieldByVid(std::string_view vid) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (text::equalsIgnoreCase(fields_[i].vid, vid)) return static_cast<FieldIndex>(i);
    }
    return std::nullopt;
}

const std::string* MemoryForm::instanceSlot(int instance, const Field& field) const {
    if (instance < 0 || static_cast<std::size_t>(instance) >= field.instances.size())
        return nullptr;
    return &field.instances[static_cast<std::size_t>(instance)];
}

std::string MemoryForm::ReadFieldValue(FieldIndex field) const {
    const Field& f = at(field);
    const Page& page = pageAt(f.page);
    // While an instance is being evaluated, a dynamic page's field reads that instance's slot, and
    // a missing slot reads as empty. Otherwise the shown value is read.
    if (page.dynamic && page.evalInstance >= 0) {
        const std::string* slot = instanceSlot(page.evalInstance, f);
        return slot != nullptr ? *slot : std::string();
    }
    return f.value;
}

std::string MemoryForm::ReadFieldInstance(int instance, FieldIndex field) const {
    const Field& f = at(field);
    // A static page has only instance 0, which is the shown value.
    if (!pageAt(f.page).dynamic) return instance == 0 ? f.value : std::string();
    const std::string* slot = instanceSlot(instance, f);
    return slot != nullptr ? *slot : std::string();
}

void MemoryForm::WriteFieldValue(FieldIndex field, std::string_view text) {
    // Writes only the shown value, even on a dynamic page, leaving every instance slot as it was.
    at(field).value = text;
}

void MemoryForm::WriteFieldInstance(int instance, FieldIndex field, std::string_view text) {
    Field& f = at(field);
    const Page& page = pageAt(f.page);
    if (!page.dynamic) {
        if (instance == 0) f.value = text;
        return;
    }
    // Instances outside the padded slots are ignored.
    if (instanceSlot(instance, f) == nullptr) return;
    f.instances[static_cast<std::size_t>(instance)] = text;
    // Writing the instance on screen keeps the shown value in step with its slot.
    if (instance == page.currentInstance) f.value = text;
}

}  // namespace zeno::calc
