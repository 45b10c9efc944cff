/*
 * Tests SetWallpaper against a desktop of the test's own. Each style stores a TileWallpaper and
 * WallpaperStyle pair and sets GNOME's picture-options, and a refused call keeps the stored pair.
 * The GNOME calls run in a child process, so the environment changes made there stay out of the
 * test process.
 */
#include "Bmplib.h"

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "IsolatedDesktop.h"
#include "SchemaFolder.h"
#include "SettingsKeyFile.h"
#include "pictures/BmpWriter.h"

namespace {

/// A tile to show, in a desktop of its own.
class SetWallpaperTest : public ::testing::Test {
protected:
    // A 2 x 2 tile file is written into the desktop's folder before each test.
    SetWallpaperTest() { SaveBitmapFile(Bitmap(2, 2), tile_); }

    static std::string Stored(const char* name) { return IsolatedDesktop::DesktopValue(name); }

    IsolatedDesktop desktop_;
    // Initialised after desktop_ because it is declared after it, so Folder() is ready.
    const std::string tile_ = desktop_.Folder() + "/tile.bmp";
};

TEST_F(SetWallpaperTest, StylePairIsStoredAndTheDesktopFollowsIt) {
    const struct {
        std::uint8_t style;
        const char *tileWallpaper, *wallpaperStyle, *option;
    } cases[] = {
        {wsCentred, "0", "0", "centered"},
        {wsTiled, "1", "0", "wallpaper"},
        {wsStretched, "0", "2", "stretched"},
        {3, "1", "0", "wallpaper"},
    };
    const SchemaFolder gnome(kGnomeBackgroundSchemas);
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.style});
        // The keyfile backend and the GNOME schemas are set only in the child. A successful call
        // exits with 0.
        const int result = RunInChild([&] {
            setenv("GSETTINGS_BACKEND", "keyfile", 1);
            gnome.UseOnly();
            setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
            return SetWallpaper(tile_, static_cast<TWallpaperStyle>(c.style)) ? 0 : 1;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Stored("TileWallpaper"), c.tileWallpaper);
        EXPECT_EQ(Stored("WallpaperStyle"), c.wallpaperStyle);
        EXPECT_EQ(StoredSetting(desktop_.Folder(), "org/gnome/desktop/background", "picture-options"),
                  c.option);
    }
}

TEST_F(SetWallpaperTest, RefusedSwitchKeepsTheStoredPair) {
    // Without that child setup the call fails. Wallpaper then reads as "missing", and the pair is
    // the one checked.
    EXPECT_FALSE(SetWallpaper(tile_, wsStretched));
    EXPECT_EQ(Stored("TileWallpaper"), "0");
    EXPECT_EQ(Stored("WallpaperStyle"), "2");
    EXPECT_EQ(Stored("Wallpaper"), "missing");
}

}  // namespace
