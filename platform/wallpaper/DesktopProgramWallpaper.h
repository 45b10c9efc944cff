#pragma once

#include <string>

#include "wallpaper/WallpaperPlacement.h"

/// Makes the picture at the absolute `path` the background through the desktop program
/// `program` ("pcmanfm-qt", "pcmanfm"), found on PATH and started without a shell with
/// its wallpaper switches, "--set-wallpaper=" and "--wallpaper-mode=". It is started
/// twice, first with another mode, so the desktop reloads the picture even when the path
/// and mode are the ones it shows. False when the program is not installed or fails. It
/// is waited for as long as it runs: call it where a time limit ends the wait, and with it
/// the program (SetDesktopWallpaper's child), so a desktop that does not answer is told
/// as such.
bool SetDesktopProgramWallpaper(const char* program, const std::string& path,
                                WallpaperPlacement placement);

/// The name of `placement` in the desktop programs' "--wallpaper-mode" switch and settings
/// ("tile", "center", "stretch").
const char* DesktopProgramMode(WallpaperPlacement placement);
