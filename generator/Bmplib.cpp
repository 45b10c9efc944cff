#include "Bmplib.h"

#include "DesktopWallpaper.h"
#include "RegistryKey.h"

bool SetWallpaper(const std::string& FileName, TWallpaperStyle Style) {
    {
        RegistryKey Reg("Control Panel");
        const char* Tile = Style == wsCentred || Style == wsStretched ? "0" : "1";
        Reg.WriteString("Desktop", "TileWallpaper", Tile);
        Reg.WriteString("Desktop", "Wallpaperstyle", Style == wsStretched ? "2" : "0");
    }
    return SetDesktopWallpaper(FileName);
}
