// The LXQt desktop program itself, on a private X server and session bus, with a home and
// settings of its own: what the wallpaper step leaves shows the same after a restart.

#include "wallpaper/DesktopWallpaper.h"

// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "BackgroundProgram.h"
#include "ChildProcess.h"
#include "IsolatedDesktop.h"
#include "PrivateSessionBus.h"
#include "RootWindow.h"
#include "TimedRun.h"
#include "XvfbServer.h"
#include "pictures/BmpWriter.h"
#include "registry/RegistryKey.h"

namespace {

using namespace std::chrono_literals;

constexpr char kProgram[] = "/usr/bin/pcmanfm-qt";
// The program ends with an arithmetic fault on a much smaller screen (160 x 120).
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr int kTileWidth = 7;
constexpr int kTileHeight = 5;
// The desktop's own start and drawing, on a machine that may be busy with other tests.
constexpr auto kDrawLimit = 60s;
const Colour kOldColour{30, 160, 200};

/// The tile's colours: every pixel differs, so a screen pixel tells where in the tile it lies.
Colour TileColour(int x, int y) { return {40 + 20 * x, 30 + 40 * y, 200}; }

/// A picture whose pixel (x, y) has colour(x, y).
Bitmap Painted(int width, int height, const std::function<Colour(int, int)>& colour) {
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Colour c = colour(x, y);
            std::uint8_t* pixel = picture.ScanLine(y) + 3 * x;
            pixel[0] = static_cast<std::uint8_t>(c.blue);
            pixel[1] = static_cast<std::uint8_t>(c.green);
            pixel[2] = static_cast<std::uint8_t>(c.red);
        }
    return picture;
}

/// Whether the screen's lower right quarter, away from the desktop's icons, shows the
/// tile repeated, starting wherever the desktop starts it.
bool ShowsTile(const std::vector<Colour>& screen) {
    if (screen.size() != static_cast<std::size_t>(kScreenWidth * kScreenHeight)) return false;
    const auto at = [&](int x, int y) { return screen[static_cast<std::size_t>(y * kScreenWidth + x)]; };
    const int left = kScreenWidth / 2, top = kScreenHeight / 2;
    for (int tx = 0; tx < kTileWidth; ++tx)
        for (int ty = 0; ty < kTileHeight; ++ty) {
            if (at(left, top) != TileColour(tx, ty)) continue;
            for (int y = top; y < kScreenHeight; ++y)
                for (int x = left; x < kScreenWidth; ++x)
                    if (at(x, y) != TileColour((tx + x - left) % kTileWidth, (ty + y - top) % kTileHeight))
                        return false;
            return true;
        }
    return false;
}

bool ShowsOnly(const std::vector<Colour>& screen, Colour colour) {
    return !screen.empty() && std::all_of(screen.begin() + screen.size() / 2, screen.end(),
                                          [&](const Colour& c) { return c == colour; });
}

std::string Read(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

/// The desktop program's desktop, started by the test, in a session with a home of its own.
class LxqtWallpaper : public ::testing::Test {
protected:
    LxqtWallpaper() {
        std::filesystem::create_directories(std::filesystem::path(tile_).parent_path());
        SaveBitmapFile(Painted(kTileWidth, kTileHeight, TileColour), tile_);
        SaveBitmapFile(Painted(4, 4, [](int, int) { return kOldColour; }), old_);
        std::filesystem::create_directories(std::filesystem::path(settings_).parent_path());
        std::ofstream(settings_) << "[Desktop]\nBgColor=#000000\nKeptByTheDesktop=yes\nWallpaper=" << old_
                                 << "\nWallpaperMode=stretch\n\n[Window]\nFixedWidth=640\n";
        RegistryKey("Control Panel").WriteString("Desktop", "TileWallpaper", "1");
        connection_ = XOpenDisplay(server_.Name().c_str());
    }
    ~LxqtWallpaper() override {
        if (connection_) XCloseDisplay(connection_);
    }

    void StartDesktop() {
        desktopProgram_.emplace(kProgram, std::vector<std::string>{"--desktop", "--profile=lxqt"}, server_.Name());
    }

    /// Whether the screen comes to satisfy `shows` within the limit.
    bool ScreenComesTo(const std::function<bool(const std::vector<Colour>&)>& shows) {
        const auto deadline = std::chrono::steady_clock::now() + kDrawLimit;
        while (!shows(ReadRoot(connection_, kScreenWidth, kScreenHeight))) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    /// The wallpaper step as the LXQt session runs it: 0 when the desktop took the tile.
    int SetWallpaper() {
        return RunInChild([&] {
            setenv("XDG_CURRENT_DESKTOP", "LXQt", 1);
            try {
                return SetDesktopWallpaper(tile_) ? 0 : 1;
            } catch (const EDesktopWallpaper&) {
                return 2;
            }
        });
    }

    IsolatedDesktop desktop_;
    TempFolder home_, system_, runtime_;
    // Nothing of an LXQt installed on the machine reaches the desktop.
    ScopedEnvironment homeVariable_{"HOME", home_.Path().c_str()},
        configDirs_{"XDG_CONFIG_DIRS", system_.Path().c_str()},
        dataHome_{"XDG_DATA_HOME", (home_ / "data").c_str()},
        cacheHome_{"XDG_CACHE_HOME", (home_ / "cache").c_str()},
        runtimeDir_{"XDG_RUNTIME_DIR", runtime_.Path().c_str()}, platform_{"QT_QPA_PLATFORM", "xcb"},
        noWayland_{"WAYLAND_DISPLAY", nullptr};
    XvfbServer server_{kScreenWidth, kScreenHeight};
    ScopedEnvironment display_{"DISPLAY", server_.Name().c_str()};
    PrivateSessionBus bus_;
    ScopedEnvironment busAddress_{"DBUS_SESSION_BUS_ADDRESS", bus_.ReadyLine().c_str()};
    Display* connection_ = nullptr;
    const std::string tile_ = home_ / "壁紙 ;1/tile.bmp";
    const std::string old_ = home_ / "old.bmp";
    const std::string settings_ = desktop_.Folder() + "/pcmanfm-qt/lxqt/settings.conf";
    std::optional<BackgroundProgram> desktopProgram_;
};

TEST_F(LxqtWallpaper, TheTiledWallpaperIsKeptInTheProfileAndShownAfterARestart) {
    ASSERT_TRUE(std::filesystem::exists(kProgram)) << "the LXQt desktop program is a test dependency";
    ASSERT_NE(connection_, nullptr);
    StartDesktop();
    ASSERT_TRUE(ScreenComesTo([](const auto& screen) { return ShowsOnly(screen, kOldColour); }));

    ASSERT_EQ(SetWallpaper(), 0);
    EXPECT_TRUE(ScreenComesTo(ShowsTile));
    EXPECT_EQ(IsolatedDesktop::DesktopValue("Wallpaper"), tile_);
    const std::string saved = Read(settings_);
    EXPECT_NE(saved.find("\nWallpaperMode=tile\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nKeptByTheDesktop=yes\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nFixedWidth=640\n"), std::string::npos) << saved;

    // Ended at once, as a lost display ends it: asked to quit, the program would first
    // write back the mode it started with.
    desktopProgram_->Kill();
    StartDesktop();
    EXPECT_TRUE(ScreenComesTo(ShowsTile));

    // The restarted desktop holds what the file says, and writes it back unchanged: every
    // line is as the program itself writes it.
    ASSERT_EQ(RunWithin(kDrawLimit, kProgram, {"--set-wallpaper=" + tile_, "--wallpaper-mode=center"}).program.exitCode, 0);
    EXPECT_EQ(Read(settings_), saved);
}

}  // namespace
