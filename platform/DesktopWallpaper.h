#pragma once

#include <string>

/// Makes `file` the desktop background in the style stored under
/// HKEY_CURRENT_USER\Control Panel\Desktop ("TileWallpaper", "Wallpaperstyle") and
/// records it there as "Wallpaper". Uses GSettings on GNOME-family desktops, else the
/// X11 root window when DISPLAY is set. False when no back-end fits or it refuses.
bool SetDesktopWallpaper(const std::string& file);
