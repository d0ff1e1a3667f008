// The authority's PDF417 encoder: the outside library libpdfenc.so in the program folder,
// loaded once, with all seven of its calls looked up (a library that lacks one is not used).
// One symbol is one call sequence (output into memory, level 4, the record, aspect "1:3",
// encode, details, the image); any failing call ends the attempt with a message naming the call
// and its result code. The image is outside input and is read by readSymbolDib.
#pragma once

#include "platform/dynamic_library.h"
#include "platform/read_result.h"
#include "print/barcode/ink_bitmap.h"
#include "stand-ins/pdfenc/pdfenc.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace zeno::print::barcode {

inline constexpr const char* kAuthorityLibrary = "libpdfenc.so";
// The largest image the library may announce: far beyond any symbol.
inline constexpr std::uint32_t kMaxSymbolImageBytes = 16U << 20;

class AuthorityEncoder {
  public:
    // Loads the library at `library`; a failure names the library or the missing call.
    static ReadValue<std::shared_ptr<AuthorityEncoder>> load(const std::filesystem::path& library);
    // The library of the program folder, loaded on first use and kept for the process.
    static const ReadValue<std::shared_ptr<AuthorityEncoder>>& shared();

    // The symbol of one record.
    ReadValue<InkBitmap> encode(std::string_view record);

  private:
    struct Calls {
        PDFOutputAsDIBFileFn outputAsDibFile = nullptr;
        PDFSetECCLevelFn setEccLevel = nullptr;
        MakeMemoryObjectFn makeMemoryObject = nullptr;
        PDFSetAspectFn setAspect = nullptr;
        PDFEncodeFn encode = nullptr;
        PDFGetDetailsFn getDetails = nullptr;
        PDFMakeImageFn makeImage = nullptr;
    };
    AuthorityEncoder(DynamicLibrary library, Calls calls)
        : library_(std::move(library)), calls_(calls) {}

    DynamicLibrary library_;
    Calls calls_;
};

}  // namespace zeno::print::barcode
