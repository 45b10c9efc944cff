#pragma once

#include <optional>
#include <string>

/// Desktops that draw their own background and get the wallpaper through their own
/// interface.
enum class Desktop {
    Gnome,  ///< also Budgie, Unity, Pantheon
    Cinnamon,
    Mate,
    Xfce,
    Kde,
    Lxqt,
    Lxde,
};

/// The desktop named first in `currentDesktop`, the colon-separated list of
/// XDG_CURRENT_DESKTOP ("ubuntu:GNOME"); names compare without regard to ASCII case.
std::optional<Desktop> DesktopOf(const std::string& currentDesktop);
