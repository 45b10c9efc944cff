#include "wallpaper/RunningDesktop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BackgroundProgram.h"
#include "StartedScripts.h"
#include "TempFolder.h"

namespace {

// A display that no other test's desktop uses.
constexpr char kDisplay[] = "standin:7";

TEST(RunningDesktop, OnlyTheSessionsDesktopOfTheProgramCountsAndNamesItsProfile) {
    TempFolder bin;
    for (const char* program : {"pcmanfm-qt", "pcmanfm"}) WriteScript(bin / program, "sleep 600; exit 0\n");
    const ScopedEnvironment display("DISPLAY", kDisplay);
    const struct {
        const char* program;
        std::vector<std::string> args;
        const char* display;
        std::optional<std::string> profile;  // asked for "pcmanfm-qt"
    } cases[] = {
        {"pcmanfm-qt", {"--desktop", "--profile=lxqt"}, kDisplay, "lxqt"},
        {"pcmanfm-qt", {"--profile", "work", "--desktop"}, kDisplay, "work"},
        {"pcmanfm-qt", {"-p", "short", "--desktop"}, kDisplay, "short"},
        {"pcmanfm-qt", {"-pjoined", "--desktop"}, kDisplay, "joined"},
        {"pcmanfm-qt", {"--desktop"}, "standin:7.1", "default"},
        {"pcmanfm-qt", {"--desktop"}, "standin:8", std::nullopt},
        {"pcmanfm-qt", {"--profile=lxqt"}, kDisplay, std::nullopt},      // a window, no desktop
        {"pcmanfm-qt", {"--", "--desktop"}, kDisplay, std::nullopt},     // a file of that name
        {"pcmanfm", {"--desktop", "--profile=lxqt"}, kDisplay, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args.front() + " on " + c.display);
        const BackgroundProgram running(bin / c.program, c.args, c.display);
        EXPECT_EQ(RunningDesktopProfile("pcmanfm-qt"), c.profile);
    }
    const BackgroundProgram lxde(bin / "pcmanfm", {"--desktop"}, kDisplay);
    EXPECT_EQ(RunningDesktopProfile("pcmanfm"), "default");
    EXPECT_EQ(RunningDesktopProfile("pcmanfm-qt"), std::nullopt);
}

}  // namespace
