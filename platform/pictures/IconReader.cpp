/*
 * Checks an icon file's six-byte header (reserved word 0, type 1, a nonzero image count) and its
 * directory of 16-byte entries, then gives the first entry's size as a picture that cannot be
 * converted. Each entry's data must be nonempty and lie wholly between the directory's end and the
 * file's end.
 */
#include "pictures/IconReader.h"

#include <vector>

#include "pictures/PictureFile.h"

std::unique_ptr<Picture> LoadIconPicture(const std::string& path) {
    PictureFile file(path);
    constexpr std::size_t kHeaderSize = 6, kEntrySize = 16;
    std::uint8_t header[kHeaderSize];
    if (file.Size() < kHeaderSize) RaiseBadPicture(path, "アイコンファイルが途中で切れています。");
    file.ReadAt(0, header, kHeaderSize);
    if (LittleU16(header) != 0 || LittleU16(header + 2) != 1) RaiseBadPicture(path, "アイコンファイルではありません。");
    const std::size_t count = LittleU16(header + 4);
    if (count == 0) RaiseBadPicture(path, "アイコンファイルに画像がありません。");
    // The count fits 16 bits, so the directory ends by 6 + 65535 × 16 = 1048566 bytes; the file
    // must reach that far before the directory is read.
    const std::uint64_t directoryEnd = kHeaderSize + count * kEntrySize;
    if (directoryEnd > file.Size()) RaiseBadPicture(path, "アイコンファイルが途中で切れています。");
    std::vector<std::uint8_t> directory(count * kEntrySize);
    file.ReadAt(kHeaderSize, directory.data(), directory.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = &directory[i * kEntrySize];
        // Both fields are widened to 64 bits, so offset + bytes cannot wrap.
        const std::uint64_t bytes = LittleU32(entry + 8), offset = LittleU32(entry + 12);
        if (bytes == 0 || offset < directoryEnd || offset + bytes > file.Size())
            RaiseBadPicture(path, "アイコンファイルの画像がファイルの外にあります。");
    }
    // A side of 0 in the directory stands for 256 pixels.
    const int width = directory[0] == 0 ? 256 : directory[0];
    const int height = directory[1] == 0 ? 256 : directory[1];
    return std::make_unique<UnconvertiblePicture>(path, width, height, "アイコン");
}
