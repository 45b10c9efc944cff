#pragma once

#include <cstdint>
#include <string>

// What every picture reader shares: the open file, its errors and the size limit.

/// The most pixels a picture may have: 2^28, about 800 MB as a 24-bit bitmap. Larger
/// pictures are refused before any pixel memory is taken.
constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 28;

/// Raises EInvalidGraphic with the message "<path>: <what>".
[[noreturn]] void RaiseBadPicture(const std::string& path, const std::string& what);

/// Refuses a picture of more than kMaxPicturePixels pixels, naming its size.
void CheckPixelBudget(const std::string& path, std::int64_t width, std::int64_t height);

/// A picture file open for reading. Opening raises EInOutError naming the file when it
/// cannot be opened or is not a regular file, EInvalidGraphic when it is empty.
class PictureFile {
public:
    explicit PictureFile(const std::string& path);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    const std::string& Path() const { return path_; }
    std::uint64_t Size() const { return size_; }

    /// Reads exactly `count` bytes from `offset`; a file that ends first is truncated
    /// (EInvalidGraphic), a failing read raises EInOutError.
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;
    /// Reads what the file held from `offset` when it was opened, `count` bytes at most;
    /// how many, 0 at its end. Raises as ReadAt.
    std::size_t ReadUpTo(std::uint64_t offset, void* buffer, std::size_t count) const;

private:
    std::string path_;
    int descriptor_ = -1;
    std::uint64_t size_ = 0;
};

inline std::uint16_t LittleU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t LittleU32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int32_t LittleI32(const std::uint8_t* p) { return static_cast<std::int32_t>(LittleU32(p)); }
inline std::int16_t LittleI16(const std::uint8_t* p) { return static_cast<std::int16_t>(LittleU16(p)); }
