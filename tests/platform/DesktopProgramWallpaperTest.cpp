#include "wallpaper/DesktopProgramWallpaper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BackgroundProgram.h"
#include "StartedScripts.h"
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "wallpaper/DesktopWallpaper.h"
#include "wallpaper/LxDesktopWallpaper.h"
#include "wallpaper/LxqtDesktopSettings.h"

namespace {

/// Stand-ins for the desktop programs on a PATH of their own, each adding a line with
/// its arguments in brackets to "<program>.log" for every start.
class DesktopProgramWallpaper : public ::testing::Test {
protected:
    DesktopProgramWallpaper() {
        for (const char* program : {"pcmanfm-qt", "pcmanfm"})
            WriteScript(bin_ / program, "printf '[%s]' \"$@\" >> \"$0.log\"; echo >> \"$0.log\"\n");
        // This program starts but exits 1, so the setter sees a failure rather than a missing
        // program.
        WriteScript(bin_ / "failing", "exit 1\n");
    }

    std::string Started(const char* program) const {
        std::ifstream in(bin_ / program + ".log");
        std::ostringstream text;
        text << in.rdbuf();
        // After deletion a later call returns only newer starts; a log that was never written
        // reads as "".
        std::filesystem::remove(bin_ / program + ".log");
        return text.str();
    }

    TempFolder bin_;
    ScopedEnvironment path_{"PATH", (bin_.Path() + ":/usr/bin:/bin").c_str()};
    // Displays of this test's own, apart from those of tests running at the same time.
    const std::string display_ = "standin:" + std::to_string(getpid());
    const std::string elsewhere_ = "elsewhere:" + std::to_string(getpid());
    // Members initialise in declaration order, so display_ already exists when this reads it.
    ScopedEnvironment displayVariable_{"DISPLAY", display_.c_str()};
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
        // Each case expects two starts, first with a mode other than the one asked for, then with
        // the one asked for: Tiled gives center then tile.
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

// The LXQt desktop's profile keeps the mode its program does not save, and only once the
// program has taken the picture.
TEST_F(DesktopProgramWallpaper, LxqtKeepsThePlacementInTheRunningDesktopsProfile) {
    const TempConfigHome config;
    const std::string settings = LxqtDesktopSettingsPath("work");
    TempFolder desktop;
    WriteScript(desktop / "pcmanfm-qt", "sleep 600; exit 0\n");
    // This sleeping process, started with --desktop and --profile=work on this test's display, is
    // the running desktop whose profile "work" the setter must update.
    const BackgroundProgram running(desktop / "pcmanfm-qt", {"--desktop", "--profile=work"}, display_);

    ASSERT_TRUE(SetLxqtWallpaper("/pics/tile.bmp", WallpaperPlacement::Tiled));
    EXPECT_NE(Started("pcmanfm-qt"), "");
    const std::string kept = "[Desktop]\nWallpaper=/pics/tile.bmp\nWallpaperMode=tile\n";
    std::ifstream in(settings);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);

    WriteScript(bin_ / "pcmanfm-qt", "exit 1\n");
    EXPECT_FALSE(SetLxqtWallpaper("/pics/other.bmp", WallpaperPlacement::Stretched));
    std::ifstream again(settings);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), kept);
}

TEST_F(DesktopProgramWallpaper, WithoutTheSessionsDesktopNoProgramIsStarted) {
    TempFolder desktop;
    WriteScript(desktop / "pcmanfm-qt", "sleep 600; exit 0\n");
    // The only desktop process runs on elsewhere_, not on this test's DISPLAY, so both setters
    // must throw kDesktopNotRunning.
    const BackgroundProgram elsewhere(desktop / "pcmanfm-qt", {"--desktop"}, elsewhere_);
    for (const auto set : {SetLxqtWallpaper, SetLxdeWallpaper}) {
        try {
            set("/pics/tile.bmp", WallpaperPlacement::Tiled);
            ADD_FAILURE() << "set";
        } catch (const EDesktopWallpaper& e) {
            EXPECT_EQ(e.Message(), kDesktopNotRunning);
        }
    }
    // Neither log exists, so no program was started.
    EXPECT_EQ(Started("pcmanfm-qt") + Started("pcmanfm"), "");
}

}  // namespace
