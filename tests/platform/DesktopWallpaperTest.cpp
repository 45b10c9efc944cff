/*
 * Tests SetDesktopWallpaper in an IsolatedDesktop, where the stored TileWallpaper and
 * WallpaperStyle values choose the placement. A virtual X server's root window shows the drawn
 * pixels, and GNOME receives a URI through its settings. Desktops that draw their own window get
 * the picture only through their own interface. A successful set records the path in the desktop's
 * Wallpaper value, and every refusal checked leaves that value unchanged. Children started with
 * RunInChild carry the environment, working directory and schema changes, so these stay out of the
 * test process.
 */
#include "wallpaper/DesktopWallpaper.h"

// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BackgroundProgram.h"
#include "ChildProcess.h"
#include "IsolatedDesktop.h"
#include "PrivateSessionBus.h"
#include "RootWindow.h"
#include "SchemaFolder.h"
#include "SettingsKeyFile.h"
#include "StartedScripts.h"
#include "XvfbServer.h"
#include "pictures/BmpWriter.h"
#include "registry/RegistryKey.h"

namespace {

// The server and ReadRoot share this 32 x 24 size, and the expected pixels in
// RootWindowGetsTheStoredStyle are worked out from it.
constexpr int kScreenWidth = 32;
constexpr int kScreenHeight = 24;

/// A 5 x 3 tile whose blue byte is the column and green the row, and a file that is no
/// picture, in a desktop of their own.
class DesktopWallpaper : public ::testing::Test {
protected:
    DesktopWallpaper() {
        Bitmap tile(5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // Each pixel stores its own column and row, so a pixel read from the root tells
                // which tile pixel landed there.
                tile.ScanLine(y)[3 * x] = static_cast<std::uint8_t>(x);
                tile.ScanLine(y)[3 * x + 1] = static_cast<std::uint8_t>(y);
                tile.ScanLine(y)[3 * x + 2] = 90;
            }
        SaveBitmapFile(tile, tilePath_);
        // A .bmp name over text contents, so opening succeeds but decoding cannot.
        std::ofstream(Path("notes.bmp")) << "not a picture";
    }

    // In the cases below, "1"/"0" gives tiled, "0"/"0" centred and "0"/"2" stretched.
    void StoreStyle(const char* tile, const char* style) {
        RegistryKey controlPanel("Control Panel");
        controlPanel.WriteString("Desktop", "TileWallpaper", tile);
        controlPanel.WriteString("Desktop", "WallpaperStyle", style);
    }
    std::string RecordedWallpaper() const { return desktop_.DesktopValue("Wallpaper"); }
    std::string Path(const char* name) const { return desktop_.Folder() + "/" + name; }

    IsolatedDesktop desktop_;
    const std::string tilePath_ = Path("tile.bmp");
};

TEST_F(DesktopWallpaper, WithoutDesktopOrDisplayNothingChanges) {
    StoreStyle("1", "0");
    // With neither a display nor a desktop named, the setter returns false and nothing is
    // recorded.
    EXPECT_FALSE(SetDesktopWallpaper(tilePath_));
    EXPECT_EQ(RecordedWallpaper(), "missing");
}

TEST_F(DesktopWallpaper, RootWindowGetsTheStoredStyle) {
    XvfbServer server(kScreenWidth, kScreenHeight);
    // DISPLAY points the setter at the virtual server, and the separate connection reads the root
    // back.
    ScopedEnvironment display("DISPLAY", server.Name().c_str());
    Display* connection = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(connection, nullptr);
    const Colour black{0, 0, 0};
    const struct {
        const char *tile, *style;
        Colour topLeft, middle, bottomRight;
    } cases[] = {
        {"1", "0", {0, 0, 90}, {0, 2, 90}, {1, 2, 90}},  // tiled from (0, 0)
        {"0", "0", black, {2, 1, 90}, black},            // centred at (13, 10)
        {"0", "2", {0, 0, 90}, {2, 1, 90}, {4, 2, 90}},  // stretched, 5 x 3 to 32 x 24
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tile) + "/" + c.style);
        StoreStyle(c.tile, c.style);
        ASSERT_TRUE(SetDesktopWallpaper(tilePath_));
        const std::vector<Colour> root = ReadRoot(connection, kScreenWidth, kScreenHeight);
        EXPECT_EQ(root[0], c.topLeft);
        // Row 11, column 15. Tiled: 15 mod 5 = 0 and 11 mod 3 = 2 give {0, 2, 90}; the last pixel
        // (31, 23) gives {1, 2, 90}. Centred at ((32-5)/2, (24-3)/2) = (13, 10), the same pixel is
        // tile pixel (2, 1) and the corners stay black. Stretched: 15*5/32 and 11*3/24 round down
        // to (2, 1), and the last pixel to (4, 2).
        EXPECT_EQ(root[11 * kScreenWidth + 15], c.middle);
        EXPECT_EQ(root.back(), c.bottomRight);
    }
    EXPECT_EQ(RecordedWallpaper(), tilePath_);

    // A file that cannot be decoded and a missing file both return false and keep the value
    // recorded by the last success.
    EXPECT_FALSE(SetDesktopWallpaper(Path("notes.bmp")));
    EXPECT_FALSE(SetDesktopWallpaper(Path("missing.bmp")));
    EXPECT_EQ(RecordedWallpaper(), tilePath_);
    XCloseDisplay(connection);
}

TEST_F(DesktopWallpaper, GnomeGetsTheFullPathAsUri) {
    StoreStyle("0", "2");
    const SchemaFolder gnome(kGnomeBackgroundSchemas);
    // Exit code 2 marks a failed chdir, 1 a refusal and 0 success.
    const auto setInChild = [&](const char* file) {
        return RunInChild([&] {
            setenv("GSETTINGS_BACKEND", "keyfile", 1);
            gnome.UseOnly();
            setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
            // Working from the desktop folder makes the relative "tile.bmp" resolve there; the
            // stored URI must hold the full path.
            if (chdir(desktop_.Folder().c_str()) != 0) return 2;
            return SetDesktopWallpaper(file) ? 0 : 1;
        });
    };
    const char* group = "org/gnome/desktop/background";

    EXPECT_EQ(setInChild("notes.bmp"), 1);
    EXPECT_EQ(StoredSetting(desktop_.Folder(), group, "picture-uri"), "");

    ASSERT_EQ(setInChild("tile.bmp"), 0);
    EXPECT_EQ(StoredSetting(desktop_.Folder(), group, "picture-uri"), "file://" + tilePath_);
    // Style "0"/"2" is stored as "stretched".
    EXPECT_EQ(StoredSetting(desktop_.Folder(), group, "picture-options"), "stretched");
    EXPECT_EQ(RecordedWallpaper(), tilePath_);
}

// The desktops that draw their own window over the root get the wallpaper only through
// their own interface; where it is missing or refuses, nothing is recorded, the root stays
// alone and the caller learns why.
TEST_F(DesktopWallpaper, DesktopsWithAWindowOfTheirOwnGetItThroughTheirInterfaceOnly) {
    XvfbServer server(kScreenWidth, kScreenHeight);
    Display* connection = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(connection, nullptr);
    TempFolder withProgram, empty;
    WriteScript(withProgram / "pcmanfm-qt", "[ \"$1\" = --desktop ] && sleep 600\nexit 0\n");
    const BackgroundProgram lxqtDesktop(withProgram / "pcmanfm-qt", {"--desktop"}, server.Name());
    const std::string script = Path("script.js");
    PrivateSessionBus shellBus({MOSV_STANDIN_SHELL, script}), emptyBus;
    StoreStyle("1", "0");

    // These are the child's exit codes; 1 and 3 mark outcomes no case expects.
    enum Result { Set, Refused = 2, NotRunning = 4 };
    const struct {
        const char* desktop;
        std::string busAddress, programs;
        Result result;
    } cases[] = {
        {"KDE", shellBus.ReadyLine(), empty.Path(), Set},
        {"KDE", emptyBus.ReadyLine(), empty.Path(), Refused},
        {"XFCE", "unix:path=" + Path("no-bus"), empty.Path(), Refused},
        {"LXQt", emptyBus.ReadyLine(), withProgram.Path(), Set},
        {"LXQt", emptyBus.ReadyLine(), empty.Path(), Refused},
        {"LXDE", emptyBus.ReadyLine(), withProgram.Path(), NotRunning},
    };
    // KDE sets through its shell and refuses on a bare bus, and XFCE refuses with no bus socket.
    // LXQt sets only with pcmanfm-qt on PATH. LXDE finds only a pcmanfm-qt desktop running, so it
    // reports not running.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + (c.result == Set ? " with" : " without") + " its interface");
        // Resetting to "none" before each case separates a refusal from an earlier case's success.
        RegistryKey("Control Panel").WriteString("Desktop", "Wallpaper", "none");
        const int result = RunInChild([&] {
            setenv("XDG_CURRENT_DESKTOP", c.desktop, 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", c.busAddress.c_str(), 1);
            setenv("PATH", c.programs.c_str(), 1);
            setenv("DISPLAY", server.Name().c_str(), 1);
            try {
                return SetDesktopWallpaper(tilePath_) ? Set : 1;
            } catch (const EDesktopWallpaper& e) {
                if (e.Message() == kDesktopNotRunning) return static_cast<int>(NotRunning);
                return e.Message() == kDesktopRefused ? Refused : 3;
            }
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(RecordedWallpaper(), c.result == Set ? tilePath_ : "none");
        // The root pixmap stays None in every case, Set included: these desktops never get the
        // root drawn.
        EXPECT_EQ(RootPixmapProperty(connection, "_XROOTPMAP_ID"), static_cast<Pixmap>(None));
    }
    EXPECT_NE(WaitForFile(script).find("file://" + tilePath_), std::string::npos);
    XCloseDisplay(connection);
}

// A GNOME whose background settings cannot be written refuses, records nothing and leaves
// its settings store as it was. The root window stands in only where the settings are not
// installed at all: where they are, GNOME's own window would hide it.
TEST_F(DesktopWallpaper, GnomeWhoseSettingsCannotBeWrittenRefuses) {
    XvfbServer server(kScreenWidth, kScreenHeight);
    Display* connection = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(connection, nullptr);
    // none provides no schemas at all, while gnome provides the GNOME background schemas.
    const SchemaFolder none, gnome(kGnomeBackgroundSchemas);
    const struct {
        const char* name;
        const char* store;
        const SchemaFolder& schemas;
        bool display;
        bool rootStandsIn;
    } cases[] = {
        {"without its schema", "keyfile", none, false, false},
        // The settings daemon's store would drop the write, with no bus to hand it to.
        {"store without its bus", "dconf", gnome, false, false},
        {"store without its bus, on a display", "dconf", gnome, true, false},
        {"without its schema, on a display", "keyfile", none, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = RunInChild([&] {
            setenv("GSETTINGS_BACKEND", c.store, 1);
            // This socket does not exist, so the dconf store has no service to hand its write to.
            setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + Path("no-bus")).c_str(), 1);
            setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
            if (c.display) setenv("DISPLAY", server.Name().c_str(), 1);
            c.schemas.UseOnly();
            try {
                // 1 means set and 3 means false; below, 0 is kDesktopRefused and 2 any other
                // message. The cases expect 0, or 1 where the root stands in.
                return SetDesktopWallpaper(tilePath_) ? 1 : 3;
            } catch (const EDesktopWallpaper& e) {
                return e.Message() == kDesktopRefused ? 0 : 2;
            }
        });
        EXPECT_EQ(result, c.rootStandsIn ? 1 : 0);
        EXPECT_EQ(RecordedWallpaper(), c.rootStandsIn ? tilePath_ : "missing");
        EXPECT_EQ(RootPixmapProperty(connection, "_XROOTPMAP_ID") != static_cast<Pixmap>(None), c.rootStandsIn);
        // In no case does a dconf folder appear in the desktop folder.
        EXPECT_FALSE(std::filesystem::exists(Path("dconf")));
    }
    XCloseDisplay(connection);
}

}  // namespace
