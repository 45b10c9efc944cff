/*
 * Process helpers for tests. RunInChild runs a function in a forked child and returns its exit
 * code. StartProgram execs a program in its own group with its standard error on a given
 * descriptor, and RunProgram builds on it to collect that error text and the exit code.
 * RunWithoutDisplay and RunOnDisplay run programs with the display variables cleared or set, and
 * RunMeasured wraps a run in /usr/bin/time to get its peak memory. StillRunning polls /proc for
 * processes. LeftoverProcesses makes this process adopt orphaned descendants so that Take can
 * find, report, kill and reap them, and ExitCodeWithin waits for an exit under a deadline.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TempFolder.h"

int RunInChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Nothing of the child may run on inside the test framework.
        try {
            // _exit skips destructors and atexit handlers, so the child cannot run the framework's
            // teardown or flush buffers copied from the parent.
            _exit(body());
        } catch (...) {
            // 125 marks a body that threw instead of returning a code.
            _exit(125);
        }
    }
    int status = 0;
    // -1 covers a failed wait and a child ended by a signal.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

namespace {

ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args, ErrorOutput errors) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    // With Closed, the read end goes before the start, so the program's writes to standard error
    // meet a pipe with no reader.
    if (errors == ErrorOutput::Closed) close(pipeFds[0]);
    const pid_t pid = StartProgram(program, args, pipeFds[1]);
    // The parent's copy of the write end must close, or the read below would never see end of
    // file.
    close(pipeFds[1]);
    ProgramOutcome outcome;
    if (errors == ErrorOutput::Read) {
        char buffer[4096];
        // The pipe is drained before waiting, so a program with much error output cannot block on
        // a full pipe while the parent waits for it.
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) outcome.errorText.append(buffer, n);
        close(pipeFds[0]);
    }
    int status = 0;
    // When the program did not exit normally, exitCode keeps ProgramOutcome's default.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

}  // namespace

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, int errorOutput) {
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        // Default SIGPIPE lets a program writing into a closed error pipe end the usual way.
        signal(SIGPIPE, SIG_DFL);
        // The duplicate on standard error lacks close-on-exec, so it survives execv while the
        // pipe's original descriptors close.
        dup2(errorOutput, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // 127 marks a program that could not be executed.
        _exit(127);
    }
    // Set on both sides, so the group exists before either goes on.
    if (pid > 0) setpgid(pid, pid);
    return pid;
}

ProgramOutcome RunWithoutDisplay(const std::string& program, const std::vector<std::string>& args,
                                 ErrorOutput errors) {
    // The display variables are cleared only while these objects live, which covers the run.
    ScopedEnvironment noDisplay("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr),
        noDesktop("XDG_CURRENT_DESKTOP", nullptr);
    return RunProgram(program, args, errors);
}

ProgramOutcome RunOnDisplay(const std::string& display, const std::string& program,
                            const std::vector<std::string>& args) {
    ScopedEnvironment onDisplay("DISPLAY", display.c_str()), noWayland("WAYLAND_DISPLAY", nullptr),
        noDesktop("XDG_CURRENT_DESKTOP", nullptr);
    return RunProgram(program, args, ErrorOutput::Read);
}

MeasuredOutcome RunMeasured(const std::string& program, const std::vector<std::string>& args) {
    TempFolder folder;
    const std::string report = folder / "peak";
    // GNU time writes the peak resident size in KiB (%M) to the report file (-o), keeping it apart
    // from the program's own error output.
    std::vector<std::string> timed{"-f", "%M", "-o", report, program};
    timed.insert(timed.end(), args.begin(), args.end());
    MeasuredOutcome outcome{RunWithoutDisplay("/usr/bin/time", timed)};
    // The last line holds the figure; a line before it may say how the program ended.
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) outcome.peakKiB = std::stol(line);
    return outcome;
}

namespace {

bool Runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // "pid (name) state ...", the name may hold blanks and parentheses.
    const std::size_t nameEnd = line.rfind(')');
    // The state letter sits two characters after the name's closing parenthesis; a zombie (Z) or
    // dead (X) process counts as not running.
    return nameEnd != std::string::npos && line.size() > nameEnd + 2 && line[nameEnd + 2] != 'Z' &&
           line[nameEnd + 2] != 'X';
}

}  // namespace

std::vector<pid_t> StillRunning(const std::vector<pid_t>& pids, std::chrono::steady_clock::duration grace) {
    const auto until = std::chrono::steady_clock::now() + grace;
    std::vector<pid_t> running;
    // The list is checked at least once even with a zero grace, and the loop stops early as soon
    // as none is running.
    do {
        running.clear();
        for (const pid_t pid : pids)
            if (Runs(pid)) running.push_back(pid);
        if (running.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return running;
}

// As a subreaper, this process adopts orphaned descendants, so Take can find them by parent pid.
LeftoverProcesses::LeftoverProcesses() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

LeftoverProcesses::~LeftoverProcesses() {
    Take();
    // Leftovers are killed and reaped before adoption is switched off.
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

std::vector<std::string> LeftoverProcesses::Take() {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid ...", the name may hold blanks and parentheses.
        const std::size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos) continue;
        char state = '?';
        pid_t parent = 0;
        // Only entries whose parent is this process are handled.
        if (std::sscanf(line.c_str() + nameEnd + 1, " %c %d", &state, &parent) != 2 || parent != getpid()) continue;
        // Living leftovers are reported as "pid (name) state"; zombies are reaped without a
        // report.
        if (state != 'Z') found.push_back(line.substr(0, nameEnd + 1) + " " + state);
        // stoi stops at the first blank, giving the leading pid.
        const pid_t pid = std::stoi(line);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return found;
}

int ExitCodeWithin(pid_t pid, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the process runs, so the loop polls every 5 ms until it
    // ends or the deadline passes.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // -1 also stands for a process ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
