/*
 * Turns a reader's Decode, which fills a RowTarget row by row, into two ways of taking pixels:
 * rows passed to a sink and filtered to a window, or a whole Bitmap written in place. HeldRows
 * gives readers that finish rows only at the end a window-sized store to fill and hand out later.
 * UnconvertiblePicture raises on both paths.
 */
#include "pictures/Picture.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/Exceptions.h"

Picture::Picture(std::string path, int width, int height, DataCheck dataCheck)
    : path_(std::move(path)), width_(width), height_(height), dataCheck_(dataCheck) {}

void Picture::DecodeRows(const RowSink& sink) { DecodeRows(Rect{0, 0, width_, height_}, sink); }

void Picture::DecodeRows(const Rect& window, const RowSink& sink) {
    // The row's room is taken when the first row is asked for: a picture that refuses
    // to give rows (a metafile may claim a frame millions of pixels wide) takes none.
    class SinkTarget final : public RowTarget {
    public:
        SinkTarget(const RowSink& sink, std::size_t bytes, const Rect& window)
            : sink_(sink), bytes_(bytes), top_(window.top), bottom_(window.Width() > 0 ? window.bottom : window.top) {}
        // Every row reuses one buffer as wide as the whole picture, so the reader always writes
        // full rows. Only rows inside the window reach the sink.
        std::uint8_t* Row(int) override {
            row_.resize(bytes_);
            return row_.data();
        }
        void Done(int y) override {
            if (y >= top_ && y < bottom_) sink_(y, row_.data());
        }

    private:
        const RowSink& sink_;
        std::size_t bytes_;
        int top_;
        int bottom_;
        std::vector<std::uint8_t> row_;
    };
    SinkTarget target(sink, static_cast<std::size_t>(width_) * 3, window);
    DecodeWindow(window, target);
}

// The default ignores the window. Readers that can skip work override it.
void Picture::DecodeWindow(const Rect&, RowTarget& target) { Decode(target); }

Bitmap Picture::ToBitmap() {
    class BitmapTarget final : public RowTarget {
    public:
        explicit BitmapTarget(Bitmap& bitmap) : bitmap_(bitmap) {}
        std::uint8_t* Row(int y) override { return bitmap_.ScanLine(y); }
        void Done(int) override {}

    private:
        Bitmap& bitmap_;
    };
    Bitmap bitmap(width_, height_);
    BitmapTarget target(bitmap);
    Decode(target);
    return bitmap;
}

// The store is the window's width times 3 times its height, zero-filled by the vector, so pixels
// no pass reaches stay black. A negative width counts as 0.
Picture::HeldRows::HeldRows(const Rect& window)
    : left_(window.left),
      right_(window.right),
      top_(window.top),
      bottom_(window.Width() > 0 ? window.bottom : window.top),
      rowBytes_(static_cast<std::size_t>(std::max(window.Width(), 0)) * 3),
      rows_(rowBytes_ * static_cast<std::size_t>(bottom_ - top_)) {}

std::uint8_t* Picture::HeldRows::Row(std::int64_t y) {
    if (y < top_ || y >= bottom_) return nullptr;
    return rows_.data() + static_cast<std::size_t>(y - top_) * rowBytes_;
}

void Picture::HeldRows::HandOut(RowTarget& target) const {
    for (int y = top_; y < bottom_; ++y) {
        // Target rows are as wide as the picture, so the window's bytes land at left_ * 3. A
        // window at column 10, five pixels wide, copies 15 bytes to byte 30.
        std::memcpy(target.Row(y) + static_cast<std::size_t>(left_) * 3,
                    rows_.data() + static_cast<std::size_t>(y - top_) * rowBytes_, rowBytes_);
        target.Done(y);
    }
}

UnconvertiblePicture::UnconvertiblePicture(std::string path, int width, int height, std::string kind)
    : Picture(std::move(path), width, height, DataCheck::OnConversion), kind_(std::move(kind)) {}

void UnconvertiblePicture::RaiseConvertError() const {
    throw EConvertError(Path() + ": " + kind_ + "はビットマップに変換できません。");
}

// Overridden so that no Bitmap of the claimed size is taken before the error is raised.
Bitmap UnconvertiblePicture::ToBitmap() { RaiseConvertError(); }

void UnconvertiblePicture::Decode(RowTarget&) { RaiseConvertError(); }
