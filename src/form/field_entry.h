// Typing into fields: the focus, the caret, first-key-replaces, the keys that move between
// fields, pages and instances, clicks, value lists, the field clipboard and the exit handler
// that runs when a field is left. The widgets call this; the headless driver does the same.
//
// Locks: a field is locked when it has _RO, _OFF or a _COP, and on a dynamic page when its
// _FPF or _LPF value belongs to another instance. A locked field takes no typing, no pasting,
// no cutting and no deleting keys; a read-only field with _OW is open while the program does
// not manage calculated fields.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "form/dynamic_pages.h"
#include "form/form_model.h"

namespace zeno {
class Interaction;
}

namespace zeno::form {

enum class EntryKey {
    Tab,
    BackTab,
    Enter,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
    CtrlDown,
    Backspace,
    Delete,
    PgUp,
    PgDn
};

struct EntrySettings {
    bool OverwriteMode = true;           // the "Owerwrite" setting: the first key replaces
    bool ManageCalculatedFields = true;  // "A program kezelje a számított mezőket"
    bool RoundingWarning = true;
};

// One line of a value list (_VL "code=text;code=text").
struct ValueListEntry {
    std::string code;
    std::string text;
};

// The selection window's contents and choice.
struct ValueListState {
    TDE* field = nullptr;
    std::vector<ValueListEntry> entries;
    std::optional<std::size_t> selected;
    std::string rememberedRaw;  // restored by Escape
    std::string typed;          // the characters typed while it is open
    // The shown lines: the code padded to _ML + 1 characters, a space and the text.
    std::vector<std::string> lines() const;
};

std::vector<ValueListEntry> parseValueList(std::string_view list);

class FieldEntry {
  public:
    FieldEntry(TNY& form, DynamicPages& pages, Interaction* interaction = nullptr)
        : form_(form), pages_(pages), interaction_(interaction) {}

    EntrySettings settings;

    static bool locked(const TDE& field);
    bool reachable(const TDE& field) const;
    bool clickable(const TDE& field) const;
    // Typing, pasting, cutting and deleting keys are taken.
    bool writable(const TDE& field) const;

    TDE* focused() const { return focused_; }
    // True while the page tabs hold the focus (after Tab on a page's last field).
    bool tabsFocused() const { return tabsFocused_; }
    bool firstKeyReplaces() const { return firstKeyReplaces_; }

    // Moves the focus to the field (the previous one is left first); false when it cannot
    // take the focus.
    bool focus(TDE& field);
    // Focus to the page tabs, leaving the focused field.
    void focusTabs();
    void keyDown(EntryKey key);
    // A typed character (Unicode); characters Windows-1250 cannot hold are refused.
    void keyPress(char32_t character);
    // Ctrl+C, Ctrl+X, Ctrl+V on the focused field.
    void copy();
    void cut();
    void paste();
    void click(TDE& field);
    // Runs the exit handler of the focused field and drops the focus.
    void leave();

    // Value lists: open on the focused field (Ctrl+Down or a double click), choose a line,
    // close keeping the choice (Enter, a click) or restoring the text (Escape).
    bool openValueList();
    bool chooseValue(std::size_t line);
    void closeValueList(bool keep);
    const std::optional<ValueListState>& valueList() const { return valueList_; }

    // A multi-line field's box changed its text (lines joined by CR LF): the field takes it
    // and, on a dynamic page, so does the shown instance's slot. Refused like typing.
    bool setMemoText(TDE& field, const std::string& text);

    // The process-wide field clipboard.
    static std::string& clipboard();

    // The exit handler's last step, for the calculation engine.
    std::function<void(TDE&)> OnEditExit;
    // A typed key the focused field refused (it was dropped as before): after the beep, the
    // short text of what the field accepts (Windows-1250), for the status bar.
    std::function<void(const std::string&)> OnKeyRefused;
    // What the field accepts from the keyboard, as OnKeyRefused words it (Windows-1250).
    std::string acceptedKeysText(const TDE& field) const;

  private:
    void setRaw(TDE& field, const std::string& raw);
    // False when the key was refused.
    bool typeKey(TDE& field, unsigned char key);
    // A typed character on a value-list field with its list open selects the entry whose code
    // starts with the characters typed so far; false when none does or the list is closed.
    bool typeIntoValueList(TDE& field, unsigned char key);
    void refuseKey(const TDE& field);
    static std::string lockedText();
    bool fitsLength(const TDE& field, const std::string& raw) const;
    TDE* stepField(const TDE& from, int step) const;
    TDE* edgeField(const TPG& page, bool last) const;
    void focusEdge(TPG& page, bool last);
    TDE* tableNeighbour(const TDE& from, bool up) const;
    void pageKey(int step);

    TNY& form_;
    DynamicPages& pages_;
    Interaction* interaction_;
    TDE* focused_ = nullptr;
    bool tabsFocused_ = false;
    bool firstKeyReplaces_ = false;
    std::optional<ValueListState> valueList_;
};

}  // namespace zeno::form
