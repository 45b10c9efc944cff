#include "pluginhost/HostLifetime.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "pluginhost/PluginStream.h"
#include "process/ProcessTree.h"

namespace {

/// The signal this process gets when its caller ends.
constexpr int kCallerEnded = SIGTERM;

void Report(int report, PluginEnd how, std::int32_t value) {
    const std::int32_t words[]{how, value};
    while (write(report, words, sizeof words) < 0 && errno == EINTR) {
    }
    close(report);
}

[[noreturn]] void NotStarted(int report, int error) {
    Report(report, peNotStarted, error);
    _exit(EXIT_FAILURE);
}

}  // namespace

void RunBelowKeeper(pid_t caller, int report) {
    // The programs ignore the signal for the same reason: a library that writes to a
    // standard output whose reader has gone must not end the run.
    signal(SIGPIPE, SIG_IGN);
    // Whatever this process waits for arrives as a signal that it takes in turn.
    sigset_t awaited, before;
    sigemptyset(&awaited);
    for (const int signal : {SIGCHLD, kCallerEnded, SIGINT, SIGHUP}) sigaddset(&awaited, signal);
    sigprocmask(SIG_BLOCK, &awaited, &before);
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || prctl(PR_SET_PDEATHSIG, kCallerEnded) != 0)
        NotStarted(report, errno);
    // The caller may have ended before the signal was asked for: nobody is left to answer.
    if (getppid() != caller) _exit(EXIT_FAILURE);

    const pid_t keeper = getpid();
    const pid_t library = fork();
    if (library < 0) NotStarted(report, errno);
    if (library == 0) {
        close(report);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != keeper) _exit(EXIT_FAILURE);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    // Only the library's process answers.
    close(kPluginAnswerDescriptor);

    int status = 0;
    for (bool ended = false; !ended;) {
        const int got = sigwaitinfo(&awaited, nullptr);
        if (got < 0) continue;
        if (got != SIGCHLD) {
            // Told to end, or the caller has gone, while the library works: that is its end.
            EndEverythingBelow();
            Report(report, peSignalled, got);
            _exit(EXIT_FAILURE);
        }
        // Processes that the library left, come to this one and ended meanwhile, are reaped
        // as they go: none of them is signalled any more.
        int reaped = 0;
        for (pid_t pid; (pid = waitpid(-1, &reaped, WNOHANG)) > 0;) {
            if (pid != library) continue;
            status = reaped;
            ended = true;
        }
    }
    EndEverythingBelow();
    if (WIFSIGNALED(status))
        Report(report, peSignalled, WTERMSIG(status));
    else
        Report(report, peExited, WEXITSTATUS(status));
    _exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
}
