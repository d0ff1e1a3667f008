/*
 * Binds the outside PDF417 encoder library at run time and drives its fixed call sequence to turn
 * one record into a symbol image. load opens the library and resolves seven entry points into a
 * Calls table. If any are absent, it fails with the first name that did not resolve. shared loads
 * the program folder's library once and keeps that result for the process. encode runs each
 * sequence under one function-static mutex and checks every result code against PDFENC_OK,
 * stopping at the first failure. It hands the finished image bytes to readSymbolDib.
 */
#include "print/barcode/authority_encoder.h"

#include "platform/files.h"
#include "platform/text_codec.h"
#include "print/barcode/symbol_dib.h"

#include <mutex>
#include <string>
#include <vector>

namespace zeno::print::barcode {
namespace {

constexpr int kEccLevel = 4;
constexpr const char* kAspect = "1:3";

// Builds the failure text from the call's name and its result code, so each step of encode can
// report which call ended the sequence.
std::string callFailed(const char* call, int code) {
    return text::W("A vonalkód nem készíthető el: a(z) ") + call + text::W(" hívás hibakódja ") +
           std::to_string(code);
}

}  // namespace

ReadValue<std::shared_ptr<AuthorityEncoder>> AuthorityEncoder::load(
    const std::filesystem::path& library) {
    using Result = ReadValue<std::shared_ptr<AuthorityEncoder>>;
    std::string error;
    // When open returns nothing, it has filled error, and that text is appended to the failure
    // after the library's path.
    auto opened = DynamicLibrary::open(library, &error);
    if (!opened) {
        return Result::failure(text::W("A(z) ") + files::textFromPath(library) +
                               text::W(" nem tölthető be: ") + error);
    }
    Calls calls;
    std::string missing;
    // Casts the looked-up address to the exact function-pointer type of the target field. Only the
    // first name that comes back null is recorded, so one missing call is named even when several
    // are absent. Every lookup still runs.
    const auto find = [&](auto& into, const char* name) {
        into = reinterpret_cast<std::remove_reference_t<decltype(into)>>(opened->symbol(name));
        if (into == nullptr && missing.empty()) missing = name;
    };
    find(calls.outputAsDibFile, "PDFOutputAsDIBFile");
    find(calls.setEccLevel, "PDFSetECCLevel");
    find(calls.makeMemoryObject, "MakeMemoryObject");
    find(calls.setAspect, "PDFSetAspect");
    find(calls.encode, "PDFEncode");
    find(calls.getDetails, "PDFGetDetails");
    find(calls.makeImage, "PDFMakeImage");
    if (!missing.empty()) {
        return Result::failure(text::W("A(z) ") + files::textFromPath(library) +
                               text::W(" hívása hiányzik: ") + missing);
    }
    // The constructor is private, so make_shared cannot reach it. The library handle moves into
    // the encoder beside the calls resolved from it.
    return Result::success(
        std::shared_ptr<AuthorityEncoder>(new AuthorityEncoder(std::move(*opened), calls)));
}

const ReadValue<std::shared_ptr<AuthorityEncoder>>& AuthorityEncoder::shared() {
    // A function-local static is initialised once, even with concurrent first callers. A failed
    // load is kept as well and returned to every later caller without a retry.
    static const ReadValue<std::shared_ptr<AuthorityEncoder>> encoder =
        load(files::programFolder() / kAuthorityLibrary);
    return encoder;
}

ReadValue<InkBitmap> AuthorityEncoder::encode(std::string_view record) {
    using Result = ReadValue<InkBitmap>;
    // One sequence at a time: the library keeps the symbol encoded last.
    static std::mutex sequence;
    // The mutex is static to this function, so it serialises encode across every AuthorityEncoder
    // instance, not just this one.
    const std::lock_guard lock(sequence);
    // The record is copied into a byte buffer whose data pointer is handed to the library as the
    // input object.
    std::vector<std::uint8_t> input(record.begin(), record.end());
    PDFMemoryObject in{};
    PDFMemoryObject out{};
    PDFDetails details{};
    // Output is switched to memory first, with no file name. Every step below returns at its first
    // failing code, and the guard releases the lock on each path.
    if (const int rc = calls_.outputAsDibFile(0, nullptr); rc != PDFENC_OK) {
        return Result::failure(callFailed("PDFOutputAsDIBFile", rc));
    }
    if (const int rc = calls_.setEccLevel(kEccLevel); rc != PDFENC_OK) {
        return Result::failure(callFailed("PDFSetECCLevel", rc));
    }
    if (const int rc = calls_.makeMemoryObject(&in, PDFENC_MEMORY_INPUT, input.data());
        rc != PDFENC_OK) {
        return Result::failure(callFailed("MakeMemoryObject", rc));
    }
    if (const int rc = calls_.setAspect(kAspect); rc != PDFENC_OK) {
        return Result::failure(callFailed("PDFSetAspect", rc));
    }
    if (const int rc = calls_.encode(&in, static_cast<std::int32_t>(input.size()));
        rc != PDFENC_OK) {
        return Result::failure(callFailed("PDFEncode", rc));
    }
    if (const int rc = calls_.getDetails(&details); rc != PDFENC_OK) {
        return Result::failure(callFailed("PDFGetDetails", rc));
    }
    // The announced size decides an allocation made here, so zero or anything above
    // kMaxSymbolImageBytes (16 MiB) is refused first. The failure reuses the call-failure text
    // with the size in place of a code.
    if (details.image_size == 0 || details.image_size > kMaxSymbolImageBytes) {
        return Result::failure(callFailed("PDFGetDetails", static_cast<int>(details.image_size)));
    }
    std::vector<std::uint8_t> image(details.image_size);
    // The output object points into image, which makeImage fills; image.size() tells the library
    // how much room it has.
    if (const int rc = calls_.makeMemoryObject(&out, PDFENC_MEMORY_OUTPUT, image.data());
        rc != PDFENC_OK) {
        return Result::failure(callFailed("MakeMemoryObject", rc));
    }
    if (const int rc = calls_.makeImage(&out, static_cast<std::int32_t>(image.size()));
        rc != PDFENC_OK) {
        return Result::failure(callFailed("PDFMakeImage", rc));
    }
    return readSymbolDib(image);
}

}  // namespace zeno::print::barcode
