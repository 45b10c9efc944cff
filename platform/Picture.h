#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Bitmap.h"

/// A picture file opened by LoadPicture, its width and height known. What opening reads
/// depends on the reader, and callers tell "does not load" from "does not convert":
/// a JPEG picture reads only its header, so damaged image data is found on conversion;
/// BMP and PNG pictures check all their data when they open; icons and metafiles check
/// their header and refuse conversion.
class Picture {
public:
    using RowSink = std::function<void(int row, const std::uint8_t* bgr)>;

    virtual ~Picture() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }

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
    Picture(std::string path, int width, int height);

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

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int width_;
    int height_;
};

/// A picture whose reader decodes every pixel while opening, to check them. The first
/// ToBitmap takes those pixels over; any later conversion opens the file again.
class DecodedPicture final : public Picture {
public:
    DecodedPicture(std::string path, Bitmap pixels);
    Bitmap ToBitmap() override;

private:
    void Decode(RowTarget& target) override;
    void Reload();

    Bitmap pixels_;
    bool held_ = true;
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

/// Opens `path` with the reader its extension names, without regard to case:
/// bmp, jpg, jpeg, png, ico, wmf, emf. Any other extension, a file that cannot be read
/// or damaged data that the reader checks on opening raises an exception whose message
/// names the file.
std::unique_ptr<Picture> LoadPicture(const std::string& path);
