#include "wallpaper/GSettingsWallpaper.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

#include "wallpaper/SessionBus.h"
#include "wallpaper/WallpaperModules.h"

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
// process ends: the desktop's settings are not there, and writing would report a change
// that never happens. `store` is the type of GLib's settings store.
bool SettingsAreKept(const char* store) {
    return std::strcmp(store, "GMemorySettingsBackend") != 0 && std::strcmp(store, "GNullSettingsBackend") != 0;
}

// The settings daemon's store hands each write to its service on the session bus and
// drops it, without a word, when there is no bus to reach.
bool StoreIsReached(const char* store) {
    if (std::strcmp(store, "DConfSettingsBackend") != 0) return true;
    g_autoptr(GDBusConnection) bus = SessionBus();
    return bus != nullptr;
}

/// Whether `key` would take `text`. GLib itself answers a value the key refuses with a
/// message on standard error, after the keys set before it have changed.
bool Accepts(GSettingsSchema* schema, GSettings* settings, const char* key, const char* text) {
    // A string value holds UTF-8 only; a plain path need not be.
    if (!g_utf8_validate(text, -1, nullptr)) return false;
    g_autoptr(GVariant) value = g_variant_ref_sink(g_variant_new_string(text));
    g_autoptr(GSettingsSchemaKey) schemaKey = g_settings_schema_get_key(schema, key);
    return g_variant_is_of_type(value, g_settings_schema_key_get_value_type(schemaKey)) &&
           g_settings_schema_key_range_check(schemaKey, value) && g_settings_is_writable(settings, key);
}

/// While it lives, what GLib and the settings store's modules would print is dropped: the
/// result alone tells whether the desktop took the picture. A store may print through
/// GLib's log handler or straight to standard error, also from a thread of its own.
class QuietGLib {
public:
    QuietGLib() : previous_(g_log_set_default_handler(Drop, nullptr)), errors_(dup(STDERR_FILENO)) {
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere >= 0) {
            dup2(nowhere, STDERR_FILENO);
            close(nowhere);
        }
    }
    ~QuietGLib() {
        if (errors_ >= 0) {
            dup2(errors_, STDERR_FILENO);
            close(errors_);
        }
        g_log_set_default_handler(previous_, nullptr);
    }
    QuietGLib(const QuietGLib&) = delete;
    QuietGLib& operator=(const QuietGLib&) = delete;

private:
    static void Drop(const char*, GLogLevelFlags, const char*, gpointer) {}
    GLogFunc previous_;
    int errors_;
};

}  // namespace

GSettingsOutcome SetGSettingsWallpaper(GSettingsDesktop desktop, const std::string& path,
                                       WallpaperPlacement placement) {
    const QuietGLib quiet;
    const BackgroundKeys keys = KeysOf(desktop);
    // A schema that is not installed makes g_settings_new abort the process: look first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return GSettingsOutcome::Absent;
    g_autoptr(GSettingsSchema) schema = g_settings_schema_source_lookup(source, keys.schemaId, TRUE);
    g_autoptr(GSettingsBackend) backend = g_settings_backend_get_default();
    const char* store = G_OBJECT_TYPE_NAME(backend);
    if (!schema || !g_settings_schema_has_key(schema, keys.pictureKey) ||
        !g_settings_schema_has_key(schema, "picture-options") || !SettingsAreKept(store))
        return GSettingsOutcome::Absent;
    if (!StoreIsReached(store)) return GSettingsOutcome::Refused;

    // Percent-encoded, so a URI is valid UTF-8 whatever bytes the path holds.
    g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return GSettingsOutcome::Refused;
    const char* picture = keys.pictureIsUri ? uri : path.c_str();

    std::vector<std::pair<const char*, const char*>> values{
        {keys.pictureKey, picture}, {"picture-options", PictureOption(placement)}};
    if (keys.darkPictureKey && g_settings_schema_has_key(schema, keys.darkPictureKey))
        values.emplace_back(keys.darkPictureKey, picture);

    // Every value is checked before any key changes, and the keys change in one write, so
    // the desktop never shows the new placement with the old picture.
    g_autoptr(GSettings) settings = g_settings_new_full(schema, nullptr, nullptr);
    for (const auto& [key, text] : values)
        if (!Accepts(schema, settings, key, text)) return GSettingsOutcome::Refused;
    g_settings_delay(settings);
    for (const auto& [key, text] : values) g_settings_set_string(settings, key, text);
    g_settings_apply(settings);
    g_settings_sync();
    // A store that could not hand the write on keeps its old values: only what reads back
    // has been set.
    for (const auto& [key, text] : values) {
        g_autofree char* stored = g_settings_get_string(settings, key);
        if (std::strcmp(stored, text) != 0) return GSettingsOutcome::Refused;
    }
    return GSettingsOutcome::Set;
}

extern "C" int MosvSetGSettingsWallpaper(int desktop, const char* path, int placement) {
    try {
        return static_cast<int>(SetGSettingsWallpaper(static_cast<GSettingsDesktop>(desktop), path,
                                                      static_cast<WallpaperPlacement>(placement)));
    } catch (...) {
        return static_cast<int>(GSettingsOutcome::Refused);
    }
}
