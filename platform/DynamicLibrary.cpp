#include "DynamicLibrary.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <csetjmp>
#include <csignal>
#include <exception>
#include <iterator>

#include "Exceptions.h"

namespace {

const char* const kFaultInLibrary = "DLLの中で例外が発生しました。";

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

sigjmp_buf* faultJump = nullptr;

void JumpOutOfFault(int) { siglongjmp(*faultJump, 1); }

/// While it lives, a fault signal jumps back to `jump` instead of ending the program; the
/// handlers that were in place before come back when it goes.
class FaultHandlers {
public:
    explicit FaultHandlers(sigjmp_buf& jump) : outer_(faultJump) {
        faultJump = &jump;
        struct sigaction action {};
        action.sa_handler = JumpOutOfFault;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kFaultSignals); ++i) sigaction(kFaultSignals[i], &action, &saved_[i]);
    }
    ~FaultHandlers() {
        for (std::size_t i = 0; i < std::size(kFaultSignals); ++i) sigaction(kFaultSignals[i], &saved_[i], nullptr);
        faultJump = outer_;
    }
    FaultHandlers(const FaultHandlers&) = delete;
    FaultHandlers& operator=(const FaultHandlers&) = delete;

private:
    sigjmp_buf* outer_;
    struct sigaction saved_[std::size(kFaultSignals)] {};
};

}  // namespace

// An empty name would give the running program itself, which is no library of the user's.
DynamicLibrary::DynamicLibrary(const std::string& path)
    : handle_(path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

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

void DynamicLibrary::RethrowOutside() const {
    // A type that the library defines is the library's even when it carries the name of one
    // of ours: our handlers match types by name.
    if (!Holds(abi::__cxa_current_exception_type())) {
        try {
            throw;
        } catch (const Exception&) {
            throw;
        } catch (...) {
        }
    }
    try {
        throw;
    } catch (const std::exception& e) {
        throw Exception(e.what());
    } catch (...) {
        throw Exception(kFaultInLibrary);
    }
}

void DynamicLibrary::Run(const std::function<void()>& calls) const {
    sigjmp_buf jump;
    try {
        const FaultHandlers handlers(jump);
        // A fault comes back here past the frames of the calls and of the library's code,
        // without unwinding them: nothing of them is used again.
        if (sigsetjmp(jump, 1) != 0) throw Exception(kFaultInLibrary);
        calls();
    } catch (...) {
        RethrowOutside();
    }
}
