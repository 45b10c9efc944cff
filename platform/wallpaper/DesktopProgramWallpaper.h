#pragma once

#include <string>

#include "wallpaper/WallpaperPlacement.h"

/// Makes the picture at the absolute `path` the background through the desktop program
/// `program` ("pcmanfm-qt", "pcmanfm"), found on PATH and started without a shell with
/// its wallpaper switches, "--set-wallpaper=" and "--wallpaper-mode=". It is started
/// twice, first with another mode, so the desktop reloads the picture even when the path
/// and mode are the ones it shows. False when the program is not installed, fails, or
/// has not ended within ten seconds (it is then stopped).
bool SetDesktopProgramWallpaper(const char* program, const std::string& path,
                                WallpaperPlacement placement);

/// The name of `placement` in the desktop programs' "--wallpaper-mode" switch and settings
/// ("tile", "center", "stretch").
const char* DesktopProgramMode(WallpaperPlacement placement);
