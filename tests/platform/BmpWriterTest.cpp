/*
 * Checks SaveBitmapFile: the byte layout of a 24-bit bottom-up file with padded rows, the whole
 * replacement of an existing file, and a 255-byte name. On a failed or refused write, the old file
 * must stay and nothing may be left beside it; Entries lists the folder to prove it. Every error
 * must be an EInOutError whose message begins with the path and ": ". Symbolic links are written
 * through and left in place. Cases that need a file-size limit or a user without root's rights run
 * in a child process, which returns 0 only on the expected error.
 */
#include "pictures/BmpWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "ChildProcess.h"
#include "PictureFixtures.h"
#include "PlainUser.h"
#include "TempFolder.h"
#include "core/Exceptions.h"
#include "pictures/OpenPicture.h"

namespace {

Bitmap Pattern(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) bitmap.ScanLine(y)[3 * x + c] = static_cast<std::uint8_t>(x * 31 + y * 17 + c * 90);
    return bitmap;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

std::uint32_t LittleAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // The top byte is widened before its shift by 24, because as an int a byte of 128 or more
    // would not fit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

TEST(BmpWriter, WritesBottomUpPaddedRowsThatReadBack) {
    TempFolder folder;
    const std::string path = folder / "tile.bmp";
    const Bitmap tile = Pattern(5, 3);  // 15 bytes a row, padded to 16
    SaveBitmapFile(tile, path);

    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    // 14 bytes of file header plus a 40-byte info header make 54, then three rows of 16 bytes, 102
    // in all.
    ASSERT_EQ(bytes.size(), 54u + 16 * 3);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // The file size sits at offset 2 and the pixel data offset at 10. The info header size is at
    // 14, width at 18, and height at 22, positive for bottom-up rows. The bit count is at 28 and
    // compression at 30, 0 meaning none.
    EXPECT_EQ(LittleAt(bytes, 2), bytes.size());
    EXPECT_EQ(LittleAt(bytes, 10), 54u);
    EXPECT_EQ(LittleAt(bytes, 14), 40u);
    EXPECT_EQ(LittleAt(bytes, 18), 5u);
    EXPECT_EQ(LittleAt(bytes, 22), 3u);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(LittleAt(bytes, 30), 0u);
    EXPECT_EQ(bytes[54], tile.ScanLine(2)[0]) << "the bottom row comes first";
    // Byte 69 is the 16th byte of the first stored row, its only pad byte.
    EXPECT_EQ(bytes[54 + 15], 0) << "padding";
    EXPECT_EQ(Pixels(LoadPicture(path)->ToBitmap()), Pixels(tile));
    // A single entry shows that no temporary file was left behind.
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"tile.bmp"});
}

TEST(BmpWriter, ReplacesAnExistingFileWhole) {
    TempFolder folder;
    const std::string path = folder / "tile.bmp";
    SaveBitmapFile(Pattern(40, 40), path);
    SaveBitmapFile(Pattern(2, 2), path);
    EXPECT_EQ(LoadPicture(path)->Width(), 2);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"tile.bmp"});
}

TEST(BmpWriter, ANameAsLongAsTheSystemAllowsIsWritten) {
    TempFolder folder;
    const std::string name = std::string(251, 'a') + ".bmp";  // 255 bytes
    SaveBitmapFile(Pattern(2, 2), folder / name);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{name});
}

TEST(BmpWriter, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempFolder folder;
    const std::string path = folder / "tile.bmp";
    SaveBitmapFile(Pattern(2, 2), path);
    const std::vector<std::uint8_t> old = ReadBytes(path);
    // The child may write no file larger than 1000 bytes, so the new tile fails halfway.
    const int code = RunInChild([&] {
        // SIGXFSZ is ignored so that passing the limit makes the write fail with an error instead
        // of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SaveBitmapFile(Pattern(100, 100), path);
        } catch (const EInOutError& e) {
            // Returns 2 when the error's text does not start with the path, and 1 when no error
            // was thrown at all.
            return std::string(e.what()).rfind(path + ": ", 0) == 0 ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"tile.bmp"});
}

TEST(BmpWriter, AMissingFolderIsAnErrorNamingTheFile) {
    TempFolder folder;
    // The first path lies in a folder that does not exist. The second ends in a slash and names
    // only the folder itself.
    for (const std::string& path : {folder / "missing/tile.bmp", folder.Path() + "/"}) {
        SCOPED_TRACE(path);
        try {
            SaveBitmapFile(Pattern(2, 2), path);
            ADD_FAILURE() << "written";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
        }
    }
    // Neither failed write may create anything.
    EXPECT_TRUE(Entries(folder.Path()).empty());
}

TEST(BmpWriter, ATargetThatIsALinkIsWrittenThroughAndTheLinkStays) {
    const struct {
        const char* what;
        std::string link;     // what the link says, relative to the link's folder or absolute
        std::string written;  // the file that gets the tile, relative to the link's folder
        bool existed;
    } cases[] = {
        {"link to an existing tile", "real.bmp", "real.bmp", true},
        {"link into a subfolder", "sub/real.bmp", "sub/real.bmp", true},
        {"link to a tile not yet made", "sub/new.bmp", "sub/new.bmp", false},
        {"link to a link", "second.bmp", "real.bmp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::filesystem::create_directory(folder / "sub");
        // Each case starts from real.bmp and sub/real.bmp at 40 pixels wide, plus second.bmp, a
        // link to real.bmp. For "link to a link", tile.bmp reaches real.bmp through second.bmp.
        for (const char* old : {"real.bmp", "sub/real.bmp"}) SaveBitmapFile(Pattern(40, 40), folder / old);
        std::filesystem::create_symlink("real.bmp", folder / "second.bmp");
        std::filesystem::create_symlink(c.link, folder / "tile.bmp");
        ASSERT_EQ(std::filesystem::exists(folder / c.written), c.existed);

        SaveBitmapFile(Pattern(2, 2), folder / "tile.bmp");
        // The link itself keeps its text, and only the file it resolves to gets the 2-pixel tile.
        EXPECT_EQ(std::filesystem::read_symlink(folder / "tile.bmp"), c.link);
        EXPECT_EQ(LoadPicture(folder / c.written)->Width(), 2);
        std::vector<std::string> names = Entries(folder.Path());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"real.bmp", "second.bmp", "sub", "tile.bmp"}));
        // Only the case that links to sub/new.bmp adds an entry to sub.
        EXPECT_EQ(Entries(folder / "sub").size(), c.written == "sub/new.bmp" ? 2u : 1u);
    }
}

TEST(BmpWriter, ATargetThatIsNoRegularFileIsRefusedAndLeftAlone) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        std::filesystem::file_type type;
    } cases[] = {
        {"pipe", [](const std::string& p) { mkfifo(p.c_str(), 0666); }, std::filesystem::file_type::fifo},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         std::filesystem::file_type::directory},
        {"link to a pipe",
         [](const std::string& p) {
             mkfifo((p + ".pipe").c_str(), 0666);
             std::filesystem::create_symlink(p + ".pipe", p);
         },
         std::filesystem::file_type::fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder / "tile.bmp";
        c.make(path);
        // The count taken before the write lets the check below show that no temporary was left
        // beside the target.
        const std::size_t entries = Entries(folder.Path()).size();
        try {
            SaveBitmapFile(Pattern(2, 2), path);
            ADD_FAILURE() << "written";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("通常のファイルではありません"), std::string::npos) << e.what();
        }
        // The target keeps its type; a link to a pipe still resolves to a pipe.
        EXPECT_EQ(std::filesystem::status(path).type(), c.type);
        EXPECT_EQ(Entries(folder.Path()).size(), entries) << "nothing left beside it";
    }
}

TEST(BmpWriter, AWriteProtectedTargetIsRefusedForAUserWithoutTheRight) {
    if (!CanDropRootRights()) GTEST_SKIP() << "cannot run without root's rights here";
    TempFolder folder;
    const std::string path = folder / "tile.bmp";
    SaveBitmapFile(Pattern(2, 2), path);
    // The file is made read-only and then, with its folder, handed to a plain user.
    chmod(path.c_str(), 0444);
    GiveToPlainUser(folder.Path());
    const std::vector<std::uint8_t> old = ReadBytes(path);
    // The folder is the user's own, so only the file's protection stands in the way.
    const int code = RunInChild([&] {
        // Returns 3 when the child could not give up root's rights, so that failure is not
        // mistaken for a write.
        if (!DropRootRights()) return 3;
        try {
            SaveBitmapFile(Pattern(4, 4), path);
        } catch (const EInOutError& e) {
            const std::string message = e.what();
            // The message must start with the path and carry the system's text for EACCES; any
            // other error returns 2.
            return message.rfind(path + ": ", 0) == 0 && message.find(std::strerror(EACCES)) != std::string::npos ? 0
                                                                                                                   : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"tile.bmp"});
}
