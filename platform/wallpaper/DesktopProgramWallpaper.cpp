#include "DesktopProgramWallpaper.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* Mode(WallpaperPlacement placement) {
    switch (placement) {
    case WallpaperPlacement::Tiled:
        return "tile";
    case WallpaperPlacement::Centred:
        return "center";
    case WallpaperPlacement::Stretched:
        return "stretch";
    }
    return "tile";
}

/// Runs `program` with `args`, its standard streams on /dev/null; true when it ends
/// with exit code 0 within the time limit.
bool Run(const char* program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
    }
    return ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool SetDesktopProgramWallpaper(const char* program, const std::string& path,
                                WallpaperPlacement placement) {
    // The program changes the desktop only when the path or the mode differs from what it
    // shows, and the tile keeps its path from run to run.
    const WallpaperPlacement other =
        placement == WallpaperPlacement::Centred ? WallpaperPlacement::Tiled : WallpaperPlacement::Centred;
    const std::string file = "--set-wallpaper=" + path;
    return Run(program, {file, std::string("--wallpaper-mode=") + Mode(other)}) &&
           Run(program, {file, std::string("--wallpaper-mode=") + Mode(placement)});
}
