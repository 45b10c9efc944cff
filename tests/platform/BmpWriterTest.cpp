#include "BmpWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "ChildProcess.h"
#include "Exceptions.h"
#include "Picture.h"
#include "PictureFixtures.h"
#include "TempFolder.h"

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
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

TEST(BmpWriter, WritesBottomUpPaddedRowsThatReadBack) {
    TempFolder folder;
    const std::string path = folder / "tile.bmp";
    const Bitmap tile = Pattern(5, 3);  // 15 bytes a row, padded to 16
    SaveBitmapFile(tile, path);

    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 54u + 16 * 3);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(LittleAt(bytes, 2), bytes.size());
    EXPECT_EQ(LittleAt(bytes, 10), 54u);
    EXPECT_EQ(LittleAt(bytes, 14), 40u);
    EXPECT_EQ(LittleAt(bytes, 18), 5u);
    EXPECT_EQ(LittleAt(bytes, 22), 3u);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(LittleAt(bytes, 30), 0u);
    EXPECT_EQ(bytes[54], tile.ScanLine(2)[0]) << "the bottom row comes first";
    EXPECT_EQ(bytes[54 + 15], 0) << "padding";
    EXPECT_EQ(Pixels(LoadPicture(path)->ToBitmap()), Pixels(tile));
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
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SaveBitmapFile(Pattern(100, 100), path);
        } catch (const EInOutError& e) {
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
    for (const std::string& path : {folder / "missing/tile.bmp", folder.Path() + "/"}) {
        SCOPED_TRACE(path);
        try {
            SaveBitmapFile(Pattern(2, 2), path);
            ADD_FAILURE() << "written";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
        }
    }
    EXPECT_TRUE(Entries(folder.Path()).empty());
}
