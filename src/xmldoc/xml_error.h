// Errors of the XML library and their messages: Hungarian in the main program's build, English in
// the updater's. Every message is Windows-1250 text (what() returns those bytes).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "xmldoc/xml_namespace.h"

ZENO_XMLDOC_BEGIN

enum class XmlMessage {
    MissingElementName,
    MissingCloseTag,      // %s: element name
    MissingDataAfterLt,   // %s: element name
    MissingGtInCloseTag,  // %s: element name
    IncorrectCloseTag,    // %s: element name
    IllegalNodeName,      // %s: node name
    MoreThanOneRoot,
    NoRoot,
    MultipleStylesheets,
    NoCDataInRoot,
    RootNotDefined,
    UtfStreamUnassigned,
    ReadAfterWrite,
    WriteAfterRead,
    SeekBeforeUse,
    StreamLengthError,
    MissingBinaryData,
    NestedTooDeeply,  // %s: element name
    TooLarge,         // %s: the allowed size in bytes
    InvalidInteger,   // %s: the text
    InvalidBinaryCharacter,
    CannotOpenFile,   // %s: path
    CannotWriteFile,  // %s: path
};

// The message in the language of this build, with "%s" replaced by `argument`.
std::string XmlMessageText(XmlMessage message, std::string_view argument = {});

// The general kind: raised for an invalid node name or number.
class XmlError : public std::runtime_error {
  public:
    explicit XmlError(const std::string& message) : std::runtime_error(message) {}
};

// Parse and document errors.
class XmlFormatError : public XmlError {
  public:
    using XmlError::XmlError;
};

// Errors of the stream adapters and files.
class XmlStreamError : public XmlError {
  public:
    using XmlError::XmlError;
};

ZENO_XMLDOC_END
