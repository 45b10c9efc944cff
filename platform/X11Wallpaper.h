#pragma once

#include "Bitmap.h"
#include "WallpaperPlacement.h"

/// Paints `picture` on the root window of the display that DISPLAY names and leaves it
/// there for other programs (compositors, terminals) through _XROOTPMAP_ID and
/// ESETROOT_PMAP_ID. The screen-sized pixmap outlives this process; the one that an
/// earlier run left behind is released first. False when there is no display, the
/// visual is not a true-colour one, the server refuses a request or the connection is lost.
bool SetX11Wallpaper(const Bitmap& picture, WallpaperPlacement placement);
