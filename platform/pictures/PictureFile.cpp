/*
 * Opens picture files for positioned reads, turns failures into the file layer's or the picture's
 * exceptions, and enforces the pixel limit. The size is taken once, at opening: ReadUpTo is
 * bounded by it, and ReadAt treats a file that ends sooner as cut short.
 */
#include "pictures/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Exceptions.h"

void RaiseBadPicture(const std::string& path, const std::string& what) {
    throw EInvalidGraphic(path + ": " + what);
}

void CheckPixelBudget(const std::string& path, std::int64_t width, std::int64_t height) {
    // Dividing instead of multiplying cannot overflow, and the max keeps a height of 0 from
    // dividing by zero. With a height of 16384 the bound is 2^28 / 16384 = 16384, so a width of
    // 16385 is refused.
    if (width > kMaxPicturePixels / std::max<std::int64_t>(height, 1))
        RaiseBadPicture(path, "画像が " + std::to_string(width) + " x " + std::to_string(height) +
                                  " ピクセルあり、読み込める " + std::to_string(kMaxPicturePixels) +
                                  " ピクセルを超えています。");
}

namespace {
[[noreturn]] void RaiseFileError(const std::string& path, const char* what, int error) {
    throw EInOutError(path + ": " + what + "（" + std::strerror(error) + "）。");
}
}  // namespace

PictureFile::PictureFile(const std::string& path) : path_(path) {
    // Opened without waiting: a named pipe or a device would otherwise block until
    // something answers. Only a regular file goes on, and for it the flag changes nothing.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) RaiseFileError(path, "ファイルを開けません", errno);
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        // errno is saved first, because close may change it.
        const int error = errno;
        close(descriptor);
        RaiseFileError(path, "ファイルを読み込めません", error);
    }
    if (!S_ISREG(status.st_mode)) {
        close(descriptor);
        throw EInOutError(path + ": ファイルではありません。");
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
    if (size_ == 0) {
        close(descriptor);
        RaiseBadPicture(path, "ファイルが空です。");
    }
    // Set only after every check has passed. Each earlier exit closes the descriptor itself,
    // because a constructor that throws runs no destructor.
    descriptor_ = descriptor;
}

PictureFile::~PictureFile() { close(descriptor_); }

void PictureFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    auto* to = static_cast<char*>(buffer);
    while (count > 0) {
        // pread may return fewer bytes than asked, so the loop carries on from where it stopped.
        // An EINTR is retried.
        const ssize_t got = pread(descriptor_, to, count, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            RaiseFileError(path_, "ファイルを読み込めません", errno);
        }
        if (got == 0) RaiseBadPicture(path_, "ファイルが途中で切れています。");
        to += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
}

std::size_t PictureFile::ReadUpTo(std::uint64_t offset, void* buffer, std::size_t count) const {
    // An offset at or past the size at opening reads nothing and returns 0.
    const std::uint64_t left = offset < size_ ? size_ - offset : 0;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, left));
    ReadAt(offset, buffer, wanted);
    return wanted;
}
