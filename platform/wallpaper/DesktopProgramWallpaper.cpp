#include "wallpaper/DesktopProgramWallpaper.h"

#include <vector>

#include "core/Exceptions.h"
#include "process/StartedProgram.h"

const char* DesktopProgramMode(WallpaperPlacement placement) {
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

namespace {

/// Runs `program` with `args`, its standard streams on /dev/null; true when it ends
/// with exit code 0. The wallpaper step's own time limit ends a program that hangs, and
/// with it whatever it started.
bool Run(const char* program, const std::vector<std::string>& args) {
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), args.begin(), args.end());
    try {
        const StartedProgram started(ProgramStart{arguments, true, {}});
        return started.WaitForExit(StartedProgram::Clock::time_point::max()) == 0;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

bool SetDesktopProgramWallpaper(const char* program, const std::string& path,
                                WallpaperPlacement placement) {
    // The program changes the desktop only when the path or the mode differs from what it
    // shows, and the tile keeps its path from run to run.
    const WallpaperPlacement other =
        placement == WallpaperPlacement::Centred ? WallpaperPlacement::Tiled : WallpaperPlacement::Centred;
    const std::string file = "--set-wallpaper=" + path;
    return Run(program, {file, std::string("--wallpaper-mode=") + DesktopProgramMode(other)}) &&
           Run(program, {file, std::string("--wallpaper-mode=") + DesktopProgramMode(placement)});
}
