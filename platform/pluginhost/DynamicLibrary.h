#pragma once

/// A shared library, loaded for as long as this object lives and unloaded when it goes,
/// on every way out of the owner's scope. Only the plug-in host uses it: no library of a
/// user's is ever loaded into our own programs.
class DynamicLibrary {
public:
    /// Loads `path` with every symbol resolved at once and kept to itself. A name without
    /// "/" goes through the system loader's own search. IsLoaded() tells whether it loaded:
    /// an empty name, a missing file, a file that is no library for this system, or a
    /// library whose dependencies are missing all leave it unloaded.
    explicit DynamicLibrary(const char* path);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }

    /// The exported function `name` (exact, case-sensitive) as a pointer of type
    /// `Function`; null when the library does not define and export it itself (a library
    /// it depends on does not count) or did not load.
    template <typename Function>
    Function* Lookup(const char* name) const {
        return reinterpret_cast<Function*>(Symbol(name));
    }

private:
    void* Symbol(const char* name) const;
    /// Whether `address` lies in the library itself, not in one it depends on.
    bool Holds(const void* address) const;

    void* handle_ = nullptr;
};
