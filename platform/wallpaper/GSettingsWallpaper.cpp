#include "GSettingsWallpaper.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <cstring>

#include "WallpaperModules.h"

namespace {

struct BackgroundKeys {
    const char* schemaId;
    const char* pictureKey;
    const char* darkPictureKey;  ///< nullptr when the desktop has no dark-mode picture
    bool pictureIsUri;           ///< else a plain path
};

BackgroundKeys KeysOf(GSettingsDesktop desktop) {
    switch (desktop) {
    case GSettingsDesktop::Gnome:
        // Dark mode shows picture-uri-dark; leaving it would keep the old picture there.
        return {"org.gnome.desktop.background", "picture-uri", "picture-uri-dark", true};
    case GSettingsDesktop::Cinnamon:
        return {"org.cinnamon.desktop.background", "picture-uri", nullptr, true};
    case GSettingsDesktop::Mate:
        return {"org.mate.background", "picture-filename", nullptr, false};
    }
    return {};
}

const char* PictureOption(WallpaperPlacement placement) {
    switch (placement) {
    case WallpaperPlacement::Tiled:
        return "wallpaper";
    case WallpaperPlacement::Centred:
        return "centered";
    case WallpaperPlacement::Stretched:
        return "stretched";
    }
    return "wallpaper";
}

// Without a settings daemon GLib falls back to a store that forgets everything when the
// process ends; writing there would report a change that never happens.
bool SettingsAreKept() {
    g_autoptr(GSettingsBackend) backend = g_settings_backend_get_default();
    const char* type = G_OBJECT_TYPE_NAME(backend);
    return std::strcmp(type, "GMemorySettingsBackend") != 0 &&
           std::strcmp(type, "GNullSettingsBackend") != 0;
}

}  // namespace

bool SetGSettingsWallpaper(GSettingsDesktop desktop, const std::string& path,
                           WallpaperPlacement placement) {
    const BackgroundKeys keys = KeysOf(desktop);
    // A schema that is not installed makes g_settings_new abort the process: look first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return false;
    g_autoptr(GSettingsSchema) schema = g_settings_schema_source_lookup(source, keys.schemaId, TRUE);
    if (!schema || !g_settings_schema_has_key(schema, keys.pictureKey) ||
        !g_settings_schema_has_key(schema, "picture-options") || !SettingsAreKept())
        return false;

    g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return false;
    const char* picture = keys.pictureIsUri ? uri : path.c_str();

    g_autoptr(GSettings) settings = g_settings_new_full(schema, nullptr, nullptr);
    bool written = g_settings_set_string(settings, "picture-options", PictureOption(placement)) &&
                   g_settings_set_string(settings, keys.pictureKey, picture);
    if (written && keys.darkPictureKey && g_settings_schema_has_key(schema, keys.darkPictureKey))
        written = g_settings_set_string(settings, keys.darkPictureKey, picture);
    g_settings_sync();
    return written;
}

extern "C" int MosvSetGSettingsWallpaper(int desktop, const char* path, int placement) {
    try {
        return SetGSettingsWallpaper(static_cast<GSettingsDesktop>(desktop), path,
                                     static_cast<WallpaperPlacement>(placement));
    } catch (...) {
        return 0;
    }
}
