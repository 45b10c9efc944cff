#pragma once

#include <string>

/// The settings file of the LXQt desktop program's profile `profile`:
/// "<config>/pcmanfm-qt/<profile>/settings.conf", where <config> is the user's settings
/// folder (ConfigHome).
std::string LxqtDesktopSettingsPath(const std::string& profile);

/// `text`, a settings file of the LXQt desktop program, with "WallpaperMode" in its
/// [Desktop] section set to `mode` and "Wallpaper" there naming `path`, written the way
/// the program writes its values (quoted where needed, control and non-ASCII characters
/// escaped). A "Wallpaper" line that names `path` already and every other line stay as
/// they were, line ends included; a missing value goes to the end of the section, a
/// missing section to the end of the text.
std::string WithDesktopWallpaper(const std::string& text, const std::string& path, const std::string& mode);

/// Makes the profile's settings file hold the wallpaper `path` in `mode` (see
/// WithDesktopWallpaper), so that the desktop shows it so when it starts next. The file
/// is replaced whole, and only when it changes; a missing file or folder is made. Raises
/// EDesktopWallpaper naming the file when it cannot be read or replaced.
void SaveLxqtDesktopWallpaper(const std::string& profile, const std::string& path, const std::string& mode);
