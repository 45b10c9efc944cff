#include "Bmplib.h"

#include "registry/RegistryKey.h"
#include "wallpaper/DesktopWallpaper.h"

bool SetWallpaper(const std::string& FileName, TWallpaperStyle Style) {
    const char* Tile = Style == wsCentred || Style == wsStretched ? "0" : "1";
    RegistryKey("Control Panel")
        .WriteStrings("Desktop", {{"TileWallpaper", Tile}, {"Wallpaperstyle", Style == wsStretched ? "2" : "0"}});
    return SetDesktopWallpaper(FileName);
}
