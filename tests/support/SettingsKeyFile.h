#pragma once

#include <string>

/// The text of a string key that GLib's key-file settings store keeps under
/// `configHome` (GSETTINGS_BACKEND=keyfile), or "" when it holds none.
/// `group` is the schema's path without its outer slashes: "org/gnome/desktop/background".
std::string StoredSetting(const std::string& configHome, const char* group, const char* key);
