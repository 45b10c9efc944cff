/*
 * Writes a file under a temporary name in its target's folder, then renames it over the target on
 * Commit. The constructor picks an unused name from the process id and a counter, retrying while
 * that name exists. Write, SetMode and Commit all work on the open descriptor. Unless Commit has
 * cleared the path, the destructor removes the temporary file, so an object dropped early or by an
 * exception leaves nothing behind.
 */
#include "ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

#include "FileNames.h"

namespace {

[[noreturn]] void RaiseSystemError() { throw std::system_error(errno, std::generic_category()); }

std::string FolderOf(const std::string& path) {
    const std::string folder = ExtractFileDir(path);
    return folder.empty() ? "." : folder;
}

}  // namespace

// The temporary name is short, so a target whose name is as long as the system allows
// still works.
ReplacedFile::ReplacedFile(std::string target, mode_t mode) : target_(std::move(target)) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        path_ = FolderOf(target_) + "/.mosv-" + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
        descriptor_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor_ >= 0) return;
        // Any error other than a name clash ends the search. Clearing the path stops the
        // destructor from unlinking a file that this object never created.
        if (errno != EEXIST) {
            path_.clear();
            RaiseSystemError();
        }
    }
}

ReplacedFile::~ReplacedFile() {
    if (descriptor_ >= 0) close(descriptor_);
    if (!path_.empty()) unlink(path_.c_str());
}

void ReplacedFile::Write(const void* bytes, std::size_t count) {
    const char* next = static_cast<const char*>(bytes);
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (count > 0) {
        const ssize_t written = write(descriptor_, next, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            RaiseSystemError();
        }
        next += written;
        count -= static_cast<std::size_t>(written);
    }
}

void ReplacedFile::SetMode(mode_t mode) {
    if (fchmod(descriptor_, mode) != 0) RaiseSystemError();
}

void ReplacedFile::Commit() {
    if (fsync(descriptor_) != 0) RaiseSystemError();
    const int closed = close(descriptor_);
    // It is cleared before the check, so the destructor never closes it a second time.
    descriptor_ = -1;
    if (closed != 0) RaiseSystemError();
    if (rename(path_.c_str(), target_.c_str()) != 0) RaiseSystemError();
    path_.clear();
    // So that the rename itself survives a crash; a folder that refuses changes nothing.
    const int folder = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    fsync(folder);
    close(folder);
}
