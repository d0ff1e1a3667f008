/*
 * Implements DynamicLibrary as the only owner of a dlopen handle. open() produces it, a move hands
 * the handle over and leaves nullptr behind, and destruction or move assignment calls dlclose on
 * it.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <utility>

namespace zeno {

std::optional<DynamicLibrary> DynamicLibrary::open(const std::filesystem::path& path,
                                                   std::string* error) {
    ::dlerror();
    // dlerror was cleared just before, so the text read on failure belongs to this dlopen.
    // RTLD_NOW resolves every symbol now, so a missing dependency fails here and not at a first
    // call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error != nullptr) {
            const char* text = ::dlerror();
            *error = text != nullptr ? text : "dlopen failed: " + path.string();
        }
        return std::nullopt;
    }
    return DynamicLibrary(handle);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) ::dlclose(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

void* DynamicLibrary::symbol(const char* name) const {
    if (handle_ == nullptr || name == nullptr) return nullptr;
    return ::dlsym(handle_, name);
}

}  // namespace zeno
