// The encoder library's calls: settings and the symbol encoded last, kept per process.
#include "pdfenc.h"

#include "pdf417_image.h"

#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <utility>

namespace {

using zeno::pdfenc::Aspect;
using zeno::pdfenc::EncodeStatus;
using zeno::pdfenc::SymbolImage;

// Shared by every exported call and touched only inside guarded, under the mutex. symbol is the
// only thing PDFGetDetails and PDFMakeImage read.
struct EncoderState {
    std::mutex mutex;
    int eccLevel = -1;  // -1: by the amount of data
    std::optional<Aspect> aspect;
    std::optional<SymbolImage> symbol;
};

// A function-local static is built on first use, and its initialisation is thread-safe, so no call
// depends on the order of static construction in the loading program.
EncoderState& state() {
    static EncoderState encoder;
    return encoder;
}

// ok gives PDFENC_OK and outOfMemory gives PDFENC_ERR_MEMORY; refused, and any value outside the
// enum, falls through to PDFENC_ERR_ENCODE.
int statusCode(EncodeStatus status) {
    switch (status) {
        case EncodeStatus::ok:
            return PDFENC_OK;
        case EncodeStatus::outOfMemory:
            return PDFENC_ERR_MEMORY;
        case EncodeStatus::refused:
            break;
    }
    return PDFENC_ERR_ENCODE;
}

// Runs one call under the library's lock; no exception leaves the library.
template <typename Body>
int guarded(Body body) {
    // The state lookup and the locking sit inside the try too, so an exception from either also
    // becomes a result code.
    try {
        EncoderState& encoder = state();
        const std::lock_guard lock(encoder.mutex);
        return body(encoder);
    } catch (const std::bad_alloc&) {
        return PDFENC_ERR_MEMORY;
    } catch (...) {
        return PDFENC_ERR_ENCODE;
    }
}

}  // namespace

extern "C" {

// Only to_file 0 succeeds. No state is changed either way, because memory output is the only mode.
PDFENC_API int PDFOutputAsDIBFile(int32_t to_file, const char* /*file_name*/) {
    return to_file == 0 ? PDFENC_OK : PDFENC_ERR_UNSUPPORTED;
}

PDFENC_API int PDFSetECCLevel(int32_t level) {
    // Checked before the lock is taken: a level such as 9 or -1 returns PDFENC_ERR_ARGUMENT and
    // leaves the stored level as it was.
    if (level < 0 || level > 8) return PDFENC_ERR_ARGUMENT;
    return guarded([level](EncoderState& encoder) -> int {
        encoder.eccLevel = level;
        return PDFENC_OK;
    });
}

PDFENC_API int MakeMemoryObject(PDFMemoryObject* object, int32_t kind, void* data) {
    // Takes no lock, since only the caller's struct is written.
    if (object == nullptr || data == nullptr) return PDFENC_ERR_ARGUMENT;
    if (kind != PDFENC_MEMORY_INPUT && kind != PDFENC_MEMORY_OUTPUT) return PDFENC_ERR_ARGUMENT;
    object->kind = kind;
    object->data = data;
    return PDFENC_OK;
}

PDFENC_API int PDFSetAspect(const char* aspect) {
    if (aspect == nullptr) return PDFENC_ERR_ARGUMENT;
    // Parsed outside the lock; malformed text such as "1:0" or "12345:1" returns before the stored
    // aspect is touched.
    const auto parsed = zeno::pdfenc::parseAspect(aspect);
    if (!parsed) return PDFENC_ERR_ARGUMENT;
    return guarded([&parsed](EncoderState& encoder) -> int {
        encoder.aspect = parsed;
        return PDFENC_OK;
    });
}

PDFENC_API int PDFEncode(const PDFMemoryObject* input, int32_t length) {
    return guarded([input, length](EncoderState& encoder) -> int {
        // The symbol is dropped before any check, so even an argument error leaves no symbol, and
        // a later PDFGetDetails answers PDFENC_ERR_ORDER instead of describing older data.
        encoder.symbol.reset();
        if (input == nullptr || length <= 0) return PDFENC_ERR_ARGUMENT;
        if (input->kind != PDFENC_MEMORY_INPUT || input->data == nullptr) {
            return PDFENC_ERR_ORDER;
        }
        const std::span bytes(static_cast<const std::uint8_t*>(input->data),
                              static_cast<std::size_t>(length));
        auto result = zeno::pdfenc::encodeSymbol(bytes, encoder.eccLevel, encoder.aspect);
        // On refusal or lack of memory, the state keeps the empty symbol set by the reset above.
        if (result.status != EncodeStatus::ok) return statusCode(result.status);
        encoder.symbol = std::move(result.image);
        return PDFENC_OK;
    });
}

PDFENC_API int PDFGetDetails(PDFDetails* details) {
    if (details == nullptr) return PDFENC_ERR_ARGUMENT;
    return guarded([details](EncoderState& encoder) -> int {
        if (!encoder.symbol) return PDFENC_ERR_ORDER;
        const SymbolImage& symbol = *encoder.symbol;
        details->image_size = static_cast<uint32_t>(symbol.dib.size());
        details->width = symbol.width;
        details->height = symbol.height;
        details->rows = symbol.rows;
        details->columns = symbol.columns;
        details->ecc_level = symbol.eccLevel;
        return PDFENC_OK;
    });
}

PDFENC_API int PDFMakeImage(PDFMemoryObject* output, int32_t size) {
    if (output == nullptr || size < 0) return PDFENC_ERR_ARGUMENT;
    return guarded([output, size](EncoderState& encoder) -> int {
        if (!encoder.symbol) return PDFENC_ERR_ORDER;
        if (output->kind != PDFENC_MEMORY_OUTPUT || output->data == nullptr) {
            return PDFENC_ERR_ORDER;
        }
        const auto& dib = encoder.symbol->dib;
        // size is the caller's claim about its block. For a 1000-byte image, a size of 999 gives
        // PDFENC_ERR_BUFFER and nothing is written; with a larger size, only the 1000 bytes are
        // copied.
        if (static_cast<std::size_t>(size) < dib.size()) return PDFENC_ERR_BUFFER;
        std::memcpy(output->data, dib.data(), dib.size());
        return PDFENC_OK;
    });
}

}  // extern "C"
