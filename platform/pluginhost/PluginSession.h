#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "process/StartedProgram.h"

/// One run of a plug-in library, in the plug-in host program beside the running program
/// (PluginStream.h): no code of the library runs in our own process. The host loads the
/// library, makes the calls in their order and stops where the caller's tests stop; the
/// caller reads the answers in that same order.
///
/// Any way the host fails to give a complete, well-formed answer (ended by a signal, an
/// abort or an exit of the library's code, a fault at load or unload or in any thread, a
/// broken stream, no complete answer within kPluginTimeLimit, or no host at all) is an
/// exception raised inside the library: the call raises EPluginFailure, whose message says
/// which library and what became of it. An exception that the library raised itself
/// arrives as Exception with its message (kFaultInLibrary when it had none).
/// Whatever happens, every process of the host's, whichever process group or session it
/// moved to, has been ended, and the host reaped, by the time the session goes; and when
/// this program ends first, by whatever signal, the host and its processes end with it.
class PluginSession {
public:
    enum class Calls {
        Marker,     ///< the marker check: only LumivexaDLL, twice
        Transform,  ///< every call of the transform
    };

    /// Starts the host for `library`. For Calls::Transform, W and H are the cut's size and
    /// OutWidth and OutHeight what MakeImageSize finds in its two integers. A name that
    /// holds "/" but is no regular file (missing, a folder, a pipe, a device) does not
    /// load, and nothing is started: opening a pipe would wait for ever. Raises
    /// EPluginFailure when the host cannot be started.
    PluginSession(const std::string& library, Calls calls, std::int32_t W = 0, std::int32_t H = 0,
                  std::int32_t OutWidth = 0, std::int32_t OutHeight = 0);
    /// Waits, within the time limit, for the host to unload the library and end, unless it
    /// has already failed (and so been ended); then ends what is left of it.
    ~PluginSession();
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    /// Whether the library loaded; when not, nothing else is read.
    bool Loaded();
    /// The name of the first export that is missing, "" when all are there.
    std::string MissingExport();
    /// The marker's second answer.
    std::int32_t Marker();
    void ImageSize(std::int32_t& OutWidth, std::int32_t& OutHeight);
    /// The next table cell's source; cells come column by column, each from the bottom.
    void Source(std::int32_t& SrcX, std::int32_t& SrcY) {
        if (sourcesLeft_ == 0 || end_ - next_ < 2 * static_cast<std::ptrdiff_t>(sizeof(std::int32_t)))
            return SlowSource(SrcX, SrcY);
        --sourcesLeft_;
        SrcX = Take();
        SrcY = Take();
    }
    std::int32_t Symmetry();
    /// The library has been unloaded and the host has ended well; else the fault.
    void Finish();

private:
    using Clock = StartedProgram::Clock;

    void Start(const std::vector<std::string>& arguments);
    std::int32_t Take() {
        std::int32_t value;
        __builtin_memcpy(&value, next_, sizeof value);
        next_ += sizeof value;
        return value;
    }
    /// The next integer of the stream, waiting for it within the time limit.
    std::int32_t Read();
    /// The values of the next record, which must be `tag`; an exception record raises the
    /// library's exception instead.
    void Expect(std::int32_t tag);
    void SlowSource(std::int32_t& SrcX, std::int32_t& SrcY);
    /// How the answers stopped.
    enum class Failure {
        Broken,  ///< something that is no answer came
        Ended,   ///< no more came: the library's process has ended
    };
    /// Ends the host and raises EPluginFailure, which says what became of the library.
    [[noreturn]] void Fail(Failure failure);
    [[noreturn]] void Fail(const std::string& what);
    /// How the library's process ended, from the host's report once the host has ended
    /// within the time limit.
    std::string HowItEnded();
    void EndHost();

    std::string library_;
    Clock::time_point deadline_;
    std::optional<StartedProgram> host_;
    int answers_ = -1;
    int report_ = -1;
    std::int32_t sourcesLeft_ = 0;
    std::vector<char> buffer_;
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    bool notLoaded_ = false;
};

/// The longest any one run of a plug-in library may take, from the start of the host to
/// its end.
inline constexpr std::chrono::seconds kPluginTimeLimit{30};
/// Tests may shorten the time limit through this environment variable (in milliseconds);
/// nothing lengthens it.
inline constexpr char kPluginTimeLimitVariable[] = "MOSV_TEST_PLUGIN_TIME_LIMIT";

/// The text of an exception that a plug-in library raised without a message.
inline constexpr char kFaultInLibrary[] = "DLLの中で例外が発生しました。";

/// A run of a plug-in library that ended without a complete answer, though the library
/// raised no exception of its own. The message is one line: the library's file and what
/// became of it (a signal ended it, it ended the process, it did not answer within the
/// time limit, its answer was broken, or no process could be started for it).
class EPluginFailure : public Exception {
public:
    using Exception::Exception;
};
