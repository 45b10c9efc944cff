#pragma once

#include <cstddef>
#include <cstdint>

#include "wallpaper/WallpaperPlacement.h"

/// A picture as rows of blue, green, red bytes, top row first, without padding: the
/// layout of a Bitmap's pixels.
struct WallpaperPixels {
    const std::uint8_t* bgr = nullptr;
    int width = 0;
    int height = 0;

    const std::uint8_t* Row(int y) const { return bgr + static_cast<std::size_t>(y) * width * 3; }
};

/// Paints `picture` on the root window of the display that DISPLAY names and leaves it
/// there for other programs (compositors, terminals) through _XROOTPMAP_ID and
/// ESETROOT_PMAP_ID. The screen-sized pixmap outlives this process; the one that an
/// earlier run left behind is released in the same step under a server grab, so
/// setters running at the same time leave exactly one. False when there is no display, the
/// visual is not a true-colour one, the server refuses a request or the connection is lost.
bool SetX11Wallpaper(const WallpaperPixels& picture, WallpaperPlacement placement);
