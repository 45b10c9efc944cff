#pragma once

#include <string>

#include "wallpaper/WallpaperPlacement.h"

/// Makes the picture at the absolute `path` the background of every desktop through the
/// desktop shell's scripting call on the session bus (org.kde.plasmashell,
/// org.kde.PlasmaShell.evaluateScript): each desktop gets the image wallpaper plug-in,
/// the file's URL and the fill mode of `placement`, and reloads the picture even when
/// the path is the one it shows. False when there is no session bus or no shell on it,
/// or the shell refuses the script.
bool SetKdeWallpaper(const std::string& path, WallpaperPlacement placement);

