#include "wallpaper/DesktopProgramWallpaper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "StartedScripts.h"
#include "TempFolder.h"

namespace {

/// Stand-ins for the desktop programs on a PATH of their own, each adding a line with
/// its arguments in brackets to "<program>.log" for every start.
class DesktopProgramWallpaper : public ::testing::Test {
protected:
    DesktopProgramWallpaper() {
        for (const char* program : {"pcmanfm-qt", "pcmanfm"})
            WriteScript(bin_ / program, "printf '[%s]' \"$@\" >> \"$0.log\"; echo >> \"$0.log\"\n");
        WriteScript(bin_ / "failing", "exit 1\n");
    }

    std::string Started(const char* program) const {
        std::ifstream in(bin_ / program + ".log");
        std::ostringstream text;
        text << in.rdbuf();
        std::filesystem::remove(bin_ / program + ".log");
        return text.str();
    }

    TempFolder bin_;
    ScopedEnvironment path_{"PATH", (bin_.Path() + ":/usr/bin:/bin").c_str()};
};

TEST_F(DesktopProgramWallpaper, TheProgramGetsTheFileTwiceEndingInThePlacement) {
    // Quotes and shell words stay one argument: no shell is involved.
    const std::string file = "/pics/a 'tile'; $(x).bmp";
    const struct {
        const char* program;
        WallpaperPlacement placement;
        const char *firstMode, *mode;
    } cases[] = {
        {"pcmanfm-qt", WallpaperPlacement::Tiled, "center", "tile"},
        {"pcmanfm", WallpaperPlacement::Centred, "tile", "center"},
        {"pcmanfm-qt", WallpaperPlacement::Stretched, "center", "stretch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.mode);
        ASSERT_TRUE(SetDesktopProgramWallpaper(c.program, file, c.placement));
        const std::string set = "[--set-wallpaper=" + file + "]";
        EXPECT_EQ(Started(c.program), set + "[--wallpaper-mode=" + c.firstMode + "]\n" + set +
                                          "[--wallpaper-mode=" + c.mode + "]\n");
    }
}

TEST_F(DesktopProgramWallpaper, AMissingOrFailingProgramIsRefused) {
    EXPECT_FALSE(SetDesktopProgramWallpaper("no-such-desktop-program", "/pics/a.bmp", WallpaperPlacement::Tiled));
    EXPECT_FALSE(SetDesktopProgramWallpaper("failing", "/pics/a.bmp", WallpaperPlacement::Tiled));
}

}  // namespace
