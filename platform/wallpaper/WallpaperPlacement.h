#pragma once

/// How a wallpaper picture covers the desktop.
enum class WallpaperPlacement {
    Tiled,      ///< repeated from the top-left corner
    Centred,    ///< once, in the middle, on black
    Stretched,  ///< scaled to the whole desktop
};
