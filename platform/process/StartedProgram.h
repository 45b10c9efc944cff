#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

/// How a program is started: its arguments, the first naming the program (a name without
/// "/" is looked up in PATH). It reads nothing (standard input is /dev/null), gets none of
/// our descriptors but those handed over, default signal handling and a process group
/// of its own.
struct ProgramStart {
    std::vector<std::string> arguments;
    /// Its standard output and error go to /dev/null rather than to ours.
    bool quiet = false;
    /// Descriptors of ours that it gets as numbers 3, 4, ... in this order.
    std::vector<int> handOver;
};

/// A program that this process started, in a process group of its own, and owns until it
/// has been reaped: watched through a descriptor of its own, so that every wait for its end
/// has a deadline, and ended together with every process below it, whatever process group
/// or session they moved to, and with what it left in its group.
class StartedProgram {
public:
    using Clock = std::chrono::steady_clock;

    /// Starts the program (posix_spawn, since the settings program has threads). Raises
    /// Exception naming it when it cannot be started or watched.
    explicit StartedProgram(const ProgramStart& start);
    /// Takes over `pid`, a child of this process that has not been reaped and leads a
    /// process group of its own. When it cannot be watched it is ended at once and
    /// Exception is raised.
    explicit StartedProgram(pid_t pid);
    /// Ends what is left of it (End).
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    /// How it ended once it has, waiting for that until `deadline`: si_code CLD_EXITED and
    /// its exit status in si_status, or the signal that ended it; nothing when it has not
    /// ended by then. It is not reaped, so that its number, and so its group's, cannot go
    /// to another process before End.
    std::optional<siginfo_t> Ending(Clock::time_point deadline) const;
    /// Its exit status once it has ended, waiting for that until `deadline`; -1 when it has
    /// not ended by then or was ended by a signal. Not reaped either.
    int WaitForExit(Clock::time_point deadline) const;
    /// A descriptor that polls readable once it has ended, to wait for that beside others.
    int ExitWatch() const { return exitWatch_; }
    /// Stops it and everything below it, kills each by its number, and what is left in its
    /// process group, and reaps it, waiting for its end a short while at most. Does nothing
    /// the second time.
    void End();

private:
    void Watch();

    pid_t pid_ = -1;
    int exitWatch_ = -1;
};
