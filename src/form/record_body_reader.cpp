// The record body of a template: page groups of binary records, each record a tag byte, a
// presence mask and the present values; an absent value is taken from the previous record of
// the same kind, a flag always from the mask.
#include <array>

#include "form/template_loader.h"

namespace zeno::form {
namespace {

// Data-type codes of a field record (file code → TDataType); 12..15 mean dtAll.
constexpr std::array<TDataType, 16> kDataTypes = {
    TDataType::dtNums, TDataType::dtSNums,  TDataType::dtAll,    TDataType::dtLogical,
    TDataType::dtDate, TDataType::dtMoney,  TDataType::dtSMoney, TDataType::dtChNuUp,
    TDataType::dtAlNu, TDataType::dtChUpEn, TDataType::dtChUpHu, TDataType::dtCode,
    TDataType::dtAll,  TDataType::dtAll,    TDataType::dtAll,    TDataType::dtAll};

// Alignment codes: 0 left, 1 right, 2 centre, 3 left.
constexpr std::array<TAlign, 4> kAlignments = {TAlign::alLeft, TAlign::alRight, TAlign::alCenter,
                                               TAlign::alLeft};

// Bits are counted from the least significant end. Because masks are read big-endian, the first
// mask byte's top bit is bit 7, 15 or 39 for a one-, two- or five-byte mask.
constexpr bool has(std::uint64_t mask, int bit) {
    return (mask >> bit & 1) != 0;
}

// Takes the member from the previous record when there is one.
template <class Props, class T>
void inheritMember(Props& props, const Props* previous, T Props::*member) {
    // With no previous record of that kind, the member keeps the value the newly added element's
    // props already hold.
    if (previous != nullptr) props.*member = previous->*member;
}

}  // namespace

// Takes the kind's next free identifier, or 0 when next() has none, and adds it at once so that
// the following call answers another.
std::uint16_t TemplateLoader::nextIdentifier(ElementKind kind) {
    IdSet& ids = form_.idSet(kind);
    const std::uint16_t id = ids.next().value_or(0);
    ids.add(id);
    return id;
}

// Reads page groups while the next byte is 'P'. Elements join the block opened last on that page,
// or the page's base block before any 'B'/'C'. The previous* pointers are not reset per page, so
// absent values can be inherited from a record on an earlier page.
void TemplateLoader::readRecordBody(ByteReader& in) {
    std::uint8_t position = 0;
    // peek gives -1 at the end, which ends the loop.
    while (in.peek() == 'P') {
        in.u8();
        count(ElementKind::Page);
        TPG& page = form_.addPage();
        readPage(in, page);
        // _LOC is the page's 0-based order in the body. _ID is assigned only after readPage, which
        // does not read it.
        page.props_.LOC = position++;
        page.props_.ID = nextIdentifier(ElementKind::Page);
        TBL* block = &page.BaseBlock();
        block->props_.ID = nextIdentifier(ElementKind::Block);
        // The base block's _OID holds the page's _ID.
        block->props_.OID = page.props_.ID;
        // Names are registered only after the record is read, because _NAM comes from it.
        form_.addName(page);
        account(page);
        previousPage_ = &page;

        // Each element kind has two tags; the second of each pair sets _FIX.
        for (bool group = true; group;) {
            const int tag = in.peek();
            switch (tag) {
                case 'B':
                case 'C': {
                    in.u8();
                    count(ElementKind::Block);
                    block = &form_.addBlock(page);
                    block->props_.FIX = tag == 'C';
                    readBlock(in, *block);
                    block->props_.ID = nextIdentifier(ElementKind::Block);
                    form_.addName(*block);
                    account(*block);
                    previousBlock_ = block;
                    break;
                }
                case 'D':
                case 'E': {
                    in.u8();
                    count(ElementKind::Field);
                    TDE& field = form_.addField(*block);
                    field.props_.FIX = tag == 'E';
                    readField(in, field);
                    // Called once the whole record, including inherited values, is in place.
                    field.recomputeWidth();
                    // Fields keep the _DID from the file (or inherited) instead of a fresh
                    // identifier; it is only recorded in the field IdSet.
                    form_.idSet(ElementKind::Field).add(field.props_.DID);
                    form_.addName(field);
                    account(field);
                    previousField_ = &field;
                    break;
                }
                case 'T':
                case 'U': {
                    in.u8();
                    count(ElementKind::Text);
                    TTE& text = form_.addText(*block);
                    text.props_.FIX = tag == 'U';
                    readText(in, text);
                    text.props_.ID = nextIdentifier(ElementKind::Text);
                    form_.addName(text);
                    account(text);
                    previousText_ = &text;
                    break;
                }
                case 'I':
                case 'J': {
                    in.u8();
                    count(ElementKind::Picture);
                    TPI& picture = form_.addPicture(*block);
                    picture.props_.FIX = tag == 'J';
                    readPicture(in, picture);
                    picture.props_.ID = nextIdentifier(ElementKind::Picture);
                    form_.addName(picture);
                    account(picture);
                    previousPicture_ = &picture;
                    break;
                }
                case 'R':
                case 'S': {
                    in.u8();
                    count(ElementKind::Rectangle);
                    TSU& rectangle = form_.addRectangle(*block);
                    rectangle.props_.FIX = tag == 'S';
                    readRectangle(in, rectangle);
                    rectangle.props_.ID = nextIdentifier(ElementKind::Rectangle);
                    form_.addName(rectangle);
                    account(rectangle);
                    previousRectangle_ = &rectangle;
                    break;
                }
                default:
                    // The byte is not consumed: a 'P' starts the next page in the outer loop, and
                    // any other byte stops the body with it unread.
                    group = false;  // a page tag, another byte or the end
            }
        }
    }
}

// Mask bits 7 down to 0 stand for _PID, _MPC, A3, landscape, _VID, _BCK, _PRN and _NAM. Present
// values follow in that order, and flags never inherit. _NAM is never inherited, so an absent name
// stays unset.
void TemplateLoader::readPage(ByteReader& in, TPG& page) {
    const std::uint8_t mask = in.u8();
    PageProps& p = page.props_;
    const PageProps* q = previousPage_ != nullptr ? &previousPage_->props_ : nullptr;
    if (has(mask, 7))
        p.PID = in.chunkedText();
    else
        inheritMember(p, q, &PageProps::PID);
    if (has(mask, 6))
        page.setMPC(in.u16());
    else
        inheritMember(p, q, &PageProps::MPC);
    p.PS = has(mask, 5) ? TPageSizes::psA3 : TPageSizes::psA4;
    p.ORI = has(mask, 4) ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
    if (has(mask, 3))
        p.VID = in.chunkedText();
    else
        inheritMember(p, q, &PageProps::VID);
    p.BCK = has(mask, 2);
    p.PRN = has(mask, 1);
    if (has(mask, 0)) p.NAM = in.chunkedText();
    // Runs after _PS and _ORI are set from this mask.
    page.applySize();
}

// Values for bits 15 down to 7 follow in that order, then _NAM for bit 0; bits 6 to 1 are not read
// here.
void TemplateLoader::readBlock(ByteReader& in, TBL& block) {
    const std::uint16_t mask = in.u16();
    BlockProps& p = block.props_;
    const BlockProps* q = previousBlock_ != nullptr ? &previousBlock_->props_ : nullptr;
    if (has(mask, 15))
        p.L = in.s16();
    else
        inheritMember(p, q, &BlockProps::L);
    if (has(mask, 14))
        p.T = in.s16();
    else
        inheritMember(p, q, &BlockProps::T);
    if (has(mask, 13))
        p.W = in.u16();
    else
        inheritMember(p, q, &BlockProps::W);
    if (has(mask, 12))
        p.H = in.u16();
    else
        inheritMember(p, q, &BlockProps::H);
    if (has(mask, 11))
        p.FIC = in.colour();
    else
        inheritMember(p, q, &BlockProps::FIC);
    if (has(mask, 10))
        p.FRC = in.colour();
    else
        inheritMember(p, q, &BlockProps::FRC);
    if (has(mask, 9))
        p.FRS = in.u8();
    else
        inheritMember(p, q, &BlockProps::FRS);
    if (has(mask, 8))
        p.FRT = in.u8();
    else
        inheritMember(p, q, &BlockProps::FRT);
    if (has(mask, 7))
        p.BID = in.chunkedText();
    else
        inheritMember(p, q, &BlockProps::BID);
    if (has(mask, 0)) p.NAM = in.chunkedText();
    // Color copies _FIC after inheritance, so an inherited fill colour applies too.
    block.Color = p.FIC;
}

void TemplateLoader::readField(ByteReader& in, TDE& field) {
    // A five-byte mask. Plain values come in bit order from 39 down to 7, then _NAM, and only then
    // the packed bytes for bits 26/25 and 19/18. Flag bits never read a value.
    const std::uint64_t mask = in.u40();
    FieldProps& p = field.props_;
    const FieldProps* q = previousField_ != nullptr ? &previousField_->props_ : nullptr;
    using F = FieldProps;
    if (has(mask, 39))
        p.L = in.s16();
    else
        inheritMember(p, q, &F::L);
    if (has(mask, 38))
        p.T = in.s16();
    else
        inheritMember(p, q, &F::T);
    if (has(mask, 37))
        p.UW = in.u16();
    else
        inheritMember(p, q, &F::UW);
    if (has(mask, 36))
        p.H = in.u16();
    else
        inheritMember(p, q, &F::H);
    if (has(mask, 35))
        p.SW = in.u8();
    else
        inheritMember(p, q, &F::SW);
    if (has(mask, 34))
        p.SH = in.u8();
    else
        inheritMember(p, q, &F::SH);
    if (has(mask, 33))
        p.GW = in.s8();
    else
        inheritMember(p, q, &F::GW);
    if (has(mask, 32))
        p.ROW = in.u16();
    else
        inheritMember(p, q, &F::ROW);
    if (has(mask, 31))
        p.COL = in.u8();
    else
        inheritMember(p, q, &F::COL);
    if (has(mask, 30))
        p.DC = in.colour();
    else
        inheritMember(p, q, &F::DC);
    if (has(mask, 29))
        p.FIC = in.colour();
    else
        inheritMember(p, q, &F::FIC);
    if (has(mask, 28))
        p.FRC = in.colour();
    else
        inheritMember(p, q, &F::FRC);
    if (has(mask, 27))
        p.FRT = in.u8();
    else
        inheritMember(p, q, &F::FRT);
    // Stored as two bytes but kept in eight bits, so 300 becomes 44.
    if (has(mask, 24))
        p.LTH = static_cast<std::uint8_t>(in.u16());
    else
        inheritMember(p, q, &F::LTH);
    if (has(mask, 23))
        field.setF(in.chunkedText());
    else
        inheritMember(p, q, &F::F);
    if (has(mask, 22))
        p.FC = in.colour();
    else
        inheritMember(p, q, &F::FC);
    if (has(mask, 21))
        p.FN = in.chunkedText();
    else
        inheritMember(p, q, &F::FN);
    if (has(mask, 20))
        field.setFSI(in.u16());
    else
        inheritMember(p, q, &F::FSI);
    if (has(mask, 17))
        p.ML = in.u8();
    else
        inheritMember(p, q, &F::ML);
    if (has(mask, 11))
        p.GP = in.u16();
    else
        inheritMember(p, q, &F::GP);
    if (has(mask, 10))
        p.DID = in.u16();
    else
        inheritMember(p, q, &F::DID);
    if (has(mask, 9))
        p.ORD = in.u16();
    else
        inheritMember(p, q, &F::ORD);
    if (has(mask, 8))
        p.VID = in.chunkedText();
    else
        inheritMember(p, q, &F::VID);
    if (has(mask, 7))
        p.HNT = in.chunkedText();
    else
        inheritMember(p, q, &F::HNT);
    if (has(mask, 0)) p.NAM = in.chunkedText();

    // Packed byte A: frame sides (high nibble) and data type (low nibble).
    const std::uint8_t a = has(mask, 26) || has(mask, 25) ? in.u8() : 0;
    if (has(mask, 26))
        p.FR = a >> 4;
    else
        inheritMember(p, q, &F::FR);
    if (has(mask, 25))
        p.DT = kDataTypes[a & 0x0F];
    else
        inheritMember(p, q, &F::DT);
    // Packed byte B: font style (high nibble) and alignment (bits 3..2).
    const std::uint8_t b = has(mask, 19) || has(mask, 18) ? in.u8() : 0;
    if (has(mask, 19))
        p.FST = b >> 4;
    else
        inheritMember(p, q, &F::FST);
    if (has(mask, 18))
        p.ALI = kAlignments[b >> 2 & 3];
    else
        inheritMember(p, q, &F::ALI);

    p.RO = has(mask, 16);
    p.OW = has(mask, 15);
    p.REQ = has(mask, 14);
    p.VIS = has(mask, 13);
    p.PRN = has(mask, 12);
    p.FPF = has(mask, 6);
    // When bits 6 and 5 are both set, _FPF is true and _LPF false; the two are never true
    // together.
    p.LPF = has(mask, 5) && !p.FPF;
    p.FLP = has(mask, 4);
    p.OFF = has(mask, 3);
    p.NZ = has(mask, 1);
}

// Values for bits 15 down to 8, then 4 and 3, then _NAM for bit 0, and last one packed byte read
// when any of bits 7, 6 or 5 is set.
void TemplateLoader::readText(ByteReader& in, TTE& text) {
    const std::uint16_t mask = in.u16();
    TextProps& p = text.props_;
    const TextProps* q = previousText_ != nullptr ? &previousText_->props_ : nullptr;
    using T = TextProps;
    if (has(mask, 15))
        p.L = in.s16();
    else
        inheritMember(p, q, &T::L);
    if (has(mask, 14))
        p.T = in.s16();
    else
        inheritMember(p, q, &T::T);
    if (has(mask, 13))
        p.W = in.u16();
    else
        inheritMember(p, q, &T::W);
    if (has(mask, 12))
        p.H = in.u16();
    else
        inheritMember(p, q, &T::H);
    if (has(mask, 11))
        p.TEX = in.chunkedText();
    else
        inheritMember(p, q, &T::TEX);
    if (has(mask, 10))
        p.FC = in.colour();
    else
        inheritMember(p, q, &T::FC);
    if (has(mask, 9))
        p.FN = in.chunkedText();
    else
        inheritMember(p, q, &T::FN);
    if (has(mask, 8))
        p.FSI = in.u16();
    else
        inheritMember(p, q, &T::FSI);
    if (has(mask, 4))
        p.ROW = in.u16();
    else
        inheritMember(p, q, &T::ROW);
    if (has(mask, 3))
        p.COL = in.u8();
    else
        inheritMember(p, q, &T::COL);
    if (has(mask, 0)) p.NAM = in.chunkedText();
    // Packed byte: style (bits 7..4), rotation (3..2), alignment (1..0).
    const std::uint8_t packed = has(mask, 7) || has(mask, 6) || has(mask, 5) ? in.u8() : 0;
    if (has(mask, 7))
        p.FST = packed >> 4;
    else
        inheritMember(p, q, &T::FST);
    if (has(mask, 6))
        p.ROT = packed >> 2 & 3;
    else
        inheritMember(p, q, &T::ROT);
    if (has(mask, 5))
        p.ALI = kAlignments[packed & 3];
    else
        inheritMember(p, q, &T::ALI);
}

void TemplateLoader::readPicture(ByteReader& in, TPI& picture) {
    const std::uint16_t mask = in.u16();
    PictureProps& p = picture.props_;
    const PictureProps* q = previousPicture_ != nullptr ? &previousPicture_->props_ : nullptr;
    using I = PictureProps;
    if (has(mask, 15))
        p.L = in.s16();
    else
        inheritMember(p, q, &I::L);
    if (has(mask, 14))
        p.T = in.s16();
    else
        inheritMember(p, q, &I::T);
    if (has(mask, 13))
        p.W = in.u16();
    else
        inheritMember(p, q, &I::W);
    if (has(mask, 12))
        p.H = in.u16();
    else
        inheritMember(p, q, &I::H);
    if (has(mask, 11))
        p.FIC = in.colour();
    else
        inheritMember(p, q, &I::FIC);
    if (has(mask, 10))
        p.FRC = in.colour();
    else
        inheritMember(p, q, &I::FRC);
    if (has(mask, 9))
        p.ROW = in.u16();
    else
        inheritMember(p, q, &I::ROW);
    if (has(mask, 8))
        p.COL = in.u8();
    else
        inheritMember(p, q, &I::COL);
    if (has(mask, 0)) p.NAM = in.chunkedText();
    // The picture sits inside the mask: bits 6..1 hold its position, 1..9 as they are.
    if (has(mask, 7)) {
        // The position lives in the mask, so no extra byte is read. For example, mask 0x0086 has
        // bit 7 set and (0x86 >> 1) & 0x3F = 3; positions 0 and 10..63 become plCIMER.
        const int position = mask >> 1 & 0x3F;
        p.PIC =
            position >= 1 && position <= 9 ? static_cast<TPicList>(position) : TPicList::plCIMER;
    } else {
        inheritMember(p, q, &I::PIC);
    }
}

// The same first eight values as a block, then _ROW for bit 7 and _COL for bit 6, then _NAM for
// bit 0.
void TemplateLoader::readRectangle(ByteReader& in, TSU& rectangle) {
    const std::uint16_t mask = in.u16();
    RectangleProps& p = rectangle.props_;
    const RectangleProps* q = previousRectangle_ != nullptr ? &previousRectangle_->props_ : nullptr;
    using S = RectangleProps;
    if (has(mask, 15))
        p.L = in.s16();
    else
        inheritMember(p, q, &S::L);
    if (has(mask, 14))
        p.T = in.s16();
    else
        inheritMember(p, q, &S::T);
    if (has(mask, 13))
        p.W = in.u16();
    else
        inheritMember(p, q, &S::W);
    if (has(mask, 12))
        p.H = in.u16();
    else
        inheritMember(p, q, &S::H);
    if (has(mask, 11))
        p.FIC = in.colour();
    else
        inheritMember(p, q, &S::FIC);
    if (has(mask, 10))
        p.FRC = in.colour();
    else
        inheritMember(p, q, &S::FRC);
    if (has(mask, 9))
        p.FRS = in.u8();
    else
        inheritMember(p, q, &S::FRS);
    if (has(mask, 8))
        p.FRT = in.u8();
    else
        inheritMember(p, q, &S::FRT);
    if (has(mask, 7))
        p.ROW = in.u16();
    else
        inheritMember(p, q, &S::ROW);
    if (has(mask, 6))
        p.COL = in.u8();
    else
        inheritMember(p, q, &S::COL);
    if (has(mask, 0)) p.NAM = in.chunkedText();
}

}  // namespace zeno::form
