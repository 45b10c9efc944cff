/*
 * Checks ReplacedFile, which takes new content through Write and then, on Commit, puts it in place
 * of the target through a temporary file. Most cases run twice: once where the file system allows
 * files without a name, and once in a child that forbids them through ForbidUnnamedFiles, so that
 * a named temporary file beginning with ".mosv-" is used. The tests cover a writer killed before
 * Commit, a second writer at work at the same time, the mode and owner carried over, and links in
 * sticky folders.
 */
#include "files/ReplacedFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PlainUser.h"
#include "SystemCallFaults.h"
#include "TempFolder.h"

namespace {

// Names are sorted so that comparisons do not depend on the order of the directory.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Contents(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// Asks for mode 0644, which applies only to a target that does not exist yet.
void Replace(const std::string& target, const std::string& text) {
    ReplacedFile file(target, 0644);
    file.Write(text.data(), text.size());
    file.Commit();
}

// The result of stat is not checked; a path that fails to stat gives a zeroed struct.
struct stat Status(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status;
}

}  // namespace

// The child is killed with SIGKILL after writing "half", and RunInChild reports that as -1. The
// target keeps "old". Without unnamed files, a ".mosv-" file is left, and it sorts first because
// "." comes before "t". The next replacement must remove it.
TEST(ReplacedFile, AWriterKilledBeforeItsCommitLeavesNothingThatOutlivesTheNextReplacement) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "file system with files without a name" : "file system without them");
        TempFolder folder;
        const std::string target = folder / "tile.bmp";
        Replace(target, "old");
        const int killed = RunInChild([&] {
            if (!unnamed && !ForbidUnnamedFiles()) return 2;
            auto* file = new ReplacedFile(target, 0644);
            file->Write("half", 4);
            raise(SIGKILL);
            return 1;
        });
        ASSERT_EQ(killed, -1);
        EXPECT_EQ(Contents(target), "old");
        const std::vector<std::string> left = Entries(folder.Path());
        if (unnamed) {
            EXPECT_EQ(left, std::vector<std::string>{"tile.bmp"});
        } else {
            ASSERT_EQ(left.size(), 2u);
            EXPECT_EQ(left[0].rfind(".mosv-", 0), 0u) << left[0];
        }

        Replace(target, "new");
        EXPECT_EQ(Contents(target), "new");
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"tile.bmp"});
    }
}

// Two pipes order the steps. The child signals ready after its Write and then waits for go. A
// quick replacement in between must leave the slow writer's temporary file in place. The slow
// Commit then wins, and no temporary file remains.
TEST(ReplacedFile, TheTemporaryFileOfAWriterStillAtWorkIsLeftAlone) {
    TempFolder folder;
    const std::string target = folder / "settings.reg";
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        int code = 1;
        if (ForbidUnnamedFiles()) {
            try {
                ReplacedFile file(target, 0644);
                file.Write("slow", 4);
                char byte = 0;
                if (write(ready[1], &byte, 1) == 1 && read(go[0], &byte, 1) == 1) file.Commit();
                code = 0;
            } catch (...) {
                code = 2;
            }
        }
        _exit(code);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    Replace(target, "quick");
    EXPECT_EQ(Entries(folder.Path()).size(), 2u) << "the slow writer's file is still there";
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Contents(target), "slow");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"settings.reg"});
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

// Under umask 027, a new file asked for as 0644 gets 0644 & ~027 = 0640. An existing file keeps
// its own mode, and the user's file also keeps its uid and gid.
TEST(ReplacedFile, TheNewFileKeepsTheOldOnesModeAndOwnerAndANewOneFollowsTheUmask) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "file system with files without a name" : "file system without them");
        TempFolder folder;
        const std::string private_ = folder / "private.bmp", users = folder / "users.bmp", fresh = folder / "new.bmp";
        Replace(private_, "old");
        chmod(private_.c_str(), 0600);
        // As root, a file of a plain user, which only root's writes may leave the user's.
        Replace(users, "old");
        GiveToPlainUser(users);
        chmod(users.c_str(), 0664);
        const struct stat usersBefore = Status(users);

        const int code = RunInChild([&] {
            if (!unnamed && !ForbidUnnamedFiles()) return 2;
            umask(027);
            for (const std::string& target : {private_, users, fresh}) Replace(target, "new");
            return 0;
        });
        ASSERT_EQ(code, 0);
        for (const std::string& target : {private_, users, fresh}) EXPECT_EQ(Contents(target), "new") << target;
        EXPECT_EQ(Status(private_).st_mode & 07777, 0600u);
        EXPECT_EQ(Status(users).st_mode & 07777, 0664u);
        EXPECT_EQ(Status(users).st_uid, usersBefore.st_uid);
        EXPECT_EQ(Status(users).st_gid, usersBefore.st_gid);
        EXPECT_EQ(Status(fresh).st_mode & 07777, 0640u) << "asked for 0644, less the umask";
        EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"new.bmp", "private.bmp", "users.bmp"}));
    }
}

// Each case sets the mode of the shared folder, whether the plain user owns the folder and the
// link, and whether the write should go through the link. A refused write must throw
// FileReplaceError with "symbolic link" in the message.
TEST(ReplacedFile, ALinkInAStickyFolderForAllIsFollowedOnlyWhenItsOwnerOwnsTheFolderOrIsUs) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    const struct {
        const char* what;
        mode_t folderMode;
        bool folderIsTheUsers, linkIsTheUsers, followed;
    } cases[] = {
        {"another user's link in our sticky folder for all", 01777, false, true, false},
        {"the folder owner's link", 01777, true, true, true},
        {"our own link in another user's sticky folder", 01777, true, false, true},
        {"another user's link in a folder for all without the sticky bit", 0777, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string shared = folder / "shared", ours = folder / "ours.conf", link = shared + "/tile.bmp";
        std::filesystem::create_directory(shared);
        chmod(shared.c_str(), c.folderMode);
        if (c.folderIsTheUsers) GiveToPlainUser(shared);
        std::ofstream(ours) << "ours";
        std::filesystem::create_symlink(ours, link);
        if (c.linkIsTheUsers) GiveToPlainUser(link);

        if (c.followed) {
            Replace(link, "tile");
            EXPECT_EQ(Contents(ours), "tile");
        } else {
            try {
                Replace(link, "tile");
                ADD_FAILURE() << "written through the link";
            } catch (const FileReplaceError& e) {
                EXPECT_NE(std::string(e.what()).find("シンボリックリンク"), std::string::npos) << e.what();
            }
            EXPECT_EQ(Contents(ours), "ours");
        }
        // In every case the link stays a link, and neither folder keeps a temporary file.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(Entries(shared), std::vector<std::string>{"tile.bmp"});
        EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"ours.conf", "shared"}));
    }
}
