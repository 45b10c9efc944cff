#pragma once

#include <string>

/// The folder where the user's programs keep their settings: XDG_CONFIG_HOME when it is an
/// absolute path, else ~/.config (the home folder from HOME, or from the user database
/// when HOME is unset or empty).
std::string ConfigHome();
