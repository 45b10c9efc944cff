#include "process/StartedProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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
#include <vector>

#include "core/Exceptions.h"
#include "process/ProcessTree.h"

extern char** environ;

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

StartedProgram::StartedProgram(const ProgramStart& start) {
    std::vector<char*> argv;
    for (const std::string& argument : start.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string& program = start.arguments.at(0);

    // Each handed over from above the numbers they get, so that none overwrites another
    // before it is handed over, and none is duplicated onto itself, which would keep its
    // close-on-exec mark.
    const int firstKept = STDERR_FILENO + 1 + static_cast<int>(start.handOver.size());
    std::vector<int> handOver;
    const auto closeDuplicates = [&] {
        for (std::size_t i = 0; i < handOver.size(); ++i)
            if (handOver[i] != start.handOver[i]) close(handOver[i]);
    };
    for (const int descriptor : start.handOver) {
        handOver.push_back(descriptor >= firstKept ? descriptor : fcntl(descriptor, F_DUPFD_CLOEXEC, firstKept));
        if (handOver.back() >= 0) continue;
        const int error = errno;
        handOver.pop_back();
        closeDuplicates();
        throw Exception(program + " を起動できません: " + std::strerror(error));
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (std::size_t i = 0; i < handOver.size(); ++i)
        posix_spawn_file_actions_adddup2(&files, handOver[i], STDERR_FILENO + 1 + static_cast<int>(i));
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (start.quiet)
        for (const int stream : {STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(&files, stream, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, firstKept);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &signals);

    const int error = posix_spawnp(&pid_, program.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    closeDuplicates();
    if (error != 0) {
        pid_ = -1;
        throw Exception(program + " を起動できません: " + std::strerror(error));
    }
    Watch();
}

StartedProgram::StartedProgram(pid_t pid) : pid_(pid) { Watch(); }

void StartedProgram::Watch() {
    exitWatch_ = pidfd_open(pid_, 0);
    if (exitWatch_ >= 0) return;
    const int error = errno;
    End();
    throw Exception(std::string("起動したプログラムの終了を待てません: ") + std::strerror(error));
}

StartedProgram::~StartedProgram() { End(); }

std::optional<siginfo_t> StartedProgram::Ending(Clock::time_point deadline) const {
    if (pid_ < 0 || !EndedBy(exitWatch_, deadline)) return std::nullopt;
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0)
        if (errno != EINTR) return std::nullopt;
    return info;
}

int StartedProgram::WaitForExit(Clock::time_point deadline) const {
    const std::optional<siginfo_t> ending = Ending(deadline);
    return ending && ending->si_code == CLD_EXITED ? ending->si_status : -1;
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
