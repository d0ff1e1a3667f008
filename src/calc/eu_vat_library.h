// The outside EU VAT-number library (libeuvat.so in the program folder, eu_vat in
// stand-ins/euvat/euvat.h), loaded on first use and kept for the life of the process.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "calc/function_dispatcher.h"
#include "platform/dynamic_library.h"

namespace zeno::calc {

// Texts longer than this are never valid numbers; they are refused without calling the library.
inline constexpr std::size_t kMaxEuVatText = 1024;

class EuVatLibrary {
  public:
    explicit EuVatLibrary(std::filesystem::path path) : path_(std::move(path)) {}

    // Whether eu_vat accepts the two texts (in this order); none, with the message in `error`
    // (Windows-1250), when the library or its function cannot be found.
    std::optional<bool> Check(std::string_view country, std::string_view number,
                              std::string& error);

  private:
    using EuVat = int(const char*, const char*);

    std::filesystem::path path_;
    bool tried_ = false;
    std::optional<DynamicLibrary> library_;
    EuVat* euVat_ = nullptr;
    std::string loadError_;
};

// The library of the program folder.
EuVatLibrary& ProgramEuVatLibrary();

// eu_jóadószám bound to a library: the upper-cased bare texts of the two arguments, in order.
FunctionCallback EuVatCheckFunction(EuVatLibrary& library);

}  // namespace zeno::calc
