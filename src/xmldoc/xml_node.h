// TXmlNode: one node of an XML tree. Names, values and attributes are Windows-1250 texts.
//
// The value is kept in encoded form (as it stands in the file, with its entity references);
// ValueAsString decodes and encodes it. Attributes are kept as the "name=value" texts they were
// written as, quotes and references included. A node owns its children.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xmldoc/xml_attributes.h"
#include "xmldoc/xml_namespace.h"
#include "xmldoc/xml_tag_type.h"
#include "xmldoc/xml_values.h"

ZENO_XMLDOC_BEGIN

class TStream;
class TXmlDocument;
class XmlParser;
class XmlWriter;

class TXmlNode final {
  public:
    explicit TXmlNode(TXmlDocument* document = nullptr);
    TXmlNode(TXmlDocument* document, std::string_view name);
    TXmlNode(TXmlDocument* document, std::string_view name, std::string_view value);
    TXmlNode(TXmlDocument* document, TXmlNodeKind kind);
    ~TXmlNode();
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    // Clears this node and parses into it the compact text of `source`.
    void Assign(const TXmlNode& source);

    // --- identity ---
    TXmlNodeKind Kind() const { return kind_; }
    void SetKind(TXmlNodeKind kind) { kind_ = kind; }
    const std::string& Name() const { return name_; }
    // XmlError (general kind) when the name contains whitespace.
    void SetName(std::string_view name);
    TXmlNode* Parent() const { return parent_; }
    TXmlDocument* Document() const { return document_; }
    // 0 for a node without parent (or at the top level of a document being parsed).
    int TreeDepth() const;
#ifndef ZENO_XMLDOC_UPDATER
    // "/root/child/..." from the top of the tree.
    std::string FullPath() const;
    // Depth-first in child order: the first descendant whose name or FullPath equals `text`
    // (case-insensitive); none when nothing matches.
    TXmlNode* FindNodeDeep(std::string_view text) const;
#endif

    // --- value ---
    // The stored (encoded) value; for comments, CDATA and other markup the raw text.
    const std::string& Value() const {
        return value_;
    }
    void SetValue(std::string_view encoded) {
        value_ = encoded;
    }
    std::string ValueAsString() const;
    void SetValueAsString(std::string_view text);
    bool ValueAsBoolDef(bool def) const;
    XmlDateTime ValueAsDateTimeDef(const XmlDateTime& def) const;
    double ValueAsFloatDef(double def) const;
    int ValueAsIntegerDef(int def) const;

    // --- children ---
    int NodeCount() const {
        return children_ ? static_cast<int>(children_->size()) : 0;
    }
    TXmlNode* NodeByIndex(int index) const;
    // Takes the node, makes this its parent and appends it; its position, or -1 for none.
    int NodeAdd(std::unique_ptr<TXmlNode> node);
    TXmlNode* NodeByName(std::string_view name) const;
    int NodeIndexByName(std::string_view name) const;
    int NodeIndexByNameFrom(std::string_view name, int from) const;
    TXmlNode* NodeNew(std::string_view name);
    TXmlNode* NodeFindOrCreate(std::string_view name);
    void NodeDelete(int index);
    // Removes the child without freeing it; none when it is not a child of this node.
    std::unique_ptr<TXmlNode> NodeExtract(TXmlNode* node);
    void NodesClear();
    void NodesExchange(int i, int j);

    // --- attributes ---
    int AttributeCount() const {
        return attributes_.Count();
    }
    std::string AttributeName(int index) const;
    std::string_view AttributePair(int index) const {
        return attributes_.At(index);
    }
    std::string AttributeValue(int index) const;
    std::string AttributeByName(std::string_view name) const;
    int AttributeIndexByName(std::string_view name) const;
    bool HasAttribute(std::string_view name) const;
    void AttributeAdd(std::string_view name, std::string_view value);
    void AttributeValueSet(int index, std::string_view value);
    void AttributesClear() {
        attributes_.Clear();
    }
    // " name=value" for each attribute, then "/" when the node has neither value nor children.
    std::string AttributeText() const;
    int ReadAttributeInteger(std::string_view name, int def) const;
    void WriteAttributeInteger(std::string_view name, int value);
    void WriteAttributeString(std::string_view name, std::string_view value);

    // --- state ---
    void Clear();
    bool IsClear() const {
        return value_.empty() && NodeCount() == 0 && attributes_.Empty();
    }
    bool IsEmpty() const {
        return name_.empty() && IsClear();
    }

    // --- typed children: the value of the child of that name ---
    bool ReadBool(std::string_view name, bool def) const;
    int ReadColor(std::string_view name, int def) const;  // XmlError when not a number
    XmlDateTime ReadDateTime(std::string_view name, const XmlDateTime& def) const;
    double ReadFloat(std::string_view name, double def) const;
    int ReadInteger(std::string_view name, int def) const;
    std::string ReadString(std::string_view name, std::string_view def = {}) const;
    // The writers find or create the child and set its value; they always write unless the
    // document's write-defaults flag is off and the value equals the default.
    void WriteBool(std::string_view name, bool value, bool def = false);
    void WriteColor(std::string_view name, int value, int def = 0);
    void WriteDateTime(std::string_view name, const XmlDateTime& value,
                       const XmlDateTime& def = {});
    void WriteFloat(std::string_view name, double value, double def = 0);
    void WriteHex(std::string_view name, int value, int digits, int def = 0);
    void WriteInteger(std::string_view name, int value, int def = 0);
    void WriteString(std::string_view name, std::string_view value, std::string_view def = {});

    // --- Base64 value ---
    // Decodes `count` bytes; XmlFormatError when the value holds fewer.
    void BufferRead(void* buffer, int count) const;
    // Stores the bytes as Base64; in readable format in indented lines of 76 characters.
    void BufferWrite(const void* buffer, int count);
    int BufferLength() const;

    // --- reading and writing ---
    // Parses one node and its subtree from the stream position; the stream is left just after
    // the node.
    void ReadFromStream(TStream& stream);
    void ReadFromString(std::string_view text);
    void WriteToStream(TStream& stream) const;
    std::string WriteToString() const;

  private:
    friend class XmlParser;
    friend class XmlWriter;
    friend class TXmlDocument;

    using NodeList = std::vector<std::unique_ptr<TXmlNode>>;

    template <typename T>
    bool skipDefault(const T& value, const T& def) const;
    const NodeList& children() const;
    NodeList& childList();

    XmlAttributeList attributes_;
    TXmlDocument* document_;
    TXmlNodeKind kind_ = TXmlNodeKind::Element;
    // For other markup: whether it opened with "<?" (and closes with "?>") rather than "<!".
    bool processingInstruction_ = false;
    std::string name_;
    // Most nodes are leaves: the list exists only once a child is added, which keeps a node
    // small enough for the allocator's fast path.
    std::unique_ptr<NodeList> children_;
    TXmlNode* parent_ = nullptr;
    std::string value_;
};

ZENO_XMLDOC_END
