// Builds a form from the parts of a template: the header values, the text body or the record
// body, then the indexing. Shared by the template reader and the readable template source.
//
// Limits against hostile templates: at most 65,536 elements of each kind (identifiers are
// 16-bit) and at most 64 MiB of property text in all (inheritance copies a text into every
// following element of its kind). A template beyond them is damaged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "form/form_model.h"
#include "form/template_bytes.h"
#include "form/template_header.h"

namespace zeno::form {

class TemplateLoader {
  public:
    static constexpr std::size_t kMaxElementsPerKind = 65536;
    // The texts of all elements together, inherited copies counted: a few kilobytes compressed
    // can inherit one long text into thousands of elements, and every copy is painted.
    static constexpr std::size_t kMaxTextBytes = 8u * 1024 * 1024;

    // The form must be empty and Loading set.
    explicit TemplateLoader(TNY& form) : form_(form) {}

    // Form-level data from the header and one common item per list entry (positions 0..55).
    void applyHeader(const TNYRec& record, std::span<const std::uint16_t> commonItems);
    // Lines of NAME=value, one group per element, each group opened by ":" and a kind letter.
    void readTextBody(std::string_view text);
    // Page groups of binary records, from the reader's position.
    void readRecordBody(ByteReader& in);
    // The indexing after the body.
    void finish() { form_.indexAfterLoad(); }

  private:
    struct TextBodyState;
    void startElement(char kind, TextBodyState& state);
    void endElement(TElement& element);

    void readPage(ByteReader& in, TPG& page);
    void readBlock(ByteReader& in, TBL& block);
    void readField(ByteReader& in, TDE& field);
    void readText(ByteReader& in, TTE& text);
    void readPicture(ByteReader& in, TPI& picture);
    void readRectangle(ByteReader& in, TSU& rectangle);
    std::uint16_t nextIdentifier(ElementKind kind);

    // Copies every template property from the previous element of the kind, except _ID, _OID
    // and _ORD.
    static void inherit(TPG& page, const TPG* previous);
    static void inherit(TBL& block, const TBL* previous);
    static void inherit(TDE& field, const TDE* previous);
    static void inherit(TTE& text, const TTE* previous);
    static void inherit(TPI& picture, const TPI* previous);
    static void inherit(TSU& rectangle, const TSU* previous);

    // Counts an element against the limits; throws TemplateError beyond them.
    void count(ElementKind kind);
    void account(const TElement& element);

    TNY& form_;
    TPG* previousPage_ = nullptr;
    TBL* previousBlock_ = nullptr;
    TDE* previousField_ = nullptr;
    TTE* previousText_ = nullptr;
    TPI* previousPicture_ = nullptr;
    TSU* previousRectangle_ = nullptr;
    std::array<std::size_t, 7> counts_{};
    std::size_t textBytes_ = 0;
};

}  // namespace zeno::form
