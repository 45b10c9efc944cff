/*
 * Checks the header of a Windows metafile or an enhanced metafile and makes an
 * UnconvertiblePicture of the size the drawing asks for, turned into screen pixels by ToPixels.
 * Neither reader looks past the header.
 */
#include "pictures/MetafileReader.h"

#include <algorithm>
#include <cstdlib>

#include "pictures/PictureFile.h"

namespace {

constexpr std::int64_t kScreenPixelsPerInch = 96;

// `length` units of which `perInch` make an inch, in screen pixels, rounded.
int ToPixels(std::int64_t length, std::int64_t perInch) {
    // The sign is dropped, so a box given in reverse still has a size, and adding half of perInch
    // rounds to the nearest pixel: 1440 units at 1440 per inch give (1440 * 96 + 720) / 1440 = 96.
    return static_cast<int>((std::abs(length) * kScreenPixelsPerInch + perInch / 2) / perInch);
}

}  // namespace

std::unique_ptr<Picture> LoadWmfPicture(const std::string& path) {
    PictureFile file(path);
    // The optional placeable header (22 bytes) gives the drawing's box and units per
    // inch; the standard 18-byte header follows it.
    constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
    constexpr std::size_t kPlaceableSize = 22, kStandardSize = 18;
    // Zeroed so that bytes a short file could not supply read as zeros; the size check below
    // refuses such a file.
    std::uint8_t header[kPlaceableSize + kStandardSize] = {};
    file.ReadUpTo(0, header, sizeof header);
    const bool placeable = LittleU32(header) == kPlaceableKey;
    if (file.Size() < (placeable ? kPlaceableSize : 0) + kStandardSize)
        RaiseBadPicture(path, "メタファイルが途中で切れています。");
    int width = 0, height = 0;
    if (placeable) {
        std::uint16_t checksum = 0;
        // The checksum is the XOR of the first ten little-endian words, compared with the word
        // after them.
        for (std::size_t i = 0; i < 20; i += 2) checksum ^= LittleU16(header + i);
        if (checksum != LittleU16(header + 20)) RaiseBadPicture(path, "メタファイルのヘッダーが壊れています（チェックサムが違います）。");
        const std::uint16_t perInch = LittleU16(header + 14);
        if (perInch == 0) RaiseBadPicture(path, "メタファイルのヘッダーに1インチあたりの単位数がありません。");
        // The width is the signed word at 10 less the one at 6; the height is the word at 12 less
        // the one at 8.
        width = ToPixels(LittleI16(header + 10) - LittleI16(header + 6), perInch);
        height = ToPixels(LittleI16(header + 12) - LittleI16(header + 8), perInch);
    }
    const std::uint8_t* standard = header + (placeable ? kPlaceableSize : 0);
    const std::uint16_t type = LittleU16(standard), headerWords = LittleU16(standard + 2),
                        version = LittleU16(standard + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        RaiseBadPicture(path, "メタファイルではありません。");
    return std::make_unique<UnconvertiblePicture>(path, width, height, "メタファイル");
}

std::unique_ptr<Picture> LoadEmfPicture(const std::string& path) {
    PictureFile file(path);
    constexpr std::size_t kHeaderSize = 88;
    constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
    std::uint8_t header[kHeaderSize];
    if (file.Size() < kHeaderSize) RaiseBadPicture(path, "拡張メタファイルが途中で切れています。");
    file.ReadAt(0, header, kHeaderSize);
    if (LittleU32(header) != 1 || LittleU32(header + 40) != kSignature) RaiseBadPicture(path, "拡張メタファイルではありません。");
    const std::uint32_t headerSize = LittleU32(header + 4), fileSize = LittleU32(header + 48);
    // Neither the header size nor the file size the header records may exceed the bytes on disk,
    // and the header may not be smaller than the 88 bytes read.
    if (headerSize < kHeaderSize || headerSize > file.Size() || fileSize > file.Size())
        RaiseBadPicture(path, "拡張メタファイルが途中で切れています。");
    // The frame is in hundredths of a millimetre, 2540 to the inch.
    const int width = ToPixels(std::int64_t{LittleI32(header + 32)} - LittleI32(header + 24), 2540);
    // For both sides, the 64-bit subtraction keeps far-apart corners from overflowing, and a frame
    // 2540 units wide gives (2540 * 96 + 1270) / 2540 = 96 pixels.
    const int height = ToPixels(std::int64_t{LittleI32(header + 36)} - LittleI32(header + 28), 2540);
    return std::make_unique<UnconvertiblePicture>(path, width, height, "拡張メタファイル");
}
