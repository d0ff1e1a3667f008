// A shared library loaded with dlopen, as the program loads the outside components, with its
// calls looked up by name.
#pragma once

#include <dlfcn.h>

#include <string>

namespace zeno::test {

class LoadedLibrary {
  public:
    explicit LoadedLibrary(const std::string& path)
        : handle_(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) error_ = ::dlerror();
    }
    ~LoadedLibrary() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // The call of that name as a pointer of type Fn, or nullptr.
    template <typename Fn>
    Fn call(const char* name) const {
        return handle_ == nullptr ? nullptr : reinterpret_cast<Fn>(::dlsym(handle_, name));
    }

  private:
    void* handle_;
    std::string error_;
};

inline std::string programFolderFile(const char* name) {
    return std::string(ZENO_PROG_DIR) + "/" + name;
}

}  // namespace zeno::test
