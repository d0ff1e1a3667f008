// The form (TNY): the loaded template's pages with their blocks and elements, the common items,
// the form-level data from the template header, the lists and indexes every other part looks
// things up in, and the form's events.
//
// One TNY per main window; loading another template clears it and fills it again. The form owns
// its pages, a page its blocks, a block its elements.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form/form_elements.h"
#include "form/form_types.h"
#include "form/identifier_set.h"

namespace zeno::form {

class TNY {
  public:
    TNY();
    ~TNY();
    TNY(const TNY&) = delete;
    TNY& operator=(const TNY&) = delete;

    // --- Form-level data (from the template header) ---
    std::string FormId;
    std::uint16_t FormVersion = 0;  // major × 256 + minor
    std::string FormRemark;
    std::string SubmissionClass;
    int TemplateNumber = -1;
    std::uint16_t HeaderWord = 0;
    std::uint16_t NextDataId = 0;
    bool Editable = true;
    bool FillMode = true;
    std::string TemplatePath;  // the loaded template's path without extension

    // Set while a template or a data file is read (suppresses change events, identifier
    // allocation and value formatting), and while the form is cleared.
    bool Loading = false;
    bool Clearing = false;

    // FormVersion as "major.minor".
    std::string formVersionText() const;
    bool Empty() const { return empty_; }

    // Raises OnBeforeClear and frees every page, element and common item; the form-level data
    // goes back to its initial values (FillMode stays).
    void Clear();

    // --- Building (the template readers) ---
    // A new page with its base block, sized for the page's defaults.
    TPG& addPage();
    TBL& addBlock(TPG& page);
    // New elements take the block's _ID as _OID; fields go to the end of AllFields.
    TDE& addField(TBL& block);
    TTE& addText(TBL& block);
    TPI& addPicture(TBL& block);
    TSU& addRectangle(TBL& block);
    TAD& addCommonItem();
    // Enters the element's _NAM into NameIndex when it is not empty.
    void addName(TElement& element);
    // The indexing after a template is read: tab order, the active page, the page field lists,
    // FieldsById, NextDataId, the first instance of dynamic pages, empty pictures as values.
    void indexAfterLoad();

    // --- Lists and indexes ---
    const std::vector<std::unique_ptr<TPG>>& pages() const { return pages_; }
    // Pages, blocks and elements in creation order.
    const std::vector<TElement*>& elements() const { return elements_; }
    // Every field in tab order (after loading).
    const std::vector<TDE*>& AllFields() const { return allFields_; }
    // Every field sorted by _DID; fields of equal _DID stay in load order.
    const std::vector<TDE*>& FieldsById() const { return fieldsById_; }
    // Lower-case _VID → field, sorted; equal identifiers stay in load order.
    const std::vector<std::pair<std::string, TDE*>>& FieldsByVid() const { return fieldsByVid_; }
    const std::vector<TTE*>& texts() const { return texts_; }
    // Non-empty element names with their elements, in load order.
    const std::vector<std::pair<std::string, TElement*>>& NameIndex() const { return names_; }
    const std::vector<std::unique_ptr<TAD>>& CommonItems() const { return commonItems_; }
    IdSet& idSet(ElementKind kind);
    const IdSet& idSet(ElementKind kind) const;
    TPG* activePage() const { return activePage_; }
    void setActivePage(TPG& page) { activePage_ = &page; }

    // --- Lookups (none, -1 or "" when nothing matches) ---
    TDE* fieldById(std::uint16_t did) const;
    TPG* pageOfId(std::uint16_t did) const;
    TDE* fieldByVid(std::string_view vid) const;            // exact spelling
    TDE* fieldByVidIgnoreCase(std::string_view vid) const;  // through FieldsByVid
    TPG* pageByPid(std::string_view pid) const;             // case-insensitive, first match
    int instanceCountOf(std::string_view pid) const;        // 0 when no such page
    int shownInstanceOf(std::string_view pid) const;        // 0 when no such page
    TElement* elementByName(std::string_view name) const;   // case-insensitive, first entered
    std::string nameOf(const TElement& element) const;      // first NameIndex entry of it
    int commonItemDataEdit(std::string_view itemName) const;
    std::string commonItemNameOf(std::uint16_t did) const;
    std::vector<TDE*> fieldsOfPage(const TPG& page) const;  // FieldsById order
    bool hasMultiLineField() const;

    // --- Values ---
    // The field's value, or its slot of the page's EvalInstance on a dynamic page.
    std::string fieldValue(const TDE& field) const;
    // Stores the value; raises OnValueChange with the item's name when a common item holds the
    // field. Setting the current value again does nothing.
    void setFieldValue(TDE& field, const std::string& text);
    void setFieldRawText(TDE& field, const std::string& raw);
    // Every field whose _COP names the source's _VID (exact spelling) takes the source's value;
    // a field that has a _COP itself is never a source.
    void copyToMirrors(const TDE& source);
    void copyAllMirrors();

    // --- Events (none is raised while Loading unless stated) ---
    std::function<void(TElement&)> OnItemCreate;   // also while loading
    std::function<void(TElement&)> OnItemDestroy;  // also while loading
    std::function<void(TDE&, const std::string& itemName)> OnValueChange;
    std::function<void(TDE&, const std::string& oldVid)> OnVIDChange;
    std::function<void(TPG&, const std::string& oldPid)> OnPIDChange;
    std::function<void(TNY&)> OnLoadFromFile;  // after every load attempt from a file
    std::function<void(TNY&)> OnBeforeClear;
    std::function<void(TNY&)> OnAfterPrint;  // a print run of the form has ended

  private:
    friend class TDE;
    void registerElement(TElement& element);
    // Keeps FieldsByVid in step when a field's _VID changes outside loading.
    void reindexVid(TDE& field, const std::string& oldVid);
    void buildNameLookup() const;
    void copyTo(const TDE& source, const std::vector<TDE*>& candidates);

    bool empty_ = true;
    std::vector<std::unique_ptr<TPG>> pages_;
    std::vector<std::unique_ptr<TAD>> commonItems_;
    std::vector<TElement*> elements_;
    std::vector<TDE*> allFields_;
    std::vector<TDE*> fieldsById_;
    std::vector<std::pair<std::string, TDE*>> fieldsByVid_;
    std::vector<TTE*> texts_;
    std::vector<std::pair<std::string, TElement*>> names_;
    // Built on demand from names_: lower-case name → entry position, and element → position.
    mutable std::vector<std::pair<std::string, std::size_t>> nameLookup_;
    mutable std::vector<std::pair<const TElement*, std::size_t>> elementNameLookup_;
    mutable bool nameLookupValid_ = false;
    std::array<IdSet, 6> idSets_;
    TPG* activePage_ = nullptr;
};

// Sets the form's Loading flag for a load and puts back what was there when it ends.
class LoadingScope {
  public:
    explicit LoadingScope(TNY& form) : form_(form), was_(form.Loading) { form_.Loading = true; }
    ~LoadingScope() { form_.Loading = was_; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

  private:
    TNY& form_;
    bool was_;
};

}  // namespace zeno::form
