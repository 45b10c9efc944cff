#include "ForkedCall.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
// This C library's header does not say so itself.
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Exceptions.h"

namespace {

// An answer is a few words; more is cut off.
constexpr std::size_t kAnswerLimit = 4096;

[[noreturn]] void RunChild(const std::function<int(int)>& body, int answer, pid_t parent) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the signal was asked for.
    if (getppid() != parent) _exit(1);
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
    int code = 1;
    try {
        code = body(answer);
    } catch (...) {
    }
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
    child_ = fork();
    if (child_ == 0) {
        close(ends[0]);
        RunChild(body, ends[1], parent);
    }
    const int error = errno;
    close(ends[1]);
    if (child_ < 0) {
        close(ends[0]);
        throw Exception(std::string("プロセスを作成できません: ") + std::strerror(error));
    }
    // Set on both sides, so the group exists before either goes on.
    setpgid(child_, child_);
    answer_ = ends[0];
    fcntl(answer_, F_SETFL, O_NONBLOCK);
    // Without it the end of the pipe alone tells that the child has gone.
    exitWatch_ = pidfd_open(child_, 0);
}

ForkedCall::~ForkedCall() {
    End();
    for (const int descriptor : {answer_, exitWatch_})
        if (descriptor >= 0) close(descriptor);
}

// Killed before it is reaped: until then its number, and so its group's, cannot be reused.
void ForkedCall::End() {
    if (child_ < 0) return;
    kill(-child_, SIGKILL);
    kill(child_, SIGKILL);
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
}

std::optional<std::string> ForkedCall::Answer(Clock::time_point deadline) {
    std::string answer;
    pollfd watch[2] = {{answer_, POLLIN, 0}, {exitWatch_, POLLIN, 0}};
    const nfds_t count = exitWatch_ >= 0 ? 2 : 1;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            End();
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
        if (poll(watch, count, static_cast<int>(std::min<long long>(left, 60'000))) < 0 && errno != EINTR) {
            End();
            return std::nullopt;
        }
    }
}

int ForkedCall::Wait() {
    if (child_ < 0) return -1;
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(child_, &status, 0)) < 0 && errno == EINTR) {
    }
    child_ = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::chrono::milliseconds LimitShortenedForTests(std::chrono::milliseconds limit, const char* variable) {
    const char* text = std::getenv(variable);
    if (!text || !*text) return limit;
    char* end = nullptr;
    const long long shorter = std::strtoll(text, &end, 10);
    if (*end || shorter <= 0) return limit;
    return std::min(limit, std::chrono::milliseconds(shorter));
}
