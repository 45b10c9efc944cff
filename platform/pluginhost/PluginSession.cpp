#include "pluginhost/PluginSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/Exceptions.h"
#include "files/ProgramFile.h"
#include "pluginhost/PluginStream.h"
#include "process/ShortenedLimit.h"

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

const char* CallsName(PluginSession::Calls calls) {
    switch (calls) {
        case PluginSession::Calls::Marker: return "marker";
        case PluginSession::Calls::Transform: return "transform";
    }
    return "";
}

std::string SignalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : std::to_string(signal);
}

/// The largest table: no chunk of sources can hold more cells.
constexpr std::int32_t kMostCells = 256 * 256;
constexpr std::size_t kReadSize = 64 * 1024;
constexpr int kPipeSize = 1024 * 1024;

}  // namespace

PluginSession::PluginSession(const std::string& library, Calls calls, std::int32_t W, std::int32_t H,
                             std::int32_t OutWidth, std::int32_t OutHeight)
    : library_(library),
      deadline_(Clock::now() + LimitShortenedForTests(kPluginTimeLimit, kPluginTimeLimitVariable)) {
    // The loader's own search, for a name without "/", is left to the host.
    if (library.empty() || (library.find('/') != std::string::npos && !IsRegularFile(library))) {
        notLoaded_ = true;
        return;
    }
    std::vector<std::string> arguments{ProgramFileFolder() + "/" + kPluginHostProgram, std::to_string(getpid()),
                                       CallsName(calls), library};
    if (calls == Calls::Transform)
        for (const std::int32_t value : {W, H, OutWidth, OutHeight}) arguments.push_back(std::to_string(value));
    Start(arguments);
}

PluginSession::~PluginSession() {
    if (!host_) return;
    // A host that still has something to say ends when it finds nobody listening; the
    // library's unload has run by then, since every answer goes out before it.
    close(answers_);
    answers_ = -1;
    host_->WaitForExit(deadline_);
    EndHost();
}

// The host gets no descriptor of ours but its answer and report pipes and the standard
// output and error, and a process group of its own, so that a terminal's Ctrl-C reaches
// only this program, with which the host ends (HostLifetime.h).
void PluginSession::Start(const std::vector<std::string>& arguments) {
    int answerEnds[2] = {-1, -1};
    int reportEnds[2] = {-1, -1};
    try {
        if (pipe2(answerEnds, O_CLOEXEC) != 0 || pipe2(reportEnds, O_CLOEXEC | O_NONBLOCK) != 0)
            throw Exception(std::string("パイプを作成できません: ") + std::strerror(errno));
        // Room for a whole table's answers, so the host never waits for this side to read.
        fcntl(answerEnds[0], F_SETPIPE_SZ, kPipeSize);
        host_.emplace(ProgramStart{arguments, false, {answerEnds[1], reportEnds[1]}});
    } catch (const Exception& e) {
        for (const int end : {answerEnds[0], answerEnds[1], reportEnds[0], reportEnds[1]})
            if (end >= 0) close(end);
        Fail("を実行するプロセスを起動できませんでした(" + e.Message() + ")。");
    }
    answers_ = answerEnds[0];
    report_ = reportEnds[0];
    close(answerEnds[1]);
    close(reportEnds[1]);
    buffer_.resize(kReadSize);
    next_ = end_ = buffer_.data();
}

void PluginSession::Fail(Failure failure) {
    const std::string what = failure == Failure::Broken ? "の応答が不正です。" : HowItEnded();
    EndHost();
    Fail(what);
}

void PluginSession::Fail(const std::string& what) { throw EPluginFailure("DLL[" + library_ + "]" + what); }

std::string PluginSession::HowItEnded() {
    const std::optional<siginfo_t> ending = host_->Ending(deadline_);
    if (!ending) return "が" + std::to_string(kPluginTimeLimit.count()) + "秒以内に応答しませんでした。";
    std::int32_t report[2];
    if (read(report_, report, sizeof report) != sizeof report) {
        // A host ended from outside has reported nothing: its own end tells.
        report[0] = ending->si_code == CLD_EXITED ? peExited : peSignalled;
        report[1] = ending->si_status;
    }
    switch (report[0]) {
        case peExited: return "がプロセスを終了しました(終了コード " + std::to_string(report[1]) + ")。";
        case peSignalled: return "が異常終了しました(シグナル " + SignalName(report[1]) + ")。";
        case peNotStarted:
            return "を実行するプロセスを起動できませんでした(" + std::string(std::strerror(report[1])) + ")。";
    }
    return "の応答が不正です。";
}

void PluginSession::EndHost() {
    host_.reset();
    for (int* end : {&answers_, &report_}) {
        if (*end >= 0) close(*end);
        *end = -1;
    }
}

std::int32_t PluginSession::Read() {
    while (end_ - next_ < static_cast<std::ptrdiff_t>(sizeof(std::int32_t))) {
        if (!host_) Fail(Failure::Broken);
        // Keep the part of an integer that has arrived.
        const std::size_t kept = static_cast<std::size_t>(end_ - next_);
        std::memmove(buffer_.data(), next_, kept);
        next_ = buffer_.data();
        end_ = next_ + kept;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        if (left <= 0) Fail(Failure::Ended);
        pollfd watch[]{{answers_, POLLIN, 0}, {host_->ExitWatch(), POLLIN, 0}};
        const int ready = poll(watch, 2, static_cast<int>(std::min<long long>(left, 60'000)));
        if (ready < 0 && errno != EINTR) Fail(Failure::Broken);
        if (ready <= 0) continue;
        // The host has ended with nothing more to say.
        if (watch[0].revents == 0) Fail(Failure::Ended);
        const ssize_t n = read(answers_, buffer_.data() + kept, buffer_.size() - kept);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(Failure::Ended);
        end_ += n;
    }
    return Take();
}

void PluginSession::Expect(std::int32_t tag) {
    const std::int32_t found = Read();
    if (found == tag && sourcesLeft_ == 0) return;
    if (found != prException || sourcesLeft_ != 0) Fail(Failure::Broken);
    const std::int32_t length = Read();
    if (length < -1 || length > kPluginMessageLimit) Fail(Failure::Broken);
    if (length < 0) throw Exception(kFaultInLibrary);
    std::string message;
    for (std::int32_t i = 0; i < (length + 3) / 4; ++i) {
        const std::int32_t word = Read();
        message.append(reinterpret_cast<const char*>(&word), sizeof word);
    }
    message.resize(static_cast<std::size_t>(length));
    throw Exception(message);
}

bool PluginSession::Loaded() {
    if (notLoaded_) return false;
    Expect(prLoaded);
    const std::int32_t loaded = Read();
    if (loaded != 0 && loaded != 1) Fail(Failure::Broken);
    return loaded == 1;
}

std::string PluginSession::MissingExport() {
    Expect(prExports);
    const std::int32_t missing = Read();
    if (missing < 0 || missing > static_cast<std::int32_t>(std::size(kPluginExports))) Fail(Failure::Broken);
    return missing == 0 ? "" : kPluginExports[missing - 1];
}

std::int32_t PluginSession::Marker() {
    Expect(prMarker);
    return Read();
}

void PluginSession::ImageSize(std::int32_t& OutWidth, std::int32_t& OutHeight) {
    Expect(prImageSize);
    OutWidth = Read();
    OutHeight = Read();
}

void PluginSession::SlowSource(std::int32_t& SrcX, std::int32_t& SrcY) {
    if (sourcesLeft_ == 0) {
        Expect(prSources);
        sourcesLeft_ = Read();
        if (sourcesLeft_ < 1 || sourcesLeft_ > kMostCells) Fail(Failure::Broken);
    }
    --sourcesLeft_;
    SrcX = Read();
    SrcY = Read();
}

std::int32_t PluginSession::Symmetry() {
    Expect(prSymmetry);
    return Read();
}

void PluginSession::Finish() {
    Expect(prEnd);
    // The library's process may still fail after its last answer, in a thread it left.
    if (host_->WaitForExit(deadline_) != 0) Fail(Failure::Ended);
    EndHost();
}
