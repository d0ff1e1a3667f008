// TXmlDocument: an XML document with its declaration, top-level comments and stylesheet, and
// the root element it owns.
//
// Parsing keeps every text as the Windows-1250 bytes it reads; the declared encoding is written
// and read back, never used to convert. A document loaded from a UTF-16 file (with a byte-order
// mark) is saved as UTF-16 little-endian again.
//
// Outside input is bounded: elements may nest at most kMaxNestingDepth levels, and a document
// larger than MaxSize() bytes (characters, for UTF-16) is refused; both are format errors.
//
// The Load and Parse methods throw XmlError; a reader that parses XML inside its own work calls
// them and catches once at its door. A caller that only reads a document uses loadXmlFile or
// loadXmlStream, which answer with a ReadResult.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/read_result.h"
#include "xmldoc/xml_namespace.h"
#include "xmldoc/xml_node.h"

ZENO_XMLDOC_BEGIN

class TStream;

enum class TXmlFormat : std::uint8_t {
    Readable = 0,  // two spaces of indentation per level, CR LF line breaks
    Compact = 1,   // no indentation and no line breaks inside the tree
};

enum class TBinaryEncoding : std::uint8_t { Base64 = 0 };

inline constexpr int kMaxNestingDepth = 256;
inline constexpr std::size_t kDefaultMaxSize = 256u * 1024 * 1024;

class TXmlDocument {
  public:
    TXmlDocument();
    explicit TXmlDocument(std::string_view rootName);
    ~TXmlDocument();
    TXmlDocument(const TXmlDocument&) = delete;
    TXmlDocument& operator=(const TXmlDocument&) = delete;

    // Clear, then the source written and parsed again.
    void CopyFrom(const TXmlDocument& source);
    // CR LF in readable format, LF in compact format.
    std::string HeaderLineBreak() const;
    // Parses a whole document from the stream position to its end. On failure the document
    // keeps its previous root, comments and header values.
    void ParseStream(TStream& stream);
    void WriteStream(TStream& stream) const;
    // Comments and stylesheet empty, "windows-1250", not unicode, version "1.0", compact,
    // write-defaults on, Base64.
    void ResetDefaults();
    void Clear();
    bool IsEmpty() const { return !root_ || root_->IsEmpty(); }
    // Clear, then parse through the UTF-16 adapter.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::filesystem::path& path);
    // Parses the bytes of the text (no UTF-16 detection).
    void ReadFromString(std::string_view text);
    void SaveToStream(TStream& stream) const;
    // Writes a temporary file beside the target and renames it over the target.
    void SaveToFile(const std::filesystem::path& path) const;
    // The document as text (never UTF-16).
    std::string WriteToString() const;

    TXmlNode* Root() const { return root_.get(); }
    void SetRoot(std::unique_ptr<TXmlNode> root);
    std::unique_ptr<TXmlNode> ExtractRoot() { return std::move(root_); }

    std::vector<std::string>& Comments() { return comments_; }
    const std::vector<std::string>& Comments() const { return comments_; }
    const std::string& Encoding() const { return encoding_; }
    void SetEncoding(std::string_view encoding) { encoding_ = encoding; }
    const std::string& Version() const { return version_; }
    void SetVersion(std::string_view version) { version_ = version; }
    const std::string& Stylesheet() const { return stylesheet_; }
    void SetStylesheet(std::string_view stylesheet) { stylesheet_ = stylesheet; }
    bool Unicode() const { return unicode_; }
    void SetUnicode(bool unicode) { unicode_ = unicode; }
    TXmlFormat Format() const { return format_; }
    void SetFormat(TXmlFormat format) { format_ = format; }
    bool WriteDefaults() const { return writeDefaults_; }
    void SetWriteDefaults(bool writeDefaults) { writeDefaults_ = writeDefaults; }
    TBinaryEncoding BinaryEncoding() const { return binaryEncoding_; }
    // The largest document (in bytes, or characters for UTF-16) that parsing accepts.
    std::size_t MaxSize() const { return maxSize_; }
    void SetMaxSize(std::size_t maxSize) { maxSize_ = maxSize; }
    // The temporary node that holds the top-level nodes while a document is parsed.
    const TXmlNode* ParseRoot() const { return parseRoot_; }

    std::function<void(const TXmlDocument& sender, TXmlNode& node)> OnNodeNew;
    std::function<void(const TXmlDocument& sender, TXmlNode& node)> OnNodeLoaded;
    std::function<void(const TXmlDocument& sender, std::int32_t position)> OnProgress;
    std::function<void(const TXmlDocument& sender)> OnUnicodeLoss;

  private:
    friend class XmlParser;
    friend class XmlWriter;

    void parseText(std::string_view text);

    TBinaryEncoding binaryEncoding_ = TBinaryEncoding::Base64;
    std::vector<std::string> comments_;
    std::string encoding_;
    std::unique_ptr<TXmlNode> root_;
    bool unicode_ = false;
    std::string stylesheet_;
    TXmlNode* parseRoot_ = nullptr;
    std::string version_;
    bool writeDefaults_ = true;
    TXmlFormat format_ = TXmlFormat::Compact;
    std::size_t maxSize_ = kDefaultMaxSize;
};

// LoadFromFile / LoadFromStream with their XmlError caught: not ok with the error's message
// (Windows-1250), the document then as the throwing load leaves it.
ReadResult loadXmlFile(TXmlDocument& document, const std::filesystem::path& path);
ReadResult loadXmlStream(TXmlDocument& document, TStream& stream);

ZENO_XMLDOC_END
