#pragma once

#include <string>

#include "wallpaper/WallpaperPlacement.h"

/// Desktops that draw their own background from GSettings.
enum class GSettingsDesktop {
    Gnome,     ///< also Budgie, Unity, Pantheon
    Cinnamon,
    Mate,
};

/// What became of the picture. The numbers cross the module's C interface.
enum class GSettingsOutcome {
    Absent = 0,   ///< the desktop's settings are not there: no schema, no store that keeps them
    Set = 1,      ///< the settings now name the picture
    Refused = 2,  ///< the settings are there but did not take the picture
};

/// Makes the picture at the absolute `path` the desktop's background with `placement`,
/// changing its keys together, and returns once the settings are written. Nothing is
/// printed, and no key changes unless the outcome is Set. Absent when the desktop's schema
/// is not installed or there is no persistent settings store. Refused when the store
/// cannot be reached (the settings daemon's store without a session bus), a key would
/// refuse its value (a plain path that is not UTF-8, a locked key), or the written values
/// do not read back: the store could not keep them.
GSettingsOutcome SetGSettingsWallpaper(GSettingsDesktop desktop, const std::string& path,
                                       WallpaperPlacement placement);
