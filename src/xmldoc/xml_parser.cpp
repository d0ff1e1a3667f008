/*
 * Reads XML nodes one at a time from text held in memory. ReadNode uses the opener table to
 * classify the markup at a "<". A start tag is split into a name and attribute texts, while a
 * comment, CDATA or other markup keeps its raw body. Elements recurse through readElementContent,
 * which adds and reads children until the matching close tag, with depth counting the nesting.
 * Each node read gets a new-node event before its content and a loaded event afterwards, also when
 * an XmlFormatError is thrown. splitStartTag reuses the parser's token buffers from tag to tag.
 */
#include "xmldoc/xml_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/text_codec.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_error.h"
#include "xmldoc/xml_node.h"
#include "xmldoc/xml_text.h"

ZENO_XMLDOC_BEGIN

namespace {

// Formats the message with its argument and throws it, so a call can end any branch without a
// return.
[[noreturn]] void fail(XmlMessage message, std::string_view argument = {}) {
    throw XmlFormatError(XmlMessageText(message, argument));
}

// Where the last line end (CR LF, CR or LF) of the text begins; 0 when it has none.
std::size_t lastLineEnd(std::string_view text) {
    // Example: "a\r\nb" finds the LF at 2, which follows a CR, so the result is 1. "ab" gives 0.
    const std::size_t at = text.find_last_of("\r\n");
    if (at == std::string_view::npos) return 0;
    if (text[at] == '\n' && at > 0 && text[at - 1] == '\r') return at - 1;
    return at;
}

bool containsLineEnd(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool sameName(std::string_view a, std::string_view b) {
    // The exact comparison comes first, so the common case never reaches the case-insensitive one.
    return a == b || text::equalsIgnoreCase(a, b);
}

// The longest opener is 16 bytes; detection never looks further than one byte past it.
constexpr std::size_t kDetectionWindow = 17;

}  // namespace

void XmlParser::skipWhitespace() {
    while (pos_ < text_.size() && IsXmlWhitespace(text_[pos_])) ++pos_;
}

std::string_view XmlParser::readUpTo(std::string_view closer) {
    const std::size_t start = pos_;
    std::size_t at = std::string_view::npos;
    // A one-byte closer such as ">" is found with memchr, and a longer one with find.
    if (closer.size() == 1) {
        const void* found = std::memchr(text_.data() + pos_, closer[0], text_.size() - pos_);
        if (found != nullptr)
            at = static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
    } else {
        at = text_.find(closer, pos_);
    }
    // A missing closer raises no error here: an unterminated comment takes the whole rest of the
    // text and leaves the parser at the end.
    if (at == std::string_view::npos) {
        pos_ = text_.size();
        return text_.substr(start);
    }
    pos_ = at + closer.size();
    return text_.substr(start, at - start);
}

void XmlParser::nodeNew(TXmlNode& node) const {
    // Events are sent only when there is a document and it has that handler set.
    if (document_ != nullptr && document_->OnNodeNew) document_->OnNodeNew(*document_, node);
}

void XmlParser::nodeLoaded(TXmlNode& node) const {
    if (document_ == nullptr) return;
    if (document_->OnNodeLoaded) document_->OnNodeLoaded(*document_, node);
    // Progress is the byte position reached, clamped to INT32_MAX because the handler takes a
    // 32-bit value.
    if (document_->OnProgress) {
        document_->OnProgress(*document_,
                              static_cast<std::int32_t>(std::min<std::size_t>(pos_, INT32_MAX)));
    }
}

void XmlParser::ReadNode(TXmlNode& node, int depth) {
    skipWhitespace();
    if (AtEnd()) return;
    if (text_[pos_] != '<') {
        ++pos_;  // stray text: consumed, the node stays as it was
        return;
    }
    // substr clamps at the end of the text, so fewer than 17 bytes may be passed near the end.
    const TTagType& tag = kTagTypes[DetectTagType(text_.substr(pos_, kDetectionWindow))];
    // For a plain element only the "<" is skipped, so the body begins with the name.
    pos_ += tag.opener.size();
    try {
        switch (tag.kind) {
            case TXmlNodeKind::Element:
            case TXmlNodeKind::Declaration:
            case TXmlNodeKind::Stylesheet: {
                std::string_view body = readUpTo(tag.closer);
                TXmlNodeKind kind = tag.kind;
                // "<a/>" and "<a />" give the bodies "a/" and "a /", which become an EmptyElement
                // with the body "a" or "a ".
                if (kind == TXmlNodeKind::Element && !body.empty() && body.back() == '/') {
                    body.remove_suffix(1);
                    kind = TXmlNodeKind::EmptyElement;
                }
                node.kind_ = kind;
                // This may throw for a missing element name, before nodeNew has run.
                splitStartTag(node, body);
                nodeNew(node);
                // Only a non-empty element has content and a close tag; declarations, stylesheets
                // and empty elements end at their closer.
                if (kind == TXmlNodeKind::Element) readElementContent(node, depth);
                break;
            }
            default:
                // Covers comments, CDATA, other markup and a stray "</a>". The last becomes a
                // ClosingTag named "Unknown" with the value "a".
                node.kind_ = tag.kind;
                node.name_ = tag.kind == TXmlNodeKind::CData     ? "CData"
                             : tag.kind == TXmlNodeKind::Comment ? "Comment"
                                                                 : "Unknown";
                node.processingInstruction_ = tag.kind == TXmlNodeKind::Other && tag.opener == "<?";
                nodeNew(node);
                // The value is the raw text between opener and closer: "<!-- hi -->" gives " hi ".
                node.value_ = readUpTo(tag.closer);
                break;
        }
    } catch (...) {
        // Sent before rethrowing, so every node that was started also gets its loaded event. After
        // a failure in splitStartTag, this event has no nodeNew before it.
        nodeLoaded(node);
        throw;
    }
    nodeLoaded(node);
}

void XmlParser::readElementContent(TXmlNode& node, int depth) {
    // textStart is just past the ">" of the start tag.
    const std::size_t textStart = pos_;
    std::size_t textEnd = std::string_view::npos;  // end of the text before the first child
    std::size_t closeAt = 0;
    bool lineEndAfterChild = false;
    for (;;) {
        const std::size_t segmentStart = pos_;
        const void* found = std::memchr(text_.data() + pos_, '<', text_.size() - pos_);
        // No "<" left means the close tag never came.
        if (found == nullptr) fail(XmlMessage::MissingCloseTag, node.name_);
        const auto lt = static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
        pos_ = lt + 1;
        // Whitespace between "<" and "/" is allowed, so "< /a>" also closes the element.
        skipWhitespace();
        if (AtEnd()) fail(XmlMessage::MissingDataAfterLt, node.name_);
        if (text_[pos_] == '/') {
            ++pos_;
            // Remembered so that an element without children can take all the text up to its close
            // tag as its value.
            closeAt = lt;
            // Text after the last child is not kept; whether it ends a line decides below how
            // the text before the first child is cut.
            if (textEnd != std::string_view::npos) {
                lineEndAfterChild = containsLineEnd(text_.substr(segmentStart, lt - segmentStart));
            }
            break;
        }
        // Only the first child's "<" ends the leading text, and later text between children is
        // skipped.
        if (textEnd == std::string_view::npos) textEnd = lt;
        // The child would sit at depth + 1; that level may not reach kMaxNestingDepth.
        if (depth + 1 >= kMaxNestingDepth) fail(XmlMessage::NestedTooDeeply, node.name_);
        // Rewinds to the "<", because ReadNode must see the whole opener that skipWhitespace moved
        // past.
        pos_ = lt;
        // The child shares the parent's document and is added before it is read, so it is already
        // in the tree when its events fire.
        auto child = std::make_unique<TXmlNode>(node.document_);
        TXmlNode& added = *child;
        node.NodeAdd(std::move(child));
        ReadNode(added, depth + 1);
    }

    const void* gt = std::memchr(text_.data() + pos_, '>', text_.size() - pos_);
    if (gt == nullptr) fail(XmlMessage::MissingGtInCloseTag, node.name_);
    const auto gtAt = static_cast<std::size_t>(static_cast<const char*>(gt) - text_.data());
    // The name is trimmed, so "</a >" closes "a". The case-insensitive sameName also accepts
    // "</A>".
    const std::string_view closingName = TrimXmlWhitespace(text_.substr(pos_, gtAt - pos_));
    pos_ = gtAt + 1;
    if (!sameName(closingName, node.name_)) fail(XmlMessage::IncorrectCloseTag, node.name_);

    if (textEnd == std::string_view::npos) {
        // No children: the value is everything between the tags, whitespace included. "<a> x </a>"
        // gives " x ".
        node.value_.assign(text_.substr(textStart, closeAt - textStart));
    } else {
        // Example: "<a>hi\n  <b/>\n</a>" keeps "hi\n  ", and the line end after <b/> cuts it to
        // "hi". "<a>hi <b/></a>" keeps "hi ".
        std::string_view text = text_.substr(textStart, textEnd - textStart);
        // A line end after the last child means a readable layout: the line break and
        // indentation in front of the first child are not part of the value.
        if (lineEndAfterChild) text = text.substr(0, lastLineEnd(text));
        node.value_.assign(text);
    }
}

void XmlParser::splitStartTag(TXmlNode& node, std::string_view body) {
    body = TrimXmlWhitespace(body);
    // Tokens are separated by whitespace outside quotes; a quoted stretch keeps its whitespace.
    tokens_.clear();
    std::size_t i = 0;
    while (i < body.size()) {
        while (i < body.size() && IsXmlWhitespace(body[i])) ++i;
        if (i >= body.size()) break;
        const std::size_t start = i;
        // Holds the open quote character. An unclosed quote runs the token to the end of the body.
        char quote = 0;
        for (; i < body.size(); ++i) {
            const char c = body[i];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (IsXmlQuote(c)) {
                quote = c;
            } else if (IsXmlWhitespace(c)) {
                break;
            }
        }
        tokens_.push_back(body.substr(start, i - start));
    }

    const bool element =
        node.kind_ == TXmlNodeKind::Element || node.kind_ == TXmlNodeKind::EmptyElement;
    // "<>" and "< >" fail. Declarations and stylesheets may have an empty body.
    if (element && tokens_.empty()) fail(XmlMessage::MissingElementName);
    // The body here follows "<?xml" or "<?xml-stylesheet", so all its tokens are attributes. A
    // stylesheet also keeps its whole trimmed body as its value.
    if (node.kind_ == TXmlNodeKind::Declaration) node.name_ = "xml";
    if (node.kind_ == TXmlNodeKind::Stylesheet) {
        node.name_ = "xml-stylesheet";
        node.value_.assign(body);
    }

    // A token that begins with "=" or a quote joins the one before it: `a = "x y"` and
    // `a="x y"` both give the single token `a="x y"`. Joined texts are collected in joined_,
    // single tokens are used where they stand.
    groups_.clear();
    joined_.clear();
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
        // Tokens are never empty, since each begins at a non-whitespace byte, so [0] exists. The
        // first token can never join a previous one.
        const char first = tokens_[k][0];
        if (k > 0 && (first == '=' || IsXmlQuote(first))) {
            groups_.back().second = k;
        } else {
            groups_.emplace_back(k, k);
        }
    }
    // All of joined_ is built before any view into it is taken, because appending could reallocate
    // it and leave earlier views dangling.
    for (const auto& [first, last] : groups_) {
        if (first == last) continue;
        for (std::size_t k = first; k <= last; ++k) joined_.append(tokens_[k]);
    }
    texts_.clear();
    std::size_t joinedAt = 0;
    // Walks the groups in the same order as the append loop, slicing joined_ by each group's
    // summed token length.
    for (const auto& [first, last] : groups_) {
        if (first == last) {
            texts_.push_back(tokens_[first]);
            continue;
        }
        std::size_t length = 0;
        for (std::size_t k = first; k <= last; ++k) length += tokens_[k].size();
        texts_.push_back(std::string_view(joined_).substr(joinedAt, length));
        joinedAt += length;
    }

    // For elements, texts_ is non-empty after the check above, so front() and subspan(1) are
    // valid.
    std::span<const std::string_view> attributes(texts_);
    if (element) {
        node.name_.assign(texts_.front());
        attributes = attributes.subspan(1);
    }
    node.attributes_.Append(attributes);
}

ZENO_XMLDOC_END
