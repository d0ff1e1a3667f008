/*
 * Lets the XML library read and write 8-bit Windows-1250 text while the inner stream may hold
 * UTF-16 with a byte-order mark. The first Read, MemoryView or Write fixes the mode. startReading
 * checks the two-byte mark and rewinds when there is none; startWriting emits FF FE when the
 * unicode flag is set. After that, each call either passes straight through or converts. Seek and
 * Size translate between character positions and inner byte positions. A stream that has been read
 * cannot be written, and one that has been written cannot be read.
 */
#include "xmldoc/utf8_stream.h"

#include <vector>

#include "platform/text_codec.h"
#include "xmldoc/xml_error.h"

ZENO_XMLDOC_BEGIN

namespace {

// Inner bytes taken by the byte-order mark, which Seek and Size skip.
constexpr std::int64_t kMarkSize = 2;
// Caps the characters converted per readUnicode call, so its scratch buffer stays at 64 KiB of
// UTF-16.
constexpr std::size_t kChunkCharacters = 32 * 1024;

[[noreturn]] void fail(XmlMessage message) {
    throw XmlStreamError(XmlMessageText(message));
}

}  // namespace

void TUtf8Stream::startReading() {
    if (mode_ == TMode::Writing) fail(XmlMessage::ReadAfterWrite);
    if (mode_ == TMode::Reading) return;
    mode_ = TMode::Reading;
    if (inner_ == nullptr) fail(XmlMessage::UtfStreamUnassigned);
    unsigned char mark[2] = {0, 0};
    // Fewer than two bytes, or any other pair, means no mark.
    const std::size_t got = inner_->Read(mark, 2);
    unicode_ =
        got == 2 && ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF));
    bigEndian_ = unicode_ && mark[0] == 0xFE;
    // Without a mark, the bytes just read are given back, so pass-through reading starts at the
    // first byte. For example, "<?xml" reads "<?" and then seeks back by 2.
    if (!unicode_ && got > 0) inner_->Seek(-static_cast<std::int64_t>(got), TSeekOrigin::Current);
}

void TUtf8Stream::startWriting() {
    if (mode_ == TMode::Reading) fail(XmlMessage::WriteAfterRead);
    if (mode_ == TMode::Writing) return;
    mode_ = TMode::Writing;
    if (inner_ == nullptr) fail(XmlMessage::UtfStreamUnassigned);
    // Only the flag decides; a caller sets it with SetUnicode before the first write. The mark is
    // always little-endian, matching Write.
    if (unicode_) {
        const unsigned char mark[2] = {0xFF, 0xFE};
        inner_->Write(mark, 2);
    }
}

std::size_t TUtf8Stream::Read(void* buffer, std::size_t count) {
    startReading();
    if (!unicode_) return inner_->Read(buffer, count);
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t total = 0;
    while (total < count) {
        // Converts in chunks; for example, count 100000 goes as 32768, 32768, 32768 and 1696.
        const std::size_t got = readUnicode(out + total, std::min(count - total, kChunkCharacters));
        // Zero means the inner data has ended.
        if (got == 0) break;
        total += got;
    }
    return total;
}

// Reads up to `count` UTF-16 characters and stores them as Windows-1250 bytes. An odd last byte
// at the end of the data is dropped.
std::size_t TUtf8Stream::readUnicode(unsigned char* out, std::size_t count) {
    std::vector<unsigned char> raw(count * 2);
    std::size_t got = 0;
    // The inner Read may return fewer bytes than asked, so it is repeated until the buffer is full
    // or the data ends.
    while (got < raw.size()) {
        const std::size_t n = inner_->Read(raw.data() + got, raw.size() - got);
        if (n == 0) break;
        got += n;
    }
    const std::size_t characters = got / 2;
    bool lost = false;
    for (std::size_t i = 0; i < characters; ++i) {
        const unsigned char first = raw[2 * i];
        const unsigned char second = raw[2 * i + 1];
        // Bytes 41 00 (little-endian) or 00 41 (big-endian) both give U+0041.
        const char32_t unit =
            bigEndian_ ? char32_t((first << 8) | second) : char32_t((second << 8) | first);
        const int byte = text::fromUnicode(unit);
        // A character is kept only when it comes back as itself (the undefined bytes of the
        // code page stand for U+FFFD and are not a faithful copy of it).
        if (byte < 0 || text::toUnicode(static_cast<unsigned char>(byte)) != unit) {
            out[i] = '?';
            lost = true;
        } else {
            out[i] = static_cast<unsigned char>(byte);
        }
    }
    // The callback is optional and fires at most once per stream, on the first lossy chunk.
    if (lost && !lossReported_) {
        lossReported_ = true;
        if (OnUnicodeLoss) OnUnicodeLoss();
    }
    return characters;
}

std::size_t TUtf8Stream::Write(const void* buffer, std::size_t count) {
    startWriting();
    if (!unicode_) return inner_->Write(buffer, count);
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::string utf16;
    // Each 8-bit character becomes two little-endian bytes. The result divides the inner count by
    // 2, so 3 characters write 6 bytes and report 3.
    utf16.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t unit = text::toUnicode(in[i]);
        utf16[2 * i] = static_cast<char>(unit & 0xFF);
        utf16[2 * i + 1] = static_cast<char>((unit >> 8) & 0xFF);
    }
    return inner_->Write(utf16.data(), utf16.size()) / 2;
}

std::int64_t TUtf8Stream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Before any read or write, it is not yet known whether the data is UTF-16.
    if (mode_ == TMode::Unused) fail(XmlMessage::SeekBeforeUse);
    if (!unicode_) return inner_->Seek(offset, origin);
    const std::int64_t innerOffset =
        origin == TSeekOrigin::Beginning ? 2 * offset + kMarkSize : 2 * offset;
    const std::int64_t inner = inner_->Seek(innerOffset, origin);
    return (inner - kMarkSize) / 2;
}

std::optional<std::string_view> TUtf8Stream::MemoryView() {
    startReading();
    // UTF-16 data has no 8-bit view, so the caller must go through Read.
    if (unicode_) return std::nullopt;
    return inner_->MemoryView();
}

std::int64_t TUtf8Stream::Size() {
    if (mode_ == TMode::Unused) fail(XmlMessage::SeekBeforeUse);
    const std::int64_t innerSize = inner_->Size();
    if (!unicode_) return innerSize;
    // An inner stream shorter than the mark counts as empty; 10 inner bytes give 4 characters.
    return innerSize < kMarkSize ? 0 : (innerSize - kMarkSize) / 2;
}

ZENO_XMLDOC_END
