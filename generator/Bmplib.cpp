#include "Bmplib.h"

#include "registry/RegistryKey.h"
#include "wallpaper/DesktopWallpaper.h"

bool SetWallpaper(const std::string& FileName, TWallpaperStyle Style) {
    const char* Tile = Style == wsCentred || Style == wsStretched ? "0" : "1";
    try {
        RegistryKey("Control Panel")
            .WriteStrings("Desktop", {{"TileWallpaper", Tile}, {"Wallpaperstyle", Style == wsStretched ? "2" : "0"}});
    } catch (const ERegistryOutOfReach&) {
        // The style is the run's own, no choice of the user's: a settings file out of
        // reach keeps the one it holds, and the desktop gets that one.
    }
    return SetDesktopWallpaper(FileName);
}
