/*
 * Lets a test running as root act as the user "nobody": it hands files over, drops rights inside a
 * child process, and makes a program reachable to that user. Each step first checks whether root
 * is present, and does nothing when the process is already a plain user.
 */
#include "PlainUser.h"

#include <grp.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "ChildProcess.h"

namespace {

const passwd* Nobody() { return getpwnam("nobody"); }

}  // namespace

void GiveToPlainUser(const std::string& path) {
    const passwd* nobody = Nobody();
    // Only root can hand files away, and without a nobody account nothing changes.
    if (geteuid() != 0 || !nobody) return;
    // lchown changes a link itself and not its target. symlink_status keeps a link to a folder
    // from being walked.
    lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid);
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
}

bool DropRootRights() {
    if (geteuid() != 0) return true;
    const passwd* nobody = Nobody();
    // Supplementary groups and the group are dropped first: once the user id is nobody's, the
    // process may no longer change them.
    if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
        return false;
    // This confirms the switch really took.
    return geteuid() != 0;
}

bool CanDropRootRights() {
    // The check runs in a child, so this process keeps root.
    return RunInChild([] { return DropRootRights() ? 0 : 1; }) == 0;
}

PlainUserProgram::PlainUserProgram(const std::string& program) : path_(program) {
    // The check runs as nobody in a child. When nobody may execute the program where it stands, no
    // copy is made.
    if (RunInChild([&] { return DropRootRights() && access(program.c_str(), X_OK) == 0 ? 0 : 1; }) == 0) return;
    copy_.emplace();
    const std::filesystem::path original(program);
    const std::filesystem::path folder(copy_->Path());
    std::vector<std::filesystem::path> copied{folder / original.filename()};
    std::filesystem::copy_file(original, copied.front());
    for (const auto& entry : std::filesystem::directory_iterator(original.parent_path()))
        if (entry.path().filename().string().rfind("mosv_", 0) == 0) {
            copied.push_back(folder / entry.path().filename());
            std::filesystem::copy_file(entry.path(), copied.back());
        }
    // The folder is made for its maker alone, and a checkout made under a closed umask
    // gives its programs to their maker alone.
    copied.push_back(folder);
    // The copies, and the folder itself, gain read and execute for others.
    for (const auto& path : copied)
        std::filesystem::permissions(path, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    path_ = folder / original.filename();
}
