/*
 * Loads, holds and saves an XML document: the root node plus header values such as version,
 * encoding, stylesheet, top-level comments, format and unicode flag. Loading runs LoadFromFile,
 * then LoadFromStream, which wraps the bytes in TUtf8Stream, then ParseStream, then parseText.
 * parseText parses the top-level nodes under a temporary root and commits only after checking
 * them. Saving runs SaveToFile, then SaveToStream, which wraps the target in TUtf8Stream with the
 * unicode flag found at load, then WriteStream. WriteStream builds the header lines and has
 * XmlWriter append the root. loadXmlFile and loadXmlStream turn XmlError exceptions into a
 * ReadResult.
 */
#include "xmldoc/xml_document.h"

#include <algorithm>
#include <fstream>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "xmldoc/utf8_stream.h"
#include "xmldoc/xml_error.h"
#include "xmldoc/xml_parser.h"
#include "xmldoc/xml_stream.h"
#include "xmldoc/xml_text.h"
#include "xmldoc/xml_writer.h"

ZENO_XMLDOC_BEGIN

namespace {

[[noreturn]] void fail(XmlMessage message) {
    throw XmlFormatError(XmlMessageText(message));
}

[[noreturn]] void failTooLarge(std::size_t maxSize) {
    throw XmlFormatError(XmlMessageText(XmlMessage::TooLarge, std::to_string(maxSize)));
}

std::string pathText(const std::filesystem::path& path) {
    return text::fromUtf8(path.string()).bytes;
}

bool isElement(const TXmlNode& node) {
    return node.Kind() == TXmlNodeKind::Element || node.Kind() == TXmlNodeKind::EmptyElement;
}

// A comment is written as it was read. Only a text set by a caller can hold "-->", which would
// end the comment early; it is broken up so that the document stays well formed.
std::string commentText(std::string_view comment) {
    std::string text;
    text.reserve(comment.size());
    for (const char c : comment) {
        // For example, "a-->b" is written as "a-- >b".
        if (c == '>' && text.ends_with("--")) text += ' ';
        text += c;
    }
    return text;
}

// Everything from the stream position on, refusing more than maxSize bytes.
std::string readAll(TStream& stream, std::size_t maxSize) {
    std::string text;
    char chunk[64 * 1024];
    bool sized = false;
    for (;;) {
        const std::size_t got = stream.Read(chunk, sizeof chunk);
        if (got == 0) break;
        if (!sized) {
            // After the first read the size is known (the UTF-16 adapter has seen its mark).
            const std::int64_t remaining = stream.Size() - stream.Position();
            if (remaining > 0) {
                // The reservation is capped at maxSize + 1, so a large reported size allocates no
                // more than the check below would let through.
                text.reserve(
                    std::min<std::size_t>(static_cast<std::size_t>(remaining) + got, maxSize + 1));
            }
            sized = true;
        }
        text.append(chunk, got);
        // Checked after each chunk, so reading stops within one chunk of the limit.
        if (text.size() > maxSize) failTooLarge(maxSize);
    }
    return text;
}

}  // namespace

TXmlDocument::TXmlDocument() : root_(std::make_unique<TXmlNode>(this)) {
    ResetDefaults();
}

TXmlDocument::TXmlDocument(std::string_view rootName) : TXmlDocument() {
    root_->SetName(rootName);
}

TXmlDocument::~TXmlDocument() = default;

void TXmlDocument::ResetDefaults() {
    comments_.clear();
    stylesheet_.clear();
    // A fresh or cleared document writes version 1.0, windows-1250, compact, 8-bit.
    encoding_ = "windows-1250";
    unicode_ = false;
    version_ = "1.0";
    format_ = TXmlFormat::Compact;
    writeDefaults_ = true;
    binaryEncoding_ = TBinaryEncoding::Base64;
}

void TXmlDocument::Clear() {
    ResetDefaults();
    if (root_) root_->Clear();
}

void TXmlDocument::SetRoot(std::unique_ptr<TXmlNode> root) {
    if (root) root->parent_ = nullptr;
    root_ = std::move(root);
}

void TXmlDocument::CopyFrom(const TXmlDocument& source) {
    // The copy goes through text. Format, unicode flag and the other values reset by Clear are not
    // parsed back, so they stay at their defaults.
    if (&source == this) return;
    TMemoryStream copy;
    source.WriteStream(copy);
    Clear();
    copy.Seek(0, TSeekOrigin::Beginning);
    ParseStream(copy);
}

std::string TXmlDocument::HeaderLineBreak() const {
    return format_ == TXmlFormat::Readable ? "\r\n" : "\n";
}

void TXmlDocument::ParseStream(TStream& stream) {
    // A memory view is parsed in place without copying; the seek to the end leaves the stream
    // consumed, as readAll would.
    if (const std::optional<std::string_view> text = stream.MemoryView()) {
        if (text->size() > maxSize_) failTooLarge(maxSize_);
        parseText(*text);
        stream.Seek(0, TSeekOrigin::End);
        return;
    }
    parseText(readAll(stream, maxSize_));
}

void TXmlDocument::ReadFromString(std::string_view text) {
    if (text.size() > maxSize_) failTooLarge(maxSize_);
    parseText(text);
}

void TXmlDocument::parseText(std::string_view text) {
    auto parseRoot = std::make_unique<TXmlNode>(this);
    parseRoot_ = parseRoot.get();
    // parseRoot_ points at the temporary root only while parsing and is reset on every exit,
    // thrown exceptions included.
    struct ParseRootReset {
        TXmlNode*& parseRoot;
        ~ParseRootReset() { parseRoot = nullptr; }
    } reset{parseRoot_};

    if (OnProgress) OnProgress(*this, 0);
    XmlParser parser(text, this);
    while (!parser.AtEnd()) {
        auto node = std::make_unique<TXmlNode>(this);
        TXmlNode& added = *node;
        parseRoot->NodeAdd(std::move(node));
        parser.ReadNode(added, 0);
        // Only whitespace or stray text was met.
        if (added.Name().empty()) parseRoot->NodeDelete(parseRoot->NodeCount() - 1);
    }
    if (OnProgress) {
        // The size passed to the callback is clamped to INT32_MAX.
        OnProgress(*this, static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)));
    }

    // Everything is checked before anything of the document changes, so a failed parse leaves
    // the previous root and header values in place.
    TXmlNode* newRoot = nullptr;
    const TXmlNode* stylesheet = nullptr;
    std::vector<std::string> comments;
    for (const auto& node : parseRoot->children()) {
        // Detaching every top-level node leaves the extracted root without a parent.
        node->parent_ = nullptr;
        if (!isElement(*node)) continue;
        // Exactly one element may sit at the top level: a second gives MoreThanOneRoot, none gives
        // NoRoot.
        if (newRoot != nullptr) fail(XmlMessage::MoreThanOneRoot);
        newRoot = node.get();
    }
    if (newRoot == nullptr) fail(XmlMessage::NoRoot);
    for (const auto& node : parseRoot->children()) {
        switch (node->Kind()) {
            case TXmlNodeKind::Stylesheet:
                if (stylesheet != nullptr) fail(XmlMessage::MultipleStylesheets);
                stylesheet = node.get();
                break;
            case TXmlNodeKind::Comment:
                comments.push_back(node->Value());
                break;
            case TXmlNodeKind::CData:
                fail(XmlMessage::NoCDataInRoot);
            default:
                break;
        }
    }

    for (const auto& node : parseRoot->children()) {
        if (node->Kind() != TXmlNodeKind::Declaration) continue;
        // A missing attribute keeps the default set by Clear; with several declarations, the last
        // one wins.
        if (node->HasAttribute("version")) version_ = node->AttributeByName("version");
        if (node->HasAttribute("encoding")) encoding_ = node->AttributeByName("encoding");
    }
    if (stylesheet != nullptr) stylesheet_ = stylesheet->Value();
    comments_ = std::move(comments);
    // Only the root is kept; the rest of the temporary tree is destroyed with parseRoot.
    root_ = parseRoot->NodeExtract(newRoot);
}

void TXmlDocument::WriteStream(TStream& stream) const {
    if (!root_) fail(XmlMessage::RootNotDefined);
    const std::string lineBreak = HeaderLineBreak();
    std::string text;
    if (!version_.empty() || !encoding_.empty()) {
        text += "<?xml ";
        if (!version_.empty()) text += "version=\"" + EscapeXml(version_) + "\"";
        if (!encoding_.empty()) text += " encoding=\"" + EscapeXml(encoding_) + "\"";
        text += "?>" + lineBreak;
    }
    // The stylesheet text is written as stored, without escaping.
    if (!stylesheet_.empty()) text += "<?xml-stylesheet " + stylesheet_ + "?>" + lineBreak;
    for (const std::string& comment : comments_) {
        // Empty comments are left out.
        if (!comment.empty()) text += "<!--" + commentText(comment) + "-->" + lineBreak;
    }
    if (OnProgress) OnProgress(*this, 0);
    // The whole document is built in one string and written to the stream once.
    XmlWriter(text, format_ == TXmlFormat::Readable, this).WriteNode(*root_, 0);
    stream.Write(text);
    if (OnProgress) {
        OnProgress(*this, static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)));
    }
}

void TXmlDocument::LoadFromStream(TStream& stream) {
    Clear();
    TUtf8Stream adapter(&stream);
    // Passes the adapter's one-time loss signal on with the document.
    adapter.OnUnicodeLoss = [this] {
        if (OnUnicodeLoss) OnUnicodeLoss(*this);
    };
    ParseStream(adapter);
    // Read after the parse so that saving writes the same encoding; a throwing parse leaves the
    // false set by Clear.
    unicode_ = adapter.Unicode();
}

void TXmlDocument::LoadFromFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw XmlStreamError(XmlMessageText(XmlMessage::CannotOpenFile, pathText(path)));
    }
    // A UTF-16 file holds two bytes per character after its two-byte mark.
    const std::size_t maxBytes = maxSize_ * 2 + 2;
    std::string bytes;
    char chunk[64 * 1024];
    // gcount picks up the short final read that sets the failure flag.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (bytes.size() > maxBytes) failTooLarge(maxSize_);
    }
    if (file.bad()) {
        throw XmlStreamError(XmlMessageText(XmlMessage::CannotOpenFile, pathText(path)));
    }
    TMemoryStream stream(std::move(bytes));
    LoadFromStream(stream);
}

void TXmlDocument::SaveToStream(TStream& stream) const {
    TUtf8Stream adapter(&stream);
    adapter.SetUnicode(unicode_);
    WriteStream(adapter);
}

void TXmlDocument::SaveToFile(const std::filesystem::path& path) const {
    TMemoryStream stream;
    SaveToStream(stream);
    if (!files::writeFileAtomic(path, stream.Data())) {
        throw XmlStreamError(XmlMessageText(XmlMessage::CannotWriteFile, pathText(path)));
    }
}

std::string TXmlDocument::WriteToString() const {
    TMemoryStream stream;
    // Bypasses the UTF-16 adapter, so the string is always 8-bit, whatever unicode_ says.
    WriteStream(stream);
    return stream.TakeData();
}

namespace {

template <class Load>
ReadResult caught(Load load) {
    try {
        load();
        return ReadResult::success();
    } catch (const XmlError& e) {
        return ReadResult::failure(e.what());
    }
}

}  // namespace

ReadResult loadXmlFile(TXmlDocument& document, const std::filesystem::path& path) {
    return caught([&] { document.LoadFromFile(path); });
}

ReadResult loadXmlStream(TXmlDocument& document, TStream& stream) {
    return caught([&] { document.LoadFromStream(stream); });
}

ZENO_XMLDOC_END
