/*
 * Tests the folder listing helpers and TImageShelf. Listing adds every directory entry, "." and
 * ".." included, behind what the list already holds, and masks filter the names. Picture
 * extensions are matched without regard to case. PickImageFile picks a picture that loads, in a
 * random order seeded through SeedRandomForTests, so each seed gives a repeatable run. Damaged
 * files show how load errors are treated: a file that fails on loading is passed over, while a
 * JPEG whose fault shows only on conversion throws EInvalidGraphic out of the pick.
 */
#include "UImageShelf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PictureCodecs.h"
#include "StandardLibrary.h"
#include "TempFolder.h"
#include "core/Exceptions.h"
#include "core/Random.h"
#include "pictures/BmpWriter.h"

namespace {

using Names = std::vector<std::string>;

// Directory order is not fixed, so every comparison of names sorts both sides.
Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

void Touch(const std::string& path, const char* text = "not a picture") { std::ofstream(path) << text; }

TEST(FindFiles, ListsEveryEntryBehindWhatTheListHolds) {
    TempFolder folder;
    Touch(folder / "a.txt");
    Touch(folder / "noext");
    Touch(folder / ".hidden");
    std::filesystem::create_directory(folder / "sub.png");
    const Names all{".", "..", ".hidden", "a.txt", "noext", "sub.png"};

    // The list already holds "kept", which must stay in front of the appended entries.
    Names list{"kept"};
    ListFiles(folder.Path(), &list);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), "kept");
    EXPECT_EQ(Sorted(Names(list.begin() + 1, list.end())), all);

    const struct {
        const char* mask;
        Names expected;
    } masks[] = {
        {"*.*", all},
        {"*.txt", {"a.txt"}},
        {"?????", {"a.txt", "noext"}},
    };
    for (const auto& m : masks) {
        SCOPED_TRACE(m.mask);
        Names found;
        FindFiles(folder.Path() + "/", m.mask, &found);
        EXPECT_EQ(Sorted(found), m.expected);
    }

    Names none;
    // A folder that does not exist adds nothing and throws nothing.
    ListFiles(folder / "missing", &none);
    EXPECT_TRUE(none.empty());
}

TEST(FindFiles, EmptyFolderNameIsARangeErrorUnlessThereIsNoList) {
    EXPECT_NO_THROW(FindFiles("", "*.*", nullptr));
    Names list;
    EXPECT_THROW(ListFiles("", &list), ERangeError);
}

TEST(ImageShelf, PictureExtensionsInAnyCase) {
    const struct {
        const char* name;
        bool picture;
    } cases[] = {
        {"PHOTO.JPG", true},   {"a.b.png", true},     {"x.Jpeg", true},  {"y.bmp", true},
        {".bmp", true},        {"png", false},        {"readme.txt", false},
        {".", false},          {"..", false},         {"a.png.txt", false},
        {"pics.png/readme", false}, {"a.gif", false}, {"b.ico", false},
    };
    // The extension after the last dot decides, so "a.png.txt" is no picture while "a.b.png" and
    // ".bmp" are; a dot in a folder part, as in "pics.png/readme", does not count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TImageShelf::IsImageFile(c.name), c.picture);
    }
}

TEST(ImageShelf, PicturesGetTheFolderPathOtherEntriesStayBare) {
    TempFolder folder;
    Touch(folder / "PHOTO.JPG");
    Touch(folder / "notes.txt");
    std::filesystem::create_directory(folder / "sub.png");

    // Only entries with a picture extension get the folder path in front, even the folder
    // "sub.png"; all others keep their bare names.
    EXPECT_EQ(Sorted(TImageShelf(folder.Path()).FileList()),
              Sorted({".", "..", folder / "PHOTO.JPG", "notes.txt", folder / "sub.png"}));
    // The folder name is joined as given, so a trailing "/" shows twice.
    const Names withSlash = TImageShelf(folder.Path() + "/").FileList();
    EXPECT_NE(std::find(withSlash.begin(), withSlash.end(), folder.Path() + "//PHOTO.JPG"),
              withSlash.end());
}

TEST(ImageShelf, AlwaysPicksTheOnePictureThatLoads) {
    TempFolder folder;
    SaveBitmapFile(Bitmap(4, 4), folder / "good.bmp");
    Touch(folder / "bad.jpg");
    Touch(folder / "broken.png");
    Touch(folder / "fake.bmp");
    Touch(folder / "notes.txt");
    std::filesystem::create_directory(folder / "sub.png");
    // Twelve seeds give different orders of trying, and each must still end at the one file that
    // loads.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandomForTests(seed);
        TImageShelf shelf(folder.Path());
        std::string picked = "unchanged";
        shelf.PickImageFile(picked);
        EXPECT_EQ(picked, folder / "good.bmp");
    }
}

TEST(ImageShelf, NothingThatLoadsGivesAnEmptyNameAfterTryingEachOnce) {
    TempFolder folder;
    Touch(folder / "bad.jpg");
    Touch(folder / "notes.txt");
    // An existing folder without a loadable picture and a missing folder both leave an empty name
    // and an empty list.
    for (const std::string& name : {folder.Path(), folder / "missing"}) {
        SCOPED_TRACE(name);
        TImageShelf shelf(name);
        std::string picked = "unchanged";
        shelf.PickImageFile(picked);
        EXPECT_EQ(picked, "");
        EXPECT_TRUE(shelf.FileList().empty());
    }
    EXPECT_THROW(TImageShelf(""), ERangeError);
}

// Damaged image data counts where the system's loader meets it: a PNG's while loading,
// so the entry is dropped; a JPEG's only on conversion, which ends the pick.
TEST(ImageShelf, DamagedDataDropsAPngButEndsThePickAtAJpeg) {
    TempFolder folder;
    const std::vector<std::uint8_t> rows(64 * 64 * 3, 90);
    const auto cutShort = [&](const std::string& path) {
        // Cutting the last 40 bytes damages the file's data while leaving its start in place.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - 40);
    };
    WritePng(folder / "cut.png", {.width = 64, .height = 64, .rows = rows.data()});
    cutShort(folder / "cut.png");
    SaveBitmapFile(Bitmap(4, 4), folder / "good.bmp");
    // Whatever the order, the cut PNG fails while loading and is passed over, so the BMP is
    // picked.
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SeedRandomForTests(seed);
        TImageShelf shelf(folder.Path());
        std::string picked;
        shelf.PickImageFile(picked);
        EXPECT_EQ(picked, folder / "good.bmp");
    }

    TempFolder photos;
    WriteJpeg(photos / "damaged.jpg", {.width = 64, .height = 64, .progressive = true}, rows.data());
    std::vector<std::uint8_t> bytes = ReadBytes(photos / "damaged.jpg");
    // The second scan's header, read only while decoding, claims five components.
    int scans = 0;
    // The bound i + 4 < size keeps bytes[i + 4] inside the file; only the second scan marker's
    // component count is changed.
    for (std::size_t i = 0; i + 4 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA && ++scans == 2) bytes[i + 4] = 5;
    WriteBytes(photos / "damaged.jpg", bytes);
    TImageShelf shelf(photos.Path());
    std::string picked;
    // The JPEG loads and fails only when converted, so the error leaves the pick instead of
    // dropping the file.
    EXPECT_THROW(shelf.PickImageFile(picked), EInvalidGraphic);
}

}  // namespace
