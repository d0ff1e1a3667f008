/*
 * Produces the codeword sequence of a byte-compacted PDF417 symbol. encodeCodewords clamps the
 * settings, compacts the bytes, sizes the grid from the total and the columns, and checks each
 * limit. It then prepends the length descriptor, pads the data region and appends
 * correctionCodewords. The correction relies on generator polynomials for every level, which
 * cachedGenerator builds once on first use.
 */
#include "print/barcode/pdf417_codewords.h"

#include <algorithm>
#include <array>

namespace zeno::print::barcode {
namespace {

constexpr int kPrime = 929;
constexpr int kGroupBytes = 6;
constexpr int kGroupCodewords = 5;

// The coefficients of the generator polynomial (x − 3)(x − 3²)…(x − 3^k), lowest power first,
// without the leading 1.
std::vector<int> generator(int count) {
    std::vector<int> poly{1};  // highest power last
    int root = 1;
    for (int i = 0; i < count; ++i) {
        // root runs through 3, 9, 27 and so on, each reduced mod 929.
        root = root * 3 % kPrime;
        std::vector<int> next(poly.size() + 1, 0);
        for (std::size_t j = 0; j < poly.size(); ++j) {
            // Multiplying by x shifts each coefficient one power up. Subtracting root ×
            // coefficient is done by adding 929 minus the product, so values stay non-negative.
            next[j + 1] = (next[j + 1] + poly[j]) % kPrime;
            next[j] = (next[j] + kPrime - poly[j] * root % kPrime) % kPrime;
        }
        poly = std::move(next);
    }
    // The product of factors (x − r) always leads with 1, which is dropped, leaving count
    // coefficients.
    poly.pop_back();
    return poly;
}

const std::vector<int>& cachedGenerator(int eccLevel) {
    static const auto table = [] {
        std::array<std::vector<int>, kPdf417MaxEccLevel + 1> all;
        for (int level = 0; level <= kPdf417MaxEccLevel; ++level)
            all[level] = generator(2 << level);
        return all;
    }();
    // eccLevel must be 0..8 to index the table; encodeCodewords clamps it before use.
    return table[static_cast<std::size_t>(eccLevel)];
}

std::string configurationText(const std::string& what) {
    return "Configuration not posible, " + what;
}

}  // namespace

std::vector<int> byteCompaction(std::span<const std::uint8_t> bytes) {
    std::vector<int> out;
    out.reserve(bytes.size() * kGroupCodewords / kGroupBytes + 2);
    // 924 only for a non-empty whole number of 6-byte groups: 12 bytes take 924, while 13 or 0
    // bytes take 901.
    const bool wholeGroups = !bytes.empty() && bytes.size() % kGroupBytes == 0;
    out.push_back(wholeGroups ? kPdf417LatchByteSix : kPdf417LatchByte);
    std::size_t at = 0;
    for (; at + kGroupBytes <= bytes.size(); at += kGroupBytes) {
        std::uint64_t value = 0;
        // Six bytes fit in 48 bits and are read big-endian into one number.
        for (std::size_t i = 0; i < kGroupBytes; ++i) value = value << 8 | bytes[at + i];
        std::array<int, kGroupCodewords> group{};
        // Five base-900 digits, most significant first, always suffice, since 900^5 exceeds 2^48.
        for (int i = kGroupCodewords - 1; i >= 0; --i) {
            group[static_cast<std::size_t>(i)] = static_cast<int>(value % 900);
            value /= 900;
        }
        out.insert(out.end(), group.begin(), group.end());
    }
    // The fewer than 6 leftover bytes go one per codeword, each 0..255.
    for (; at < bytes.size(); ++at) out.push_back(bytes[at]);
    return out;
}

std::vector<int> correctionCodewords(std::span<const int> data, int eccLevel) {
    const std::vector<int>& a = cachedGenerator(eccLevel);
    const std::size_t k = a.size();
    std::vector<int> c(k, 0);
    for (const int d : data) {
        // Divides the data by the generator in a shift register. t is the data codeword plus the
        // highest register, and each stage takes t × its coefficient off the stage below, mod 929.
        const int t = (d + c[k - 1]) % kPrime;
        for (std::size_t j = k - 1; j > 0; --j) {
            c[j] = (c[j - 1] + kPrime - t * a[j] % kPrime) % kPrime;
        }
        c[0] = (kPrime - t * a[0] % kPrime) % kPrime;
    }
    // The registers are read highest first and negated mod 929, with 0 staying 0, to give the
    // codewords in the order they follow the data.
    std::vector<int> out(c.rbegin(), c.rend());
    for (int& value : out) value = value == 0 ? 0 : kPrime - value;
    return out;
}

int effectiveColumns(int columns) {
    return columns < 1 || columns > kPdf417MaxColumns ? 1 : columns;
}

ReadValue<Pdf417Codewords> encodeCodewords(std::span<const std::uint8_t> bytes,
                                           const Pdf417Settings& settings) {
    using Result = ReadValue<Pdf417Codewords>;
    // Out-of-range levels are clamped, not refused: −1 becomes 0 and 12 becomes 8.
    const int eccLevel = std::clamp(settings.eccLevel, 0, kPdf417MaxEccLevel);
    const int columns = effectiveColumns(settings.columns);
    const std::vector<int> compacted = byteCompaction(bytes);
    const int correction = 2 << eccLevel;
    // The length descriptor, the compacted bytes (their latch included) and the correction.
    const int total = 1 + static_cast<int>(compacted.size()) + correction;
    if (total > kPdf417MaxCodewords) {
        return Result::failure(configurationText("length=" + std::to_string(total)));
    }
    const int minRows = std::max(kPdf417MinRows, settings.minRows);
    // With 5 columns, 19 codewords need 4 rows, and rows never fall below 3 or below minRows.
    const int rows = std::max((total + columns - 1) / columns, minRows);
    if (rows > kPdf417MaxRows) {
        return Result::failure(configurationText("rows= " + std::to_string(rows)));
    }
    if (settings.maxRows > 0 && rows > settings.maxRows) {
        return Result::failure(
            configurationText("no place for data, increase number of rows or columns"));
    }
    // Padding up to whole rows may take the symbol past the most codewords the correction
    // covers.
    if (rows * columns > kPdf417MaxCodewords) {
        return Result::failure(configurationText("length=" + std::to_string(rows * columns)));
    }
    Pdf417Codewords symbol;
    symbol.rows = rows;
    symbol.columns = columns;
    symbol.eccLevel = eccLevel;
    // Continuing the example, 4 × 5 − 8 = 12 is the descriptor, which counts itself. One padding
    // codeword 900 follows the 10 compacted ones.
    const int dataCount = rows * columns - correction;
    symbol.codewords.reserve(static_cast<std::size_t>(rows * columns));
    symbol.codewords.push_back(dataCount);
    symbol.codewords.insert(symbol.codewords.end(), compacted.begin(), compacted.end());
    symbol.codewords.resize(static_cast<std::size_t>(dataCount), kPdf417Padding);
    // The correction covers the whole data region, descriptor and padding included.
    const std::vector<int> ecc = correctionCodewords(symbol.codewords, eccLevel);
    symbol.codewords.insert(symbol.codewords.end(), ecc.begin(), ecc.end());
    return Result::success(std::move(symbol));
}

}  // namespace zeno::print::barcode
