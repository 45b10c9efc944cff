#include "DesktopWallpaper.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "BmpReader.h"
#include "Exceptions.h"
#include "ProgramFile.h"
#include "RegistryKey.h"
#include "wallpaper/CurrentDesktop.h"
#include "wallpaper/DesktopProgramWallpaper.h"
#include "wallpaper/GSettingsWallpaper.h"
#include "wallpaper/WallpaperModules.h"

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

bool SetGSettings(GSettingsDesktop desktop, const std::string& path, WallpaperPlacement placement) {
    const auto set = ProgramModuleFunction<decltype(MosvSetGSettingsWallpaper)>(kGSettingsModule, "MosvSetGSettingsWallpaper");
    return set && set(static_cast<int>(desktop), path.c_str(), static_cast<int>(placement)) != 0;
}

/// Sets the wallpaper through the desktop's own interface.
bool SetOnDesktop(Desktop desktop, const std::string& path, WallpaperPlacement placement) {
    switch (desktop) {
    case Desktop::Gnome:
        return SetGSettings(GSettingsDesktop::Gnome, path, placement);
    case Desktop::Cinnamon:
        return SetGSettings(GSettingsDesktop::Cinnamon, path, placement);
    case Desktop::Mate:
        return SetGSettings(GSettingsDesktop::Mate, path, placement);
    case Desktop::Xfce: {
        const auto set = ProgramModuleFunction<decltype(MosvSetXfceWallpaper)>(kXfceModule, "MosvSetXfceWallpaper");
        return set && set(path.c_str(), static_cast<int>(placement)) != 0;
    }
    case Desktop::Kde: {
        const auto set = ProgramModuleFunction<decltype(MosvSetKdeWallpaper)>(kKdeModule, "MosvSetKdeWallpaper");
        return set && set(path.c_str(), static_cast<int>(placement)) != 0;
    }
    case Desktop::Lxqt:
        return SetDesktopProgramWallpaper("pcmanfm-qt", path, placement);
    case Desktop::Lxde:
        return SetDesktopProgramWallpaper("pcmanfm", path, placement);
    }
    return false;
}

/// Whether the root window can stand in when the desktop's interface is not there. The
/// desktops that draw their own window over it would hide the picture.
bool RootWindowIsSeen(std::optional<Desktop> desktop) {
    return !desktop || *desktop == Desktop::Gnome || *desktop == Desktop::Cinnamon ||
           *desktop == Desktop::Mate;
}

bool SetRootWindow(Picture& picture, WallpaperPlacement placement) {
    const auto set = ProgramModuleFunction<decltype(MosvSetX11Wallpaper)>(kX11Module, "MosvSetX11Wallpaper");
    if (!set) return false;
    const Bitmap pixels = picture.ToBitmap();
    return set(pixels.ScanLine(0), pixels.Width(), pixels.Height(), static_cast<int>(placement)) != 0;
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

        const std::optional<Desktop> desktop = DesktopOf(EnvironmentValue("XDG_CURRENT_DESKTOP"));
        bool applied = desktop && SetOnDesktop(*desktop, path, placement);
        if (!applied && RootWindowIsSeen(desktop) && !EnvironmentValue("DISPLAY").empty())
            applied = SetRootWindow(*picture, placement);
        if (applied) controlPanel.WriteString(kDesktopSection, "Wallpaper", path);
        return applied;
    } catch (const Exception&) {
        return false;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
}
