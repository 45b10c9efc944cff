// The plug-in host: loads one plug-in library, makes the calls of the plug-in interface in
// their order and writes every answer to the program that started it (PluginStream.h).
// Whatever the library's code does, in any thread, it can end only this program.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "DynamicLibrary.h"
#include "MosvPlugin.h"
#include "PluginStream.h"

namespace {

/// The answers, written in large pieces: a table's sources go out in chunks, not one
/// write per cell.
class AnswerStream {
public:
    void Record(PluginRecord tag, std::initializer_list<std::int32_t> values) {
        PutSources();
        buffer_.push_back(tag);
        buffer_.insert(buffer_.end(), values);
    }

    void Source(std::int32_t SrcX, std::int32_t SrcY) {
        sources_.push_back(SrcX);
        sources_.push_back(SrcY);
        if (sources_.size() == 2 * kChunkCells) Flush();
    }

    void Exception(const std::string* message) {
        const std::size_t length = message ? std::min<std::size_t>(message->size(), kPluginMessageLimit) : 0;
        Record(prException, {message ? static_cast<std::int32_t>(length) : -1});
        std::vector<std::int32_t> words((length + 3) / 4);
        if (length) std::memcpy(words.data(), message->data(), length);
        buffer_.insert(buffer_.end(), words.begin(), words.end());
    }

    /// Sends everything recorded so far. When the reader has gone there is nobody left
    /// to answer: the host ends.
    void Flush() {
        PutSources();
        const char* data = reinterpret_cast<const char*>(buffer_.data());
        std::size_t left = buffer_.size() * sizeof(std::int32_t);
        while (left > 0) {
            const ssize_t n = write(kPluginAnswerDescriptor, data, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(EXIT_FAILURE);
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

private:
    static constexpr std::size_t kChunkCells = 8192;

    void PutSources() {
        if (sources_.empty()) return;
        buffer_.push_back(prSources);
        buffer_.push_back(static_cast<std::int32_t>(sources_.size() / 2));
        buffer_.insert(buffer_.end(), sources_.begin(), sources_.end());
        sources_.clear();
    }

    std::vector<std::int32_t> buffer_;
    std::vector<std::int32_t> sources_;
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
    if (argc == 3 && std::strcmp(argv[1], "marker") == 0) {
        request.library = argv[2];
        return true;
    }
    request.transform = true;
    request.library = argc == 7 ? argv[2] : "";
    return argc == 7 && std::strcmp(argv[1], "transform") == 0 && ParseNumber(argv[3], request.W) &&
           ParseNumber(argv[4], request.H) && ParseNumber(argv[5], request.OutWidth) &&
           ParseNumber(argv[6], request.OutHeight);
}

void CallMarker(const Exports& exports, AnswerStream& out) {
    // Only the second answer counts.
    exports.marker();
    out.Record(prMarker, {exports.marker()});
}

void CallTransform(const Exports& exports, Request request, AnswerStream& out) {
    CallMarker(exports, out);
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

/// Makes the calls; an exception that the library raises ends them and is passed on with
/// its message, which is copied before the exception object goes: the object's type and
/// destructor may live in the library.
void MakeCalls(const Exports& exports, const Request& request, AnswerStream& out) {
    bool raised = false;
    bool hasMessage = false;
    std::string message;
    try {
        if (request.transform)
            CallTransform(exports, request, out);
        else
            CallMarker(exports, out);
    } catch (const std::exception& e) {
        raised = hasMessage = true;
        message = e.what();
    } catch (...) {
        raised = true;
    }
    if (raised) out.Exception(hasMessage ? &message : nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    Request request;
    if (!ParseRequest(argc, argv, request)) return EXIT_FAILURE;
    AnswerStream out;
    {
        const DynamicLibrary library(request.library);
        out.Record(prLoaded, {library.IsLoaded() ? 1 : 0});
        if (library.IsLoaded()) {
            Exports exports;
            const std::int32_t missing = FindExports(library, request.transform, exports);
            out.Record(prExports, {missing});
            if (missing == 0) MakeCalls(exports, request, out);
        }
        // Every answer is out before the library's unload code runs.
        out.Flush();
    }
    out.Record(prEnd, {});
    out.Flush();
    // Nothing of the library may run once it has answered: no exit handlers, and any
    // thread it left ends here.
    _exit(EXIT_SUCCESS);
}
