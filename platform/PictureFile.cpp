/*
 * Opens picture files and reports their failures as exceptions that name the file. PictureFile
 * holds a stdio stream, which must be a non-empty regular file. ReadAt reads at absolute offsets
 * with pread, so it does not move the stream's position. StreamFromStart rewinds that stream for
 * readers that take a FILE*.
 */
#include "PictureFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Exceptions.h"

void RaiseBadPicture(const std::string& path, const std::string& what) {
    throw EInvalidGraphic(path + ": " + what);
}

void CheckPixelBudget(const std::string& path, std::int64_t width, std::int64_t height) {
    // Divides rather than multiplies, so that width times height cannot overflow; a zero height
    // counts as one, so a width or height of zero always passes.
    if (width > kMaxPicturePixels / std::max<std::int64_t>(height, 1))
        RaiseBadPicture(path, "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                                  " pixels, more than the " + std::to_string(kMaxPicturePixels) +
                                  " pixels that can be loaded");
}

namespace {
[[noreturn]] void RaiseFileError(const std::string& path, const char* what, int error) {
    throw EInOutError(path + ": " + what + " (" + std::strerror(error) + ")");
}
}  // namespace

PictureFile::PictureFile(const std::string& path) : path_(path) {
    stream_ = std::fopen(path.c_str(), "rb");
    if (!stream_) RaiseFileError(path, "cannot open the file", errno);
    struct stat status;
    if (fstat(fileno(stream_), &status) != 0) {
        // errno is saved first because fclose may change it.
        const int error = errno;
        std::fclose(stream_);
        RaiseFileError(path, "cannot read the file", error);
    }
    // Folders and devices are refused before any read.
    if (!S_ISREG(status.st_mode)) {
        std::fclose(stream_);
        throw EInOutError(path + ": not a file");
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
    // An empty file raises EInvalidGraphic, not EInOutError.
    if (size_ == 0) {
        std::fclose(stream_);
        RaiseBadPicture(path, "the file is empty");
    }
}

PictureFile::~PictureFile() { std::fclose(stream_); }

void PictureFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    auto* to = static_cast<char*>(buffer);
    while (count > 0) {
        const ssize_t got = pread(fileno(stream_), to, count, static_cast<off_t>(offset));
        if (got < 0) {
            // An interrupted read is tried again at the same offset.
            if (errno == EINTR) continue;
            RaiseFileError(path_, "cannot read the file", errno);
        }
        // The end of the file came before all count bytes arrived.
        if (got == 0) RaiseBadPicture(path_, "the file is truncated");
        to += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
}

std::FILE* PictureFile::StreamFromStart() {
    std::rewind(stream_);
    return stream_;
}
