#include "wallpaper/RunningDesktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "BackgroundProgram.h"
#include "StartedScripts.h"
#include "TempFolder.h"

namespace {


TEST(RunningDesktop, OnlyTheSessionsDesktopOfTheProgramCountsAndNamesItsProfile) {
    TempFolder bin;
    for (const char* program : {"pcmanfm-qt", "pcmanfm"}) WriteScript(bin / program, "sleep 600; exit 0\n");
    // Displays that no other test's desktop uses.
    const std::string own = "standin:" + std::to_string(getpid()), other = own + "0";
    const ScopedEnvironment display("DISPLAY", own.c_str());
    const struct {
        const char* program;
        std::vector<std::string> args;
        std::string display;
        std::optional<std::string> profile;  // asked for "pcmanfm-qt"
    } cases[] = {
        {"pcmanfm-qt", {"--desktop", "--profile=lxqt"}, own, "lxqt"},
        {"pcmanfm-qt", {"--profile", "work", "--desktop"}, own, "work"},
        {"pcmanfm-qt", {"-p", "short", "--desktop"}, own, "short"},
        {"pcmanfm-qt", {"-pjoined", "--desktop"}, own, "joined"},
        {"pcmanfm-qt", {"--desktop"}, own + ".1", "default"},
        {"pcmanfm-qt", {"--desktop"}, other, std::nullopt},
        {"pcmanfm-qt", {"--profile=lxqt"}, own, std::nullopt},  // a window, no desktop
        {"pcmanfm-qt", {"--", "--desktop"}, own, std::nullopt},  // a file of that name
        {"pcmanfm", {"--desktop", "--profile=lxqt"}, own, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args.front() + " on " + c.display);
        const BackgroundProgram running(bin / c.program, c.args, c.display);
        EXPECT_EQ(RunningDesktopProfile("pcmanfm-qt"), c.profile);
    }
    // A pcmanfm desktop without a profile gives "default" when asked for pcmanfm, and counts for
    // nothing under pcmanfm-qt.
    const BackgroundProgram lxde(bin / "pcmanfm", {"--desktop"}, own);
    EXPECT_EQ(RunningDesktopProfile("pcmanfm"), "default");
    EXPECT_EQ(RunningDesktopProfile("pcmanfm-qt"), std::nullopt);
}

}  // namespace
