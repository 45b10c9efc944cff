#pragma once

#include <cstddef>
#include <cstdint>

/// A rectangle in bitmap coordinates (row 0 at the top); right and bottom exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

/// A 24-bit picture: rows of blue, green, red bytes, row 0 at the top, no padding.
/// Resizing keeps the pixels of the common top-left area; new pixels are black.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap();

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * 3; }

    /// Raises EInvalidGraphic for a negative side or a picture too large to hold.
    void SetSize(int width, int height);

    /// Row `row` (0 = top); raises ERangeError outside 0..Height-1.
    std::uint8_t* ScanLine(int row);
    const std::uint8_t* ScanLine(int row) const;

    /// Draws `source` with its top-left corner at (x, y), clipped to this bitmap.
    void Draw(int x, int y, const Bitmap& source);
    /// Plain copy of `from` in `source` to `to` in this bitmap; both rectangles have the
    /// same size and are clipped to their bitmaps. `source` may be this bitmap: overlapping
    /// rectangles copy as if through a temporary.
    void CopyRect(const Rect& to, const Bitmap& source, const Rect& from);

private:
    void Release() noexcept;

    int width_ = 0;
    int height_ = 0;
    std::uint8_t* pixels_ = nullptr;
    std::size_t capacity_ = 0;
};
