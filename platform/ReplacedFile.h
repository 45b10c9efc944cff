#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

/// A file written under a short temporary name in the target's folder and, on Commit,
/// made durable and renamed over the target: a reader sees the old file or the new one,
/// never a part. Unless committed, the temporary file is removed again. Failures raise
/// std::system_error with the system's error code; callers turn it into their own error.
class ReplacedFile {
public:
    /// Creates the temporary file with `mode` (the process's umask applies).
    ReplacedFile(std::string target, mode_t mode);
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    void Write(const void* bytes, std::size_t count);
    /// Gives the file exactly `mode`, whatever the umask.
    void SetMode(mode_t mode);
    /// Makes the bytes durable, puts the file in the target's place and syncs the folder.
    void Commit();

private:
    std::string target_;
    std::string path_;
    int descriptor_ = -1;
};
