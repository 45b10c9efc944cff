#pragma once

#include <string>

#include "wallpaper/WallpaperPlacement.h"

/// The LXQt desktop: its desktop program takes the picture at the absolute `path`, and
/// the settings profile that its running desktop uses keeps it in `placement`, which the
/// program itself does not save, so the desktop shows it the same way when it starts
/// again. False, the settings untouched, when the program refuses the picture. Raises
/// EDesktopWallpaper when no desktop of the program runs in this session, or the settings
/// cannot be saved.
bool SetLxqtWallpaper(const std::string& path, WallpaperPlacement placement);

/// The LXDE desktop: its desktop program takes the picture and keeps it itself. False
/// when the program refuses it; raises EDesktopWallpaper when no desktop of the program
/// runs in this session.
bool SetLxdeWallpaper(const std::string& path, WallpaperPlacement placement);
