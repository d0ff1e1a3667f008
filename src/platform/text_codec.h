// Text inside the engine is Windows-1250 bytes in a std::string, exactly as in every file the
// system reads and writes. This codec converts at the edges only: widgets, the terminal, file
// names on disk (UTF-8) and UTF-8 XML.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zeno::text {

// Result of converting Unicode text (UTF-8) to Windows-1250. `bytes` holds the converted text;
// every character that Windows-1250 cannot hold, and every malformed UTF-8 sequence, is left
// out of `bytes` and listed in `unmappable` (as the code point, or 0xFFFD for malformed input).
struct EncodeResult {
    std::string bytes;
    std::vector<char32_t> unmappable;
    bool ok() const { return unmappable.empty(); }
};

// Windows-1250 → UTF-8. The five bytes that Windows-1250 leaves undefined (0x81, 0x83, 0x88,
// 0x90, 0x98) become U+FFFD.
std::string toUtf8(std::string_view cp1250);

// UTF-8 → Windows-1250, reporting what cannot be held.
EncodeResult fromUtf8(std::string_view utf8);

// The Unicode code point of one Windows-1250 byte; U+FFFD for the five undefined bytes.
char32_t toUnicode(unsigned char byte);

// The Windows-1250 byte of a code point, or -1 when Windows-1250 cannot hold it.
int fromUnicode(char32_t codePoint);

// OEM code page 852 (the DOS Central European code page) → UTF-8 and → Windows-1250.
// Every byte of code page 852 is defined; characters of 852 that Windows-1250 lacks (box
// drawing and the like) are reported by the Windows-1250 variant.
std::string oem852ToUtf8(std::string_view cp852);
EncodeResult oem852ToCp1250(std::string_view cp852);
// Windows-1250 → OEM 852, for files the authority reads in the DOS code page. Unlike the other
// encoders, a character 852 lacks ("€", the typographic quotes) is written as "?" and also listed
// in `unmappable`, so the text keeps its length.
EncodeResult cp1250ToOem852(std::string_view cp1250);

// A UTF-8 source literal as Windows-1250 bytes, so Hungarian texts in the code are written
// normally: W("Kérdés"). A literal Windows-1250 cannot hold is a programming error and throws
// std::logic_error (tests cover every literal of a module by running it).
std::string W(std::string_view utf8Literal);

// Upper/lower case by the Windows-1250 table (accented letters included, ő/Ő, ű/Ű).
unsigned char toUpper(unsigned char byte);
unsigned char toLower(unsigned char byte);
std::string toUpper(std::string_view cp1250);
std::string toLower(std::string_view cp1250);

// Case-insensitive comparison of Windows-1250 texts (by the lower-case table, then bytes).
bool equalsIgnoreCase(std::string_view a, std::string_view b);
int compareIgnoreCase(std::string_view a, std::string_view b);

}  // namespace zeno::text
