#pragma once

#include <string>

#include "wallpaper/WallpaperPlacement.h"

/// Makes the picture at the absolute `path` the background of every monitor and
/// workspace through the desktop's settings daemon (channel "xfce4-desktop" on the
/// session bus): each ".../last-image" property that the channel holds, or, when it holds
/// none, the workspace-0 property of each monitor that the X server reports, gets the
/// path, and the matching ".../image-style" the placement. The desktop reloads the
/// picture even when the path is the one it shows, and a run cut short between two steps
/// leaves each monitor a picture, the old one or the new. False when there is no session bus or
/// no settings daemon on it, no property to set, or the daemon refuses a value.
bool SetXfceWallpaper(const std::string& path, WallpaperPlacement placement);
