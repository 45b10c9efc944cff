#include "pictures/BmpReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pictures/PictureFile.h"

namespace {

constexpr std::uint32_t kUncompressed = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;
constexpr std::size_t kFileHeaderSize = 14;

// One colour channel of a 16- or 32-bit pixel: at most its top 8 bits, scaled to a byte.
struct Channel {
    int shift = 0;
    std::uint32_t mask = 0;
    std::array<std::uint8_t, 256> scale{};
};

Channel MakeChannel(const std::string& path, std::uint32_t fileMask) {
    Channel channel;
    if (fileMask == 0) return channel;  // the channel is absent and reads as 0
    const int low = __builtin_ctz(fileMask);
    const std::uint32_t bits = fileMask >> low;
    if ((bits & (bits + 1)) != 0) RaiseBadPicture(path, "BMPヘッダーの色マスクが一続きのビットではありません。");
    const int width = 32 - __builtin_clz(bits);
    const int kept = std::min(width, 8);
    channel.shift = low + width - kept;
    channel.mask = (std::uint32_t{1} << kept) - 1;
    for (std::uint32_t v = 0; v <= channel.mask; ++v)
        channel.scale[v] = static_cast<std::uint8_t>((v * 255 + channel.mask / 2) / channel.mask);
    return channel;
}

struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kUncompressed;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataSize = 0;  // run-length coded data only
    std::uint64_t stride = 0;    // bytes per stored row, padded to 4
    std::size_t rowBytes = 0;    // bytes of a stored row that hold pixels
    std::array<std::uint8_t, 256 * 3> palette{};  // blue, green, red; missing entries black
    std::array<Channel, 3> channels;               // blue, green, red
};

[[noreturn]] void RaiseTruncated(const std::string& path) {
    RaiseBadPicture(path, "BMPファイルが途中で切れています。");
}

bool Fits(std::uint32_t compression, int bitCount) {
    switch (compression) {
        case kUncompressed:
            return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                   bitCount == 32;
        case kRle8:
            return bitCount == 8;
        case kRle4:
            return bitCount == 4;
        case kBitfields:
            return bitCount == 16 || bitCount == 32;
    }
    return false;
}

// Reads and checks the headers, the palette and the masks; raises before anything
// large is allocated.
BmpLayout ReadLayout(const PictureFile& file) {
    const std::string& path = file.Path();
    std::uint8_t head[kFileHeaderSize + 124] = {};
    const std::size_t got = file.ReadUpTo(0, head, sizeof head);
    if (got < 2 || head[0] != 'B' || head[1] != 'M') RaiseBadPicture(path, "BMPファイルではありません（先頭が \"BM\" ではありません）。");
    if (got < kFileHeaderSize + 4) RaiseTruncated(path);
    const std::uint8_t* info = head + kFileHeaderSize;
    const std::uint32_t infoSize = LittleU32(info);
    if (infoSize != 12 && infoSize != 40 && infoSize != 108 && infoSize != 124)
        RaiseBadPicture(path, "BMPヘッダーの大きさ " + std::to_string(infoSize) + " には対応していません。");
    if (got < kFileHeaderSize + infoSize) RaiseTruncated(path);

    BmpLayout layout;
    const bool core = infoSize == 12;
    std::int64_t width, height;
    std::uint32_t colorsUsed = 0, imageSize = 0;
    if (core) {
        width = LittleU16(info + 4);
        height = LittleU16(info + 6);
        layout.bitCount = LittleU16(info + 10);
    } else {
        width = LittleI32(info + 4);
        height = LittleI32(info + 8);
        layout.bitCount = LittleU16(info + 14);
        layout.compression = LittleU32(info + 16);
        imageSize = LittleU32(info + 20);
        colorsUsed = LittleU32(info + 32);
    }
    if (!Fits(layout.compression, layout.bitCount) || (core && (layout.bitCount == 16 || layout.bitCount == 32)))
        RaiseBadPicture(path, "対応していないBMP形式です（圧縮 " + std::to_string(layout.compression) + "、1ピクセル " +
                                  std::to_string(layout.bitCount) + " ビット）。");
    if (width <= 0 || height == 0 || height == INT32_MIN)
        RaiseBadPicture(path, "BMP画像の大きさ " + std::to_string(width) + " x " + std::to_string(height) + " が正しくありません。");
    layout.topDown = height < 0;
    height = std::abs(height);
    const bool runLength = layout.compression == kRle4 || layout.compression == kRle8;
    if (runLength && layout.topDown) RaiseBadPicture(path, "ランレングス圧縮のBMPは上から下への行順にできません。");
    CheckPixelBudget(path, width, height);
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);

    // Masks follow a 40-byte header; V4 and V5 headers hold them.
    std::uint64_t tablesEnd = kFileHeaderSize + infoSize;
    std::uint32_t masks[3] = {};  // red, green, blue
    if (layout.compression == kBitfields) {
        std::uint8_t stored[12];
        if (infoSize == 40) {
            file.ReadAt(tablesEnd, stored, sizeof stored);
            tablesEnd += sizeof stored;
        } else {
            std::memcpy(stored, info + 40, sizeof stored);
        }
        for (int c = 0; c < 3; ++c) masks[c] = LittleU32(stored + 4 * c);
    } else if (layout.bitCount == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (layout.bitCount == 32) {
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
    if (layout.bitCount == 16 || layout.bitCount == 32)
        for (int c = 0; c < 3; ++c) layout.channels[2 - c] = MakeChannel(path, masks[c]);

    layout.dataOffset = LittleU32(head + 10);
    if (layout.dataOffset < tablesEnd || layout.dataOffset > file.Size())
        RaiseBadPicture(path, "BMPのピクセルデータの位置 " + std::to_string(layout.dataOffset) +
                                  " がファイルの外にあります。");

    // The palette takes the entries the header declares, as far as they lie before the
    // pixel data; pixels naming a missing entry are black.
    if (layout.bitCount <= 8) {
        const std::uint32_t most = std::uint32_t{1} << layout.bitCount;
        const std::uint32_t declared = core || colorsUsed == 0 ? most : std::min(colorsUsed, most);
        const std::size_t entrySize = core ? 3 : 4;
        const std::size_t count =
            std::min<std::uint64_t>(declared, (layout.dataOffset - tablesEnd) / entrySize);
        std::uint8_t entries[256 * 4];
        file.ReadAt(tablesEnd, entries, count * entrySize);
        for (std::size_t i = 0; i < count; ++i) std::memcpy(&layout.palette[3 * i], entries + i * entrySize, 3);
    }

    const std::uint64_t rowBits = static_cast<std::uint64_t>(layout.width) * layout.bitCount;
    layout.rowBytes = static_cast<std::size_t>((rowBits + 7) / 8);
    layout.stride = (rowBits + 31) / 32 * 4;
    const std::uint64_t available = file.Size() - layout.dataOffset;
    if (runLength) {
        if (imageSize > available) RaiseTruncated(path);
        layout.dataSize = imageSize != 0 ? imageSize : available;
    } else if (layout.stride * (layout.height - 1) + layout.rowBytes > available) {
        RaiseTruncated(path);
    }
    return layout;
}

// Turns one stored row of any uncompressed depth but 24 into blue, green, red.
void ExpandRow(const BmpLayout& layout, const std::uint8_t* in, std::uint8_t* out) {
    const int width = layout.width;
    const std::uint8_t* palette = layout.palette.data();
    auto fromPalette = [&](int x, unsigned index) { std::memcpy(out + 3 * x, palette + 3 * index, 3); };
    auto fromMasks = [&](int x, std::uint32_t pixel) {
        for (int c = 0; c < 3; ++c) {
            const Channel& channel = layout.channels[c];
            out[3 * x + c] = channel.scale[(pixel >> channel.shift) & channel.mask];
        }
    };
    switch (layout.bitCount) {
        case 1:
            for (int x = 0; x < width; ++x) fromPalette(x, (in[x >> 3] >> (7 - (x & 7))) & 1);
            return;
        case 4:
            for (int x = 0; x < width; ++x) fromPalette(x, (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
            return;
        case 8:
            for (int x = 0; x < width; ++x) fromPalette(x, in[x]);
            return;
        case 16:
            for (int x = 0; x < width; ++x) fromMasks(x, LittleU16(in + 2 * x));
            return;
        case 32:
            for (int x = 0; x < width; ++x) fromMasks(x, LittleU32(in + 4 * x));
            return;
    }
}

// Pixels stored as they are: rows are read from the file as they are asked for.
class BmpPicture final : public Picture {
public:
    BmpPicture(std::unique_ptr<PictureFile> file, const BmpLayout& layout)
        : Picture(file->Path(), layout.width, layout.height, DataCheck::OnConversion),
          file_(std::move(file)),
          layout_(layout) {}

private:
    void Decode(RowTarget& target) override {
        const bool direct = layout_.bitCount == 24;
        std::vector<std::uint8_t> stored(direct ? 0 : layout_.rowBytes);
        for (int y = 0; y < layout_.height; ++y) {
            const int fileRow = layout_.topDown ? y : layout_.height - 1 - y;
            const std::uint64_t at = layout_.dataOffset + static_cast<std::uint64_t>(fileRow) * layout_.stride;
            std::uint8_t* row = target.Row(y);
            if (direct) {
                file_->ReadAt(at, row, layout_.rowBytes);
            } else {
                file_->ReadAt(at, stored.data(), stored.size());
                ExpandRow(layout_, stored.data(), row);
            }
            target.Done(y);
        }
    }

    std::unique_ptr<PictureFile> file_;
    BmpLayout layout_;
};

// The run-length coded data, read through a small window as the decoder walks it.
class CodeReader {
public:
    CodeReader(const PictureFile& file, const BmpLayout& layout)
        : file_(file), start_(layout.dataOffset), size_(layout.dataSize) {}

    /// Whether `count` more bytes lie before the data's end.
    bool Has(std::size_t count) const { return position_ + count <= size_; }
    /// The byte `ahead` bytes on; Has(ahead + 1) must hold.
    std::uint8_t Peek(std::size_t ahead) {
        const std::uint64_t at = position_ + ahead;
        if (at < windowStart_ || at >= windowStart_ + windowFill_) {
            windowStart_ = at;
            windowFill_ = static_cast<std::size_t>(std::min<std::uint64_t>(window_.size(), size_ - at));
            file_.ReadAt(start_ + at, window_.data(), windowFill_);
        }
        return window_[at - windowStart_];
    }
    void Skip(std::size_t count) { position_ += count; }

private:
    const PictureFile& file_;
    std::uint64_t start_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::array<std::uint8_t, 1 << 16> window_{};
    std::uint64_t windowStart_ = 0;
    std::size_t windowFill_ = 0;
};

// Run-length coded rows run from the bottom up, so no row is complete before the data
// ends: the whole data is decoded once, holding only the window. Pixels
// that the data skips (with an early end of line, a jump or the end mark) stay black;
// pixels placed outside the picture are dropped. Data that ends before its end mark,
// with rows still to fill, is truncated.
class RunLengthPicture final : public Picture {
public:
    RunLengthPicture(std::unique_ptr<PictureFile> file, const BmpLayout& layout)
        : Picture(file->Path(), layout.width, layout.height, DataCheck::OnLoading),
          file_(std::move(file)),
          layout_(layout) {}

private:
    void Decode(RowTarget& target) override { DecodeWindow(Rect{0, 0, Width(), Height()}, target); }

    void DecodeWindow(const Rect& window, RowTarget& target) override {
        HeldRows held(window);
        CodeReader codes(*file_, layout_);
        const bool four = layout_.compression == kRle4;
        const std::int64_t height = layout_.height;
        std::int64_t x = 0, y = 0;  // y counts from the bottom row
        std::uint8_t* row = held.Row(height - 1);
        auto moveTo = [&](std::int64_t toX, std::int64_t toY) {
            x = toX;
            y = toY;
            row = y < height ? held.Row(height - 1 - y) : nullptr;
        };
        auto put = [&](unsigned index) {
            if (row) held.Put(row, x, &layout_.palette[3 * index]);
            ++x;
        };
        for (;;) {
            if (!codes.Has(2)) {
                if (y >= height) break;
                RaiseBadPicture(Path(), "ランレングス圧縮のBMPデータが終わりの印の前で切れています。");
            }
            const std::uint8_t count = codes.Peek(0), code = codes.Peek(1);
            codes.Skip(2);
            if (count > 0) {
                for (unsigned k = 0; k < count; ++k) put(four ? (k & 1 ? code & 15 : code >> 4) : code);
            } else if (code == 0) {
                moveTo(0, y + 1);
            } else if (code == 1) {
                break;
            } else if (code == 2) {
                if (!codes.Has(2)) RaiseTruncated(Path());
                moveTo(x + codes.Peek(0), y + codes.Peek(1));
                codes.Skip(2);
            } else {
                // `code` pixels stored as they are, padded to an even number of bytes.
                const std::size_t bytes = four ? (code + 1u) / 2 : code;
                if (!codes.Has(bytes)) RaiseTruncated(Path());
                for (unsigned k = 0; k < code; ++k) {
                    const std::uint8_t stored = codes.Peek(four ? k / 2 : k);
                    put(four ? (k & 1 ? stored & 15 : stored >> 4) : stored);
                }
                codes.Skip((bytes + 1) & ~std::size_t{1});
            }
        }
        held.HandOut(target);
    }

    std::unique_ptr<PictureFile> file_;
    BmpLayout layout_;
};

}  // namespace

std::unique_ptr<Picture> LoadBmpPicture(const std::string& path) {
    auto file = std::make_unique<PictureFile>(path);
    const BmpLayout layout = ReadLayout(*file);
    if (layout.compression == kRle4 || layout.compression == kRle8)
        return std::make_unique<RunLengthPicture>(std::move(file), layout);
    return std::make_unique<BmpPicture>(std::move(file), layout);
}
