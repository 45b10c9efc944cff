/*
 * Picks the settings folder: an absolute XDG_CONFIG_HOME, else HOME's .config, else the user
 * database's home folder.
 */
#include "files/ConfigHome.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string ConfigHome() {
    // XDG asks to ignore a relative XDG_CONFIG_HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0]) return std::string(home) + "/.config";
    const passwd* user = getpwuid(getuid());
    // No database entry gives "/.config".
    return std::string(user && user->pw_dir ? user->pw_dir : "") + "/.config";
}
