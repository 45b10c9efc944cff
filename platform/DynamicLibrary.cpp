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

void* DynamicLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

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
