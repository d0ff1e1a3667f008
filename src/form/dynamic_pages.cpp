/*
 * Keeps the instances of dynamic pages and moves between pages. A dynamic page stores one text per
 * instance and field in InstanceValues, addressed by IndexInPage, while the screen fields hold
 * only CurrentInstance. Each switch first copies the shared fields' screen values into every
 * instance, then loads the new instance's texts with assignValue. A field with FPF belongs to
 * instance 0 and one with LPF to the last instance. Creating, deleting and switching call the On…
 * hooks unless loading(), and requestPage, navigate and deleteCurrent also call OnPageLeave.
 */
#include "form/dynamic_pages.h"

#include <algorithm>
#include <cstddef>

#include "form/data_types.h"
#include "form/field_picture.h"
#include "platform/text_codec.h"

namespace zeno::form {

namespace {

// The store entry of one field in one instance, found by the field's IndexInPage.
std::string& storedText(TPG& page, int instance, const TDE& field) {
    return *page.InstanceValues.at(instance, field.IndexInPage);
}

const std::string& storedText(const TPG& page, int instance, const TDE& field) {
    return *page.InstanceValues.at(instance, field.IndexInPage);
}

// A page not in the form gives 0, the same as the first page.
std::size_t pageIndex(const TNY& form, const TPG& page) {
    const auto& pages = form.pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].get() == &page) return i;
    }
    return 0;
}

// Greedy wrapping at spaces; a word longer than the width stays whole on its own line.
std::string wrap(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t lineStart = 0;
    std::size_t lastSpace = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        const std::size_t pos = out.size() - 1;
        if (text[i] == '\n') {
            lineStart = pos + 1;
            lastSpace = std::string::npos;
            continue;
        }
        if (text[i] == ' ') lastSpace = pos;
        if (pos - lineStart + 1 > width && lastSpace != std::string::npos) {
            out[lastSpace] = '\n';
            lineStart = lastSpace + 1;
            lastSpace = std::string::npos;
        }
    }
    return out;
}

}  // namespace

// An FPF field can be edited only on instance 0, and an LPF field only on the last. With 3
// instances and instance 1 shown, both are locked.
bool DynamicPages::sharedLocked(const TDE& field) {
    const TPG& page = *field.page();
    if (!page.Dynamic()) return false;
    if (field.props().FPF) return page.CurrentInstance != 0;
    if (field.props().LPF) return page.CurrentInstance != page.InstanceCount - 1;
    return false;
}

// The instance whose stored text the field's screen value stands for.
int DynamicPages::screenInstance(const TDE& field) {
    const TPG& page = *field.page();
    if (field.props().LPF) return page.InstanceCount - 1;
    if (field.props().FPF) return 0;
    return page.CurrentInstance;
}

bool DynamicPages::showInstance(TPG& page, int i) {
    // A page that is not dynamic keeps no instance store: there is nothing to show.
    if (!page.Dynamic()) return false;
    // An index past the end shows the last instance; a page with no instances gives -1 here and
    // returns false.
    i = std::min(i, page.InstanceCount - 1);
    if (i < 0) return false;

    // Shared fields hand their value from the owning instance to every other one.
    const bool wasLast = page.CurrentInstance == page.InstanceCount - 1;
    const bool wasFirst = page.CurrentInstance == 0;
    for (TDE* field : page.TabFields) {
        const bool share = (wasLast && field->props().LPF) || (wasFirst && field->props().FPF);
        if (!share) continue;
        for (int k = 0; k < page.InstanceCount; ++k) storedText(page, k, *field) = field->Value;
    }

    page.CurrentInstance = i;
    for (TDE* field : page.TabFields) {
        if (field->props().FPF || field->props().LPF) continue;
        const std::string& stored = storedText(page, i, *field);
        // Only changed fields are assigned, so unchanged ones raise no value change.
        if (field->Value != stored) assignValue(form_, *field, stored);
    }

    // The hooks stay silent while loading(), and OnDFieldCount also needs FillMode outside
    // Clearing.
    if (!loading()) {
        if (OnChangeDPage) OnChangeDPage(page, page.CurrentInstance);
        if (form_.FillMode && !form_.Clearing && OnDFieldCount) OnDFieldCount(page);
    }
    return true;
}

std::string DynamicPages::startingText(const TDE& field) const {
    // A shared field's value belongs to every instance, the new one too; the screen holds it.
    if ((field.props().FPF || field.props().LPF) && field.page()->InstanceCount > 0)
        return field.Value;
    // Without a shared value, a COP field starts from its source field's current Value. An unknown
    // source, like any other field, gets the empty picture.
    if (!field.props().COP.empty()) {
        if (const TDE* source = form_.fieldByVid(field.props().COP)) return source->Value;
    }
    return emptyPicture(field.props().F);
}

void DynamicPages::insertStartingTexts(TPG& page, int position) {
    std::vector<std::string> texts;
    texts.reserve(page.FieldCount());
    for (const TDE* field : page.TabFields) texts.push_back(startingText(*field));
    // One text per TabFields entry goes in as the new row at position.
    page.InstanceValues.insertRow(static_cast<std::size_t>(position), std::move(texts));
    page.InstanceCount += 1;
}

// Refused for a static page or at maxInstances. With 3 instances and instance 1 shown, inserting
// at 1 moves the shown one to 2, which holds the same data.
bool DynamicPages::createInstance(TPG& page, int position, bool show) {
    if (!page.Dynamic() || page.InstanceCount >= page.maxInstances()) return false;
    position = std::clamp(position, 0, page.InstanceCount);
    // Instances after the insertion point move up by one; the shown one stays shown.
    if (position <= page.CurrentInstance && page.InstanceCount > 0) page.CurrentInstance += 1;
    // A page without fields keeps no rows, only the count.
    if (page.FieldCount() > 0) {
        insertStartingTexts(page, position);
    } else {
        page.InstanceCount += 1;
    }
    // OnCreateDPage runs before the new instance is shown, and OnAfterCreateDPage runs after.
    if (!loading() && OnCreateDPage) OnCreateDPage(page, position);
    if (show) showInstance(page, position);
    if (!loading() && OnAfterCreateDPage) OnAfterCreateDPage(page, position);
    return true;
}

// Appends instances at the end until there are n. It shows none, does nothing when n is already
// reached, and adds none when n is above maxInstances.
bool DynamicPages::ensureInstances(TPG& page, int n) {
    if (!page.Dynamic() || n > page.maxInstances()) return false;
    while (page.InstanceCount < n) {
        const int d = page.InstanceCount;
        if (page.FieldCount() > 0) {
            insertStartingTexts(page, d);
        } else {
            page.InstanceCount += 1;
        }
        if (!loading() && OnCreateDPage) OnCreateDPage(page, d);
        if (!loading() && OnAfterCreateDPage) OnAfterCreateDPage(page, d);
    }
    return true;
}

bool DynamicPages::deleteInstance(TPG& page, int a) {
    if (a < 0 || a >= page.InstanceCount) return false;
    // The only instance is never removed. Instead its fields the user can fill are reset to the
    // empty picture, and the hook gets CurrentInstance.
    if (page.InstanceCount == 1) {
        for (TDE* field : page.TabFields) {
            const FieldProps& p = field->props();
            if (!p.VIS || p.RO || p.OFF || !p.COP.empty() || page.Disabled) continue;
            const std::string empty = emptyPicture(p.F);
            if (page.Dynamic()) storedText(page, 0, *field) = empty;
            assignValue(form_, *field, empty);
        }
        if (!loading() && OnDeleteDPage) OnDeleteDPage(page, page.CurrentInstance);
        return true;
    }

    // c and shownIsLast are taken before the deletion changes the count.
    const int c = page.CurrentInstance;
    const bool shownIsLast = c == page.InstanceCount - 1;
    // Leaving the last instance hands its _LPF values on before it can go.
    if (shownIsLast && a == c) showInstance(page, a - 1);

    page.InstanceValues.eraseRow(static_cast<std::size_t>(a));
    page.InstanceCount -= 1;
    // The shown instance keeps showing the same data: an earlier deletion moves it down by one.
    if (a < page.CurrentInstance) page.CurrentInstance -= 1;
    // The shown instance itself was deleted: its successor has moved into its place. The screen
    // is in step before the hook calculates from it.
    if (!shownIsLast && (c == 0 || c == a)) showInstance(page, page.CurrentInstance);
    if (!loading() && OnDeleteDPage) OnDeleteDPage(page, a);
    return true;
}

// Three changes are handled. Becoming dynamic starts an empty store and creates and shows one
// instance. Becoming static drops the store and counts one instance. A dynamic page outside
// FillMode loses instances above the new maximum from the end, while in FillMode they stay.
void DynamicPages::setMaxInstances(TPG& page, std::uint16_t count) {
    const bool wasDynamic = page.Dynamic();
    page.setMPC(count);
    if (page.Dynamic() && !wasDynamic) {
        page.CurrentInstance = 0;
        page.InstanceCount = 0;
        page.InstanceValues.clear();
        createInstance(page, 0, true);
    } else if (!page.Dynamic() && wasDynamic) {
        page.CurrentInstance = 0;
        page.InstanceCount = 1;
        page.InstanceValues.clear();
    } else if (page.Dynamic() && !form_.FillMode) {
        while (page.InstanceCount > page.maxInstances())
            deleteInstance(page, page.InstanceCount - 1);
    }
}

// nullopt for an unknown id, a static page or an instance outside 0..InstanceCount-1.
std::optional<std::string> DynamicPages::instanceValue(int instance, std::uint16_t did) const {
    const TDE* field = form_.fieldById(did);
    if (field == nullptr) return std::nullopt;
    const TPG& page = *field->page();
    if (!page.Dynamic() || instance < 0 || instance >= page.InstanceCount) return std::nullopt;
    return storedText(page, instance, *field);
}

// Stores the text in the picture's form. When the instance is the one the screen field stands for,
// the screen gets it too. For example, an LPF field on a 3-instance page set for instance 2 writes
// all three stores and the screen.
bool DynamicPages::setInstanceValue(int instance, std::uint16_t did, const std::string& text) {
    TDE* field = form_.fieldById(did);
    if (field == nullptr) return false;
    TPG& page = *field->page();
    if (!page.Dynamic() || instance < 0 || instance >= page.InstanceCount) return false;
    const std::string value = formattedValue(field->props(), text);
    storedText(page, instance, *field) = value;
    if (instance != screenInstance(*field)) return true;
    // A shared field's owner hands its value to every instance, as leaving it does.
    if (field->props().FPF || field->props().LPF) {
        for (int k = 0; k < page.InstanceCount; ++k) storedText(page, k, *field) = value;
    }
    assignValue(form_, *field, value);
    return true;
}

// Copies the screen value into the shown instance's store; a static page has no store.
void DynamicPages::commitField(const TDE& field) {
    TPG& page = *field.page();
    if (!page.Dynamic()) return;
    storedText(page, page.CurrentInstance, field) = field.Value;
}

// Appends the page's explanation, when there is one, after a blank line, with each "#13" turned
// into a line break and the text wrapped at 80 characters.
std::string DynamicPages::refusalMessage(const TPG& page) {
    std::string message = text::W("A lapot nem kell / nem szabad kitölteni!");
    if (page.DisabledText.empty()) return message;
    std::string explanation = page.DisabledText;
    for (std::size_t at = explanation.find("#13"); at != std::string::npos;
         at = explanation.find("#13", at + 1)) {
        explanation.replace(at, 3, "\n");
    }
    return message + "\n\n" + wrap(explanation, 80);
}

// Cyclic in the step's direction over at most n-1 other pages, so it never returns the page it
// starts from. Gives nullptr when every other page is disabled.
TPG* DynamicPages::nextEnabledPage(const TPG& from, int step) const {
    const auto& pages = form_.pages();
    const std::size_t n = pages.size();
    std::size_t i = pageIndex(form_, from);
    for (std::size_t tries = 0; tries + 1 < n; ++tries) {
        i = step > 0 ? (i + 1) % n : (i + n - 1) % n;
        if (!pages[i]->Disabled) return pages[i].get();
    }
    return nullptr;
}

// Only disabling the active page in FillMode moves away from it. The search runs forward, then
// backward, not round; with no enabled page left it returns false and leaves the page as it was.
bool DynamicPages::setDisabled(TPG& page, bool disabled, const std::string& explanation) {
    if (disabled && form_.FillMode && &page == form_.activePage() && !page.Disabled) {
        // Hand over to the next enabled page, else the previous one.
        const auto& pages = form_.pages();
        const std::size_t at = pageIndex(form_, page);
        TPG* target = nullptr;
        for (std::size_t i = at + 1; i < pages.size() && target == nullptr; ++i) {
            if (!pages[i]->Disabled) target = pages[i].get();
        }
        for (std::size_t i = at; i-- > 0 && target == nullptr;) {
            if (!pages[i]->Disabled) target = pages[i].get();
        }
        if (target == nullptr) return false;
        activatePage(*target);
    }
    page.Disabled = disabled;
    page.DisabledText = disabled ? explanation : std::string();
    return true;
}

void DynamicPages::activatePage(TPG& page) {
    form_.setActivePage(page);
    // Showing CurrentInstance again loads its stored texts into the screen fields.
    if (page.Dynamic()) showInstance(page, page.CurrentInstance);
    if (!loading() && OnChangePage) OnChangePage(page);
}

// The page being left gets OnPageLeave even when the request is then refused. A refusal returns
// the message, and success returns nullopt.
std::optional<std::string> DynamicPages::requestPage(TPG& page) {
    TPG* from = form_.activePage();
    if (from != nullptr && OnPageLeave) OnPageLeave(from->props().PID);
    if (form_.FillMode && page.Disabled) return refusalMessage(page);
    activatePage(page);
    return std::nullopt;
}

// Walks the instances first. Past the last one it moves to the next enabled page and shows its
// first instance; with no other enabled page it returns to this page's first instance.
void DynamicPages::tabForward() {
    NavDirection = +1;
    TPG* page = form_.activePage();
    if (page == nullptr) return;
    if (page->Dynamic() && page->CurrentInstance < page->InstanceCount - 1) {
        showInstance(*page, page->CurrentInstance + 1);
        return;
    }
    TPG* next = nextEnabledPage(*page, +1);
    // A disabled page with no enabled page elsewhere stays where it is.
    if (next == nullptr) next = page->Disabled ? nullptr : page;
    if (next == nullptr) return;
    activatePage(*next);
    if (next->Dynamic()) showInstance(*next, 0);
}

void DynamicPages::tabBackward() {
    NavDirection = -1;
    TPG* page = form_.activePage();
    if (page == nullptr) return;
    if (page->Dynamic() && page->CurrentInstance > 0) {
        showInstance(*page, page->CurrentInstance - 1);
        return;
    }
    TPG* previous = nextEnabledPage(*page, -1);
    if (previous == nullptr) previous = page->Disabled ? nullptr : page;
    if (previous == nullptr) return;
    activatePage(*previous);
    // Stepping back lands on the previous page's last instance.
    if (previous->Dynamic()) showInstance(*previous, previous->InstanceCount - 1);
}

// A static page or loading gives the default state. The move buttons follow position; for example,
// a page with one instance enables none of them.
NavigatorState DynamicPages::navigator() const {
    NavigatorState state;
    const TPG* page = form_.activePage();
    if (page == nullptr || !page->Dynamic()) return state;
    state.visible = !loading();
    state.editEnabled = form_.Editable;
    state.shownNumber = page->CurrentInstance + 1;
    state.instanceCount = page->InstanceCount;
    state.maxInstances = page->maxInstances();
    const bool notFirst = page->CurrentInstance != 0;
    const bool notLast = page->CurrentInstance != page->InstanceCount - 1;
    state.first = state.previous10 = state.previous = notFirst;
    state.next = state.next10 = state.last = notLast;
    state.create = page->InstanceCount < page->maxInstances() && form_.Editable;
    state.remove = form_.Editable;
    return state;
}

bool DynamicPages::navigate(NavigatorButton button) {
    TPG* page = form_.activePage();
    if (page == nullptr || !page->Dynamic()) return false;
    const int c = page->CurrentInstance;
    int target = c;
    switch (button) {
        case NavigatorButton::First:
            target = 0;
            break;
        case NavigatorButton::Previous10:
            target = c - 10;
            break;
        case NavigatorButton::Previous:
            target = c - 1;
            break;
        case NavigatorButton::Next:
            target = c + 1;
            break;
        case NavigatorButton::Next10:
            target = c + 10;
            break;
        case NavigatorButton::Last:
            target = page->InstanceCount - 1;
            break;
    }
    // The target is clamped to maxInstances and then to the existing instances, so Next10 from
    // instance 3 of 5 goes to 4.
    target = std::clamp(target, 0, page->maxInstances() - 1);
    target = std::min(target, page->InstanceCount - 1);
    if (target == c) return false;
    showInstance(*page, target);
    // OnPageLeave runs after the switch, for the same page.
    if (OnPageLeave) OnPageLeave(page->props().PID);
    return true;
}

bool DynamicPages::createAfterCurrent() {
    TPG* page = form_.activePage();
    if (page == nullptr || !form_.Editable) return false;
    // The new instance goes right after the shown one and is shown; createInstance refuses static
    // pages.
    return createInstance(*page, page->CurrentInstance + 1, true);
}

bool DynamicPages::deleteCurrent() {
    TPG* page = form_.activePage();
    if (page == nullptr || !page->Dynamic() || !form_.Editable) return false;
    const bool done = deleteInstance(*page, page->CurrentInstance);
    // OnPageLeave follows only a deletion that happened.
    if (done && OnPageLeave) OnPageLeave(page->props().PID);
    return done;
}

int DynamicPages::printedPageCount() const {
    int count = 0;
    for (const auto& page : form_.pages()) {
        const PageProps& p = page->props();
        // Outside FillMode every instance of every page counts. In FillMode a page counts only
        // with PRN and psNone, or with psNotDisabled while it is enabled.
        const bool printed = !form_.FillMode ||
                             (p.PRN && (p.PRS == TPrintState::psNone ||
                                        (p.PRS == TPrintState::psNotDisabled && !page->Disabled)));
        if (printed) count += page->InstanceCount;
    }
    return count;
}

}  // namespace zeno::form
