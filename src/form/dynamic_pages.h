// Dynamic pages: the instances of a page that is filled in as many times as needed, the values
// they share, disabled pages, moving between pages and instances, and the navigator's state.
//
// A dynamic page (_MPC above 1) keeps one row of field texts per instance in TPG::InstanceValues;
// the fields on the screen (TDE::Value) always show the page's CurrentInstance. The store is
// written when a field is committed, by setInstanceValue, by the shared-field copies of the
// show step and by creating instances; showing an instance only reads it.
//
// One DynamicPages per form; it holds no state of its own besides the hooks, so it can be made
// whenever needed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "form/form_model.h"

namespace zeno::form {

// What the navigator shows for the active page; every button's enabled state.
struct NavigatorState {
    bool visible = false;      // the active page is dynamic and nothing is being loaded
    bool editEnabled = false;  // the instance number box (the form is Editable)
    int shownNumber = 0;       // CurrentInstance + 1
    int instanceCount = 0;
    int maxInstances = 0;
    bool first = false, previous10 = false, previous = false;
    bool next = false, next10 = false, last = false;
    bool create = false;  // "Új"
    bool remove = false;  // "Törlés"
    bool operator==(const NavigatorState&) const = default;
};

enum class NavigatorButton { First, Previous10, Previous, Next, Next10, Last };

class DynamicPages {
  public:
    explicit DynamicPages(TNY& form) : form_(form) {}

    // Lowers i to InstanceCount − 1, then shows it; false when it is out of range or the page is
    // not dynamic.
    bool showInstance(TPG& page, int i);
    // Inserts an instance at position (beyond the end appends) with its starting texts; false
    // unless the page is dynamic and below its instance limit.
    bool createInstance(TPG& page, int position, bool show);
    // Appends instances without showing them until there are n; false unless the page is
    // dynamic and n is within its limit.
    bool ensureInstances(TPG& page, int n);
    // Deletes instance a; the only instance is cleared instead. The shown instance stays the
    // same instance whichever one is deleted (or its successor when it is the one deleted).
    bool deleteInstance(TPG& page, int a);
    // Sets _MPC and makes the page dynamic or not; surplus instances are deleted from the end.
    void setMaxInstances(TPG& page, std::uint16_t count);

    // The slot of (instance, _DID) on a dynamic page; nullopt when there is none.
    std::optional<std::string> instanceValue(int instance, std::uint16_t did) const;
    // Stores the text's formatted value in the slot, and on the screen when the instance is the
    // one the screen shows for the field (screenInstance); a shared field's owner hands it to
    // every instance's slot. False when the identifier is not on a dynamic page or the instance
    // does not exist.
    bool setInstanceValue(int instance, std::uint16_t did, const std::string& text);
    // Writes the field's screen value into its slot of the shown instance (leaving a field).
    void commitField(const TDE& field);

    // The instance whose value the field shows on the screen: a shared field's owner (the last
    // instance for _LPF, the first for _FPF), else the shown instance.
    static int screenInstance(const TDE& field);
    // True when the field is locked on the shown instance because another instance owns its
    // value (_FPF off the first instance, _LPF off the last).
    static bool sharedLocked(const TDE& field);

    // Sets or clears Disabled with its explanation ("#13" is a line break). In fill mode the
    // active page hands over to the next enabled page (else the previous) first; when there is
    // none the flag is not set and false is returned.
    bool setDisabled(TPG& page, bool disabled, const std::string& explanation);
    // Activates the page: raises OnChangePage; a dynamic page re-shows its CurrentInstance.
    void activatePage(TPG& page);
    // The user picks a page tab. In fill mode a disabled page is refused: the active page stays
    // and the message text for the "Lapozás" warning is returned (Windows-1250).
    std::optional<std::string> requestPage(TPG& page);
    // Tab / Enter (forward) and Shift+Tab (backward) on the page tabs: the next instance, or the
    // next enabled page (wrapping) showing its first (forward) or last (backward) instance.
    void tabForward();
    void tabBackward();
    int NavDirection = 0;

    NavigatorState navigator() const;
    // A navigator button on the active page; false when nothing changed.
    bool navigate(NavigatorButton button);
    // "Új": a new instance right after the shown one, shown.
    bool createAfterCurrent();
    // "Törlés" after the user said Yes: deletes the shown instance.
    bool deleteCurrent();

    // The next (step +1) or previous (−1) page that is not disabled, wrapping around; null when
    // every other page is disabled.
    TPG* nextEnabledPage(const TPG& from, int step) const;

    // The sum of InstanceCount over the pages that are printed.
    int printedPageCount() const;

    // The explanation text of a disabled page as the warning shows it.
    static std::string refusalMessage(const TPG& page);

    // --- Hooks (none is raised while the form is Loading) ---
    std::function<void(TPG&, int)> OnCreateDPage;
    std::function<void(TPG&, int)> OnAfterCreateDPage;
    std::function<void(TPG&, int)> OnDeleteDPage;
    std::function<void(TPG&, int)> OnChangeDPage;
    std::function<void(TPG&)> OnDFieldCount;
    std::function<void(TPG&)> OnChangePage;
    // The calculation engine's page-leave step, with the page's caption (_PID).
    std::function<void(const std::string&)> OnPageLeave;

  private:
    std::string startingText(const TDE& field) const;
    void insertStartingTexts(TPG& page, int position);
    bool loading() const { return form_.Loading; }

    TNY& form_;
};

}  // namespace zeno::form
