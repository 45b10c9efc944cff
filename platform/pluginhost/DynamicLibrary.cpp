#include "pluginhost/DynamicLibrary.h"

#include <dlfcn.h>

// An empty name would give the running program itself, which is no library of the user's.
DynamicLibrary::DynamicLibrary(const char* path)
    : handle_(*path == '\0' ? nullptr : dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}

DynamicLibrary::~DynamicLibrary() {
    if (handle_) dlclose(handle_);
}

bool DynamicLibrary::Holds(const void* address) const {
    Dl_info info;
    void* owner = nullptr;
    void* library = nullptr;
    return handle_ && dladdr1(address, &info, &owner, RTLD_DL_LINKMAP) &&
           dlinfo(handle_, RTLD_DI_LINKMAP, &library) == 0 && owner == library;
}

// dlsym also searches the libraries that this one depends on; only what the library itself
// defines is its export.
void* DynamicLibrary::Symbol(const char* name) const {
    void* address = handle_ ? dlsym(handle_, name) : nullptr;
    return address && Holds(address) ? address : nullptr;
}
