/*
 * Loads a template into a TNY form: loadTemplateFile reads the file and hands its bytes to
 * loadTemplate. That reads the header and gives it to a TemplateLoader through applyHeader, then
 * feeds it either the unpacked text body or the binary record body, and finally calls finish for
 * the indexing. The loader creates elements in reading order. Each element copies its properties
 * from the previous element of its kind before its own lines apply, and those previous elements
 * are remembered across the whole body. Every element is counted against per-kind and total-text
 * limits, and a TemplateError anywhere empties the form and becomes a not-ok result.
 */
#include "form/template_reader.h"

#include <algorithm>

#include "form/common_items.h"
#include "form/element_properties.h"
#include "form/template_header.h"
#include "form/template_loader.h"
#include "platform/bzip2.h"
#include "platform/files.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

std::string tooLargeMessage() {
    return text::W("A nyomtatványsablon sérült: túl sok elemet vagy szöveget tartalmaz.");
}

// Maps an element kind to its counter slot by the kind's letter, so 'P' is 0, 'D' is 2 and 'A'
// (common items) is 6, matching the seven counters of counts_.
std::size_t kindSlot(ElementKind kind) {
    constexpr std::string_view kinds = "PBDTISA";
    return kinds.find(static_cast<char>(kind));
}

// Moves a user string from slot from to slot to and empties the source. An empty source leaves the
// destination as it is, so a value already there, whether inherited or set by its own line, is
// kept.
void moveUserString(UserStrings& strings, std::size_t from, std::size_t to) {
    if (strings.get(from).empty()) return;
    strings.set(to, strings.get(from));
    strings.set(from, {});
}

}  // namespace

// --- Limits ---

void TemplateLoader::count(ElementKind kind) {
    // Counting happens before the element is added, so the 65,536th element of a kind is kept and
    // the 65,537th throws before it exists.
    if (++counts_[kindSlot(kind)] > kMaxElementsPerKind) throw TemplateError(tooLargeMessage());
}

void TemplateLoader::account(const TElement& element) {
    // The running total is taken at endElement, after inheritance and the element's own lines, so
    // inherited copies count too. The template is refused as soon as the total passes
    // kMaxTextBytes.
    textBytes_ += element.textBytes();
    if (textBytes_ > kMaxTextBytes) throw TemplateError(tooLargeMessage());
}

// --- Header ---

void TemplateLoader::applyHeader(const TNYRec& record, std::span<const std::uint16_t> commonItems) {
    form_.FormId = record.FormId;
    form_.FormVersion = record.FormVersion;
    // An unparseable number, or one outside int such as 4294967296, becomes -1.
    const auto number = num::parseInt(record.TemplateNumber);
    form_.TemplateNumber =
        number && *number >= INT32_MIN && *number <= INT32_MAX ? static_cast<int>(*number) : -1;
    form_.HeaderWord = record.HeaderWord;
    form_.NextDataId = record.NextDataId;
    // A remark with the submission prefix carries only the class: the one character after the
    // prefix becomes SubmissionClass (empty when the remark is the prefix alone), and the plain
    // remark is cleared.
    if (record.Remark.starts_with(kSubmissionPrefix)) {
        form_.FormRemark.clear();
        form_.SubmissionClass = record.Remark.substr(kSubmissionPrefix.size(), 1);
    } else {
        form_.FormRemark = record.Remark;
        form_.SubmissionClass.clear();
    }
    // Entries past the known positions are ignored. Each used position becomes a common item named
    // from the fixed table at that index, with the list value as its DataEdit. These items count
    // against the same limit as ':A' elements of a text body.
    const std::size_t known = std::min(commonItems.size(), kCommonItemCount);
    for (std::size_t i = 0; i < known; ++i) {
        if (commonItems[i] == kNoCommonItem) continue;  // a position the form does not use
        count(ElementKind::CommonItem);
        TAD& item = form_.addCommonItem();
        item.props_.Name = commonItemAt(i).name;
        item.props_.Category = commonItemAt(i).category;
        item.props_.DataEdit = commonItems[i];
        item.props_.Capability = true;
    }
}

// --- Inheritance ---

void TemplateLoader::inherit(TPG& page, const TPG* previous) {
    // Inheritance runs right after the element is added and before its property lines, so its own
    // lines override what it copied. The first element of a kind has nothing to copy.
    if (previous == nullptr) return;
    const std::uint16_t id = page.props_.ID;
    page.props_ = previous->props_;
    page.props_.ID = id;
    page.applySize();
}

void TemplateLoader::inherit(TBL& block, const TBL* previous) {
    if (previous == nullptr) return;
    // A block keeps its identifier and owner page; everything else comes from the previous block,
    // which may belong to an earlier page.
    const std::uint16_t id = block.props_.ID;
    const std::uint16_t owner = block.props_.OID;
    block.props_ = previous->props_;
    block.props_.ID = id;
    block.props_.OID = owner;
}

void TemplateLoader::inherit(TDE& field, const TDE* previous) {
    if (previous == nullptr) return;
    const std::uint16_t owner = field.props_.OID;
    const std::uint16_t order = field.props_.ORD;
    field.props_ = previous->props_;  // _DID is inherited, and with it _ID, which is the same
    field.props_.OID = owner;
    field.props_.ORD = order;
}

void TemplateLoader::inherit(TTE& text, const TTE* previous) {
    if (previous == nullptr) return;
    const std::uint16_t id = text.props_.ID;
    const std::uint16_t owner = text.props_.OID;
    text.props_ = previous->props_;
    text.props_.ID = id;
    text.props_.OID = owner;
}

void TemplateLoader::inherit(TPI& picture, const TPI* previous) {
    if (previous == nullptr) return;
    const std::uint16_t id = picture.props_.ID;
    const std::uint16_t owner = picture.props_.OID;
    picture.props_ = previous->props_;
    picture.props_.ID = id;
    picture.props_.OID = owner;
}

void TemplateLoader::inherit(TSU& rectangle, const TSU* previous) {
    if (previous == nullptr) return;
    const std::uint16_t id = rectangle.props_.ID;
    const std::uint16_t owner = rectangle.props_.OID;
    rectangle.props_ = previous->props_;
    rectangle.props_.ID = id;
    rectangle.props_.OID = owner;
}

// --- Text body ---

struct TemplateLoader::TextBodyState {
    // The page and block that new elements are added to. Both stay null until the first ':P', so
    // blocks and block children before any page are skipped.
    TPG* page = nullptr;
    TBL* block = nullptr;
    TElement* element = nullptr;  // the element the property lines apply to; null: skip them
    // The letter of the previous group, valid or not, used to tell a page's base block from a new
    // block.
    char lastKind = 0;
};

void TemplateLoader::startElement(char kind, TextBodyState& state) {
    // Clearing first means a kind skipped below leaves no element, so its property lines are read
    // past instead of landing on the previous element.
    state.element = nullptr;
    switch (kind) {
        case 'P': {
            count(ElementKind::Page);
            TPG& page = form_.addPage();
            inherit(page, previousPage_);
            state.page = &page;
            // The page's base block becomes the current block, so elements right after ':P' belong
            // to it.
            state.block = &page.BaseBlock();
            state.element = &page;
            break;
        }
        case 'B': {
            if (state.page == nullptr) break;
            TBL* block = &state.page->BaseBlock();
            // A ':B' directly after ':P' describes that page's base block, which already exists
            // and is not counted. Any other ':B' adds a new block to the current page, so ':P',
            // ':B', ':D', ':B' gives the base block, a field in it, then a second block.
            if (state.lastKind != 'P') {
                count(ElementKind::Block);
                block = &form_.addBlock(*state.page);
            }
            // The base block also takes the previous block's properties, possibly those of the
            // last block on the page before.
            inherit(*block, previousBlock_);
            state.block = block;
            state.element = block;
            break;
        }
        case 'D':
            // Fields, texts, pictures and rectangles need a current block; without one the group
            // and its lines are skipped.
            if (state.block == nullptr) break;
            count(ElementKind::Field);
            state.element = &form_.addField(*state.block);
            inherit(static_cast<TDE&>(*state.element), previousField_);
            break;
        case 'T':
            if (state.block == nullptr) break;
            count(ElementKind::Text);
            state.element = &form_.addText(*state.block);
            inherit(static_cast<TTE&>(*state.element), previousText_);
            break;
        case 'I':
            if (state.block == nullptr) break;
            count(ElementKind::Picture);
            state.element = &form_.addPicture(*state.block);
            inherit(static_cast<TPI&>(*state.element), previousPicture_);
            break;
        case 'S':
            if (state.block == nullptr) break;
            count(ElementKind::Rectangle);
            state.element = &form_.addRectangle(*state.block);
            inherit(static_cast<TSU&>(*state.element), previousRectangle_);
            break;
        // Common items belong to no page and copy nothing from earlier items.
        case 'A':
            count(ElementKind::CommonItem);
            state.element = &form_.addCommonItem();
            break;
        default:
            break;  // unknown kinds are skipped with their lines
    }
    // Recorded even for a skipped or unknown letter, so ':P', ':X', ':B' adds a new block instead
    // of describing the base block.
    state.lastKind = kind;
}

// Finishes an element once all its lines are read. It moves each unnumbered user string into its
// numbered slot and registers the identifier. It then makes the element the inheritance source for
// the next one of its kind, which therefore copies this element's final values.
void TemplateLoader::endElement(TElement& element) {
    switch (element.kind()) {
        case ElementKind::Page: {
            auto& page = static_cast<TPG&>(element);
            moveUserString(page.props_.USR, 0, 1);  // __PGUSR → __PGUSR0
            form_.idSet(ElementKind::Page).add(page.props_.ID);
            previousPage_ = &page;
            break;
        }
        case ElementKind::Block: {
            auto& block = static_cast<TBL&>(element);
            moveUserString(block.props_.USR, 0, 1);  // __BLUSR → __BLUSR0
            block.Color = block.props_.FIC;
            form_.idSet(ElementKind::Block).add(block.props_.ID);
            previousBlock_ = &block;
            break;
        }
        case ElementKind::Field: {
            auto& field = static_cast<TDE&>(element);
            // Slots 0 to 2 move to 3 to 5; the ranges do not overlap, so the order of the moves
            // does not matter.
            for (std::size_t slot = 0; slot < 3; ++slot) {
                moveUserString(field.props_.USR, slot, slot + 3);  // __DEUSR0 → __DEUSR00 ...
            }
            // When both FPF and LPF are set, FPF wins and LPF is cleared.
            if (field.props_.FPF) field.props_.LPF = false;
            field.recomputeWidth();
            // Fields are registered by _DID rather than _ID.
            form_.idSet(ElementKind::Field).add(field.props_.DID);
            previousField_ = &field;
            break;
        }
        case ElementKind::Text: {
            auto& text = static_cast<TTE&>(element);
            moveUserString(text.props_.USR, 0, 1);  // __TEUSR → __TEUSR00
            form_.idSet(ElementKind::Text).add(text.props_.ID);
            previousText_ = &text;
            break;
        }
        case ElementKind::Picture:
            form_.idSet(ElementKind::Picture).add(element.id());
            previousPicture_ = &static_cast<TPI&>(element);
            break;
        case ElementKind::Rectangle:
            form_.idSet(ElementKind::Rectangle).add(element.id());
            previousRectangle_ = &static_cast<TSU&>(element);
            break;
        case ElementKind::CommonItem:
            break;
    }
    // Common items are named and added to the text total like every other element.
    form_.addName(element);
    account(element);
}

void TemplateLoader::readTextBody(std::string_view text) {
    TextBodyState state;
    const auto handle = [&](std::string_view line) {
        // Blank lines, including the one between LF and CR in an LF-CR pair, are ignored.
        if (line.empty()) return;
        if (line.front() == ':') {
            if (state.element != nullptr) endElement(*state.element);
            // A bare ':' gives the letter '\0', which no case matches, so its group is skipped.
            startElement(line.size() > 1 ? line[1] : '\0', state);
            return;
        }
        if (state.element == nullptr) return;
        const std::size_t equals = line.find('=');
        // Lines without '=' and names the kind does not know are ignored. The value is everything
        // after the first '=', so it may itself contain '='.
        if (equals == std::string_view::npos) return;
        if (const PropertyInfo* property =
                findTemplateProperty(state.element->kind(), line.substr(0, equals))) {
            setPropertyText(*property, *state.element, line.substr(equals + 1));
        }
    };
    const char* const end = text.data() + text.size();
    for (const char* line = text.data(); line < end;) {
        const char* stop = line;
        while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
        handle(std::string_view(line, static_cast<std::size_t>(stop - line)));
        // Lines end at CR, LF or CRLF, and a CRLF pair is stepped over as one break. The stop + 1
        // check keeps the read of stop[1] inside the text.
        line = stop + (stop + 1 < end && stop[0] == '\r' && stop[1] == '\n' ? 2 : 1);
    }
    // The closing ':' ends the last element through endElement; the empty '\0' group it opens adds
    // nothing.
    handle(":");
}

// --- Loading ---

TemplateReadResult loadTemplate(TNY& form, std::string_view bytes) {
    // Loading stays set for the whole call, including the early return for empty bytes.
    LoadingScope loading(form);
    // Anything already in the form is cleared first, so an empty or failed load never mixes with
    // an earlier form.
    if (!form.Empty() || !form.pages().empty() || !form.CommonItems().empty()) form.Clear();
    TemplateReadResult result;
    result.ok = true;
    // Empty bytes give ok with no marker, no message and an empty form.
    if (bytes.empty()) return result;
    try {
        ByteReader in(bytes);
        const TemplateHeader header = readTemplateHeader(in);
        TemplateLoader loader(form);
        loader.applyHeader(header.record, header.commonItems);
        // A bzip2 stream begins with 'B', so such a body is unpacked as the text body; anything
        // else is read as binary records from the reader's current position.
        if (in.peek() == 'B') {
            int code = 0;
            // Unpacking stops at kMaxTemplateBody. On failure the library's code is put into the
            // message.
            const auto body = bzip2::decompress(bytes.substr(header.bodyOffset), kMaxTemplateBody,
                                                nullptr, &code);
            if (!body) throw TemplateError("error " + num::formatInt(code));
            loader.readTextBody(*body);
        } else {
            loader.readRecordBody(in);
        }
        loader.finish();
        result.beganWithN = header.marker;
        return result;
    } catch (const TemplateError& e) {
        form.Clear();
        result.ok = false;
        result.message = e.what();
        return result;
    }
}

TemplateReadResult loadTemplateFile(TNY& form, const std::filesystem::path& file) {
    LoadingScope loading(form);
    TemplateReadResult result;
    std::error_code ec;
    // The error_code overload keeps a bad path from throwing; anything that is not a regular file
    // is treated as missing.
    if (std::filesystem::is_regular_file(file, ec)) {
        if (const auto bytes = files::readFile(file); bytes.ok) {
            result = loadTemplate(form, bytes.value);
            if (result.ok) {
                // The extension is dropped, so "forms/0608A.bev" gives "forms/0608A".
                form.TemplatePath =
                    files::textFromPath(std::filesystem::path(file).replace_extension());
            }
        } else {
            // A read failure empties the form and passes the file layer's message on.
            form.Clear();
            result.message = bytes.message;
        }
    } else if (!form.Empty()) {
        form.Clear();
    }
    // Raised after every outcome above, including a missing file.
    if (form.OnLoadFromFile) form.OnLoadFromFile(form);
    return result;
}

}  // namespace zeno::form
