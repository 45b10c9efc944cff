#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "PictureCodecs.h"
#include "TempConfigHome.h"
#include "URegistry.h"
#include "core/Bitmap.h"
#include "pictures/BmpWriter.h"
#include "registry/RegistryKey.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::minutes(2);

/// Starts the generator on `picture` without a display, its error boxes silenced; the
/// test's own child, so that the test can see it stop.
pid_t StartGenerator(const std::string& picture) {
    const pid_t pid = fork();
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_CURRENT_DESKTOP");
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        execl(MOSV_EXE, MOSV_EXE, picture.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

bool HasOpen(pid_t pid, const std::filesystem::path& file) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable) == file) return true;
    }
    return false;
}

std::string StoredText(const char* name) {
    return RegistryKey("Software\\Ruv\\Mosaiva").ReadString("Settings", name, "<missing>");
}

}  // namespace

// A folder run picks its picture between reading the settings and writing them back.
// Whatever the settings window stores meanwhile must outlive the run, also a value the
// file lacked when the run read it, which the run would otherwise fill with its default.
TEST(SettingsRace, WhatTheWindowStoresDuringARunsFolderPickSurvivesTheRun) {
    TempConfigHome config;
    TempFolder work;
    std::filesystem::create_directory(work / "folder");
    // Large, so that the pick, which decodes the whole picture, takes a while.
    const std::filesystem::path large = std::filesystem::canonical(work.Path()) / "folder" / "large.jpg";
    {
        constexpr int kWidth = 6000, kHeight = 4000;
        std::vector<std::uint8_t> samples(std::size_t{kWidth} * kHeight * 3);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i / 3 % 251);
        WriteJpeg(large, {.width = kWidth, .height = kHeight}, samples.data());
    }
    // The run's own picture, named on its command line, so the large one is opened only
    // by the pick.
    const std::string small = work / "small.bmp";
    SaveBitmapFile(Bitmap(64, 64), small);
    const std::string tile = work / "tile.bmp";

    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove(tile);
        config.WriteRegistry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n"
                             "\"ImageSource\"=\"1\"\n\"ImageFolderName\"=\"" + (work / "folder") +
                             "\"\n\"OutBmpFileName\"=\"" + tile + "\"\n");
        // The window was opened on the same file and stores when the user says so.
        auto window = std::make_unique<TMosvReg>();

        const pid_t run = StartGenerator(small);
        ASSERT_GT(run, 0);
        // Once the run has the large picture open, it has read the settings and not yet
        // written them back; it is held there while the window stores.
        const auto deadline = Clock::now() + kLimit;
        bool picking = false;
        while (!picking && Clock::now() < deadline && waitpid(run, nullptr, WNOHANG) == 0) {
            picking = HasOpen(run, large);
            if (!picking) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(picking) << "never saw the run pick its picture";
        ASSERT_EQ(kill(run, SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(waitpid(run, &status, WUNTRACED), run);
        ASSERT_TRUE(WIFSTOPPED(status));
        ASSERT_TRUE(HasOpen(run, large)) << "stopped after its pick";

        window->SetSize(20);
        window->Shuffle = true;
        TMosvReg::Free(window);

        ASSERT_EQ(kill(run, SIGCONT), 0);
        EXPECT_EQ(ExitCodeWithin(run, kLimit), 0);
        EXPECT_TRUE(std::filesystem::exists(tile)) << "the run went on to its tile";
        EXPECT_EQ(StoredText("Size"), "20");
        EXPECT_EQ(StoredText("Shuffle"), "1");
        EXPECT_EQ(StoredText("ImageSource"), "1");
    }
}
