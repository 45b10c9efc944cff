#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap.h"

/// When a picture's damaged image data comes to light: on loading, for the pictures the
/// system's loader decodes whole (PNG, run-length coded BMP), or only on conversion to a
/// bitmap, for those it reads the header of (JPEG), those whose rows are stored as they
/// are (other BMP pictures, checked by their header) and those that never convert
/// (icons, metafiles).
enum class DataCheck { OnLoading, OnConversion };

/// A picture file opened by OpenPicture or LoadPicture, its width and height known.
/// Opening reads the headers only; the pixels are decoded row by row on conversion.
class Picture {
public:
    using RowSink = std::function<void(int row, const std::uint8_t* bgr)>;

    virtual ~Picture() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    DataCheck DataChecked() const { return dataCheck_; }

    /// Hands each row to `sink`, top row first, as Width()*3 bytes of blue, green, red;
    /// the bytes are valid only during the call. Damaged data raises an exception that
    /// names the file; pictures that cannot become bitmaps (icons, metafiles) raise
    /// EConvertError.
    void DecodeRows(const RowSink& sink);

    /// Like DecodeRows, for a caller that needs only the pixels inside `window`: the
    /// sink gets the window's rows alone, top row first, and of each row only the
    /// window's columns are sure to hold the picture. The rest of the picture is still
    /// read far enough that damaged data anywhere in it is reported, as DecodeRows
    /// reports it. An empty window hands over no row.
    void DecodeRows(const Rect& window, const RowSink& sink);

    /// The whole picture as a 24-bit bitmap, decoded straight into its rows.
    virtual Bitmap ToBitmap();

protected:
    Picture(std::string path, int width, int height, DataCheck dataCheck);

    /// Where a reader puts the rows it decodes: Row(y) is room for row y (Width()*3
    /// bytes), asked for top row first; Done(y) follows once the room holds the row.
    class RowTarget {
    public:
        virtual std::uint8_t* Row(int y) = 0;
        virtual void Done(int y) = 0;

    protected:
        ~RowTarget() = default;
    };
    virtual void Decode(RowTarget& target) = 0;
    /// Decodes at least the rows and columns of `window`; a reader that cannot do less
    /// decodes the whole picture.
    virtual void DecodeWindow(const Rect& window, RowTarget& target);

    /// For readers whose rows are complete only once the whole picture is decoded (an
    /// interlaced PNG, run-length coded BMP rows stored bottom up): room for the rows of
    /// `window`, and of each only the window's columns, black at first.
    class HeldRows {
    public:
        explicit HeldRows(const Rect& window);
        /// The room of row y, or null for a row outside the window.
        std::uint8_t* Row(std::int64_t y);
        /// Puts pixel x into `row` (a room from Row), dropping it outside the window.
        void Put(std::uint8_t* row, std::int64_t x, const std::uint8_t* bgr) const {
            if (x >= left_ && x < right_) std::memcpy(row + (x - left_) * 3, bgr, 3);
        }
        /// Hands the window's rows to `target`, top row first.
        void HandOut(RowTarget& target) const;

    private:
        int left_;
        int right_;
        int top_;
        int bottom_;
        std::size_t rowBytes_;
        std::vector<std::uint8_t> rows_;
    };

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int width_;
    int height_;
    DataCheck dataCheck_;
};

/// A picture not made of pixels (an icon, a metafile): converting it to a bitmap
/// raises EConvertError. `kind` names it in the message ("an icon").
class UnconvertiblePicture final : public Picture {
public:
    UnconvertiblePicture(std::string path, int width, int height, std::string kind);
    Bitmap ToBitmap() override;

private:
    void Decode(RowTarget& target) override;
    [[noreturn]] void RaiseConvertError() const;

    std::string kind_;
};
