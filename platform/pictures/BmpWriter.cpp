#include "pictures/BmpWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Exceptions.h"
#include "files/ReplacedFile.h"

namespace {

constexpr std::size_t kHeadersSize = 14 + 40;

[[noreturn]] void RaiseWriteError(const std::string& path, const std::string& reason) {
    throw EInOutError(path + ": ファイルを書き込めません（" + reason + "）。");
}

void PutU16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
void PutU32(std::uint8_t* at, std::uint32_t value) {
    PutU16(at, value);
    PutU16(at + 2, value >> 16);
}

}  // namespace

void SaveBitmapFile(const Bitmap& bitmap, const std::string& path) {
    const std::size_t rowBytes = bitmap.RowBytes();
    const std::size_t stride = (rowBytes + 3) & ~std::size_t{3};
    const std::uint64_t imageSize = static_cast<std::uint64_t>(stride) * bitmap.Height();
    if (kHeadersSize + imageSize > UINT32_MAX) throw EInOutError(path + ": ビットマップが大きすぎてBMPファイルにできません。");

    std::uint8_t headers[kHeadersSize] = {'B', 'M'};
    PutU32(headers + 2, static_cast<std::uint32_t>(kHeadersSize + imageSize));
    PutU32(headers + 10, kHeadersSize);
    std::uint8_t* info = headers + 14;
    PutU32(info, 40);
    PutU32(info + 4, static_cast<std::uint32_t>(bitmap.Width()));
    PutU32(info + 8, static_cast<std::uint32_t>(bitmap.Height()));  // positive: bottom-up rows
    PutU16(info + 12, 1);
    PutU16(info + 14, 24);
    PutU32(info + 20, static_cast<std::uint32_t>(imageSize));

    try {
        ReplacedFile file(path, 0666);
        file.Write(headers, kHeadersSize);
        // Rows go out in batches of about 64 KB, bottom row first, each padded with zeros:
        // a few more writes cost less than the fresh pages a batch the size of the tile
        // would touch, and a small tile's batch is no larger than the tile.
        const std::size_t rowsPerBatch = std::min<std::size_t>(
            bitmap.Height(), std::max<std::size_t>(1, (std::size_t{1} << 16) / std::max<std::size_t>(stride, 1)));
        std::vector<std::uint8_t> batch(rowsPerBatch * stride);
        for (int done = 0; done < bitmap.Height();) {
            const int rows = static_cast<int>(std::min<std::size_t>(rowsPerBatch, bitmap.Height() - done));
            for (int i = 0; i < rows; ++i)
                std::memcpy(&batch[i * stride], bitmap.ScanLine(bitmap.Height() - 1 - done - i), rowBytes);
            file.Write(batch.data(), rows * stride);
            done += rows;
        }
        file.Commit();
    } catch (const FileReplaceError& e) {
        RaiseWriteError(path, e.what());
    }
}
