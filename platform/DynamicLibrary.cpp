#include "DynamicLibrary.h"

#include <dlfcn.h>

#include <exception>

#include "Exceptions.h"

// An empty name would give the running program itself, which is no library of the user's.
DynamicLibrary::DynamicLibrary(const std::string& path)
    : handle_(path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

DynamicLibrary::~DynamicLibrary() {
    if (handle_) dlclose(handle_);
}

// dlsym also searches the libraries that this one depends on; only what the library itself
// defines is its export.
void* DynamicLibrary::Symbol(const char* name) const {
    if (!handle_) return nullptr;
    void* address = dlsym(handle_, name);
    Dl_info info;
    void* owner = nullptr;
    void* library = nullptr;
    if (!address || !dladdr1(address, &info, &owner, RTLD_DL_LINKMAP) ||
        dlinfo(handle_, RTLD_DI_LINKMAP, &library) != 0 || owner != library)
        return nullptr;
    return address;
}

void RethrowOutsideLibrary() {
    try {
        throw;
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(e.what());
    } catch (...) {
        throw Exception("DLLの中で例外が発生しました。");
    }
}
