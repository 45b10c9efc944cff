/*
 * Maps XDG_CURRENT_DESKTOP's colon-separated list to a Desktop by looking each name up in a fixed
 * table, case-insensitively; the first listed name that matches decides.
 */
#include "wallpaper/CurrentDesktop.h"

#include <strings.h>

#include <string_view>

namespace {

struct NamedDesktop {
    const char* name;
    Desktop desktop;
};

constexpr NamedDesktop kNames[] = {
    {"GNOME", Desktop::Gnome},      {"Budgie", Desktop::Gnome}, {"Unity", Desktop::Gnome},
    {"Pantheon", Desktop::Gnome},   {"X-Cinnamon", Desktop::Cinnamon}, {"MATE", Desktop::Mate},
    {"XFCE", Desktop::Xfce},        {"KDE", Desktop::Kde},      {"LXQt", Desktop::Lxqt},
    {"LXDE", Desktop::Lxde},
};

}  // namespace

std::optional<Desktop> DesktopOf(const std::string& currentDesktop) {
    std::string_view rest = currentDesktop;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view token = rest.substr(0, colon);
        // Without a colon this token was the last, so the loop ends; "ubuntu:GNOME" yields
        // "ubuntu" (no match), then "GNOME" (Gnome).
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // The equal-size test makes only whole names match, so "GNOME-Flashback" is not GNOME.
        for (const NamedDesktop& named : kNames)
            if (token.size() == std::string_view(named.name).size() &&
                strncasecmp(token.data(), named.name, token.size()) == 0)
                return named.desktop;
    }
    return std::nullopt;
}
