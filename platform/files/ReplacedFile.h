#pragma once

#include <sys/types.h>

#include <cstddef>
#include <stdexcept>
#include <string>

/// Why a file could not be replaced: the system's error text (strerror), or what is
/// wrong with the file in the target's place. Callers put it into their own error.
class FileReplaceError : public std::runtime_error {
public:
    explicit FileReplaceError(const std::string& why, int error = 0) : std::runtime_error(why), error_(error) {}
    /// The system's error number (errno) behind it; 0 when the file's kind or a link is
    /// what stands in the way.
    int Error() const { return error_; }

private:
    int error_;
};

/// The file that `target` names once the symbolic links in its last part are followed;
/// a link to a file that does not exist yet names that file. A link is followed as the
/// kernel's protected-symlinks rule has it, also where the system leaves the rule off:
/// one in a sticky folder that everybody may write (as /tmp) only when its owner is the
/// folder's owner or the process's own user. Another raises FileReplaceError, so no
/// other user can point a name there at a file of ours.
std::string ReplacedFileTarget(std::string target);

/// A file written in the target's folder without a name of its own and, on Commit,
/// made durable and put in the target's place: a reader sees the old file or the new
/// one, never a part, and a process killed before Commit leaves nothing behind.
/// Where the file system cannot make a file without a name, a short temporary name
/// is used instead; one that a killed writer left behind is removed by the next
/// replacement in that folder.
///
/// The new file keeps the replaced file's mode and, where the process may set them, its
/// owner and group, so a run as root leaves a user's file the user's; a file that did
/// not exist gets the mode asked for, less the umask. Other names (hard links) of the
/// replaced file go on naming the old one.
///
/// A target that is a symbolic link is written through (ReplacedFileTarget): the file
/// it names is replaced and the link stays. An existing target that is not a regular file, or that the user
/// may not write, is refused and left alone. Failures raise FileReplaceError.
class ReplacedFile {
public:
    /// `mode` is the mode of a new target; the process's umask applies.
    ReplacedFile(const std::string& target, mode_t mode);
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    void Write(const void* bytes, std::size_t count);
    /// Gives the file the replaced file's mode and owner, makes it durable, puts it in the
    /// target's place and syncs the folder.
    void Commit();

private:
    std::string target_;  // symbolic links followed
    std::string folder_;
    std::string path_;    // the temporary name, while there is one
    int descriptor_ = -1;
};
