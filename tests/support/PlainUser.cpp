#include "PlainUser.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include "ChildProcess.h"

namespace {

const passwd* Nobody() { return getpwnam("nobody"); }

}  // namespace

void GiveToPlainUser(const std::string& path) {
    const passwd* nobody = Nobody();
    if (geteuid() != 0 || !nobody) return;
    lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid);
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
}

bool DropRootRights() {
    if (geteuid() != 0) return true;
    const passwd* nobody = Nobody();
    if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
        return false;
    return geteuid() != 0;
}

bool CanDropRootRights() {
    return RunInChild([] { return DropRootRights() ? 0 : 1; }) == 0;
}
