#include "StartedProgram.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
// This C library's header does not say so itself.
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "Exceptions.h"
#include "ProcessTree.h"

namespace {

/// How long a killed program may take to end before it is left unreaped: only one stuck
/// in the kernel takes longer than an instant.
constexpr std::chrono::seconds kEndGrace{2};

/// Whether `watch` says its process has ended, waiting for that until `deadline`.
bool EndedBy(int watch, StartedProgram::Clock::time_point deadline) {
    pollfd ended{watch, POLLIN, 0};
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - StartedProgram::Clock::now()).count();
        const int n = poll(&ended, 1, static_cast<int>(std::clamp<long long>(left, 0, 60'000)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
        if (left <= 0) return false;
    }
}

}  // namespace

StartedProgram::StartedProgram(pid_t pid) : pid_(pid), exitWatch_(pidfd_open(pid, 0)) {
    if (exitWatch_ >= 0) return;
    const int error = errno;
    End();
    throw Exception(std::string("起動したプログラムの終了を待てません: ") + std::strerror(error));
}

StartedProgram::~StartedProgram() { End(); }

int StartedProgram::WaitForExit(Clock::time_point deadline) const {
    if (pid_ < 0 || !EndedBy(exitWatch_, deadline)) return -1;
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0)
        if (errno != EINTR) return -1;
    return info.si_code == CLD_EXITED ? info.si_status : -1;
}

// Killed before it is reaped: until then its number, and so its group's, cannot go to
// another process.
void StartedProgram::End() {
    if (pid_ < 0) return;
    KillProcessTree(pid_, TreeRoot::Included);
    // Processes that its end, by a fault, say, left to the system rather than to it, but
    // that stayed in its group.
    kill(-pid_, SIGKILL);
    if (exitWatch_ < 0 || EndedBy(exitWatch_, Clock::now() + kEndGrace)) {
        while (waitpid(pid_, nullptr, WNOHANG) < 0 && errno == EINTR) {
        }
    }
    if (exitWatch_ >= 0) close(exitWatch_);
    pid_ = -1;
    exitWatch_ = -1;
}
