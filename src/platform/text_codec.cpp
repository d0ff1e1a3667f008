/*
 * Converts between the engine's Windows-1250 byte strings and UTF-8, and between Windows-1250 and
 * code page 852, through two 128-entry tables for the high bytes; bytes below 0x80 pass through as
 * ASCII. A reverse table, derived at compile time from the Windows-1250 table and sorted by code
 * point, answers fromUnicode, and case tables derived the same way answer the upper/lower and
 * case-insensitive functions. Every conversion into Windows-1250 decodes one character at a time,
 * runs it through fromUnicode and collects what it cannot hold in EncodeResult::unmappable, while
 * cp1250ToOem852 goes byte to byte through its own table built on first use.
 */
#include "platform/text_codec.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace zeno::text {
namespace {

// U+FFFD marks both malformed UTF-8 and, through kUndefined, the empty Windows-1250 slots, so
// toUnicode yields it for those bytes and the reverse table leaves them out.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kUndefined = kReplacement;

// Windows-1250, bytes 0x80..0xFF (0x00..0x7F are ASCII).
// clang-format off
constexpr std::array<char32_t, 128> kCp1250High = {
    0x20AC, kUndefined, 0x201A, kUndefined, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    kUndefined, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,      // 0x88
    kUndefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,      // 0x90
    kUndefined, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,      // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,          // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,          // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,          // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,          // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,          // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,          // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,          // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,          // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,          // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,          // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,          // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,          // 0xF8
};
// clang-format on

// Code page 852, bytes 0x80..0xFF (0x00..0x7F are ASCII).
// clang-format off
constexpr std::array<char32_t, 128> kCp852High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 0x80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  // 0x88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 0x90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // 0xA0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  // 0xB0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // 0xC8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  // 0xD0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,  // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  // 0xE0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,  // 0xE8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  // 0xF0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,  // 0xF8
};
// clang-format on

// The Windows-1250 bytes of code points above ASCII, sorted by code point for binary search.
struct ReverseEntry {
    char32_t codePoint;
    unsigned char byte;
};
// Must equal the number of kCp1250High entries that are not kUndefined, because the lambda below
// fills exactly one slot per defined byte.
constexpr std::size_t kDefinedHighBytes = 123;  // 128 minus the five undefined bytes

// Evaluated at compile time: each defined index i contributes its code point with byte 0x80 + i,
// so index 0 pairs with byte 0x80. Sorting then gives the code point order that std::lower_bound
// in fromUnicode relies on.
constexpr std::array<ReverseEntry, kDefinedHighBytes> kCp1250Reverse = [] {
    std::array<ReverseEntry, kDefinedHighBytes> entries{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kCp1250High.size(); ++i) {
        if (kCp1250High[i] == kUndefined) continue;
        entries[n++] = {kCp1250High[i], static_cast<unsigned char>(0x80 + i)};
    }
    std::sort(entries.begin(), entries.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
        return a.codePoint < b.codePoint;
    });
    return entries;
}();

// Upper-case / lower-case letter pairs of Windows-1250 outside ASCII. Letters without a partner
// in the code page (ß 0xDF, µ 0xB5) and the signs × 0xD7 / ÷ 0xF7 keep their byte.
constexpr std::pair<unsigned char, unsigned char> kCasePairs[] = {
    {0x8A, 0x9A},  // Š š
    {0x8C, 0x9C},  // Ś ś
    {0x8D, 0x9D},  // Ť ť
    {0x8E, 0x9E},  // Ž ž
    {0x8F, 0x9F},  // Ź ź
    {0xA3, 0xB3},  // Ł ł
    {0xA5, 0xB9},  // Ą ą
    {0xAA, 0xBA},  // Ş ş
    {0xAF, 0xBF},  // Ż ż
    {0xBC, 0xBE},  // Ľ ľ
};

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};

// Starts as the identity, so digits, signs and unpaired letters map to themselves, then writes
// every pair in both directions; only a byte named in a pair ever changes.
constexpr CaseTables kCase = [] {
    CaseTables t;
    for (std::size_t i = 0; i < 256; ++i) {
        t.upper[i] = static_cast<unsigned char>(i);
        t.lower[i] = static_cast<unsigned char>(i);
    }
    auto pair = [&t](unsigned upperByte, unsigned lowerByte) {
        t.upper[lowerByte] = static_cast<unsigned char>(upperByte);
        t.lower[upperByte] = static_cast<unsigned char>(lowerByte);
    };
    for (unsigned c = 'A'; c <= 'Z'; ++c) pair(c, c + 0x20);
    // Ŕ..Ţ / ŕ..ţ, apart from × 0xD7 / ÷ 0xF7.
    for (unsigned c = 0xC0; c <= 0xDE; ++c) {
        // High letters pair with the byte 0x20 above them, so toUpper(0xE9) gives 0xC9 and
        // toLower(0xC9) gives 0xE9.
        if (c != 0xD7) pair(c, c + 0x20);
    }
    for (const auto& [upperByte, lowerByte] : kCasePairs) pair(upperByte, lowerByte);
    return t;
}();

// Picks 1 to 4 bytes by the size of the code point. For 0xE9, which is below 0x800, it writes 0xC0
// | (0xE9 >> 6) = 0xC3, then 0x80 | (0xE9 & 0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `pos` and advances past it. A malformed sequence yields U+FFFD
// and advances past its longest well-formed prefix (at least one byte), so that the byte after
// a truncated sequence is decoded on its own.
char32_t decodeUtf8(std::string_view s, std::size_t& pos, bool& malformed) {
    // The caller must guarantee pos < s.size(), because this byte is read without a check.
    const auto lead = static_cast<unsigned char>(s[pos]);
    malformed = false;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    // The allowed range of the second byte excludes overlong forms, surrogates and code points
    // above U+10FFFF.
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    // Lead bytes 0x80..0xC1 and 0xF5..0xFF reach the last branch and consume one byte. A valid
    // lead's low bits seed the code point, so 0xC3 & 0x1F = 3.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        // With lead 0xE0 and second byte 0x80, the check below fails at i == 1, so only the lead
        // is consumed and each following 0x80 is then decoded alone as malformed.
        if (lead == 0xE0) secondMin = 0xA0;
        if (lead == 0xED) secondMax = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) secondMin = 0x90;
        if (lead == 0xF4) secondMax = 0x8F;
    } else {
        ++pos;
        malformed = true;
        return kReplacement;
    }
    // Each continuation byte adds six bits, so C3 A9 gives (3 << 6) | 0x29 = 0xE9. The loop stops
    // at the end of the input or at the first out-of-range byte, leaving i as the count of bytes
    // consumed.
    std::size_t i = 1;
    for (; i < length; ++i) {
        if (pos + i >= s.size()) break;
        const auto c = static_cast<unsigned char>(s[pos + i]);
        const unsigned char lo = i == 1 ? secondMin : 0x80;
        const unsigned char hi = i == 1 ? secondMax : 0xBF;
        if (c < lo || c > hi) break;
        cp = (cp << 6) | (c & 0x3F);
    }
    // pos always advances by at least one byte, even on failure, so a lone 0xC3 at the end
    // consumes one byte and returns U+FFFD.
    pos += i;
    if (i < length) {
        malformed = true;
        return kReplacement;
    }
    return cp;
}

// decode must advance pos on every call, or this loop never ends. Malformed input is listed as
// U+FFFD without asking fromUnicode, and a rejected character is listed by its code point. Neither
// writes a byte, so the output can be shorter than the input.
template <typename Decode>
EncodeResult encodeTo1250(std::size_t size, Decode decode) {
    EncodeResult result;
    result.bytes.reserve(size);
    std::size_t pos = 0;
    while (pos < size) {
        bool malformed = false;
        const char32_t cp = decode(pos, malformed);
        const int byte = malformed ? -1 : fromUnicode(cp);
        if (byte < 0) {
            result.unmappable.push_back(malformed ? kReplacement : cp);
        } else {
            result.bytes += static_cast<char>(byte);
        }
    }
    return result;
}

char32_t cp852ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char32_t{byte} : kCp852High[byte - 0x80];
}

}  // namespace

char32_t toUnicode(unsigned char byte) {
    return byte < 0x80 ? char32_t{byte} : kCp1250High[byte - 0x80];
}

// Binary search over the sorted reverse table. Any code point the table lacks, U+FFFD included,
// gives -1.
int fromUnicode(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    const auto it = std::lower_bound(
        kCp1250Reverse.begin(), kCp1250Reverse.end(), codePoint,
        [](const ReverseEntry& entry, char32_t cp) { return entry.codePoint < cp; });
    if (it == kCp1250Reverse.end() || it->codePoint != codePoint) return -1;
    return it->byte;
}

std::string toUtf8(std::string_view cp1250) {
    std::string out;
    out.reserve(cp1250.size() + cp1250.size() / 4);
    for (const char c : cp1250) appendUtf8(out, toUnicode(static_cast<unsigned char>(c)));
    return out;
}

EncodeResult fromUtf8(std::string_view utf8) {
    return encodeTo1250(utf8.size(), [utf8](std::size_t& pos, bool& malformed) {
        return decodeUtf8(utf8, pos, malformed);
    });
}

std::string oem852ToUtf8(std::string_view cp852) {
    std::string out;
    out.reserve(cp852.size() + cp852.size() / 4);
    for (const char c : cp852) appendUtf8(out, cp852ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

EncodeResult oem852ToCp1250(std::string_view cp852) {
    // Every 852 byte decodes to a code point, so malformed stays false and each step consumes
    // exactly one byte.
    return encodeTo1250(cp852.size(), [cp852](std::size_t& pos, bool& malformed) {
        malformed = false;
        return cp852ToUnicode(static_cast<unsigned char>(cp852[pos++]));
    });
}

EncodeResult cp1250ToOem852(std::string_view cp1250) {
    // Byte to byte: the 852 byte of every Windows-1250 byte, -1 where 852 lacks the character.
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        for (int b = 0; b < 256; ++b) {
            const char32_t cp = toUnicode(static_cast<unsigned char>(b));
            for (int o = 0; o < 256; ++o) {
                if (cp852ToUnicode(static_cast<unsigned char>(o)) == cp) {
                    t[static_cast<std::size_t>(b)] = o;
                    break;
                }
            }
        }
        return t;
    }();
    EncodeResult result;
    // The output is sized to the input up front. An unmappable byte becomes '?', and its code
    // point is listed (U+FFFD for an undefined byte).
    result.bytes.resize(cp1250.size());
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        const auto byte = static_cast<unsigned char>(cp1250[i]);
        const int oem = table[byte];
        if (oem < 0) result.unmappable.push_back(toUnicode(byte));
        result.bytes[i] = oem < 0 ? '?' : static_cast<char>(oem);
    }
    return result;
}

// One unmappable character rejects the whole literal instead of returning shortened text. On
// success the bytes are moved out of the result.
std::string W(std::string_view utf8Literal) {
    EncodeResult result = fromUtf8(utf8Literal);
    if (!result.ok()) {
        throw std::logic_error("text literal not representable in Windows-1250: " +
                               std::string(utf8Literal));
    }
    return std::move(result.bytes);
}

unsigned char toUpper(unsigned char byte) {
    return kCase.upper[byte];
}

unsigned char toLower(unsigned char byte) {
    return kCase.lower[byte];
}

std::string toUpper(std::string_view cp1250) {
    std::string out(cp1250);
    for (char& c : out) c = static_cast<char>(toUpper(static_cast<unsigned char>(c)));
    return out;
}

std::string toLower(std::string_view cp1250) {
    std::string out(cp1250);
    for (char& c : out) c = static_cast<char>(toLower(static_cast<unsigned char>(c)));
    return out;
}

// Compares the lower-cased bytes as unsigned values, so order follows byte values, not any
// alphabet. "ab" against "AB" gives 0. When one text is a prefix of the other, as with "ab" and
// "abc", the shorter sorts first and the result is -1.
int compareIgnoreCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = toLower(static_cast<unsigned char>(a[i]));
        const unsigned char y = toLower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Texts of different length are rejected before any byte is compared.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareIgnoreCase(a, b) == 0;
}

}  // namespace zeno::text
