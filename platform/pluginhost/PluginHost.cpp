// The plug-in host: loads one plug-in library, makes the calls of the plug-in interface in
// their order and writes every answer to the program that started it (PluginStream.h).
// Whatever the library's code does, in any thread, it can end only the process that runs
// it, and nothing it starts outlives the host (HostLifetime.h). It links
// only the C library: every plug-in transform starts it, and the C++ run-time's own start
// would cost more than the rest of the run (see PluginExceptions.h).

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "MosvPlugin.h"
#include "pluginhost/DynamicLibrary.h"
#include "pluginhost/HostLifetime.h"
#include "pluginhost/PluginExceptions.h"
#include "pluginhost/PluginStream.h"

namespace {

/// The answers, written in pieces: a table's sources go out in chunks of up to kChunkCells
/// cells, which the reader can take in while the next are made, from one buffer that stays
/// warm, not one write per cell.
class AnswerStream {
public:
    AnswerStream(const AnswerStream&) = delete;
    AnswerStream& operator=(const AnswerStream&) = delete;
    AnswerStream() = default;

    void Record(PluginRecord tag, std::initializer_list<std::int32_t> values) {
        countAt_ = 0;
        Put(tag);
        for (const std::int32_t value : values) Put(value);
    }

    void Source(std::int32_t SrcX, std::int32_t SrcY) {
        if (countAt_ == 0) {
            Reserve(size_ + 2 + 2 * kChunkCells);
            Put(prSources);
            countAt_ = size_;
            Put(0);
        }
        words_[size_++] = SrcX;
        words_[size_++] = SrcY;
        if (++words_[countAt_] == kChunkCells) Flush();
    }

    /// An exception of the library; `message` null when it had none.
    void Exception(const char* message) {
        const std::size_t length = message ? strnlen(message, kPluginMessageLimit) : 0;
        Record(prException, {message ? static_cast<std::int32_t>(length) : -1});
        const std::size_t words = (length + 3) / 4;
        Reserve(size_ + words);
        std::memset(words_ + size_, 0, words * sizeof(std::int32_t));
        if (length) std::memcpy(words_ + size_, message, length);
        size_ += words;
    }

    /// Sends everything recorded so far. When the reader has gone there is nobody left
    /// to answer: the host ends.
    void Flush() {
        countAt_ = 0;
        const char* data = reinterpret_cast<const char*>(words_);
        std::size_t left = size_ * sizeof(std::int32_t);
        while (left > 0) {
            const ssize_t n = write(kPluginAnswerDescriptor, data, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(EXIT_FAILURE);
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        size_ = 0;
    }

private:
    static constexpr std::int32_t kChunkCells = 4096;

    void Put(std::int32_t value) {
        Reserve(size_ + 1);
        words_[size_++] = value;
    }

    void Reserve(std::size_t words) {
        if (words <= capacity_) return;
        capacity_ = words < 2 * capacity_ ? 2 * capacity_ : words;
        words_ = static_cast<std::int32_t*>(std::realloc(words_, capacity_ * sizeof(std::int32_t)));
        if (!words_) _exit(EXIT_FAILURE);
    }

    std::int32_t* words_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t countAt_ = 0;  ///< where the open chunk's count lies; 0 for none
};

struct Exports {
    decltype(&LumivexaDLL) marker = nullptr;
    decltype(&MakeImageSize) imageSize = nullptr;
    decltype(&MakeTransMethod) transMethod = nullptr;
    decltype(&SymmetryType) symmetryType = nullptr;
};

/// Looks the exports up in their order, only the marker for the marker check, stopping
/// at the first that is missing; gives 0, or 1 + the index of the missing one.
std::int32_t FindExports(const DynamicLibrary& library, bool transform, Exports& exports) {
    exports.marker = library.Lookup<decltype(LumivexaDLL)>(kPluginExports[0]);
    if (!exports.marker) return 1;
    if (!transform) return 0;
    exports.imageSize = library.Lookup<decltype(MakeImageSize)>(kPluginExports[1]);
    if (!exports.imageSize) return 2;
    exports.transMethod = library.Lookup<decltype(MakeTransMethod)>(kPluginExports[2]);
    if (!exports.transMethod) return 3;
    exports.symmetryType = library.Lookup<decltype(SymmetryType)>(kPluginExports[3]);
    return exports.symmetryType ? 0 : 4;
}

struct Request {
    pid_t caller = 0;
    bool transform = false;
    const char* library = "";
    std::int32_t W = 0, H = 0, OutWidth = 0, OutHeight = 0;
};

bool ParseNumber(const char* text, std::int32_t& value) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (errno || end == text || *end || number < INT32_MIN || number > INT32_MAX) return false;
    value = static_cast<std::int32_t>(number);
    return true;
}

bool ParseRequest(int argc, char** argv, Request& request) {
    std::int32_t caller = 0;
    if (argc < 2 || !ParseNumber(argv[1], caller) || caller <= 0) return false;
    request.caller = caller;
    if (argc == 4 && std::strcmp(argv[2], "marker") == 0) {
        request.library = argv[3];
        return true;
    }
    request.transform = true;
    request.library = argc == 8 ? argv[3] : "";
    return argc == 8 && std::strcmp(argv[2], "transform") == 0 && ParseNumber(argv[4], request.W) &&
           ParseNumber(argv[5], request.H) && ParseNumber(argv[6], request.OutWidth) &&
           ParseNumber(argv[7], request.OutHeight);
}

struct Calls {
    const Exports& exports;
    Request request;
    AnswerStream& out;
};

void CallMarker(const Exports& exports, AnswerStream& out) {
    // Only the second answer counts.
    exports.marker();
    out.Record(prMarker, {exports.marker()});
}

void MakeCalls(void* context) {
    Calls& calls = *static_cast<Calls*>(context);
    const Exports& exports = calls.exports;
    Request& request = calls.request;
    AnswerStream& out = calls.out;
    CallMarker(exports, out);
    if (!request.transform) return;
    // Sent at once: should a later call end the host, the marker's answer still counts.
    out.Flush();

    exports.imageSize(request.W, request.H, &request.OutWidth, &request.OutHeight);
    out.Record(prImageSize, {request.OutWidth, request.OutHeight});
    if (!TableSideFits(request.OutWidth) || !TableSideFits(request.OutHeight)) return;

    // Not reset between cells: a library that sets nothing repeats the previous source.
    std::int32_t SrcX = 0;
    std::int32_t SrcY = 0;
    for (std::int32_t X = 0; X < request.OutWidth; ++X) {
        for (std::int32_t Y = 0; Y < request.OutHeight; ++Y) {
            exports.transMethod(request.OutWidth, request.OutHeight, X, Y, &SrcX, &SrcY);
            out.Source(SrcX, SrcY);
            if (!SourceFits(SrcX, request.W) || !SourceFits(SrcY, request.H)) return;
        }
    }
    out.Record(prSymmetry, {exports.symmetryType()});
}

/// The module that catches C++ exceptions, when the library brought the C++ run-time
/// along; else null, and an exception that the library raises ends the host.
decltype(&MosvCatchPluginExceptions) ExceptionCatcher() {
    void* runtime = dlopen("libstdc++.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!runtime) return nullptr;
    dlclose(runtime);
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof path)) return nullptr;
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    if (!slash || static_cast<std::size_t>(slash + 1 - path) + sizeof kPluginExceptionsModule > sizeof path)
        return nullptr;
    std::memcpy(slash + 1, kPluginExceptionsModule, sizeof kPluginExceptionsModule);
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return module ? reinterpret_cast<decltype(&MosvCatchPluginExceptions)>(dlsym(module, "MosvCatchPluginExceptions"))
                  : nullptr;
}

}  // namespace

#ifndef __has_feature
#define __has_feature(feature) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
// A fault of the library ends its process as the fault itself does, in a build that checks
// memory too, so that the caller can tell which signal it was.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0";
}
#endif

int main(int argc, char** argv) {
    // Started with the signal ignored, the kernel would reap the library's process unseen.
    signal(SIGCHLD, SIG_DFL);
    Request request;
    if (!ParseRequest(argc, argv, request)) return EXIT_FAILURE;
    RunBelowKeeper(request.caller, kPluginReportDescriptor);
    AnswerStream out;
    {
        const DynamicLibrary library(request.library);
        out.Record(prLoaded, {library.IsLoaded() ? 1 : 0});
        if (library.IsLoaded()) {
            Exports exports;
            const std::int32_t missing = FindExports(library, request.transform, exports);
            out.Record(prExports, {missing});
            if (missing == 0) {
                Calls calls{exports, request, out};
                const auto catcher = ExceptionCatcher();
                static char message[kPluginMessageLimit + 1];
                switch (catcher ? catcher(MakeCalls, &calls, message, sizeof message) : (MakeCalls(&calls), pcAnswered)) {
                    case pcAnswered: break;
                    case pcRaisedWithMessage: out.Exception(message); break;
                    case pcRaised: out.Exception(nullptr); break;
                }
            }
        }
        // Every answer is out before the library's unload code runs.
        out.Flush();
    }
    out.Record(prEnd, {});
    out.Flush();
    // Nothing of the library may run once it has answered: no exit handlers, and any thread
    // it left ends here; the keeper ends the processes it started.
    _exit(EXIT_SUCCESS);
}
