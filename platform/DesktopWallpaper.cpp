#include "DesktopWallpaper.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "BmpReader.h"
#include "Exceptions.h"
#include "GSettingsWallpaper.h"
#include "RegistryKey.h"
#include "X11Wallpaper.h"

namespace {

const char kDesktopSection[] = "Desktop";

/// The placement that the stored pair of style values means on the other OS.
WallpaperPlacement StoredPlacement(const RegistryKey& controlPanel) {
    if (controlPanel.ReadInteger(kDesktopSection, "TileWallpaper", 0) != 0)
        return WallpaperPlacement::Tiled;
    if (controlPanel.ReadInteger(kDesktopSection, "WallpaperStyle", 0) == 2)
        return WallpaperPlacement::Stretched;
    return WallpaperPlacement::Centred;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

bool SetDesktopWallpaper(const std::string& file) {
    try {
        // Desktop settings outlive the working folder, so they get the full path.
        const std::string path = std::filesystem::absolute(file).string();
        // The tile is always a BMP, whatever its name; a file that is none is refused
        // before anything changes.
        std::unique_ptr<Picture> picture = LoadBmpPicture(path);
        RegistryKey controlPanel("Control Panel");
        const WallpaperPlacement placement = StoredPlacement(controlPanel);

        bool applied = false;
        if (const std::optional<GSettingsDesktop> desktop =
                GSettingsDesktopOf(EnvironmentValue("XDG_CURRENT_DESKTOP")))
            applied = SetGSettingsWallpaper(*desktop, path, placement);
        if (!applied && !EnvironmentValue("DISPLAY").empty())
            applied = SetX11Wallpaper(picture->ToBitmap(), placement);
        if (applied) controlPanel.WriteString(kDesktopSection, "Wallpaper", path);
        return applied;
    } catch (const Exception&) {
        return false;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
}
