/*
 * Implements the setters and text-size counts of the form's elements: pages, blocks, fields,
 * texts, pictures, rectangles and common items. Most setters store the value and, only while the
 * form is not Loading, also apply the rules that tie properties together: clearing conflicting
 * flags, refusing duplicate identifiers or table cells, recomputing a field's width from its
 * picture. Loading skips these, so values read from a file are taken as they stand. UserStrings
 * keeps a sorted list of slot and text pairs, and each textBytes sums the byte lengths of an
 * element's strings.
 */
#include "form/form_elements.h"

#include <algorithm>
#include <random>

#include "form/field_picture.h"
#include "form/form_model.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

// Returned by reference for absent slots and by TAD::name, so it has static storage.
const std::string kNoText;

std::size_t sizes(std::initializer_list<const std::string*> texts) {
    std::size_t total = 0;
    for (const std::string* t : texts) total += t->size();
    return total;
}

// "1".."999" written with three digits: the form of an _AK code.
bool isAkCode(std::string_view code) {
    return code.size() == 3 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           code != "000";
}

}  // namespace

// --- UserStrings ---

const std::string& UserStrings::get(std::size_t slot) const {
    // set keeps items_ sorted by slot, which lets get use a binary search. A slot that was never
    // set answers the shared empty string.
    const auto it =
        std::lower_bound(items_.begin(), items_.end(), slot,
                         [](const auto& item, std::size_t s) { return item.first < s; });
    return it != items_.end() && it->first == slot ? it->second : kNoText;
}

void UserStrings::set(std::size_t slot, std::string value) {
    const auto it =
        std::lower_bound(items_.begin(), items_.end(), slot,
                         [](const auto& item, std::size_t s) { return item.first < s; });
    const bool found = it != items_.end() && it->first == slot;
    // Setting an empty value removes the slot, so no item ever holds an empty text. Inserting at
    // the lower_bound position keeps the list sorted.
    if (value.empty()) {
        if (found) items_.erase(it);
    } else if (found) {
        it->second = std::move(value);
    } else {
        items_.insert(it, {slot, std::move(value)});
    }
}

std::size_t UserStrings::textBytes() const {
    std::size_t total = 0;
    for (const auto& item : items_) total += item.second.size();
    return total;
}

// --- TElement ---

TPG* TElement::page() const {
    return block_ != nullptr ? block_->page() : nullptr;
}

bool TElement::loading() const {
    return form_->Loading;
}

// --- TPG ---

TPG::TPG(TNY& form) : TElement(ElementKind::Page, form, nullptr) {}

std::size_t TPG::textBytes() const {
    return sizes({&props_.NAM, &props_.PID, &props_.VID}) + props_.USR.textBytes();
}

void TPG::setPID(std::string pid) {
    // An unchanged PID fires no event. The handler receives the old PID, and it runs only outside
    // loading.
    if (pid == props_.PID) return;
    std::string old = std::exchange(props_.PID, std::move(pid));
    if (!loading() && form().OnPIDChange) form().OnPIDChange(*this, old);
}

void TPG::setMPC(std::uint16_t count) {
    // A count of 0 is stored as 1.
    props_.MPC = count == 0 ? 1 : count;
}

void TPG::setPS(TPageSizes size) {
    props_.PS = size;
    applySize();
}

void TPG::setORI(TPrinterOrientation orientation) {
    props_.ORI = orientation;
    applySize();
}

int TPG::maxInstances() const {
    return std::min<int>(props_.MPC, kInstanceLimit);
}

std::pair<int, int> TPG::baseSize() const {
    int width = 800;
    int height = 1140;
    if (props_.ORI == TPrinterOrientation::poLandscape) std::swap(width, height);
    // Example: portrait gives 800x1140 and landscape 1140x800. A3 sets the side equal to 800 to
    // 1600, giving 1600x1140 or 1140x1600.
    if (props_.PS == TPageSizes::psA3) (width == 800 ? width : height) = 1600;
    return {width, height};
}

void TPG::applySize() {
    // Only the first block takes the page size. A page with no blocks keeps just the new property.
    if (blocks_.empty()) return;
    const auto [width, height] = baseSize();
    blocks_.front()->props_.W = static_cast<std::uint16_t>(width);
    blocks_.front()->props_.H = static_cast<std::uint16_t>(height);
}

void TPG::setZoom(int percent) {
    // A zoom outside 30..300 is ignored.
    if (percent >= 30 && percent <= 300) zoom_ = percent;
}

// --- TBL ---

TBL::TBL(TNY& form, TPG& page) : TElement(ElementKind::Block, form, nullptr), page_(&page) {}

std::size_t TBL::textBytes() const {
    return sizes({&props_.NAM, &props_.BID}) + props_.USR.textBytes();
}

void TBL::setBID(std::string bid) {
    // A non-empty BID already used by another block on the same page is refused without notice.
    // Empty BIDs and loading skip the check.
    if (!loading() && !bid.empty()) {
        for (const auto& other : page_->blocks()) {
            if (other.get() != this && other->props_.BID == bid) return;
        }
    }
    props_.BID = std::move(bid);
}

void TBL::setFIC(Colour fill) {
    props_.FIC = fill;
    if (!loading()) Color = fill;
}

// --- TDE ---

TDE::TDE(TNY& form, TBL& block) : TElement(ElementKind::Field, form, &block) {}

std::size_t TDE::textBytes() const {
    const FieldProps& p = props_;
    return sizes({&p.NAM, &p.CID, &p.F, &p.FN, &p.VID, &p.HNT, &p.VL, &p.COP, &p.MET, &p.AK, &p.HAK,
                  &p.MASK, &Value, &RawText}) +
           p.USR.textBytes();
}

std::string TDE::CID() const {
    const TPG* onPage = page();
    // The CID changes only in fill mode, on a dynamic page, and when it has at least 6 characters.
    // Example: CurrentInstance 2 gives instance 3, so "AB1234XY" reads "AB0003XY".
    if (!form().FillMode || onPage == nullptr || !onPage->Dynamic() || props_.CID.size() < 6) {
        return props_.CID;
    }
    const int instance = std::min(onPage->CurrentInstance + 1, TPG::kInstanceLimit);
    std::string digits = num::formatInt(instance);
    digits.insert(0, 4 - digits.size(), '0');
    std::string code = props_.CID;
    code.replace(2, 4, digits);
    return code;
}

void TDE::setW(std::uint16_t width) {
    props_.W = width;
    // For a free picture the width set by hand also becomes UW.
    if (!loading() && props_.F.starts_with('%')) props_.UW = width;
}

void TDE::setF(std::string picture) {
    // An empty picture is stored as "%", a free picture.
    props_.F = picture.empty() ? "%" : std::move(picture);
    if (!loading()) recomputeWidth();
}

void TDE::setUW(std::uint16_t width) {
    props_.UW = width;
    if (!loading()) recomputeWidth();
}

void TDE::setSW(std::uint8_t width) {
    props_.SW = width;
    if (!loading()) recomputeWidth();
}

void TDE::setGW(std::int8_t gap) {
    props_.GW = gap;
    if (!loading()) recomputeWidth();
}

void TDE::setFSI(std::uint16_t size) {
    // Clamped to 1..999.
    props_.FSI = size == 0 ? 1 : std::min<std::uint16_t>(size, 999);
}

void TDE::setFR(std::uint8_t sides) {
    props_.FR = sides & frame::all;
}

void TDE::setROW(std::uint16_t row) {
    // With both a row and a column set, a cell already taken by another field of the same block is
    // refused without notice; setCOL below applies the same rule.
    if (!loading() && row != 0 && props_.COL != 0) {
        for (const auto& child : block()->children()) {
            const auto* other = dynamic_cast<const TDE*>(child.get());
            if (other != nullptr && other != this && other->props_.ROW == row &&
                other->props_.COL == props_.COL)
                return;
        }
    }
    props_.ROW = row;
}

void TDE::setCOL(std::uint8_t column) {
    if (!loading() && column != 0 && props_.ROW != 0) {
        for (const auto& child : block()->children()) {
            const auto* other = dynamic_cast<const TDE*>(child.get());
            if (other != nullptr && other != this && other->props_.ROW == props_.ROW &&
                other->props_.COL == column)
                return;
        }
    }
    props_.COL = column;
}

void TDE::setRO(bool on) {
    // Read-only, required and off rule each other out. Turning one on clears the others here and
    // in setREQ and setOFF, and read-only also sets OW.
    props_.RO = on;
    if (!loading() && on) {
        props_.REQ = false;
        props_.OFF = false;
        props_.OW = true;
    }
}

void TDE::setREQ(bool on) {
    props_.REQ = on;
    if (!loading() && on) {
        props_.VIS = true;
        props_.RO = false;
    }
}

void TDE::setVIS(bool on) {
    props_.VIS = on;
    if (!loading() && !on) {
        props_.PRN = false;
        props_.REQ = false;
    }
}

void TDE::setOFF(bool on) {
    props_.OFF = on;
    if (!loading() && on) {
        props_.RO = false;
        props_.REQ = false;
    }
}

void TDE::setVID(std::string vid) {
    if (loading()) {
        props_.VID = std::move(vid);
        return;
    }
    // Spaces become underscores and an empty VID becomes "___" plus the DID. A VID another field
    // already uses, compared case-insensitively, gets the DID suffix, then further suffixes from a
    // generator seeded by the DID until it is unused. Example: DID 7 and a taken "a b" give
    // "a_b___7".
    std::replace(vid.begin(), vid.end(), ' ', '_');
    const std::string own = "___" + num::formatInt(props_.DID);
    if (vid.empty()) vid = own;
    const auto taken = [this](const std::string& candidate) {
        const auto& fields = form().AllFields();
        return std::any_of(fields.begin(), fields.end(), [&](const TDE* other) {
            return other != this && text::equalsIgnoreCase(other->props_.VID, candidate);
        });
    };
    if (taken(vid)) {
        vid += own;
        std::minstd_rand random(props_.DID + 1u);
        while (taken(vid)) vid += "___" + num::formatInt(random() % 32767);
    }
    std::string old = std::exchange(props_.VID, std::move(vid));
    // The form's index is updated before the handler runs, and the handler receives the old VID.
    form().reindexVid(*this, old);
    if (form().OnVIDChange) form().OnVIDChange(*this, old);
    // A copy source equal to the field's own new VID is dropped, the rule setCOP also enforces.
    if (!props_.COP.empty() && text::equalsIgnoreCase(props_.COP, props_.VID)) props_.COP.clear();
}

void TDE::setVL(std::string list) {
    props_.VL = std::move(list);
    // Outside loading, a value that is no code of the new list is cleared through the form.
    // Example: list "1=igen;2=nem" keeps "2" and clears "3". An entry without "=" is compared
    // whole.
    if (loading() || RawText.empty()) return;
    std::string_view rest = props_.VL;
    while (!rest.empty()) {
        const std::string_view entry = rest.substr(0, rest.find(';'));
        if (entry.substr(0, entry.find('=')) == RawText) return;
        // The min covers a last entry with no trailing ";".
        rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
    }
    form().setFieldValue(*this, "");
}

void TDE::setCOP(std::string source) {
    if (!source.empty() && text::equalsIgnoreCase(source, props_.VID)) return;
    props_.COP = std::move(source);
    // A copy source and MET exclude each other; setting either clears the other.
    if (!props_.COP.empty()) props_.MET.clear();
}

void TDE::setMET(std::string text) {
    props_.MET = std::move(text);
    if (!props_.MET.empty()) props_.COP.clear();
}

void TDE::setAK(std::string code) {
    // Codes that are not three digits from "001" to "999" are refused without notice. A set AK
    // clears HAK, and setHAK keeps a value only on a table cell with no AK.
    if (!code.empty() && !isAkCode(code)) return;
    props_.AK = std::move(code);
    if (!props_.AK.empty()) props_.HAK.clear();
}

void TDE::setHAK(std::string code) {
    props_.HAK = isTableCell() && props_.AK.empty() ? std::move(code) : std::string();
}

void TDE::setMUL(bool on) {
    props_.MUL = on;
    // A multi-line field is forced to the free picture through setF, which also recomputes the
    // width outside loading.
    if (on) setF("%");
}

void TDE::recomputeWidth() {
    // UW serves as the position width, SW as the separator width and GW as the gap.
    const int width = pictureWidth(props_.F, props_.UW, props_.SW, props_.GW);
    if (width != props_.W) props_.W = static_cast<std::uint16_t>(width);
}

// --- TTE, TPI, TSU, TAD ---

TTE::TTE(TNY& form, TBL& block) : TElement(ElementKind::Text, form, &block) {
    static const std::string kDefaultText = text::W("Szöveg");
    props_.TEX = kDefaultText;
}

std::size_t TTE::textBytes() const {
    return sizes({&props_.TEXT, &props_.NAM, &props_.TEX, &props_.FN}) + props_.USR.textBytes();
}

TPI::TPI(TNY& form, TBL& block) : TElement(ElementKind::Picture, form, &block) {}

std::size_t TPI::textBytes() const {
    return props_.NAM.size() + props_.USR.textBytes();
}

TSU::TSU(TNY& form, TBL& block) : TElement(ElementKind::Rectangle, form, &block) {}

std::size_t TSU::textBytes() const {
    return props_.NAM.size() + props_.USR.textBytes();
}

TAD::TAD(TNY& form) : TElement(ElementKind::CommonItem, form, nullptr) {}

const std::string& TAD::name() const {
    // A common item has no name and answers the shared empty string.
    return kNoText;
}

std::size_t TAD::textBytes() const {
    return props_.Category.size() + props_.Name.size();
}

}  // namespace zeno::form
