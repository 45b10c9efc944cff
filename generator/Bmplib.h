#pragma once

#include <cstdint>
#include <string>

/// How SetWallpaper lays the picture over the desktop. Any other value acts as wsTiled.
enum TWallpaperStyle : std::uint8_t {
    wsCentred = 0,
    wsTiled = 1,
    wsStretched = 2,
};

/// Stores Style as the desktop's "TileWallpaper" and "Wallpaperstyle" values in one write,
/// then makes FileName the desktop wallpaper. True when the desktop took the picture; false
/// when there is no desktop to set; the two values stay written either way. A registry
/// failure raises before the wallpaper is touched; a desktop that did not take the picture
/// raises EDesktopWallpaper with the reason.
bool SetWallpaper(const std::string& FileName, TWallpaperStyle Style);
