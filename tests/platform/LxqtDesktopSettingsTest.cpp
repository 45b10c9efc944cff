/*
 * Tests for the LXQt desktop settings, checked as text and as a file. WithDesktopWallpaper takes
 * settings text, a path and a mode, and returns the text with only the Desktop section's Wallpaper
 * and WallpaperMode values changed or added, in the program's own path encoding.
 * SaveLxqtDesktopWallpaper runs the same change on the profile's file under a temporary config
 * home. The fixture checks the resulting text and the file's inode, which shows whether the file
 * was replaced.
 */
#include "wallpaper/LxqtDesktopSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TempConfigHome.h"
#include "wallpaper/DesktopWallpaper.h"

namespace {

const std::string kTile = "/pics/tile.bmp";

// Lines other than the two values keep their spacing, CRLF endings and missing final newline; a
// commented-out WallpaperMode is not taken as a value.
TEST(LxqtDesktopSettings, OnlyTheWallpaperAndItsModeChange) {
    const struct {
        const char *name, *before, *after;
    } cases[] = {
        {"as the program leaves it: the mode only",
         "[Behavior]\nWallpaperMode=none\n\n[Desktop]\nBgColor=#000000\nWallpaper=/pics/tile.bmp\nWallpaperMode=none\n"
         "WallpaperRandomize=false\n",
         "[Behavior]\nWallpaperMode=none\n\n[Desktop]\nBgColor=#000000\nWallpaper=/pics/tile.bmp\nWallpaperMode=tile\n"
         "WallpaperRandomize=false\n"},
        {"another picture, stretched", "[Desktop]\nWallpaperMode=stretch\nWallpaper=/old.png\nX=1\n",
         "[Desktop]\nWallpaperMode=tile\nWallpaper=/pics/tile.bmp\nX=1\n"},
        {"both already so", "[Desktop]\n Wallpaper = /pics/tile.bmp\r\nWallpaperMode=tile",
         "[Desktop]\n Wallpaper = /pics/tile.bmp\r\nWallpaperMode=tile"},
        {"missing values go to the section's end",
         "[Desktop]\r\n; WallpaperMode=none\r\nFgColor=#ffffff\r\n\r\n[Window]\r\nWallpaper=/x\r\n",
         "[Desktop]\r\n; WallpaperMode=none\r\nFgColor=#ffffff\r\nWallpaper=/pics/tile.bmp\nWallpaperMode=tile\n\r\n"
         "[Window]\r\nWallpaper=/x\r\n"},
        {"a missing section goes to the end", "[Behavior]\nSingleClick=false",
         "[Behavior]\nSingleClick=false\n\n[Desktop]\nWallpaper=/pics/tile.bmp\nWallpaperMode=tile\n"},
        {"an empty file", "", "[Desktop]\nWallpaper=/pics/tile.bmp\nWallpaperMode=tile\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithDesktopWallpaper(c.before, kTile, "tile"), c.after);
    }
}

// The program reads the value back to the same path, and a file name cannot break the
// file into more lines or values.
TEST(LxqtDesktopSettings, ThePathIsWrittenAsTheProgramWritesIt) {
    const struct {
        const char *path, *value;
    } cases[] = {
        {"/pics/a b.bmp", "/pics/a b.bmp"},
        // Written so by the LXQt desktop program itself.
        {"/tmp/pics/日本 ;,=\"\\x1/ 1é@.png", "\"/tmp/pics/\\x65e5\\x672c ;,=\\\"\\\\x1/ 1\\xe9@.png\""},
        {"/pics/é1f.bmp", "/pics/\\xe9\\x31\\x66.bmp"},
        {"/pics/line\nWallpaperMode=none\t\x01.bmp", "\"/pics/line\\nWallpaperMode=none\\t\\x1.bmp\""},
        {"/pics/😀 ", "\"/pics/\\xd83d\\xde00 \""},
        {"/pics/\xff\xc0\xaf.bmp", "/pics/\\xfffd\\xfffd\\xfffd.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The mode already matches, so only the Wallpaper line is added. In "/pics/é1f.bmp" the
        // "1" and "f" after \xe9 are written as \x31 and \x66, so a reader cannot take them as
        // more hex digits of the é.
        EXPECT_EQ(WithDesktopWallpaper("[Desktop]\nWallpaperMode=tile\n", c.path, "tile"),
                  std::string("[Desktop]\nWallpaperMode=tile\nWallpaper=") + c.value + "\n");
    }
}

class LxqtDesktopSettingsFile : public ::testing::Test {
protected:
    std::string Read() const {
        std::ostringstream text;
        text << std::ifstream(file_).rdbuf();
        return text.str();
    }
    // The inode tells a file replaced by a new one from one left in place.
    ino_t Inode() const {
        struct stat status {};
        stat(file_.c_str(), &status);
        return status.st_ino;
    }

    TempConfigHome config_;
    // This is the path that LxqtDesktopSettingsPath("lxqt") must give.
    const std::string file_ = config_.Path() + "/pcmanfm-qt/lxqt/settings.conf";
};

TEST_F(LxqtDesktopSettingsFile, TheProfileFileIsMadeOrReplacedOnlyWhenItChanges) {
    EXPECT_EQ(LxqtDesktopSettingsPath("lxqt"), file_);
    SaveLxqtDesktopWallpaper("lxqt", kTile, "center");
    EXPECT_EQ(Read(), "[Desktop]\nWallpaper=/pics/tile.bmp\nWallpaperMode=center\n");

    // Mode none makes the next save a real change.
    std::ofstream(file_) << "[Desktop]\nWallpaper=/pics/tile.bmp\nWallpaperMode=none\n";
    ino_t inode = Inode();
    SaveLxqtDesktopWallpaper("lxqt", kTile, "tile");
    EXPECT_EQ(Read(), "[Desktop]\nWallpaper=/pics/tile.bmp\nWallpaperMode=tile\n");
    // A changed file is replaced by a new one rather than rewritten in place.
    EXPECT_NE(Inode(), inode);

    inode = Inode();
    SaveLxqtDesktopWallpaper("lxqt", kTile, "tile");
    // Saving values the file already holds leaves the file untouched.
    EXPECT_EQ(Inode(), inode);
}

TEST_F(LxqtDesktopSettingsFile, AFileThatCannotBeTakenIsNamedAndLeftAlone) {
    const struct {
        const char* name;
        void (*make)(const std::string& file);
        const char* reason;
    } cases[] = {
        {"a folder", [](const std::string& file) { std::filesystem::create_directories(file); },
         "通常のファイルではありません"},
        {"too large",
         [](const std::string& file) {
             std::filesystem::create_directories(std::filesystem::path(file).parent_path());
             // 1048577 bytes, one byte over 1 MiB.
             std::ofstream(file) << std::string((1 << 20) + 1, 'x');
         },
         "1 MiB を超えています"},
        {"a link to a folder that does not exist",
         [](const std::string& file) {
             std::filesystem::create_directories(std::filesystem::path(file).parent_path());
             // A dangling link, whose target lies in a folder that is never made.
             std::filesystem::create_symlink("../nowhere/settings.conf", file);
         },
         "保存できません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty profile tree, then builds its own obstacle.
        std::filesystem::remove_all(config_.Path() + "/pcmanfm-qt");
        c.make(file_);
        struct stat before {}, after {};
        // lstat looks at the link itself, not at its missing target.
        lstat(file_.c_str(), &before);
        try {
            SaveLxqtDesktopWallpaper("lxqt", kTile, "tile");
            ADD_FAILURE() << "saved";
        } catch (const EDesktopWallpaper& e) {
            // Every refusal starts with the settings file's path and ": ".
            EXPECT_EQ(e.Message().rfind(file_ + ": ", 0), 0u) << e.Message();
            EXPECT_NE(e.Message().find(c.reason), std::string::npos) << e.Message();
        }
        lstat(file_.c_str(), &after);
        // The same inode and size show the existing entry was neither replaced nor written.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

}  // namespace
