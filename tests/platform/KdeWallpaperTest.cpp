#include "wallpaper/KdeWallpaper.h"

#include <gtest/gtest.h>

#include <string>

#include "PrivateSessionBus.h"
#include "StartedScripts.h"
#include "TempFolder.h"

namespace {

// The real shell needs a whole desktop session; a stand-in that owns its bus name and
// records the scripts it is given takes its place.
TEST(KdeWallpaper, TheShellGetsAScriptThatTilesTheFileUrlAfresh) {
    TempFolder folder;
    const std::string record = folder / "script.js";
    PrivateSessionBus bus({MOSV_STANDIN_SHELL, record});
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.ReadyLine().c_str());

    ASSERT_TRUE(SetKdeWallpaper("/pics/my \"tile\".bmp", WallpaperPlacement::Tiled));
    const std::string script = WaitForFile(record);
    const std::string url = "\"file:///pics/my%20%22tile%22.bmp\"";
    for (const char* part : {"desktops()", "\"org.kde.image\"", "\"FillMode\", 3"})
        EXPECT_NE(script.find(part), std::string::npos) << part << "\n" << script;
    // The image setting is cleared and applied before the tile's URL, so the shell loads
    // the picture again even when the URL is the one it shows.
    const std::size_t cleared = script.find("\"Image\", \"\")");
    const std::size_t tile = script.find("\"Image\", " + url + ")");
    ASSERT_NE(cleared, std::string::npos) << script;
    ASSERT_NE(tile, std::string::npos) << script;
    EXPECT_LT(cleared, tile);
    EXPECT_LT(script.find("reloadConfig()", cleared), tile);
}

}  // namespace
