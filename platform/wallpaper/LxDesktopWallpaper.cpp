#include "wallpaper/LxDesktopWallpaper.h"

#include <optional>

#include "wallpaper/DesktopProgramWallpaper.h"
#include "wallpaper/DesktopWallpaper.h"
#include "wallpaper/LxqtDesktopSettings.h"
#include "wallpaper/RunningDesktop.h"

namespace {

/// The profile of the session's desktop that `program` draws. Without one the program
/// would not hand the picture to any desktop: it would start as a program of its own that
/// changes nothing on the screen.
std::string RequireRunningDesktop(const char* program) {
    const std::optional<std::string> profile = RunningDesktopProfile(program);
    if (!profile) throw EDesktopWallpaper(kDesktopNotRunning);
    return *profile;
}

}  // namespace

bool SetLxqtWallpaper(const std::string& path, WallpaperPlacement placement) {
    const char program[] = "pcmanfm-qt";
    const std::string profile = RequireRunningDesktop(program);
    if (!SetDesktopProgramWallpaper(program, path, placement)) return false;
    SaveLxqtDesktopWallpaper(profile, path, DesktopProgramMode(placement));
    return true;
}

bool SetLxdeWallpaper(const std::string& path, WallpaperPlacement placement) {
    const char program[] = "pcmanfm";
    RequireRunningDesktop(program);
    return SetDesktopProgramWallpaper(program, path, placement);
}
