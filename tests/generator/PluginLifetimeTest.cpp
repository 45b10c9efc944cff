// The plug-in host's lifetime as a user meets it: the generator run as a program with
// plug-ins that start processes of their own, move them to other process groups and
// sessions, or write to a standard output that nobody reads; and a generator ended by a
// signal while its plug-in works.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "FaultyPlugins.h"
#include "PluginScript.h"
#include "TempConfigHome.h"
#include "core/Bitmap.h"
#include "pictures/BmpWriter.h"
#include "pluginhost/PluginSession.h"

namespace {

using Clock = std::chrono::steady_clock;

/// Room for a loaded machine: nothing here takes more than an instant beyond the time limit.
constexpr Clock::duration kGrace = std::chrono::seconds(10);
/// The time limit of the runs that only the limit ends: long enough that every plug-in has
/// started its processes by then.
constexpr char kTimeLimit[] = "3000";

bool WaitFor(const std::function<bool()>& done, Clock::duration within) {
    const auto until = Clock::now() + within;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// Whether `pid` still runs; one that has ended but waits to be reaped runs no more.
bool Runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // "pid (name) state ...", the name may hold blanks and parentheses.
    const std::size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && line.size() > nameEnd + 2 && line[nameEnd + 2] != 'Z' &&
           line[nameEnd + 2] != 'X';
}

/// Those of `pids` that still run once a grace has passed for them to end.
std::vector<pid_t> StillRunning(const std::vector<pid_t>& pids) {
    const auto anyRuns = [&] {
        for (const pid_t pid : pids)
            if (Runs(pid)) return true;
        return false;
    };
    WaitFor([&] { return !anyRuns(); }, kGrace);
    std::vector<pid_t> running;
    for (const pid_t pid : pids)
        if (Runs(pid)) running.push_back(pid);
    return running;
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(parent) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child; in >> child;) children.push_back(child);
    }
    return children;
}

/// Starts the generator on `picture` as a user would, without a display, its standard
/// output and error going to `output` and `errors`.
pid_t StartGenerator(const std::string& picture, int output, int errors) {
    ScopedEnvironment noDisplay("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr),
        noDesktop("XDG_CURRENT_DESKTOP", nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(output, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        execl(MOSV_EXE, MOSV_EXE, picture.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

/// Whether `pid`, a child of this process, ends within `within`; it is reaped then.
bool Ends(pid_t pid, int& status, Clock::duration within) {
    return WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, within);
}

class PluginLifetime : public ::testing::Test {
protected:
    PluginLifetime() {
        Bitmap cut(32, 32);
        SaveBitmapFile(cut, picture);
    }

    void UsePlugin(const std::string& plugin) const {
        config.WriteRegistry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n"
                             "\"TransType\"=\"2\"\n\"DllFileName\"=\"" + TestPluginPath(plugin) +
                             "\"\n\"OutBmpFileName\"=\"" + tile + "\"\n");
        std::filesystem::remove(tile);
        std::filesystem::remove(marks);
    }

    /// Runs the generator to its end, its standard output going to `output`; what it wrote
    /// to standard error, or "did not end" when it had to be ended.
    std::string Run(int output) const {
        const std::string errorFile = work / "errors";
        const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t generator = StartGenerator(picture, output, errors);
        close(errors);
        int status = 0;
        if (!Ends(generator, status, kPluginTimeLimit + kGrace)) return "did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ostringstream text;
        text << std::ifstream(errorFile).rdbuf();
        return text.str();
    }

    /// The plug-in's processes, as they noted themselves.
    std::vector<pid_t> Marked() const {
        std::ifstream in(marks);
        std::vector<pid_t> pids;
        for (pid_t pid; in >> pid;) pids.push_back(pid);
        return pids;
    }

    TempConfigHome config;
    TempFolder work;
    const std::string picture = work / "cut.bmp";
    const std::string tile = work / "tile.bmp";
    const std::string marks = work / "marks";
    ScopedEnvironment marking{kPluginMarksVariable, marks.c_str()};
    // A process that slips away from the run comes to this one, is seen, and is ended.
    LeftoverProcesses leftovers;
};

}  // namespace

TEST_F(PluginLifetime, EveryRunEndsByItselfAndNoProcessOfThePlugInOutlivesIt) {
    struct Case {
        const char* plugin;
        std::size_t processes;  // that note themselves and wait for ever
        const char* box;        // "" for a run that makes the tile
    };
    const Case cases[] = {
        {"faulty_join_group", 1, ":0\n"},
        {"faulty_leave_group", 2, ":0\n"},
        {"faulty_leave_session", 2, ":0\n"},
        // The host ends by the fault, before its child.
        {"faulty_orphan", 1, ":0\n"},
        // One grandchild for each of the marker's two calls.
        {"faulty_stray", 2, ""},
    };
    ScopedEnvironment limit(kPluginTimeLimitVariable, kTimeLimit);
    const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        UsePlugin(c.plugin);
        const std::string errors = Run(output);
        EXPECT_TRUE(errors.ends_with(c.box)) << errors;
        EXPECT_EQ(errors.empty(), *c.box == '\0') << errors;
        EXPECT_EQ(std::filesystem::exists(tile), *c.box == '\0');
        const std::vector<pid_t> marked = Marked();
        EXPECT_EQ(marked.size(), c.processes);
        EXPECT_EQ(StillRunning(marked), std::vector<pid_t>{});
        EXPECT_EQ(leftovers.Take(), std::vector<std::string>{});
    }
    close(output);
}

TEST_F(PluginLifetime, APlugInWritingToAStandardOutputThatNobodyReadsStillGivesTheTile) {
    UsePlugin("faulty_stdout");
    int unread[2];
    ASSERT_EQ(pipe2(unread, O_CLOEXEC), 0);
    close(unread[0]);
    EXPECT_EQ(Run(unread[1]), "");
    close(unread[1]);
    EXPECT_TRUE(std::filesystem::exists(tile));
}

TEST_F(PluginLifetime, AGeneratorEndedWhileThePlugInWorksTakesTheHostAndItsProcessesAlong) {
    // The time limit stays as it is: nothing but the signal ends the run in time.
    UsePlugin("faulty_leave_session");
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove(marks);
        const pid_t generator = StartGenerator(picture, null, null);
        // The call and the grandchild it left in a session of its own both wait.
        ASSERT_TRUE(WaitFor([&] { return Marked().size() == 2; }, kGrace));
        const std::vector<pid_t> host = ChildrenOf(generator);
        ASSERT_EQ(host.size(), 1u);
        ASSERT_EQ(kill(generator, signal), 0);
        int status = 0;
        ASSERT_TRUE(Ends(generator, status, kGrace));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        std::vector<pid_t> processes = Marked();
        processes.push_back(host[0]);
        EXPECT_EQ(StillRunning(processes), std::vector<pid_t>{});
        EXPECT_EQ(leftovers.Take(), std::vector<std::string>{});
    }
    close(null);
}
