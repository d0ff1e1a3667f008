/*
 * Implements the form model. The template readers call the add functions to build the element
 * tree, and each function registers its element in elements_ and raises OnItemCreate.
 * indexAfterLoad then derives the tab order, the per-page field lists, the _DID and _VID indexes,
 * NextDataId and the first instance of dynamic pages from what was built. Lookups binary-search
 * those indexes or the name lookup, which is rebuilt only when stale. Every index holds raw
 * pointers into objects owned through pages_ and commonItems_, so Clear empties the indexes
 * together with the owners.
 */
#include "form/form_model.h"

#include <algorithm>

#include "form/field_picture.h"
#include "form/load_normalisation.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

// Maps a kind to its slot in idSets_; rectangles and common items both fall through to the last
// slot, 5.
std::size_t kindIndex(ElementKind kind) {
    switch (kind) {
        case ElementKind::Page:
            return 0;
        case ElementKind::Block:
            return 1;
        case ElementKind::Field:
            return 2;
        case ElementKind::Text:
            return 3;
        case ElementKind::Picture:
            return 4;
        case ElementKind::Rectangle:
        case ElementKind::CommonItem:
            break;
    }
    return 5;
}

// Orders by _DID alone, so the stable sorts that use it keep fields of equal _DID in load order.
bool byDid(const TDE* a, const TDE* b) {
    return a->DID() < b->DID();
}

}  // namespace

TNY::TNY() = default;

// Clearing is raised before the owners are freed; unlike Clear, neither OnBeforeClear nor
// OnItemDestroy is raised here.
TNY::~TNY() {
    Clearing = true;
    commonItems_.clear();
    pages_.clear();
}

std::string TNY::formVersionText() const {
    // For example, FormVersion 515 gives 515 / 256 = 2 and 515 % 256 = 3, so "2.3".
    return num::formatInt(FormVersion / 256) + "." + num::formatInt(FormVersion % 256);
}

void TNY::Clear() {
    if (OnBeforeClear) OnBeforeClear(*this);
    Clearing = true;
    Editable = true;
    FormId.clear();
    FormRemark.clear();
    names_.clear();
    nameLookupValid_ = false;
    commonItems_.clear();
    // Runs in reverse creation order while every element is still alive; an element is always
    // created after its page and block, so each one is reported before its owners.
    if (OnItemDestroy) {
        for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) OnItemDestroy(**it);
    }
    // The non-owning pointers are dropped before pages_ frees the objects they point to.
    activePage_ = nullptr;
    allFields_.clear();
    fieldsById_.clear();
    fieldsByVid_.clear();
    texts_.clear();
    elements_.clear();
    pages_.clear();
    SubmissionClass.clear();
    for (IdSet& ids : idSets_) ids.clear();
    TemplatePath.clear();
    FormVersion = 0;
    TemplateNumber = -1;
    HeaderWord = 0;
    NextDataId = 0;
    empty_ = true;
    Clearing = false;
}

// --- Building ---

void TNY::registerElement(TElement& element) {
    elements_.push_back(&element);
    if (OnItemCreate) OnItemCreate(element);
}

// The page is registered before its base block, so elements_ keeps each owner ahead of what it
// owns.
TPG& TNY::addPage() {
    TPG& page = *pages_.emplace_back(new TPG(*this));
    registerElement(page);
    TBL& base = *page.blocks_.emplace_back(new TBL(*this, page));
    base.props_.FIX = true;
    // Runs only after the base block exists, because BaseBlock() dereferences blocks_.front().
    page.applySize();
    registerElement(base);
    return page;
}

TBL& TNY::addBlock(TPG& page) {
    TBL& block = *page.blocks_.emplace_back(new TBL(*this, page));
    // _OID copies the page's _ID at creation; a page _ID set later is not carried over.
    block.props_.OID = page.props_.ID;
    registerElement(block);
    return block;
}

TDE& TNY::addField(TBL& block) {
    // Ownership passes to the block's children_; allFields_ keeps only a non-owning pointer in
    // creation order until indexAfterLoad sorts it.
    auto* field = new TDE(*this, block);
    block.children_.emplace_back(field);
    field->props_.OID = block.props_.ID;
    ++block.fieldCount_;
    allFields_.push_back(field);
    registerElement(*field);
    return *field;
}

TTE& TNY::addText(TBL& block) {
    auto* text = new TTE(*this, block);
    block.children_.emplace_back(text);
    text->props_.OID = block.props_.ID;
    texts_.push_back(text);
    registerElement(*text);
    return *text;
}

TPI& TNY::addPicture(TBL& block) {
    auto* picture = new TPI(*this, block);
    block.children_.emplace_back(picture);
    picture->props_.OID = block.props_.ID;
    registerElement(*picture);
    return *picture;
}

TSU& TNY::addRectangle(TBL& block) {
    auto* rectangle = new TSU(*this, block);
    block.children_.emplace_back(rectangle);
    rectangle->props_.OID = block.props_.ID;
    registerElement(*rectangle);
    return *rectangle;
}

TAD& TNY::addCommonItem() {
    // Common items are neither entered into elements_ nor reported through OnItemCreate.
    return *commonItems_.emplace_back(new TAD(*this));
}

void TNY::addName(TElement& element) {
    if (element.name().empty()) return;
    names_.emplace_back(element.name(), &element);
    // Any new name makes the cached lookup stale, so the next query rebuilds it.
    nameLookupValid_ = false;
}

void TNY::indexAfterLoad() {
    // A copy in creation order, because allFields_ is re-sorted into tab order below while the
    // _VID index, PageFields and FieldsById are built from load order.
    const std::vector<TDE*> loadOrder = allFields_;

    fieldsByVid_.clear();
    fieldsByVid_.reserve(loadOrder.size());
    for (TDE* field : loadOrder) fieldsByVid_.emplace_back(text::toLower(field->VID()), field);
    std::stable_sort(fieldsByVid_.begin(), fieldsByVid_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    if (!pages_.empty()) {
        empty_ = false;
        // Tab order: for example, fields A, B and C loaded with _ORD 5, 2 and 5 sort to B, A, C
        // and are renumbered with _ORD 0, 1 and 2.
        std::stable_sort(allFields_.begin(), allFields_.end(),
                         [](const TDE* a, const TDE* b) { return a->props_.ORD < b->props_.ORD; });
        for (std::size_t i = 0; i < allFields_.size(); ++i) {
            allFields_[i]->props_.ORD = static_cast<std::uint16_t>(i);
        }
        // The active page is the first page that is not Disabled, else the first page.
        const auto enabled =
            std::find_if(pages_.begin(), pages_.end(), [](const auto& p) { return !p->Disabled; });
        activePage_ = enabled != pages_.end() ? enabled->get() : pages_.front().get();

        for (const auto& page : pages_) {
            page->FirstField = nullptr;
            page->TabFields.clear();
            page->PageFields.clear();
        }
        // IndexInPage is the field's position in its page's tab order, and FirstField is the first
        // field in that order.
        for (TDE* field : allFields_) {
            TPG& page = *field->page();
            if (page.FirstField == nullptr) page.FirstField = field;
            field->IndexInPage = static_cast<int>(page.TabFields.size());
            page.TabFields.push_back(field);
        }
        // Fields are appended in load order and then stable-sorted by _DID.
        for (TDE* field : loadOrder) field->page()->PageFields.push_back(field);
        for (const auto& page : pages_) {
            std::stable_sort(page->PageFields.begin(), page->PageFields.end(), byDid);
        }
    }

    fieldsById_ = loadOrder;
    std::stable_sort(fieldsById_.begin(), fieldsById_.end(), byDid);
    for (const TDE* field : fieldsById_) {
        // NextDataId ends one past the highest _DID and never drops below its current value; for
        // example, _DIDs 3 and 7 give 8. It is capped at 65535, and the +1 is done in int, so a
        // _DID of 65535 cannot wrap to 0.
        if (field->DID() >= NextDataId)
            NextDataId = static_cast<std::uint16_t>(std::min(field->DID() + 1, 65535));
    }

    for (const auto& page : pages_) {
        const bool dynamic = page->Dynamic();
        if (dynamic) {
            page->InstanceCount = 1;
            page->CurrentInstance = 0;
            // A dynamic page restarts with one instance whose row is FieldCount() wide, so every
            // IndexInPage below is inside row 0.
            page->InstanceValues.reset(page->FieldCount());
        }
        for (TDE* field : page->TabFields) {
            const FieldProps& p = field->props_;
            field->RawText.clear();
            field->Value.clear();
            // The first instance starts as the delete rule leaves it: editable visible fields
            // show their empty picture, locked ones stay empty.
            if (!dynamic || (p.VIS && !p.RO && !p.OFF && p.COP.empty()))
                field->Value = emptyPicture(p.F);
            if (dynamic) *page->InstanceValues.at(0, field->IndexInPage) = field->Value;
        }
    }
    // Runs last, after every index and value above is in place.
    normaliseAfterLoad(*this);
}

// --- Lists ---

IdSet& TNY::idSet(ElementKind kind) {
    return idSets_[kindIndex(kind)];
}

const IdSet& TNY::idSet(ElementKind kind) const {
    return idSets_[kindIndex(kind)];
}

void TNY::reindexVid(TDE& field, const std::string& oldVid) {
    const std::string oldKey = text::toLower(oldVid);
    // Removes only the entry that pairs the old key with this field; other fields may share that
    // key.
    const auto old = std::find(fieldsByVid_.begin(), fieldsByVid_.end(),
                               std::pair<std::string, TDE*>(oldKey, &field));
    if (old != fieldsByVid_.end()) fieldsByVid_.erase(old);
    std::string key = text::toLower(field.VID());
    // upper_bound places the field after existing entries with an equal key, so
    // fieldByVidIgnoreCase keeps returning the earlier entry. The insert happens even when no old
    // entry was found.
    const auto at =
        std::upper_bound(fieldsByVid_.begin(), fieldsByVid_.end(), key,
                         [](const std::string& k, const auto& entry) { return k < entry.first; });
    fieldsByVid_.insert(at, {std::move(key), &field});
}

// --- Lookups ---

TDE* TNY::fieldById(std::uint16_t did) const {
    // With duplicate _DIDs this finds the first field in load order.
    const auto it = std::lower_bound(fieldsById_.begin(), fieldsById_.end(), did,
                                     [](const TDE* f, std::uint16_t d) { return f->DID() < d; });
    return it != fieldsById_.end() && (*it)->DID() == did ? *it : nullptr;
}

TPG* TNY::pageOfId(std::uint16_t did) const {
    const TDE* field = fieldById(did);
    return field != nullptr ? field->page() : nullptr;
}

TDE* TNY::fieldByVid(std::string_view vid) const {
    // This is a linear, case-sensitive scan in FieldsById order, so among equal _VIDs it returns
    // the one with the lowest _DID.
    const auto it = std::find_if(fieldsById_.begin(), fieldsById_.end(),
                                 [&](const TDE* f) { return f->VID() == vid; });
    return it != fieldsById_.end() ? *it : nullptr;
}

TDE* TNY::fieldByVidIgnoreCase(std::string_view vid) const {
    const std::string key = text::toLower(vid);
    const auto it =
        std::lower_bound(fieldsByVid_.begin(), fieldsByVid_.end(), key,
                         [](const auto& entry, const std::string& k) { return entry.first < k; });
    return it != fieldsByVid_.end() && it->first == key ? it->second : nullptr;
}

TPG* TNY::pageByPid(std::string_view pid) const {
    for (const auto& page : pages_) {
        if (text::equalsIgnoreCase(page->props().PID, pid)) return page.get();
    }
    return nullptr;
}

int TNY::instanceCountOf(std::string_view pid) const {
    const TPG* page = pageByPid(pid);
    return page != nullptr ? page->InstanceCount : 0;
}

int TNY::shownInstanceOf(std::string_view pid) const {
    const TPG* page = pageByPid(pid);
    return page != nullptr ? page->CurrentInstance : 0;
}

void TNY::buildNameLookup() const {
    // The cache stays valid until addName or Clear marks it stale.
    if (nameLookupValid_) return;
    nameLookup_.clear();
    elementNameLookup_.clear();
    for (std::size_t i = 0; i < names_.size(); ++i) {
        nameLookup_.emplace_back(text::toLower(names_[i].first), i);
        elementNameLookup_.emplace_back(names_[i].second, i);
    }
    // Pairs sort by name and then by position, so equal names keep entry order and lower_bound
    // returns the first entered.
    std::sort(nameLookup_.begin(), nameLookup_.end());
    std::sort(
        elementNameLookup_.begin(), elementNameLookup_.end(), [](const auto& a, const auto& b) {
            // std::less<> gives a total order on pointers; ties fall back to the entry position,
            // so nameOf returns the element's first entry.
            return std::less<>()(a.first, b.first) || (a.first == b.first && a.second < b.second);
        });
    nameLookupValid_ = true;
}

TElement* TNY::elementByName(std::string_view name) const {
    buildNameLookup();
    const std::string key = text::toLower(name);
    const auto it =
        std::lower_bound(nameLookup_.begin(), nameLookup_.end(), key,
                         [](const auto& entry, const std::string& k) { return entry.first < k; });
    return it != nameLookup_.end() && it->first == key ? names_[it->second].second : nullptr;
}

std::string TNY::nameOf(const TElement& element) const {
    buildNameLookup();
    const auto it = std::lower_bound(
        elementNameLookup_.begin(), elementNameLookup_.end(), &element,
        [](const auto& entry, const TElement* e) { return std::less<>()(entry.first, e); });
    return it != elementNameLookup_.end() && it->first == &element ? names_[it->second].first
                                                                   : std::string();
}

int TNY::commonItemDataEdit(std::string_view itemName) const {
    for (const auto& item : commonItems_) {
        if (item->props().Name == itemName) return item->props().DataEdit;
    }
    return -1;
}

std::string TNY::commonItemNameOf(std::uint16_t did) const {
    for (const auto& item : commonItems_) {
        // DataEdit is an int32, so its -1 default never equals a uint16 _DID.
        if (item->props().DataEdit == did) return item->props().Name;
    }
    return {};
}

std::vector<TDE*> TNY::fieldsOfPage(const TPG& page) const {
    std::vector<TDE*> fields;
    for (TDE* field : fieldsById_) {
        if (field->page() == &page) fields.push_back(field);
    }
    return fields;
}

bool TNY::hasMultiLineField() const {
    return std::any_of(allFields_.begin(), allFields_.end(),
                       [](const TDE* f) { return f->props().MUL; });
}

// --- Values ---

std::string TNY::fieldValue(const TDE& field) const {
    const TPG* page = field.page();
    // EvalInstance -1 reads the field's own Value. An instance or index outside the stored rows
    // reads as empty.
    if (page->Dynamic() && page->EvalInstance >= 0) {
        const std::string* stored = page->InstanceValues.at(page->EvalInstance, field.IndexInPage);
        return stored != nullptr ? *stored : std::string();
    }
    return field.Value;
}

void TNY::setFieldValue(TDE& field, const std::string& text) {
    // An unchanged text returns early, so RawText is left as it is and no event is raised.
    if (text == field.Value) return;
    // The picture's entry rules are applied by field entry; the model stores the text.
    field.RawText = text;
    field.Value = text;
    if (Loading || !OnValueChange) return;
    // The event is raised only for fields that some common item holds.
    const std::string item = commonItemNameOf(field.DID());
    if (!item.empty()) OnValueChange(field, item);
}

void TNY::setFieldRawText(TDE& field, const std::string& raw) {
    // Stores through setFieldValue, so the raw text also becomes Value and the same equality check
    // and event rules apply.
    setFieldValue(field, raw);
}

void TNY::copyToMirrors(const TDE& source) {
    copyTo(source, allFields_);
}

void TNY::copyAllMirrors() {
    // Mirrors are collected once, so each field is then tried as a source against only the mirror
    // list.
    std::vector<TDE*> mirrors;
    for (TDE* field : allFields_) {
        if (!field->props().COP.empty()) mirrors.push_back(field);
    }
    if (mirrors.empty()) return;
    for (TDE* field : allFields_) copyTo(*field, mirrors);
}

void TNY::copyTo(const TDE& source, const std::vector<TDE*>& candidates) {
    // Mirrors and fields without a _VID are never sources, so mirrors do not copy from one
    // another.
    if (!source.props().COP.empty() || source.VID().empty()) return;
    for (TDE* mirror : candidates) {
        // The comparison of _COP with _VID is case-sensitive.
        if (mirror == &source || mirror->props().COP != source.VID()) continue;
        TPG& page = *mirror->page();
        // On a dynamic page every instance row of the mirror takes the source's Value, and then
        // the mirror's own Value does. A static mirror takes the source's RawText, which
        // setFieldValue stores as both RawText and Value.
        if (page.Dynamic()) {
            for (int i = 0; i < page.InstanceCount; ++i) {
                if (std::string* stored = page.InstanceValues.at(i, mirror->IndexInPage))
                    *stored = source.Value;
            }
            setFieldValue(*mirror, source.Value);
        } else {
            setFieldRawText(*mirror, source.RawText);
        }
    }
}

}  // namespace zeno::form
