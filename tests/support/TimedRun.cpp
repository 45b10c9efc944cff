/*
 * Runs a program with a pipe as its standard error and reads that pipe until end of file or the
 * deadline. It then checks the exit through a pidfd, kills the process group and reaps the child.
 */
#include "TimedRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <csignal>

TimedOutcome RunWithin(std::chrono::seconds limit, const std::string& program, const std::vector<std::string>& args) {
    using Clock = std::chrono::steady_clock;
    TimedOutcome outcome;
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) return outcome;
    const auto start = Clock::now();
    const pid_t pid = StartProgram(program, args, errors[1]);
    // Closing the parent's write end lets the read see end of file once the program's side closes.
    close(errors[1]);
    if (pid < 0) {
        close(errors[0]);
        return outcome;
    }
    const int exitWatch = pidfd_open(pid, 0);
    const auto deadline = start + limit;
    const auto left = [&] {
        // Rounding up keeps poll's timeout above zero while time remains: 0.3 ms left gives 1.
        return static_cast<int>(std::max<long long>(
            0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    // Its standard error first, until every process that holds it has closed it.
    bool ended = false;
    for (char buffer[4096]; left() > 0;) {
        pollfd watch{errors[0], POLLIN, 0};
        if (poll(&watch, 1, left()) <= 0) continue;
        const ssize_t n = read(errors[0], buffer, sizeof buffer);
        if (n > 0) {
            outcome.program.errorText.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            ended = true;
            break;
        }
    }
    pollfd watch{exitWatch, POLLIN, 0};
    // A pidfd turns readable when the process exits; poll ignores a -1 descriptor, so ended
    // becomes false.
    ended = ended && poll(&watch, 1, left()) > 0;
    outcome.took = Clock::now() - start;
    kill(-pid, SIGKILL);
    int status = 0;
    // An exit code is kept only for a normal exit seen before the limit.
    if (waitpid(pid, &status, 0) == pid && ended && WIFEXITED(status)) outcome.program.exitCode = WEXITSTATUS(status);
    close(errors[0]);
    if (exitWatch >= 0) close(exitWatch);
    return outcome;
}
