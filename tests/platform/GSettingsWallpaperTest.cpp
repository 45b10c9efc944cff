#include "GSettingsWallpaper.h"

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "SettingsKeyFile.h"
#include "TempFolder.h"

namespace {

/// Runs the setter in a child whose settings go to a key file under `config`.
bool SetInChild(const TempFolder& config, const char* backend, GSettingsDesktop desktop,
                const std::string& path, WallpaperPlacement placement) {
    const int code = RunInChild([&] {
        setenv("GSETTINGS_BACKEND", backend, 1);
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        return SetGSettingsWallpaper(desktop, path, placement) ? 0 : 1;
    });
    EXPECT_TRUE(code == 0 || code == 1) << "child ended with " << code;
    return code == 0;
}

TEST(GSettingsWallpaper, GnomeGetsTheFileUriForBothModesAndThePlacement) {
    const struct {
        WallpaperPlacement placement;
        const char* option;
    } cases[] = {
        {WallpaperPlacement::Tiled, "wallpaper"},
        {WallpaperPlacement::Centred, "centered"},
        {WallpaperPlacement::Stretched, "stretched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        TempFolder config;
        ASSERT_TRUE(SetInChild(config, "keyfile", GSettingsDesktop::Gnome, "/pics/my tile.bmp",
                               c.placement));
        const char* group = "org/gnome/desktop/background";
        EXPECT_EQ(StoredSetting(config.Path(), group, "picture-uri"), "file:///pics/my%20tile.bmp");
        EXPECT_EQ(StoredSetting(config.Path(), group, "picture-uri-dark"), "file:///pics/my%20tile.bmp");
        EXPECT_EQ(StoredSetting(config.Path(), group, "picture-options"), c.option);
    }
}

TEST(GSettingsWallpaper, RefusesWithoutSchemaOrLastingStore) {
    TempFolder config;
    // Neither desktop's schema is installed here; looking must not end the process.
    EXPECT_FALSE(SetInChild(config, "keyfile", GSettingsDesktop::Mate, "/pics/a.bmp",
                            WallpaperPlacement::Tiled));
    EXPECT_FALSE(SetInChild(config, "keyfile", GSettingsDesktop::Cinnamon, "/pics/a.bmp",
                            WallpaperPlacement::Tiled));
    EXPECT_FALSE(SetInChild(config, "memory", GSettingsDesktop::Gnome, "/pics/a.bmp",
                            WallpaperPlacement::Tiled));
}

}  // namespace
