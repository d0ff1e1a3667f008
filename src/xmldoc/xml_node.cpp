/*
 * Implements TXmlNode: editing the child list, attribute access, typed reading and writing of
 * named children, Base64 values, and parsing and writing through XmlParser and XmlWriter. The
 * node's document_ pointer is the shared state: it supplies the output format, the write-defaults
 * flag, the size limit and the parse root that TreeDepth stops at. A node without a document
 * writes compact text, always writes defaults and reads with kDefaultMaxSize. Values stay in
 * encoded form; only the ValueAs and Read methods decode them.
 */
#include "xmldoc/xml_node.h"

#include <algorithm>

#include "platform/text_codec.h"
#include "xmldoc/xml_base64.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_error.h"
#include "xmldoc/xml_parser.h"
#include "xmldoc/xml_stream.h"
#include "xmldoc/xml_text.h"
#include "xmldoc/xml_writer.h"

ZENO_XMLDOC_BEGIN

namespace {

constexpr std::size_t kBase64LineLength = 76;

// The exact comparison is tried first and decides most lookups without the case-insensitive
// comparison.
bool sameName(std::string_view a, std::string_view b) {
    return a == b || text::equalsIgnoreCase(a, b);
}

// The stored value of a "name=value" attribute text; empty when it has no "=".
std::string_view storedValue(std::string_view pair) {
    const std::size_t equals = pair.find('=');
    // The value keeps its quotes and entity references. AttributeValue removes them with
    // DequoteXml and UnescapeXml.
    return equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
}

std::string_view storedName(std::string_view pair) {
    // Without "=", find yields npos, so the whole text is the name.
    return pair.substr(0, pair.find('='));
}

// The value is escaped and wrapped in double quotes, which is the same form that stored pairs
// keep.
std::string encodedPair(std::string_view name, std::string_view value) {
    std::string pair(name);
    pair += "=\"";
    pair += EscapeXml(value);
    pair += '"';
    return pair;
}

// Everything in the stream from its position on.
std::string readRest(TStream& stream, std::size_t maxSize) {
    std::string text;
    char chunk[64 * 1024];
    for (;;) {
        const std::size_t got = stream.Read(chunk, sizeof chunk);
        if (got == 0) break;
        text.append(chunk, got);
        if (text.size() > maxSize) {
            throw XmlFormatError(XmlMessageText(XmlMessage::TooLarge, std::to_string(maxSize)));
        }
    }
    return text;
}

}  // namespace

TXmlNode::TXmlNode(TXmlDocument* document) : document_(document) {}

TXmlNode::TXmlNode(TXmlDocument* document, std::string_view name) : TXmlNode(document) {
    SetName(name);
}

TXmlNode::TXmlNode(TXmlDocument* document, std::string_view name, std::string_view value)
    : TXmlNode(document, name) {
    SetValueAsString(value);
}

TXmlNode::TXmlNode(TXmlDocument* document, TXmlNodeKind kind) : document_(document), kind_(kind) {}

TXmlNode::~TXmlNode() = default;

// A node without a list gets one shared static empty list, so callers can iterate without a null
// check.
const TXmlNode::NodeList& TXmlNode::children() const {
    static const NodeList none;
    return children_ ? *children_ : none;
}

TXmlNode::NodeList& TXmlNode::childList() {
    if (!children_) children_ = std::make_unique<NodeList>();
    return *children_;
}

// The source is written before Clear, so assigning a node from itself or from its own subtree
// still reads the old text. The copy is parsed with this node's document and shares no memory with
// the source.
void TXmlNode::Assign(const TXmlNode& source) {
    std::string text;
    XmlWriter(text, false, nullptr).WriteNode(source, 0);
    Clear();
    ReadFromString(text);
}

void TXmlNode::SetName(std::string_view name) {
    // An unchanged name returns before the whitespace check. A rejected name leaves name_ as it
    // was.
    if (name == name_) return;
    if (ContainsXmlWhitespace(name)) {
        throw XmlError(XmlMessageText(XmlMessage::IllegalNodeName, name));
    }
    name_ = name;
}

// Counts parent links upward. For example, root -> a -> b gives b a depth of 2. The walk stops at
// a node whose parent is the document's parse root, so top-level nodes count as depth 0 while
// parsing too.
int TXmlNode::TreeDepth() const {
    int depth = 0;
    for (const TXmlNode* node = this; node->parent_ != nullptr; node = node->parent_) {
        if (node->document_ != nullptr && node->parent_ == node->document_->ParseRoot()) break;
        ++depth;
    }
    return depth;
}

#ifndef ZENO_XMLDOC_UPDATER
std::string TXmlNode::FullPath() const {
    // Recurses up to the node without a parent, so a root gives "/root" and its child gives
    // "/root/child".
    const std::string parentPath = parent_ != nullptr ? parent_->FullPath() : std::string();
    return parentPath + "/" + name_;
}

// Pre-order search: each child is matched by name or by FullPath before its subtree is searched,
// so an earlier branch wins over a later one. FullPath is rebuilt for every child visited.
TXmlNode* TXmlNode::FindNodeDeep(std::string_view text) const {
    for (const auto& child : children()) {
        if (sameName(child->name_, text) || text::equalsIgnoreCase(child->FullPath(), text)) {
            return child.get();
        }
        if (TXmlNode* found = child->FindNodeDeep(text)) return found;
    }
    return nullptr;
}
#endif

// --- value ---

std::string TXmlNode::ValueAsString() const {
    return UnescapeXml(value_);
}

void TXmlNode::SetValueAsString(std::string_view text) {
    value_ = EscapeXml(text);
}

// These four decode the value on each call and return def when the conversion yields nothing.
bool TXmlNode::ValueAsBoolDef(bool def) const {
    return XmlToBool(ValueAsString()).value_or(def);
}

XmlDateTime TXmlNode::ValueAsDateTimeDef(const XmlDateTime& def) const {
    return XmlToDateTime(ValueAsString()).value_or(def);
}

double TXmlNode::ValueAsFloatDef(double def) const {
    return XmlToFloat(ValueAsString()).value_or(def);
}

int TXmlNode::ValueAsIntegerDef(int def) const {
    return XmlToInteger(ValueAsString()).value_or(def);
}

// --- children ---

TXmlNode* TXmlNode::NodeByIndex(int index) const {
    // NodeCount is 0 when there is no list, so the check also guards the dereference of children_.
    if (index < 0 || index >= NodeCount()) return nullptr;
    return (*children_)[static_cast<std::size_t>(index)].get();
}

int TXmlNode::NodeAdd(std::unique_ptr<TXmlNode> node) {
    // A null node returns before the list is created.
    if (!node) return -1;
    // Only parent_ is set; the node keeps the document_ it was built with.
    node->parent_ = this;
    childList().push_back(std::move(node));
    return NodeCount() - 1;
}

TXmlNode* TXmlNode::NodeByName(std::string_view name) const {
    return NodeByIndex(NodeIndexByName(name));
}

int TXmlNode::NodeIndexByName(std::string_view name) const {
    return NodeIndexByNameFrom(name, 0);
}

int TXmlNode::NodeIndexByNameFrom(std::string_view name, int from) const {
    // A negative start is treated as 0.
    for (int i = std::max(from, 0); i < NodeCount(); ++i) {
        if (sameName((*children_)[static_cast<std::size_t>(i)]->name_, name)) return i;
    }
    return -1;
}

TXmlNode* TXmlNode::NodeNew(std::string_view name) {
    // The new child shares this node's document. A name with whitespace throws before anything is
    // added.
    auto node = std::make_unique<TXmlNode>(document_, name);
    TXmlNode* added = node.get();
    NodeAdd(std::move(node));
    return added;
}

TXmlNode* TXmlNode::NodeFindOrCreate(std::string_view name) {
    TXmlNode* node = NodeByName(name);
    return node != nullptr ? node : NodeNew(name);
}

void TXmlNode::NodeDelete(int index) {
    // An out-of-range index is ignored. Deleting frees the whole subtree and shifts later indices
    // down by one.
    if (index < 0 || index >= NodeCount()) return;
    children_->erase(children_->begin() + index);
}

std::unique_ptr<TXmlNode> TXmlNode::NodeExtract(TXmlNode* node) {
    if (node == nullptr || !children_) return nullptr;
    // Matches by address, not by name.
    const auto it = std::find_if(children_->begin(), children_->end(),
                                 [node](const auto& child) { return child.get() == node; });
    if (it == children_->end()) return nullptr;
    std::unique_ptr<TXmlNode> extracted = std::move(*it);
    children_->erase(it);
    // Cleared so that TreeDepth and FullPath treat the extracted node as a top node. Its document_
    // is kept.
    extracted->parent_ = nullptr;
    return extracted;
}

void TXmlNode::NodesClear() {
    // Frees the whole list, returning the node to the leaf state that has no allocation.
    children_.reset();
}

void TXmlNode::NodesExchange(int i, int j) {
    if (i < 0 || j < 0 || i >= NodeCount() || j >= NodeCount()) return;
    // Only ownership pointers are swapped; both children keep the same parent.
    std::swap((*children_)[static_cast<std::size_t>(i)], (*children_)[static_cast<std::size_t>(j)]);
}

// --- attributes ---

std::string TXmlNode::AttributeName(int index) const {
    return std::string(storedName(AttributePair(index)));
}

std::string TXmlNode::AttributeValue(int index) const {
    return UnescapeXml(DequoteXml(storedValue(AttributePair(index))));
}

int TXmlNode::AttributeIndexByName(std::string_view name) const {
    return attributes_.FindIf(
        [name](std::string_view pair) { return sameName(storedName(pair), name); });
}

std::string TXmlNode::AttributeByName(std::string_view name) const {
    const int index = AttributeIndexByName(name);
    return index < 0 ? std::string() : AttributeValue(index);
}

bool TXmlNode::HasAttribute(std::string_view name) const {
    return AttributeIndexByName(name) >= 0;
}

// No duplicate check is made. WriteAttributeString is the path that replaces an existing name.
void TXmlNode::AttributeAdd(std::string_view name, std::string_view value) {
    attributes_.Add(encodedPair(name, value));
}

void TXmlNode::AttributeValueSet(int index, std::string_view value) {
    // Keeps the stored name as written and re-encodes only the value.
    attributes_.Set(index, encodedPair(storedName(attributes_.At(index)), value));
}

std::string TXmlNode::AttributeText() const {
    std::string text;
    attributes_.ForEach([&text](std::string_view pair) {
        text += ' ';
        text += pair;
    });
    // For example, one attribute a="1" with no value and no children gives ` a="1"/`, which makes
    // the tag self-closing.
    if (value_.empty() && NodeCount() == 0) text += '/';
    return text;
}

int TXmlNode::ReadAttributeInteger(std::string_view name, int def) const {
    const int index = AttributeIndexByName(name);
    // A missing attribute and a value that is not an integer both give def.
    return index < 0 ? def : XmlToInteger(AttributeValue(index)).value_or(def);
}

void TXmlNode::WriteAttributeInteger(std::string_view name, int value) {
    WriteAttributeString(name, std::to_string(value));
}

void TXmlNode::WriteAttributeString(std::string_view name, std::string_view value) {
    const int index = AttributeIndexByName(name);
    if (index < 0) {
        AttributeAdd(name, value);
    } else {
        AttributeValueSet(index, value);
    }
}

// --- state ---

void TXmlNode::Clear() {
    name_.clear();
    value_.clear();
    attributes_.Clear();
    children_.reset();
}

// --- typed children ---

bool TXmlNode::ReadBool(std::string_view name, bool def) const {
    const TXmlNode* child = NodeByName(name);
    return child != nullptr ? child->ValueAsBoolDef(def) : def;
}

// Unlike ReadInteger, a present child whose text is not an integer throws XmlError with that text,
// for example "abc". Only a missing child returns def.
int TXmlNode::ReadColor(std::string_view name, int def) const {
    const TXmlNode* child = NodeByName(name);
    if (child == nullptr) return def;
    const std::string text = child->ValueAsString();
    const auto value = XmlToInteger(text);
    if (!value) throw XmlError(XmlMessageText(XmlMessage::InvalidInteger, text));
    return *value;
}

XmlDateTime TXmlNode::ReadDateTime(std::string_view name, const XmlDateTime& def) const {
    // An absent child reads as empty text through ReadString, so XmlToDateTime decides both that
    // case and a bad value, and def is used whenever it yields nothing.
    return XmlToDateTime(ReadString(name)).value_or(def);
}

double TXmlNode::ReadFloat(std::string_view name, double def) const {
    const TXmlNode* child = NodeByName(name);
    return child != nullptr ? child->ValueAsFloatDef(def) : def;
}

int TXmlNode::ReadInteger(std::string_view name, int def) const {
    const TXmlNode* child = NodeByName(name);
    return child != nullptr ? child->ValueAsIntegerDef(def) : def;
}

std::string TXmlNode::ReadString(std::string_view name, std::string_view def) const {
    const TXmlNode* child = NodeByName(name);
    return child != nullptr ? child->ValueAsString() : std::string(def);
}

template <typename T>
bool TXmlNode::skipDefault(const T& value, const T& def) const {
    // Skipping needs a document with write-defaults off. A node without a document always writes.
    return document_ != nullptr && !document_->WriteDefaults() && value == def;
}

void TXmlNode::WriteBool(std::string_view name, bool value, bool def) {
    if (skipDefault(value, def)) return;
    // Stored as "True" or "False"; the reading side decides through XmlToBool.
    NodeFindOrCreate(name)->SetValueAsString(value ? "True" : "False");
}

void TXmlNode::WriteColor(std::string_view name, int value, int def) {
    // Always eight hex digits. The default is compared with the integer before formatting.
    WriteHex(name, value, 8, def);
}

void TXmlNode::WriteDateTime(std::string_view name, const XmlDateTime& value,
                             const XmlDateTime& def) {
    if (skipDefault(value, def)) return;
    NodeFindOrCreate(name)->SetValueAsString(XmlFromDateTime(value));
}

void TXmlNode::WriteFloat(std::string_view name, double value, double def) {
    if (skipDefault(value, def)) return;
    NodeFindOrCreate(name)->SetValueAsString(XmlFromFloat(value));
}

void TXmlNode::WriteHex(std::string_view name, int value, int digits, int def) {
    if (skipDefault(value, def)) return;
    NodeFindOrCreate(name)->SetValueAsString(XmlFromHex(value, digits));
}

void TXmlNode::WriteInteger(std::string_view name, int value, int def) {
    if (skipDefault(value, def)) return;
    NodeFindOrCreate(name)->SetValueAsString(std::to_string(value));
}

void TXmlNode::WriteString(std::string_view name, std::string_view value, std::string_view def) {
    if (skipDefault(value, def)) return;
    NodeFindOrCreate(name)->SetValueAsString(value);
}

// --- Base64 ---

void TXmlNode::BufferRead(void* buffer, int count) const {
    // Whitespace is stripped first, so the line breaks and indentation of the readable format
    // never reach the decoder. A negative count is treated as 0.
    DecodeBase64(StripXmlWhitespace(value_), buffer, static_cast<std::size_t>(std::max(count, 0)));
}

// For example, at depth 2 and with 100 bytes, the encoding has 136 characters. It is stored as
// "\r\n" plus 4 spaces, 76 characters, the same break, 60 characters, and a final break plus 4
// spaces before the closing tag.
void TXmlNode::BufferWrite(const void* buffer, int count) {
    const std::string encoded = EncodeBase64(buffer, static_cast<std::size_t>(std::max(count, 0)));
    const bool readable = document_ != nullptr && document_->Format() == TXmlFormat::Readable;
    if (!readable) {
        value_ = encoded;
        return;
    }
    // In readable format every line of the encoding starts on a new line indented to this
    // node's depth, and the closing tag follows on a line of its own.
    const std::string lineStart =
        "\r\n" + std::string(static_cast<std::size_t>(TreeDepth()) * 2, ' ');
    value_.clear();
    for (std::size_t at = 0; at < encoded.size(); at += kBase64LineLength) {
        value_ += lineStart;
        // append clamps the count, so the last line takes whatever remains.
        value_.append(encoded, at, kBase64LineLength);
    }
    value_ += lineStart;
}

int TXmlNode::BufferLength() const {
    // The length is taken from the value with whitespace removed, so readable and compact storage
    // give the same result.
    return static_cast<int>(Base64Length(StripXmlWhitespace(value_)));
}

// --- reading and writing ---

void TXmlNode::ReadFromStream(TStream& stream) {
    // The size limit comes from the document, or kDefaultMaxSize without one.
    const std::string text =
        readRest(stream, document_ != nullptr ? document_->MaxSize() : kDefaultMaxSize);
    XmlParser parser(text, document_);
    parser.ReadNode(*this, 0);
    // Leave the stream just after the node.
    const std::size_t unread = text.size() - parser.Position();
    if (unread > 0) stream.Seek(-static_cast<std::int64_t>(unread), TSeekOrigin::Current);
}

void TXmlNode::ReadFromString(std::string_view text) {
    // Empty text returns before parsing and leaves the node as it is.
    if (text.empty()) return;
    XmlParser parser(text, document_);
    parser.ReadNode(*this, 0);
}

void TXmlNode::WriteToStream(TStream& stream) const {
    // Writes exactly the text WriteToString builds.
    stream.Write(WriteToString());
}

std::string TXmlNode::WriteToString() const {
    std::string text;
    const bool readable = document_ != nullptr && document_->Format() == TXmlFormat::Readable;
    // Indentation starts at this node's depth, so a subtree written alone lines up with its place
    // in the document. Readable output needs a document in Readable format.
    XmlWriter(text, readable, document_).WriteNode(*this, TreeDepth());
    return text;
}

ZENO_XMLDOC_END
