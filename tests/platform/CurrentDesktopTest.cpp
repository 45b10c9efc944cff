/*
 * Checks that DesktopOf reads a colon-separated desktop list and returns the Desktop of its first
 * recognised entry, skipping unknown ones and ignoring case. It gives nullopt when no entry is
 * known.
 */
#include "wallpaper/CurrentDesktop.h"

#include <gtest/gtest.h>

namespace {

TEST(CurrentDesktop, ComesFromTheFirstKnownName) {
    using D = Desktop;
    // "GNOMEX" and "KDEX" show that a name must match whole, not as a prefix; "::" holds only
    // empty entries.
    const struct {
        const char* currentDesktop;
        std::optional<D> expected;
    } cases[] = {
        {"GNOME", D::Gnome},         {"ubuntu:GNOME", D::Gnome},   {"Budgie:GNOME", D::Gnome},
        {"Unity", D::Gnome},         {"Pantheon", D::Gnome},       {"gnome", D::Gnome},
        {"X-Cinnamon", D::Cinnamon}, {"MATE", D::Mate},            {"MATE:GNOME", D::Mate},
        {"GNOME-Flashback:GNOME", D::Gnome},
        {"XFCE", D::Xfce},           {"KDE", D::Kde},              {"LXQt", D::Lxqt},
        {"lxqt", D::Lxqt},           {"LXDE", D::Lxde},            {"Hyprland:KDE", D::Kde},
        {"", std::nullopt},          {"::", std::nullopt},         {"GNOMEX", std::nullopt},
        {"KDEX:sway", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currentDesktop);
        EXPECT_EQ(DesktopOf(c.currentDesktop), c.expected);
    }
}

}  // namespace
