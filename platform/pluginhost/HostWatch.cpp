#include "HostWatch.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "PluginStream.h"
#include "ProcessTree.h"

namespace {

/// The signal this process gets when its caller ends.
constexpr int kCallerEnded = SIGTERM;

/// The calls' exit status once they end; EXIT_FAILURE when this process is told to end first.
int WaitForCalls(pid_t calls, const sigset_t& watched) {
    for (;;) {
        const int arrived = sigwaitinfo(&watched, nullptr);
        if (arrived < 0) continue;
        if (arrived != SIGCHLD) return EXIT_FAILURE;
        int status = 0;
        for (pid_t ended; (ended = waitpid(-1, &status, WNOHANG)) > 0;)
            if (ended == calls) return WIFEXITED(status) ? WEXITSTATUS(status) : EXIT_FAILURE;
    }
}

/// Every process below this one has been ended and reaped: killed ones whose children
/// come to this one meanwhile are looked below again.
void EndEverythingBelow() {
    do KillProcessTree(getpid(), TreeRoot::Spared);
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR);
}

}  // namespace

int RunCallsWatched(pid_t caller, void (*calls)(void* context), void* context) {
    // A reader of our standard output that has gone must not end a library that writes
    // to it: the programs ignore the signal for the same reason.
    signal(SIGPIPE, SIG_IGN);
    sigset_t watched;
    sigset_t before;
    sigemptyset(&watched);
    for (const int ending : {SIGCHLD, kCallerEnded, SIGINT, SIGHUP}) sigaddset(&watched, ending);
    sigprocmask(SIG_BLOCK, &watched, &before);
    // The caller may have ended before the signal was asked for.
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || prctl(PR_SET_PDEATHSIG, kCallerEnded) != 0 || getppid() != caller)
        return EXIT_FAILURE;
    const pid_t watch = getpid();
    const pid_t worker = fork();
    if (worker < 0) return EXIT_FAILURE;
    if (worker == 0) {
        // Whatever ends the watch, by a signal that cannot be caught too, ends the calls.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != watch) _exit(EXIT_FAILURE);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        calls(context);
        _exit(EXIT_FAILURE);
    }
    // The caller learns of the calls' end when the last writer of the answers has gone.
    close(kPluginAnswerDescriptor);
    const int status = WaitForCalls(worker, watched);
    EndEverythingBelow();
    return status;
}
