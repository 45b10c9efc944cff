#include "files/ReplacedFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string_view>

#include "files/FileNames.h"

namespace {

constexpr std::string_view kTemporaryPrefix = ".mosv-";
constexpr std::string_view kTemporarySuffix = ".tmp";

[[noreturn]] void RaiseSystemError(int error = errno) { throw FileReplaceError(std::strerror(error), error); }

std::string FolderOf(const std::string& path) {
    const std::string folder = ExtractFileDir(path);
    return folder.empty() ? "." : folder;
}

/// A short name that no other writer uses: the owner's process id and a counter. The
/// name is short, so a target whose name is as long as the system allows still works.
std::string TemporaryName(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    return folder + "/" + std::string(kTemporaryPrefix) + std::to_string(getpid()) + "." +
           std::to_string(counter++) + std::string(kTemporarySuffix);
}

/// The process id in a temporary file's name; 0 when `name` is no such name.
pid_t TemporaryOwner(std::string_view name) {
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix || name.size() <= kTemporarySuffix.size() ||
        name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix)
        return 0;
    name = name.substr(kTemporaryPrefix.size(), name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
    const std::size_t dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == name.size()) return 0;
    long long pid = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i == dot) continue;
        if (name[i] < '0' || name[i] > '9') return 0;
        if (i < dot && (pid = pid * 10 + (name[i] - '0')) > INT_MAX) return 0;
    }
    return static_cast<pid_t>(pid);
}

/// Removes the temporary files in `folder` whose writers are gone. A writer holds a
/// lock on its file from before the file has a name until it has been renamed, so a
/// file whose owner no longer runs and whose lock is free belongs to nobody.
void RemoveLeftovers(const std::string& folder) {
    DIR* listing = opendir(folder.c_str());
    if (!listing) return;
    const int folderDescriptor = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        const pid_t owner = TemporaryOwner(entry->d_name);
        if (owner == 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) continue;
        const int file = openat(folderDescriptor, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0) continue;
        struct stat opened {}, named {};
        if (fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) && flock(file, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(folderDescriptor, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            unlinkat(folderDescriptor, entry->d_name, 0);
        close(file);
    }
    closedir(listing);
}

/// The kernel's protected-symlinks rule for the link `link` (lstat as `status`): opening
/// the name would meet it where the system turns it on, and following the link by hand
/// must not get round it.
void CheckFollowable(const std::string& link, const struct stat& status) {
    if (status.st_uid == geteuid()) return;
    struct stat folder {};
    if (stat(FolderOf(link).c_str(), &folder) != 0) RaiseSystemError();
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH) || folder.st_uid == status.st_uid) return;
    throw FileReplaceError("誰でも書き込めるフォルダにある他のユーザーのシンボリックリンクはたどりません");
}

/// An existing target must be a regular file that the user may write: a pipe or a
/// device in its place would be replaced by a plain file, and a write-protected file
/// would be replaced although the user may not change it.
void CheckReplaceable(const std::string& target) {
    struct stat status {};
    if (stat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return;
        RaiseSystemError();
    }
    if (!S_ISREG(status.st_mode)) throw FileReplaceError("通常のファイルではありません");
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) RaiseSystemError();
}

/// Whether `error` from an open with O_TMPFILE says that the file system cannot make
/// files without a name (rather than that the folder is missing or closed to us).
bool LacksUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

/// Gives the file open as `descriptor` the owner, group and mode of `target`, when there
/// is one. An owner or group that the process may not give away is left as it is, as
/// when a user replaces a file of another that the user may write; the mode goes last,
/// since a change of owner clears the set-id bits.
void TakeOverOwnerAndMode(int descriptor, const std::string& target) {
    struct stat old {};
    if (stat(target.c_str(), &old) != 0) {
        if (errno == ENOENT) return;
        RaiseSystemError();
    }
    if (fchown(descriptor, old.st_uid, old.st_gid) != 0) {
        if (errno != EPERM) RaiseSystemError();
        if (fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) RaiseSystemError();
    }
    if (fchmod(descriptor, old.st_mode & 07777) != 0) RaiseSystemError();
}

}  // namespace

std::string ReplacedFileTarget(std::string path) {
    for (int links = 0;; ++links) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) return path;
            RaiseSystemError();
        }
        if (!S_ISLNK(status.st_mode)) return path;
        if (links == 40) RaiseSystemError(ELOOP);
        CheckFollowable(path, status);
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        if (n < 0) RaiseSystemError();
        if (n == static_cast<ssize_t>(sizeof target)) RaiseSystemError(ENAMETOOLONG);
        const std::string linked(target, static_cast<std::size_t>(n));
        path = !linked.empty() && linked[0] == '/' ? linked : FolderOf(path) + "/" + linked;
    }
}

ReplacedFile::ReplacedFile(const std::string& target, mode_t mode)
    : target_(ReplacedFileTarget(target)), folder_(FolderOf(target_)) {
    CheckReplaceable(target_);
    RemoveLeftovers(folder_);
    descriptor_ = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (descriptor_ < 0) {
        if (!LacksUnnamedFiles(errno)) RaiseSystemError();
        do {
            path_ = TemporaryName(folder_);
            descriptor_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        } while (descriptor_ < 0 && errno == EEXIST);
        if (descriptor_ < 0) {
            path_.clear();
            RaiseSystemError();
        }
    }
    // Marks the file as in use for RemoveLeftovers until it has been renamed.
    if (flock(descriptor_, LOCK_EX) != 0) {
        const int error = errno;
        if (!path_.empty()) unlink(path_.c_str());
        close(descriptor_);
        RaiseSystemError(error);
    }
}

ReplacedFile::~ReplacedFile() {
    if (!path_.empty()) unlink(path_.c_str());
    if (descriptor_ >= 0) close(descriptor_);
}

void ReplacedFile::Write(const void* bytes, std::size_t count) {
    const char* next = static_cast<const char*>(bytes);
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

void ReplacedFile::Commit() {
    TakeOverOwnerAndMode(descriptor_, target_);
    if (fsync(descriptor_) != 0) RaiseSystemError();
    if (path_.empty()) {
        // A link cannot replace a file, so the unnamed file gets a temporary name for
        // the moment of the rename.
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        int linked;
        do {
            path_ = TemporaryName(folder_);
            linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW);
        } while (linked != 0 && errno == EEXIST);
        if (linked != 0) {
            const int error = errno;
            path_.clear();
            RaiseSystemError(error);
        }
    }
    if (rename(path_.c_str(), target_.c_str()) != 0) RaiseSystemError();
    path_.clear();
    // The bytes are durable and in place by now; closing only gives up the lock.
    close(descriptor_);
    descriptor_ = -1;
    // So that the rename itself survives a crash; a folder that refuses changes nothing.
    const int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    fsync(folder);
    close(folder);
}
