#include "pluginhost/HostLifetime.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "process/ProcessTree.h"

namespace {

/// The signal this process gets when its caller ends.
constexpr int kCallerEnded = SIGTERM;

// Whatever the library was doing when the signal came: only calls that a signal handler
// may make.
void EndNow(int) {
    EndEverythingBelow();
    _exit(EXIT_FAILURE);
}

}  // namespace

bool KeepEverythingBelow(pid_t caller) {
    // The programs ignore the signal for the same reason: a library that writes to a
    // standard output whose reader has gone must not end the run.
    signal(SIGPIPE, SIG_IGN);
    struct sigaction ending{};
    ending.sa_handler = EndNow;
    sigfillset(&ending.sa_mask);
    for (const int told : {kCallerEnded, SIGINT, SIGHUP}) sigaction(told, &ending, nullptr);
    // The caller may have ended before the signal was asked for.
    return prctl(PR_SET_CHILD_SUBREAPER, 1) == 0 && prctl(PR_SET_PDEATHSIG, kCallerEnded) == 0 &&
           getppid() == caller;
}

// Killed ones whose children come to this process meanwhile are looked below again.
void EndEverythingBelow() {
    do KillProcessTree(getpid(), TreeRoot::Spared);
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR);
}
