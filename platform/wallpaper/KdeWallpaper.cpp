#include "wallpaper/KdeWallpaper.h"

#include "wallpaper/SessionBus.h"
#include "wallpaper/WallpaperModules.h"

namespace {

/// The shell's fill modes (those of a Qt Quick image) for a placement.
int FillMode(WallpaperPlacement placement) {
    switch (placement) {
    case WallpaperPlacement::Tiled:
        return 3;
    case WallpaperPlacement::Centred:
        return 6;
    case WallpaperPlacement::Stretched:
        return 0;
    }
    return 3;
}

std::string Script(const std::string& url, WallpaperPlacement placement) {
    // The shell loads a picture only when the image setting changes, and the tile keeps
    // its path from run to run: clear the setting and apply that first.
    return "var all = desktops();\n"
           "for (var i = 0; i < all.length; ++i) {\n"
           "    var d = all[i];\n"
           "    d.wallpaperPlugin = \"org.kde.image\";\n"
           "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
           "    d.writeConfig(\"Image\", \"\");\n"
           "    d.reloadConfig();\n"
           "    d.writeConfig(\"Image\", \"" + url + "\");\n"
           "    d.writeConfig(\"FillMode\", " + std::to_string(FillMode(placement)) + ");\n"
           "    d.reloadConfig();\n"
           "}\n";
}

}  // namespace

bool SetKdeWallpaper(const std::string& path, WallpaperPlacement placement) {
    // The URL percent-encodes every quote and backslash, so it cannot end the script's
    // string early.
    g_autofree char* url = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    g_autoptr(GDBusConnection) bus = SessionBus();
    if (!url || !bus) return false;
    const std::string script = Script(url, placement);
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript",
        g_variant_new("(s)", script.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        kSessionBusTimeout, nullptr, nullptr);
    return reply != nullptr;
}

extern "C" int MosvSetKdeWallpaper(const char* path, int placement) {
    try {
        return SetKdeWallpaper(path, static_cast<WallpaperPlacement>(placement));
    } catch (...) {
        return 0;
    }
}
