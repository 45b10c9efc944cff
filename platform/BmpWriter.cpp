#include "BmpWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Exceptions.h"

namespace {

constexpr std::size_t kHeadersSize = 14 + 40;

[[noreturn]] void RaiseWriteError(const std::string& path, int error) {
    throw EInOutError(path + ": cannot write the file (" + std::strerror(error) + ")");
}

void PutU16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
void PutU32(std::uint8_t* at, std::uint32_t value) {
    PutU16(at, value);
    PutU16(at + 2, value >> 16);
}

// The folder part of `path`: "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary file beside the target; removed again unless it was renamed over it.
// Its name is short, so a target whose name is as long as the system allows still works.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : target_(target) {
        static std::atomic<unsigned> counter{0};
        for (;;) {
            path_ = FolderOf(target) + "/.mosv-" + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
            descriptor_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (descriptor_ >= 0) return;
            if (errno != EEXIST) RaiseWriteError(target_, errno);
        }
    }
    ~TemporaryFile() {
        if (descriptor_ >= 0) close(descriptor_);
        if (!path_.empty()) unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void Write(const std::uint8_t* bytes, std::size_t count) {
        while (count > 0) {
            const ssize_t written = write(descriptor_, bytes, count);
            if (written < 0) {
                if (errno == EINTR) continue;
                RaiseWriteError(target_, errno);
            }
            bytes += written;
            count -= static_cast<std::size_t>(written);
        }
    }

    // Makes the bytes durable, then puts the file in the target's place.
    void Commit() {
        if (fsync(descriptor_) != 0) RaiseWriteError(target_, errno);
        const int closed = close(descriptor_);
        descriptor_ = -1;
        if (closed != 0) RaiseWriteError(target_, errno);
        if (rename(path_.c_str(), target_.c_str()) != 0) RaiseWriteError(target_, errno);
        path_.clear();
        SyncFolder();
    }

private:
    // So that the rename itself survives a crash; a folder that refuses changes nothing.
    void SyncFolder() const {
        const int descriptor = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0) return;
        fsync(descriptor);
        close(descriptor);
    }

    std::string target_;
    std::string path_;
    int descriptor_ = -1;
};

}  // namespace

void SaveBitmapFile(const Bitmap& bitmap, const std::string& path) {
    const std::size_t rowBytes = bitmap.RowBytes();
    const std::size_t stride = (rowBytes + 3) & ~std::size_t{3};
    const std::uint64_t imageSize = static_cast<std::uint64_t>(stride) * bitmap.Height();
    if (kHeadersSize + imageSize > UINT32_MAX) throw EInOutError(path + ": the bitmap is too large for a BMP file");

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

    TemporaryFile file(path);
    file.Write(headers, kHeadersSize);
    // Rows go out in batches of about a megabyte, bottom row first, each padded with zeros.
    const std::size_t rowsPerBatch = std::max<std::size_t>(1, (std::size_t{1} << 20) / std::max<std::size_t>(stride, 1));
    std::vector<std::uint8_t> batch(rowsPerBatch * stride);
    for (int done = 0; done < bitmap.Height();) {
        const int rows = static_cast<int>(std::min<std::size_t>(rowsPerBatch, bitmap.Height() - done));
        for (int i = 0; i < rows; ++i)
            std::memcpy(&batch[i * stride], bitmap.ScanLine(bitmap.Height() - 1 - done - i), rowBytes);
        file.Write(batch.data(), rows * stride);
        done += rows;
    }
    file.Commit();
}
