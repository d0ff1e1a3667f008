// Base64 (the RFC 4648 alphabet with "=" padding, no line breaks) for binary element values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "xmldoc/xml_namespace.h"

ZENO_XMLDOC_BEGIN

std::string EncodeBase64(const void* data, std::size_t count);

// The text without its whitespace.
std::string StripXmlWhitespace(std::string_view text);

// Number of bytes that `encoded` (without whitespace) stands for; XmlFormatError when its
// length is not a multiple of four.
std::size_t Base64Length(std::string_view encoded);

// Decodes the first `count` bytes of `encoded` (without whitespace; a final one or two "=" count
// as zero digits). XmlFormatError when it holds fewer bytes or a character outside the alphabet.
void DecodeBase64(std::string_view encoded, void* buffer, std::size_t count);

ZENO_XMLDOC_END
