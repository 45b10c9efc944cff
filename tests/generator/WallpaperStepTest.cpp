// The generator's last step when the desktop does not take the tile: the run still ends
// soon, with exit code 0 and the tile written, and says why the wallpaper is unchanged.
// Whatever a desktop program starts ends with the step, or with a generator killed during
// it.

// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BackgroundProgram.h"
#include "IsolatedDesktop.h"
#include "PrivateSessionBus.h"
#include "StartedScripts.h"
#include "StoppedListener.h"
#include "TempFolder.h"
#include "TimedRun.h"
#include "XvfbServer.h"
#include "core/Bitmap.h"
#include "pictures/BmpWriter.h"
#include "registry/RegistryKey.h"
#include "wallpaper/DesktopWallpaper.h"

namespace {

using namespace std::chrono_literals;

// The test's own shortened wait for the desktop, far below the product's.
constexpr char kShortLimit[] = "2000";
// Past this a run counts as hanging: the shortened wait, an error box that cannot reach a
// stopped display, and a generous margin for a loaded machine.
constexpr auto kBound = 25s;

/// A picture, settings that put the plain kind's tile into the work folder, and no
/// desktop until a test names one.
class WallpaperStep : public ::testing::Test {
protected:
    WallpaperStep() {
        Bitmap picture(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32 * 3; ++x) picture.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 5 + y);
        SaveBitmapFile(picture, picture_);
        RegistryKey settings("Software\\Ruv\\Mosaiva");
        settings.WriteString("Settings", "UnitType", "5");
        settings.WriteString("Settings", "OutBmpFileName", tile_);
    }

    /// Runs `generator` on the picture and expects the run to end in time, having written
    /// the tile, recorded no wallpaper and said `message` on standard error.
    void ExpectToldWithTile(const std::string& generator, const std::string& message) {
        std::filesystem::remove(tile_);
        const TimedOutcome outcome = RunWithin(2 * kBound, generator, {picture_});
        EXPECT_EQ(outcome.program.exitCode, 0);
        EXPECT_LT(outcome.took, kBound);
        EXPECT_NE(outcome.program.errorText.find(message), std::string::npos) << outcome.program.errorText;
        EXPECT_TRUE(std::filesystem::exists(tile_));
        EXPECT_EQ(IsolatedDesktop::DesktopValue("Wallpaper"), "missing");
    }

    IsolatedDesktop desktop_;
    TempFolder work_;
    const std::string picture_ = work_ / "picture.bmp";
    const std::string tile_ = work_ / "tile.bmp";
    ScopedEnvironment noWayland_{"WAYLAND_DISPLAY", nullptr};
    ScopedEnvironment shortLimit_{kDesktopTimeLimitVariable, kShortLimit};
};

TEST_F(WallpaperStep, ASessionBusThatNeverAnswersEndsTheRunInTime) {
    PrivateSessionBus bus;
    const StoppedListener stopped(SessionBusSocket(bus.ReadyLine()));
    const ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.ReadyLine().c_str());
    // The settings daemon's store, whose writes go over the bus, so its sync waits for it.
    const ScopedEnvironment store("GSETTINGS_BACKEND", "dconf");
    for (const char* name : {"KDE", "XFCE", "GNOME"}) {
        SCOPED_TRACE(name);
        const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", name);
        ExpectToldWithTile(MOSV_EXE, kDesktopDidNotAnswer);
    }
}

TEST_F(WallpaperStep, GnomeWhoseSettingsStoreHasNoBusSaysTheWallpaperWasNotSet) {
    // The settings daemon's store would lose the write without a word.
    const ScopedEnvironment store("GSETTINGS_BACKEND", "dconf"), desktop("XDG_CURRENT_DESKTOP", "GNOME"),
        address("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + work_ / "no-bus").c_str());
    const TimedOutcome outcome = RunWithin(kBound, MOSV_EXE, {picture_});
    EXPECT_EQ(outcome.program.exitCode, 0);
    EXPECT_EQ(outcome.program.errorText, std::string(kDesktopRefused) + "\n");
    EXPECT_TRUE(std::filesystem::exists(tile_));
    EXPECT_EQ(IsolatedDesktop::DesktopValue("Wallpaper"), "missing");
}

TEST_F(WallpaperStep, AnXServerThatNeverAnswersEndsTheRunInTime) {
    XvfbServer server(64, 48);
    const StoppedListener stopped(DisplaySocket(server.Name()));
    const ScopedEnvironment display("DISPLAY", server.Name().c_str());
    // Its error box cannot reach the display either and goes to standard error.
    ExpectToldWithTile(MOSV_EXE, kDesktopDidNotAnswer);
}

TEST_F(WallpaperStep, AGeneratorWithoutItsModulesNamesTheMissingOne) {
    XvfbServer server(64, 48);
    const ScopedEnvironment display("DISPLAY", server.Name().c_str());
    TempFolder alone;
    const std::string generator = alone / "MosvExe";
    std::filesystem::copy_file(MOSV_EXE, generator);
    // Without its error box's module the text goes to standard error.
    ExpectToldWithTile(generator, alone / "mosv_wallpaper_x11.so が見つかりません。");
}

TEST_F(WallpaperStep, LxqtAndLxdeWithoutTheirDesktopInThisSessionAreTold) {
    // Desktop programs that would take the picture, whose desktops run in another session.
    TempFolder bin;
    for (const char* program : {"pcmanfm-qt", "pcmanfm"})
        WriteScript(bin / program, "[ \"$1\" = --desktop ] && sleep 600\nexit 0\n");
    const BackgroundProgram lxqt(bin / "pcmanfm-qt", {"--desktop"}, ":elsewhere");
    const BackgroundProgram lxde(bin / "pcmanfm", {"--desktop"}, ":elsewhere");
    const ScopedEnvironment path("PATH", (bin.Path() + ":/usr/bin:/bin").c_str());
    for (const char* name : {"LXQt", "LXDE"}) {
        SCOPED_TRACE(name);
        const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", name);
        ExpectToldWithTile(MOSV_EXE, kDesktopNotRunning);
    }
    EXPECT_FALSE(std::filesystem::exists(desktop_.Folder() + "/pcmanfm-qt"));
}

/// LXQt, whose desktop program is a stand-in first on PATH that notes in `marks_` the
/// numbers of the processes that must end with the step. The same stand-in runs as this
/// session's desktop, so the step asks it: on a display of this test's own that nobody
/// serves, so that no other test's run takes it for its session's desktop.
class DesktopProgramStep : public WallpaperStep {
protected:
    void StandIn(const std::string& body) {
        WriteScript(bin_ / "pcmanfm-qt", "[ \"$1\" = --desktop ] && { sleep 600; exit 0; }\n" + body);
        sessionDesktop_.emplace(bin_ / "pcmanfm-qt", std::vector<std::string>{"--desktop"}, display_);
    }

    /// What the run left behind, the session's desktop aside.
    std::vector<std::string> Leftovers() {
        sessionDesktop_.reset();
        return leftovers_.Take();
    }

    /// A stand-in's line that notes the process `pid` (shell text) once it runs.
    std::string Note(const char* pid) const {
        const std::string marks = "'" + marks_ + "'";
        return "{ cat " + marks + " 2>/dev/null; echo " + pid + "; } > " + marks + ".part; mv " + marks + ".part " +
               marks + "\n";
    }

    std::vector<pid_t> Marked() const {
        std::istringstream in(WaitForFile(marks_));
        std::vector<pid_t> pids;
        for (pid_t pid; in >> pid;) pids.push_back(pid);
        return pids;
    }

    TempFolder bin_;
    const std::string marks_ = work_ / "marks";
    ScopedEnvironment path_{"PATH", (bin_.Path() + ":/usr/bin:/bin").c_str()};
    ScopedEnvironment lxqt_{"XDG_CURRENT_DESKTOP", "LXQt"};
    const std::string display_ = ":" + std::to_string(60000 + getpid() % 5000);
    ScopedEnvironment displayVariable_{"DISPLAY", display_.c_str()};
    // A process that slips away from the run comes to this one, is seen, and is ended.
    LeftoverProcesses leftovers_;
    std::optional<BackgroundProgram> sessionDesktop_;
};

TEST_F(DesktopProgramStep, OneThatHangsIsToldAsTheDesktopNotAnsweringAndEnds) {
    StandIn(Note("$$") + "exec sleep 1000\n");
    // Over ten seconds: a desktop program has no shorter limit of its own, which would
    // count it as refusing.
    const ScopedEnvironment longerLimit(kDesktopTimeLimitVariable, "11000");
    ExpectToldWithTile(MOSV_EXE, kDesktopDidNotAnswer);
    const std::vector<pid_t> marked = Marked();
    EXPECT_EQ(marked.size(), 1u);
    EXPECT_EQ(StillRunning(marked, 10s), std::vector<pid_t>{});
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(DesktopProgramStep, WhatOneLeavesInASessionOfItsOwnEndsWithTheStep) {
    StandIn("setsid sleep 1000 &\n" + Note("$!"));
    const TimedOutcome outcome = RunWithin(kBound, MOSV_EXE, {picture_});
    EXPECT_EQ(outcome.program.exitCode, 0);
    EXPECT_EQ(outcome.program.errorText, "");
    EXPECT_EQ(IsolatedDesktop::DesktopValue("Wallpaper"), tile_);
    // One for each of its two starts.
    const std::vector<pid_t> marked = Marked();
    EXPECT_EQ(marked.size(), 2u);
    EXPECT_EQ(StillRunning(marked, 10s), std::vector<pid_t>{});
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(DesktopProgramStep, AGeneratorKilledWhileOneHangsTakesItAlong) {
    StandIn(Note("$$") + "exec sleep 1000\n");
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t generator = StartProgram(MOSV_EXE, {picture_}, null);
    close(null);
    const std::vector<pid_t> marked = Marked();
    ASSERT_EQ(marked.size(), 1u);
    ASSERT_EQ(kill(generator, SIGKILL), 0);
    EXPECT_EQ(ExitCodeWithin(generator, 10s), -1);
    EXPECT_EQ(StillRunning(marked, 10s), std::vector<pid_t>{});
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

}  // namespace
