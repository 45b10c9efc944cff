#pragma once

#include <string>

/// Makes `file`, a BMP file whatever its name, the desktop background in the style
/// stored under HKEY_CURRENT_USER\Control Panel\Desktop ("TileWallpaper",
/// "Wallpaperstyle") and records it there as "Wallpaper". The desktop that
/// XDG_CURRENT_DESKTOP names first gets it through its own interface: GSettings on the
/// GNOME family, its settings daemon on XFCE, its shell on KDE Plasma, its desktop
/// program on LXQt and LXDE. Without such a desktop, or when the GNOME family's settings
/// refuse, the X11 root window gets it when DISPLAY is set. False when nothing took it.
bool SetDesktopWallpaper(const std::string& file);
