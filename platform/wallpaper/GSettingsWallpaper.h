#pragma once

#include <string>

#include "wallpaper/WallpaperPlacement.h"

/// Desktops that draw their own background from GSettings.
enum class GSettingsDesktop {
    Gnome,     ///< also Budgie, Unity, Pantheon
    Cinnamon,
    Mate,
};

/// Makes the picture at the absolute `path` the desktop's background with `placement`,
/// changing its keys together, and returns once the settings are written. False, with no
/// key changed and nothing printed, when the desktop's schema is not installed, settings
/// would not be kept (no persistent settings store, or none whose session bus answers), or
/// a key would refuse its value (a plain path that is not UTF-8, a locked key). False too
/// when the written values do not read back: the store could not keep them.
bool SetGSettingsWallpaper(GSettingsDesktop desktop, const std::string& path,
                           WallpaperPlacement placement);
