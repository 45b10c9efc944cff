// The plug-in host's lifetime as a user meets it: the generator run as a program, its
// output read through a pipe as a script reads it, with plug-ins that start processes of
// their own, move them to other process groups and sessions or start them as their own
// siblings, then end their process or have their answer refused, or write to a standard
// output that nobody reads; a generator ended by a signal while its plug-in works; and one
// started with SIGCHLD ignored.

#include <fcntl.h>
#include <poll.h>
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
/// output and error going to `output` and `errors`, SIGCHLD at `childEnded`.
pid_t StartGenerator(const std::string& picture, int output, int errors, sighandler_t childEnded = SIG_DFL) {
    ScopedEnvironment noDisplay("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr),
        noDesktop("XDG_CURRENT_DESKTOP", nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        signal(SIGCHLD, childEnded);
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

/// What comes through the pipe `pipe` until every writer has closed it; "did not end" when
/// one still holds it open after `within`.
std::string ReadToEnd(int pipe, Clock::duration within) {
    const auto until = Clock::now() + within;
    std::string text;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd readable{pipe, POLLIN, 0};
        if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0) return "did not end";
        char buffer[4096];
        const ssize_t n = read(pipe, buffer, sizeof buffer);
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

/// A pipe whose ends close with it.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0); }
    ~Pipe() {
        for (const int end : ends)
            if (end >= 0) close(end);
    }
    void CloseWriteEnd() {
        close(ends[1]);
        ends[1] = -1;
    }
    int ends[2] = {-1, -1};
};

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

    /// Runs the generator with both its outputs going into one pipe, as `out=$(MosvExe 2>&1)`
    /// does, and reads that until it closes; what came, or "did not end" when something
    /// still held the pipe open after the time limit.
    std::string Captured(sighandler_t childEnded = SIG_DFL) const {
        Pipe output;
        const pid_t generator = StartGenerator(picture, output.ends[1], output.ends[1], childEnded);
        output.CloseWriteEnd();
        const std::string text = ReadToEnd(output.ends[0], kPluginTimeLimit + kGrace);
        int status = 0;
        EXPECT_TRUE(Ends(generator, status, kGrace));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return text;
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
        const char* told;       // what became of it, after "DLL[<its file>]"; null for none
        const char* box;        // the box when nothing is told; "" for a run that makes the tile
    };
    const Case cases[] = {
        {"faulty_join_group", 1, kNoAnswer, nullptr},
        {"faulty_leave_group", 2, kNoAnswer, nullptr},
        {"faulty_leave_session", 2, kNoAnswer, nullptr},
        // The library's process ends by the fault, before its child.
        {"faulty_orphan", 1, kEndedBySegv, nullptr},
        // A grandchild in a session of its own, then the library's process ends.
        {"faulty_stray_segv", 1, kEndedBySegv, nullptr},
        {"faulty_stray_abort", 1, "が異常終了しました(シグナル SIGABRT)。", nullptr},
        {"faulty_stray_quick_exit", 1, "がプロセスを終了しました(終了コード 4)。", nullptr},
        // The same grandchild, one for each of the marker's two calls, then an answer that
        // the run refuses while the library is slow to unload.
        {"faulty_stray_refused", 2, nullptr, "変換後のX方向のサイズが大きすぎます。:9\n設定値[300] 制限値[256]\n"},
        {"faulty_stray", 2, nullptr, ""},
        {"faulty_sibling", 2, nullptr, ""},
    };
    ScopedEnvironment limit(kPluginTimeLimitVariable, kTimeLimit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        UsePlugin(c.plugin);
        const auto start = Clock::now();
        const std::string output = Captured();
        if (c.told != kNoAnswer) {
            EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(std::stoi(kTimeLimit)));
        }
        EXPECT_EQ(output, c.told ? ":0\nDLL[" + TestPluginPath(c.plugin) + "]" + c.told + "\n" : c.box);
        EXPECT_EQ(std::filesystem::exists(tile), !c.told && !*c.box);
        const std::vector<pid_t> marked = Marked();
        EXPECT_EQ(marked.size(), c.processes);
        EXPECT_EQ(StillRunning(marked, kGrace), std::vector<pid_t>{});
        EXPECT_EQ(leftovers.Take(), std::vector<std::string>{});
    }
}

TEST_F(PluginLifetime, AGeneratorStartedWithChildEndsIgnoredStillMakesThePlugInTile) {
    config.WriteRegistry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n"
                         "\"TransType\"=\"2\"\n\"DllFileName\"=\"" MOSV_MIRROR_PLUGIN "\"\n\"OutBmpFileName\"=\"" + tile + "\"\n");
    EXPECT_EQ(Captured(SIG_IGN), "");
    EXPECT_TRUE(std::filesystem::exists(tile));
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
    // The time limit stays as it is: nothing but the signal ends the run in time. The
    // plug-in and its grandchild ignore SIGTERM.
    UsePlugin("faulty_deaf");
    for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove(marks);
        Pipe output;
        const pid_t generator = StartGenerator(picture, output.ends[1], output.ends[1]);
        output.CloseWriteEnd();
        // The call and the grandchild it left in a session of its own both wait.
        ASSERT_TRUE(WaitFor([&] { return Marked().size() == 2; }, kGrace));
        const std::vector<pid_t> host = ChildrenOf(generator);
        ASSERT_EQ(host.size(), 1u);
        ASSERT_EQ(kill(generator, signal), 0);
        int status = 0;
        ASSERT_TRUE(Ends(generator, status, kGrace));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(ReadToEnd(output.ends[0], kGrace), "");
        std::vector<pid_t> processes = Marked();
        processes.push_back(host[0]);
        EXPECT_EQ(StillRunning(processes, kGrace), std::vector<pid_t>{});
        EXPECT_EQ(leftovers.Take(), std::vector<std::string>{});
    }
}
