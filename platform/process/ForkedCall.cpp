#include "process/ForkedCall.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Exceptions.h"
#include "process/ProcessTree.h"

namespace {

// An answer is a few words; more is cut off.
constexpr std::size_t kAnswerLimit = 4096;

/// The signal the child gets when the parent ends.
constexpr int kParentEnded = SIGTERM;

// Whatever the body was doing when the signal came: only calls that a signal handler may
// make.
void EndNow(int) {
    EndEverythingBelow();
    _exit(1);
}

[[noreturn]] void RunChild(const std::function<int(int)>& body, int answer, pid_t parent) {
    setpgid(0, 0);
    // What the body starts stays below the child, whatever session it moves to, and so
    // ends with it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    struct sigaction ending{};
    ending.sa_handler = EndNow;
    sigfillset(&ending.sa_mask);
    sigaction(kParentEnded, &ending, nullptr);
    prctl(PR_SET_PDEATHSIG, kParentEnded);
    // The parent may have gone before the signal was asked for.
    if (getppid() != parent) _exit(1);
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
    int code = 1;
    try {
        code = body(answer);
    } catch (...) {
    }
    EndEverythingBelow();
    // Nothing of the parent's (its exit handlers, its buffers) runs twice.
    _exit(code);
}

}  // namespace

ForkedCall::ForkedCall(const std::function<int(int answer)>& body) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw Exception(std::string("パイプを作成できません: ") + std::strerror(errno));
    // What the program has written so far is not written again by the child.
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        RunChild(body, ends[1], parent);
    }
    const int error = errno;
    close(ends[1]);
    answer_ = ends[0];
    if (child < 0) {
        close(answer_);
        throw Exception(std::string("プロセスを作成できません: ") + std::strerror(error));
    }
    // Set on both sides, so the group exists before either goes on.
    setpgid(child, child);
    fcntl(answer_, F_SETFL, O_NONBLOCK);
    try {
        child_.emplace(child);
    } catch (...) {
        close(answer_);
        throw;
    }
}

ForkedCall::~ForkedCall() {
    child_.reset();
    close(answer_);
}

std::optional<std::string> ForkedCall::Answer(Clock::time_point deadline) {
    std::string answer;
    pollfd watch[2] = {{answer_, POLLIN, 0}, {child_ ? child_->ExitWatch() : -1, POLLIN, 0}};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            child_.reset();
            return std::nullopt;
        }
        char buffer[512];
        const ssize_t n = read(answer_, buffer, sizeof buffer);
        if (n > 0) {
            answer.append(buffer, std::min(static_cast<std::size_t>(n), kAnswerLimit - answer.size()));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) return answer;
        // Whatever the child left before it ended has been read above.
        if (watch[1].revents != 0) return answer;
        if (poll(watch, 2, static_cast<int>(std::min<long long>(left, 60'000))) < 0 && errno != EINTR) {
            child_.reset();
            return std::nullopt;
        }
    }
}

void ForkedCall::Wait() {
    if (!child_) return;
    child_->WaitForExit(Clock::time_point::max());
    child_.reset();
}
