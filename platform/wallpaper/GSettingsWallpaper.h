#pragma once

#include <string>

#include "WallpaperPlacement.h"

/// Desktops that draw their own background from GSettings.
enum class GSettingsDesktop {
    Gnome,     ///< also Budgie, Unity, Pantheon
    Cinnamon,
    Mate,
};

/// Makes the picture at the absolute `path` the desktop's background with `placement`,
/// and returns once the settings are written. False when the desktop's schema is not
/// installed, settings would not be kept (no persistent settings store), or a key
/// refuses its value.
bool SetGSettingsWallpaper(GSettingsDesktop desktop, const std::string& path,
                           WallpaperPlacement placement);
