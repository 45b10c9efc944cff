#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

/// Runs `body` in a forked child and returns its result as the child's exit code, or
/// -1 when the child died otherwise. Keeps process-wide state that a library caches on
/// first use (GLib's settings store, its idea of XDG_CONFIG_HOME) out of the test process.
int RunInChild(const std::function<int()>& body);

/// Starts `program` with `args` in a forked child that leads a process group of its own,
/// as a shell starts it: its standard error on `errorOutput`, SIGPIPE at its default. The
/// child's pid; -1 when none starts.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, int errorOutput);

/// The exit code of the child `pid` once it has ended within `limit`, -1 when it ended
/// otherwise; ended and reaped when it is still running after that.
int ExitCodeWithin(pid_t pid, std::chrono::steady_clock::duration limit);

/// What a program started by RunWithoutDisplay left behind.
struct ProgramOutcome {
    int exitCode = -1;      // -1 when it did not end normally
    std::string errorText;  // its standard error: where its error boxes go without a display
};

enum class ErrorOutput { Read, Closed };

/// Runs `program` with `args` as a user would, with no display and no desktop, so its error
/// boxes go to standard error and no wallpaper is touched. With ErrorOutput::Closed nobody
/// reads that standard error any more, as when whoever started the program has gone.
ProgramOutcome RunWithoutDisplay(const std::string& program, const std::vector<std::string>& args = {},
                                 ErrorOutput errors = ErrorOutput::Read);

/// Runs `program` with `args` on the X display `display` and no named desktop, so a
/// wallpaper it sets goes to that display's root window.
ProgramOutcome RunOnDisplay(const std::string& display, const std::string& program,
                            const std::vector<std::string>& args = {});

/// What RunMeasured saw besides the program's outcome.
struct MeasuredOutcome {
    ProgramOutcome program;
    long peakKiB = -1;  // the most memory the program held at once (its largest resident set)
};

/// RunWithoutDisplay through GNU time, which starts the program from a small process of its
/// own: the resident-set peak of a program started straight from a test would count the
/// test's memory, which the started child holds until it runs the program.
MeasuredOutcome RunMeasured(const std::string& program, const std::vector<std::string>& args = {});

/// Those of `pids` that still run once `grace` has passed for them to end; one that has
/// ended but waits to be reaped runs no more.
std::vector<pid_t> StillRunning(const std::vector<pid_t>& pids, std::chrono::steady_clock::duration grace);

/// While it lives, a process orphaned anywhere below this one becomes this one's child
/// instead of init's, so a test sees every process that a program it ran left behind.
class LeftoverProcesses {
public:
    LeftoverProcesses();
    ~LeftoverProcesses();
    LeftoverProcesses(const LeftoverProcesses&) = delete;
    LeftoverProcesses& operator=(const LeftoverProcesses&) = delete;

    /// The children of this process that still run, as "pid (name) state"; ends them and
    /// reaps every child, so the next look starts clean. Ended ones whose own parent has
    /// gone are no leftover: init would have reaped them at once.
    std::vector<std::string> Take();
};
