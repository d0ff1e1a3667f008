/*
 * Handles keyboard, mouse and clipboard entry into form fields: focus, caret movement, typing,
 * value lists and moving between fields, page instances and pages. Keys arrive through keyDown and
 * keyPress and work on a copy of the field's RawText, which is written back through setRaw; leave
 * later tidies the text, commits it through pages_ and copies it to mirrors. The shared state is
 * focused_, tabsFocused_, the open valueList_ and firstKeyReplaces_. Caret positions are 1-based:
 * 1 is before the first character and size+1 is after the last. A field must be focused before
 * keys reach it, and leave runs before the focus moves elsewhere.
 */
#include "form/field_entry.h"

#include <algorithm>

#include "form/data_types.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"

namespace zeno::form {

namespace {

// Pads with spaces up to width; longer text comes back unchanged.
std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

// Splits "code=text" items on ';'. Empty items are skipped, an item without '=' gets empty text,
// and only the first '=' splits. Example: "A=Alpha;;B;x=a=b" gives {A,Alpha}, {B,""} and
// {x,"a=b"}.
std::vector<ValueListEntry> parseValueList(std::string_view list) {
    std::vector<ValueListEntry> entries;
    while (!list.empty()) {
        // find gives npos when no ';' is left, and min turns that into the end of the remaining
        // text.
        const std::size_t end = std::min(list.find(';'), list.size());
        const std::string_view item = list.substr(0, end);
        if (!item.empty()) {
            const std::size_t eq = item.find('=');
            if (eq == std::string_view::npos) {
                entries.push_back({std::string(item), std::string()});
            } else {
                entries.push_back(
                    {std::string(item.substr(0, eq)), std::string(item.substr(eq + 1))});
            }
        }
        // Drops the item and its ';'; min stops the last item, which has no ';', from running past
        // the end.
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return entries;
}

// Left-aligns each code in a column _ML+1 wide, then adds a space and the text. Example: _ML 2,
// code "A", text "Alpha" gives "A" padded to 3, so the line is "A   Alpha".
std::vector<std::string> ValueListState::lines() const {
    std::vector<std::string> out;
    const std::size_t width = static_cast<std::size_t>(field->props().ML) + 1;
    for (const ValueListEntry& entry : entries)
        out.push_back(padRight(entry.code, width) + " " + entry.text);
    return out;
}

// A function-local static, so every FieldEntry shares one clipboard text, created on first use.
std::string& FieldEntry::clipboard() {
    static std::string text;
    return text;
}

// Does not depend on fill mode: _RO, _OFF, a non-empty _COP or a lock shared through DynamicPages
// each lock the field.
bool FieldEntry::locked(const TDE& field) {
    const FieldProps& p = field.props();
    return p.RO || p.OFF || !p.COP.empty() || DynamicPages::sharedLocked(field);
}

// Used by Tab stepping, edge search and table neighbours; outside fill mode only visibility
// counts.
bool FieldEntry::reachable(const TDE& field) const {
    if (!form_.FillMode) return field.props().VIS;
    return field.props().VIS && !field.page()->Disabled && !locked(field);
}

// Unlike reachable, this admits a field whose only lock is _RO when _OW is set and
// ManageCalculatedFields is off, so the user can click into it although Tab skips it.
bool FieldEntry::clickable(const TDE& field) const {
    if (!form_.FillMode) return field.props().VIS;
    const FieldProps& p = field.props();
    if (!p.VIS || field.page()->Disabled) return false;
    if (!locked(field)) return true;
    // A calculated field the user may overwrite: _RO with _OW and nothing else locking it.
    const bool onlyReadOnly = !p.OFF && p.COP.empty() && !DynamicPages::sharedLocked(field);
    return onlyReadOnly && p.RO && p.OW && !settings.ManageCalculatedFields;
}

// Both Editable and FillMode are needed, so outside fill mode a clickable field still takes no
// text.
bool FieldEntry::writable(const TDE& field) const {
    return form_.Editable && form_.FillMode && clickable(field);
}

// Skips assignRaw when the text is unchanged, so callers may call this freely.
void FieldEntry::setRaw(TDE& field, const std::string& raw) {
    if (raw == field.RawText) return;
    assignRaw(form_, field, raw);
}

// An unclickable field is refused and the old focus stays. Otherwise the previous field is left
// (and committed) first. For a decimal picture the caret goes just after the point, else to the
// end. Example: "12.5" has its point at 2, so the caret is 3; "12" gives 3.
bool FieldEntry::focus(TDE& field) {
    if (!clickable(field)) return false;
    if (focused_ != nullptr && focused_ != &field) leave();
    focused_ = &field;
    tabsFocused_ = false;
    valueList_.reset();
    const std::size_t point =
        isDecimalPicture(field.props()) ? field.RawText.find('.') : std::string::npos;
    field.Caret =
        static_cast<int>(point != std::string::npos ? point + 1 : field.RawText.size() + 1);
    // With OverwriteMode on, the first typed character clears the text (see typeKey); any editing
    // or moving key cancels this.
    firstKeyReplaces_ = true;
    return true;
}

// leave commits the focused field before the tab strip takes the focus.
void FieldEntry::focusTabs() {
    if (focused_ != nullptr) leave();
    tabsFocused_ = true;
}

// Walks TabFields from IndexInPage, which must be the field's own position there, and returns the
// first reachable field. It does not wrap and gives null at either end of the page.
TDE* FieldEntry::stepField(const TDE& from, int step) const {
    const std::vector<TDE*>& fields = from.page()->TabFields;
    for (int i = from.IndexInPage + step; i >= 0 && i < static_cast<int>(fields.size());
         i += step) {
        if (reachable(*fields[static_cast<std::size_t>(i)]))
            return fields[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

// When the first or last field is not reachable, the search goes inward from it. The const_cast is
// needed because TabFields holds non-const pointers.
TDE* FieldEntry::edgeField(const TPG& page, bool last) const {
    if (page.TabFields.empty()) return nullptr;
    const TDE* edge = last ? page.TabFields.back() : page.TabFields.front();
    if (reachable(*edge)) return const_cast<TDE*>(edge);
    return stepField(*edge, last ? -1 : +1);
}

// With no reachable field on the page, the tab strip takes the focus.
void FieldEntry::focusEdge(TPG& page, bool last) {
    if (TDE* field = edgeField(page, last)) {
        focus(*field);
    } else {
        focusTabs();
    }
}

// Only for fields with a nonzero _ROW and _COL. Picks the reachable field in the same column with
// the nearest row in that direction; rows need not be consecutive. Example: from row 3 with rows
// 1, 2 and 5 in the column, up gives row 2 and down gives row 5.
TDE* FieldEntry::tableNeighbour(const TDE& from, bool up) const {
    const FieldProps& p = from.props();
    if (p.ROW == 0 || p.COL == 0) return nullptr;
    TDE* best = nullptr;
    for (TDE* other : from.page()->TabFields) {
        const FieldProps& o = other->props();
        if (o.COL != p.COL || o.ROW == 0 || !reachable(*other)) continue;
        if (up ? o.ROW < p.ROW && (best == nullptr || o.ROW > best->props().ROW)
               : o.ROW > p.ROW && (best == nullptr || o.ROW < best->props().ROW)) {
            best = other;
        }
    }
    return best;
}

// On a dynamic page with the target instance in range, the page switches instance. Otherwise it
// moves to the next enabled page and focuses the first field going forward or the last going back.
void FieldEntry::pageKey(int step) {
    TPG* page = form_.activePage();
    if (page == nullptr) return;
    // Example: at instance 0 with step -1 the target is -1, which is out of range, so the page
    // changes instead.
    const int target = page->CurrentInstance + step;
    if (page->Dynamic() && target >= 0 && target < page->InstanceCount) {
        // The focus stays on its field, which now shows the other instance.
        TDE* field = focused_;
        // Committing here writes the value into the instance that was shown when it was typed.
        if (field != nullptr) leave();
        pages_.showInstance(*page, target);
        // A field now locked hands the focus to the previous reachable one, else the next.
        if (field != nullptr && !focus(*field)) {
            TDE* other = stepField(*field, -1);
            if (other == nullptr) other = stepField(*field, +1);
            if (other != nullptr) {
                focus(*other);
            } else {
                focusTabs();
            }
        }
        return;
    }
    TPG* next = pages_.nextEnabledPage(*page, step);
    if (next == nullptr) return;
    if (focused_ != nullptr) leave();
    pages_.activatePage(*next);
    focusEdge(*next, step < 0);
}

// Handles keys that are not characters. With the tab strip focused, Tab, Enter and BackTab switch
// pages and enter the new one; with no focus at all, nothing happens.
void FieldEntry::keyDown(EntryKey key) {
    if (!form_.Editable) return;
    if (tabsFocused_ || focused_ == nullptr) {
        if (!tabsFocused_) return;
        if (key == EntryKey::Tab || key == EntryKey::Enter) {
            pages_.tabForward();
            if (TPG* page = form_.activePage()) focusEdge(*page, false);
        } else if (key == EntryKey::BackTab) {
            pages_.tabBackward();
            if (TPG* page = form_.activePage()) focusEdge(*page, true);
        }
        return;
    }

    TDE& field = *focused_;
    std::string raw = field.RawText;
    int caret = field.Caret;
    const bool hasList = !field.props().VL.empty();
    const bool canEdit = writable(field);
    switch (key) {
        case EntryKey::Backspace:
            if (!canEdit) break;
            // A list field takes no partial edits: Backspace clears the whole code, unless _REQ is
            // set.
            if (hasList) {
                if (!field.props().REQ) raw.clear(), caret = 1;
            } else if (caret > 1 && caret - 2 < static_cast<int>(raw.size())) {
                raw.erase(static_cast<std::size_t>(caret - 2), 1);
                --caret;
            }
            break;
        case EntryKey::Delete:
            if (!canEdit) break;
            if (hasList) {
                if (!field.props().REQ) raw.clear(), caret = 1;
            } else if (caret >= 1 && caret <= static_cast<int>(raw.size())) {
                raw.erase(static_cast<std::size_t>(caret - 1), 1);
            }
            break;
        // Moves are not bounded here and work on locked fields too; the clamp below keeps the
        // caret in 1..size+1.
        case EntryKey::Left:
            --caret;
            break;
        case EntryKey::Right:
            ++caret;
            break;
        case EntryKey::Home:
            caret = 1;
            break;
        case EntryKey::End:
            caret = static_cast<int>(raw.size()) + 1;
            break;
        default:
            break;
    }
    switch (key) {
        case EntryKey::Backspace:
        case EntryKey::Delete:
        case EntryKey::Left:
        case EntryKey::Right:
        case EntryKey::Home:
        case EntryKey::End: {
            firstKeyReplaces_ = false;
            if (raw != field.RawText) setRaw(field, raw);
            // Clamps against the text after setRaw, which may have changed its length.
            field.Caret = std::clamp(caret, 1, static_cast<int>(field.RawText.size()) + 1);
            return;
        }
        default:
            break;
    }

    switch (key) {
        case EntryKey::Tab:
        case EntryKey::Enter:
        case EntryKey::BackTab: {
            const int step = key == EntryKey::BackTab ? -1 : +1;
            // Records the direction of travel for pages_; a mouse click sets it to 0.
            pages_.NavDirection = step;
            if (TDE* next = stepField(field, step)) {
                focus(*next);
            } else {
                // Past the last or first reachable field, the focus goes to the tab strip, where
                // the next Tab opens another page.
                focusTabs();
            }
            return;
        }
        // PgUp steps +1 and PgDn steps -1.
        case EntryKey::PgUp:
            pageKey(+1);
            return;
        case EntryKey::PgDn:
            pageKey(-1);
            return;
        case EntryKey::Up:
        case EntryKey::Down:
            if (TDE* next = tableNeighbour(field, key == EntryKey::Up)) focus(*next);
            return;
        case EntryKey::CtrlDown:
            openValueList();
            return;
        default:
            return;
    }
}

namespace {

// The characters a field without a decimal picture takes: its picture's positions, else _ML
// (none: 65535).
std::size_t typedLength(const FieldProps& p) {
    const PictureParts parts = splitPicture(p.F);
    // A free picture uses _ML, and 0 becomes 65535, which acceptedKeysText treats as no limit.
    if (parts.free()) return p.ML == 0 ? 65535u : p.ML;
    // Otherwise counts the '#' positions in the layout, so "###" allows 3.
    return static_cast<std::size_t>(std::count(parts.layout.begin(), parts.layout.end(), '#'));
}

}  // namespace

// For a decimal picture, the integer and decimal parts are checked separately. Example: with 5
// integer and 2 decimal positions, "123.456" is refused for its 3 decimals. Text without '.'
// counts entirely as integer, and a leading '-' counts toward the integer part.
bool FieldEntry::fitsLength(const TDE& field, const std::string& raw) const {
    const FieldProps& p = field.props();
    if (isDecimalPicture(p)) {
        const PictureParts parts = splitPicture(p.F);
        const std::size_t point = raw.find('.');
        const std::size_t integer = std::min(point, raw.size());
        const std::size_t decimals = point == std::string::npos ? 0 : raw.size() - point - 1;
        return integer <= static_cast<std::size_t>(integerPositions(parts.layout)) &&
               decimals <= static_cast<std::size_t>(decimalPositions(parts.layout));
    }
    return raw.size() <= typedLength(p);
}

// Inserts one character into a copy of the text. A false result refuses the key and leaves the
// field unchanged.
bool FieldEntry::typeKey(TDE& field, unsigned char key) {
    const FieldProps& p = field.props();
    std::string raw = field.RawText;
    int caret = std::clamp(field.Caret, 1, static_cast<int>(raw.size()) + 1);

    // A logical field toggles between "X" and empty on any key except Enter, which is still
    // accepted.
    if (p.DT == TDataType::dtLogical) {
        if (key != '\r') setRaw(field, raw.empty() ? "X" : "");
        field.Caret = 1;
        return true;
    }
    if (!acceptsKey(p.DT, key)) return false;
    if (firstKeyReplaces_ && settings.OverwriteMode) {
        raw.clear();
        caret = 1;
        firstKeyReplaces_ = false;
    }

    const bool number = isNumberType(p.DT);
    // ',' and '.' both store '.'. A second point only moves the caret past the existing one.
    // Example: "12.5" with ',' gives caret 4, right after the point.
    if (number && (key == ',' || key == '.')) {
        if (!p.FLOAT) return false;
        if (raw.find('.') == std::string::npos) raw += '.';
        caret = static_cast<int>(raw.find('.')) + 2;
    } else if (isSignedType(p.DT) && key == '-') {
        if (!raw.empty() && raw.front() == '-') return false;
        raw.insert(0, "-");
        ++caret;
    } else if (isSignedType(p.DT) && key == '+') {
        if (raw.empty() || raw.front() != '-') return false;
        raw.erase(0, 1);
        if (caret > 1) --caret;
    } else if (number && (key == ',' || key == '.' || key == '+' || key == '-')) {
        return false;
    } else {
        // A character typed before a leading '-' goes after it, so the sign stays first.
        const bool afterSign =
            isSignedType(p.DT) && caret == 1 && !raw.empty() && raw.front() == '-';
        if (afterSign) caret = 2;
        const char stored = (p.DT == TDataType::dtChNuUp || p.DT == TDataType::dtChUpEn ||
                             p.DT == TDataType::dtChUpHu)
                                ? static_cast<char>(text::toUpper(key))
                                : static_cast<char>(key);
        raw.insert(static_cast<std::size_t>(caret - 1), 1, stored);
        ++caret;
    }
    // The length check runs before anything is assigned, so an overlong entry changes nothing.
    if (!fitsLength(field, raw)) return false;
    const std::size_t before = raw.size();
    setRaw(field, raw);
    // Normalisation may drop characters before the caret (leading zeros).
    caret -= static_cast<int>(before) - static_cast<int>(field.RawText.size());
    field.Caret = std::clamp(caret, 1, static_cast<int>(field.RawText.size()) + 1);
    return true;
}

void FieldEntry::keyPress(char32_t character) {
    if (!form_.Editable || focused_ == nullptr) return;
    // Converts to the form's single-byte code. A negative result has no code and is refused with a
    // beep, while other control characters below 32, except Enter, are ignored silently.
    const int byte = text::fromUnicode(character);
    if (byte < 32 && byte != '\r') {
        if (byte < 0) refuseKey(*focused_);
        return;
    }
    TDE& field = *focused_;
    // A list field takes typed characters only as a search in an open list; while the list is
    // closed, typeIntoValueList refuses them.
    if (!field.props().VL.empty()) {
        if (!typeIntoValueList(field, static_cast<unsigned char>(byte))) refuseKey(field);
        return;
    }
    if (!writable(field) || !typeKey(field, static_cast<unsigned char>(byte))) refuseKey(field);
}

// Beeps when an interaction object exists, then reports through OnKeyRefused either what the field
// accepts or the locked message.
void FieldEntry::refuseKey(const TDE& field) {
    if (interaction_ != nullptr) interaction_->beep();
    if (OnKeyRefused) OnKeyRefused(writable(field) ? acceptedKeysText(field) : lockedText());
}

std::string FieldEntry::lockedText() {
    return text::W("A mező nem módosítható.");
}

// Builds the message from the data type and _FLOAT, then appends a length note only for a real
// limit. Decimal pictures and unlimited lengths get no note, and logical and dtAll types may
// return empty text.
std::string FieldEntry::acceptedKeysText(const TDE& field) const {
    const FieldProps& p = field.props();
    if (!p.VL.empty()) return text::W("A mező értéke a listából választható (Alt+Le, F4).");
    std::string accepts;
    switch (p.DT) {
        case TDataType::dtMoney:
        case TDataType::dtNums:
        case TDataType::dtCode:
            accepts = p.FLOAT ? text::W("A mezőbe számjegyek és tizedesjel írhatók.")
                              : text::W("A mezőbe csak számjegyek írhatók.");
            break;
        case TDataType::dtSMoney:
        case TDataType::dtSNums:
            accepts = p.FLOAT ? text::W("A mezőbe számjegyek, előjel és tizedesjel írhatók.")
                              : text::W("A mezőbe számjegyek és előjel írhatók.");
            break;
        case TDataType::dtDate:
            accepts = text::W("A dátum számjegyei írhatók (ééééhhnn).");
            break;
        case TDataType::dtChNuUp:
            accepts = text::W("A mezőbe betűk és számjegyek írhatók.");
            break;
        case TDataType::dtAlNu:
            accepts = text::W("A mezőbe számjegy nem írható.");
            break;
        case TDataType::dtChUpEn:
            accepts = text::W("A mezőbe az angol ábécé betűi írhatók.");
            break;
        case TDataType::dtChUpHu:
            accepts = text::W("A mezőbe a magyar ábécé betűi írhatók.");
            break;
        case TDataType::dtLogical:
        case TDataType::dtAll:
            break;
    }
    const std::size_t length = isDecimalPicture(p) ? 0 : typedLength(p);
    if (length > 0 && length < 65535) {
        if (!accepts.empty()) accepts += ' ';
        accepts += text::W("Legfeljebb ") + std::to_string(length) + text::W(" karakter.");
    }
    return accepts;
}

void FieldEntry::copy() {
    // Copies Value, not RawText, and works on locked fields too in fill mode; cut and paste need a
    // writable field without a list.
    if (focused_ != nullptr && form_.FillMode) clipboard() = focused_->Value;
}

void FieldEntry::cut() {
    if (focused_ == nullptr || !writable(*focused_) || !focused_->props().VL.empty()) return;
    clipboard() = focused_->Value;
    setRaw(*focused_, "");
    focused_->Caret = 1;
}

void FieldEntry::paste() {
    if (focused_ == nullptr || !writable(*focused_) || !focused_->props().VL.empty()) return;
    // The clipboard holds engine text; a value a list or a lock would refuse cannot come in.
    assignValue(form_, *focused_, clipboard());
    // The caret goes to the start because the assigned text may be any length.
    focused_->Caret = 1;
}

// Sets no direction, focuses the field, and toggles a writable logical field at once.
void FieldEntry::click(TDE& field) {
    if (!clickable(field)) return;
    pages_.NavDirection = 0;
    focus(field);
    if (form_.Editable && field.props().DT == TDataType::dtLogical && writable(field)) {
        setRaw(field, field.RawText.empty() ? "X" : "");
    }
}

// Sets the whole memo value and commits it immediately, without going through leave.
bool FieldEntry::setMemoText(TDE& field, const std::string& text) {
    if (!field.props().MUL || !writable(field)) return false;
    assignValue(form_, field, text);
    pages_.commitField(field);
    return true;
}

// rememberedRaw lets closeValueList(false) restore the text. selected becomes the last entry whose
// code equals the text; with no match it keeps ValueListState's default.
bool FieldEntry::openValueList() {
    if (focused_ == nullptr || focused_->props().VL.empty() || !writable(*focused_)) return false;
    ValueListState state;
    state.field = focused_;
    state.entries = parseValueList(focused_->props().VL);
    state.rememberedRaw = focused_->RawText;
    for (std::size_t i = 0; i < state.entries.size(); ++i) {
        if (state.entries[i].code == focused_->RawText) state.selected = i;
    }
    valueList_ = std::move(state);
    return true;
}

// Type-ahead: a case-insensitive prefix match on codes takes the first match in list order.
// Example: with codes "10", "12" and "20", '1' picks "10", then '2' makes "12" and picks it, then
// '0' makes "120" with no match; "0" alone also fails, so the key is refused and typed stays "12".
bool FieldEntry::typeIntoValueList(TDE& field, unsigned char key) {
    if (!writable(field) || !valueList_) return false;
    const auto matching = [this](const std::string& prefix) -> std::optional<std::size_t> {
        const std::string wanted = text::toLower(prefix);
        for (std::size_t i = 0; i < valueList_->entries.size(); ++i) {
            if (text::toLower(valueList_->entries[i].code).starts_with(wanted)) return i;
        }
        return std::nullopt;
    };
    // The characters typed so far, else this one alone starts a new code.
    std::string typed = valueList_->typed + static_cast<char>(key);
    std::optional<std::size_t> found = matching(typed);
    if (!found) {
        typed = std::string(1, static_cast<char>(key));
        found = matching(typed);
    }
    if (!found) return false;
    valueList_->typed = typed;
    return chooseValue(*found);
}

// Writes the code to the field at once, so the field shows the selection while the list is open.
bool FieldEntry::chooseValue(std::size_t line) {
    if (!valueList_ || line >= valueList_->entries.size()) return false;
    valueList_->selected = line;
    setRaw(*valueList_->field, valueList_->entries[line].code);
    return true;
}

void FieldEntry::closeValueList(bool keep) {
    if (!valueList_) return;
    // Without keep, the text from before the list opened comes back.
    if (!keep) setRaw(*valueList_->field, valueList_->rememberedRaw);
    valueList_.reset();
}

void FieldEntry::leave() {
    if (focused_ == nullptr) return;
    TDE& field = *focused_;
    // focused_ is cleared before the commit steps, so the field already counts as unfocused during
    // them.
    focused_ = nullptr;
    valueList_.reset();
    const FieldProps& p = field.props();

    // A value that is only a sign is cleared.
    if (isSignedType(p.DT) && field.Value == "-") setRaw(field, "");
    // Tidies decimals: "12." becomes "12", ".5" becomes "0.5" and "-.5" becomes "-0.5".
    if (p.FLOAT && isNumberType(p.DT)) {
        std::string raw = field.RawText;
        if (!raw.empty() && raw.back() == '.') raw.pop_back();
        if (!raw.empty() && raw.front() == '.') raw.insert(0, "0");
        if (raw.rfind("-.", 0) == 0) raw.insert(1, "0");
        setRaw(field, raw);
    }
    pages_.commitField(field);
    // Shows the notice only in fill mode, with the setting on, for money types with a thousands
    // picture and a value longer than three characters ending in "000"; e.g. "15000" shows it and
    // "000" does not.
    if (form_.FillMode && settings.RoundingWarning && interaction_ != nullptr &&
        (p.DT == TDataType::dtMoney || p.DT == TDataType::dtSMoney) && isThousandsPicture(p.F) &&
        field.Value.size() > 3 && field.Value.ends_with("000")) {
        interaction_->information(
            text::W("Kerekítés"),
            text::W("Ellenőrizze, hogy valóban ezer forintban adta meg az adatot !"));
    }
    TPG& page = *field.page();
    // On dynamic pages, a field with _FPF or _LPF has this value written into every instance.
    if (page.Dynamic() && (p.FPF || p.LPF)) {
        for (int i = 0; i < page.InstanceCount; ++i)
            pages_.setInstanceValue(i, field.DID(), field.Value);
    }
    // Mirrors get the value only when _COP is empty.
    if (p.COP.empty()) form_.copyToMirrors(field);
    // OnEditExit runs last, after the commit and the copies.
    if (OnEditExit) OnEditExit(field);
}

}  // namespace zeno::form
