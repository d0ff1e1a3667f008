// A shared library loaded with dlopen (RTLD_NOW | RTLD_LOCAL) for as long as the object lives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

namespace zeno {

class DynamicLibrary {
  public:
    // Loads the library at `path` (a bare name like "libz.so.1" is searched the usual way).
    // nullopt with the loader's text in `error` when it cannot be loaded.
    static std::optional<DynamicLibrary> open(const std::filesystem::path& path,
                                              std::string* error = nullptr);

    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // The address of an exported symbol; nullptr when the library has none by that name.
    void* symbol(const char* name) const;

    // An exported function as a typed pointer: library.function<int(const char*)>("eu_vat").
    template <typename Signature>
    Signature* function(const char* name) const {
        static_assert(std::is_function_v<Signature>, "give a function type, e.g. int(int)");
        return reinterpret_cast<Signature*>(symbol(name));
    }

  private:
    explicit DynamicLibrary(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

}  // namespace zeno
