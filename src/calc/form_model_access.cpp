/*
 * Adapts the loaded form model to FormAccess. Construction snapshots the fields in `_DID` order
 * and maps each field and page pointer to its position. Position-to-object lookups therefore index
 * the vector, pointer-to-position lookups use the maps, and `_DID` lookups binary-search the
 * snapshot. Writes go through form::assignValue and DynamicPages, so formatting and instance slots
 * follow the form's own rules.
 */
#include "calc/form_model_access.h"

#include <algorithm>

#include "form/data_types.h"
#include "form/dynamic_pages.h"

namespace zeno::calc {

FormModelAccess::FormModelAccess(form::TNY& form) : form_(form) {
    Reindex();
}

void FormModelAccess::Reindex() {
    // Both maps are cleared before refilling, so pointers from an earlier load cannot linger.
    fields_ = form_.FieldsById();
    fieldIndex_.clear();
    pageIndex_.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fieldIndex_.emplace(fields_[i], static_cast<FieldIndex>(i));
    const auto& pages = form_.pages();
    for (std::size_t i = 0; i < pages.size(); ++i)
        pageIndex_.emplace(pages[i].get(), static_cast<PageIndex>(i));
}

FieldIndex FormModelAccess::IndexOf(const form::TDE& field) const {
    const auto found = fieldIndex_.find(&field);
    // -1 when the field is not in the snapshot.
    return found == fieldIndex_.end() ? -1 : found->second;
}

std::optional<FieldIndex> FormModelAccess::FindFieldById(int id) const {
    // Fields of equal `_DID` keep their load order; the first one is the field of that identifier.
    const auto found =
        std::lower_bound(fields_.begin(), fields_.end(), id,
                         [](const form::TDE* field, int value) { return field->DID() < value; });
    if (found == fields_.end() || (*found)->DID() != id) return std::nullopt;
    return static_cast<FieldIndex>(found - fields_.begin());
}

std::optional<FieldIndex> FormModelAccess::FindFieldByVid(std::string_view vid) const {
    const form::TDE* field = form_.fieldByVidIgnoreCase(vid);
    if (field == nullptr) return std::nullopt;
    const FieldIndex index = IndexOf(*field);
    // The form may return a field the snapshot lacks (a reload without Reindex), which reads as
    // none.
    if (index < 0) return std::nullopt;
    return index;
}

TDataType FormModelAccess::FieldDataType(FieldIndex field) const {
    // Both enumerations list the twelve types in the template's order.
    return static_cast<TDataType>(static_cast<int>(Field(field).props().DT));
}

PageIndex FormModelAccess::FieldPage(FieldIndex field) const {
    const auto found = pageIndex_.find(Field(field).page());
    // A page missing from the map reads as page 0.
    return found == pageIndex_.end() ? 0 : found->second;
}

std::string FormModelAccess::ReadFieldValue(FieldIndex field) const {
    return form_.fieldValue(Field(field));
}

std::string FormModelAccess::ReadFieldInstance(int instance, FieldIndex field) const {
    const form::TDE& f = Field(field);
    const form::TPG& page = *f.page();
    // A fixed page has only instance 0, which is the field's Value. On a dynamic page a missing
    // instance or slot reads as empty.
    if (!page.Dynamic()) return instance == 0 ? f.Value : std::string();
    if (instance >= page.InstanceCount) return {};
    const std::string* stored = page.InstanceValues.at(instance, f.IndexInPage);
    return stored != nullptr ? *stored : std::string();
}

void FormModelAccess::WriteFieldValue(FieldIndex field, std::string_view text) {
    form::TDE& f = Field(field);
    form::assignValue(form_, f, text);
    // The value shown is the shown instance's value: keep its slot in step.
    form::DynamicPages(form_).commitField(f);
}

void FormModelAccess::PutFieldText(int instance, FieldIndex field, std::string_view text) {
    const PageIndex page = FieldPage(field);
    // Other instances get the picture formatting here, since WriteFieldInstance passes the text on
    // as given.
    if (!IsDynamic(page) || instance == CurrentInstance(page)) {
        WriteFieldValue(field, text);
    } else {
        WriteFieldInstance(instance, field, form::formattedValue(Field(field).props(), text));
    }
}

void FormModelAccess::WriteFieldInstance(int instance, FieldIndex field, std::string_view text) {
    form::TDE& f = Field(field);
    form::TPG& page = *f.page();
    if (!page.Dynamic()) {
        if (instance == 0) form::assignValue(form_, f, text);
        return;
    }
    // Instance slots are addressed by the field's `_DID`. On a fixed page, any instance other than
    // 0 is ignored.
    form::DynamicPages(form_).setInstanceValue(instance, f.DID(), std::string(text));
}

}  // namespace zeno::calc
