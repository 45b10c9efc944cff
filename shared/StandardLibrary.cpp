#include "StandardLibrary.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sstream>

#include "core/Checked.h"
#include "core/Exceptions.h"
#include "errorbox/ErrorBox.h"

// ---- Error messages

// The box sounds the beep before it opens.
void ShowErrorMessage(const std::string& Msg) { ShowErrorBox(Msg); }

// ---- Folder listing

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

bool MatchesMask(const std::string& Mask, const std::string& Name) {
    if (fnmatch(Mask.c_str(), Name.c_str(), 0) == 0) return true;
    return Name.find('.') == std::string::npos &&
           fnmatch(Mask.c_str(), (Name + ".").c_str(), 0) == 0;
}

}  // namespace

void ListFiles(const std::string& Folder, std::vector<std::string>* List) {
    FindFiles(Folder, "*.*", List);
}

void FindFiles(std::string Folder, const std::string& Mask, std::vector<std::string>* List) {
    if (!List) return;
    if (Folder.empty()) RaiseRangeError();
    if (Folder.back() != '/') Folder += '/';
    const std::unique_ptr<DIR, DirectoryCloser> directory(opendir(Folder.c_str()));
    if (!directory) return;
    while (const dirent* entry = readdir(directory.get()))
        if (MatchesMask(Mask, entry->d_name)) List->push_back(entry->d_name);
}

// ---- Starting files and testing folders

namespace {

constexpr std::int32_t kStarted = 42;
constexpr std::int32_t kOutOfResources = 0;

/// What a watched program that ended in failure reports in place of an errno.
constexpr int kEndedInFailure = -1;
/// How long the opener is watched. It ends at once, and not with 0, when nothing can show
/// the file; while it runs a viewer itself it keeps running, which counts as started.
constexpr int kOpenerWatchMs = 1000;
constexpr int kWatchStepMs = 10;

std::string ResolveIn(const std::string& Folder, const std::string& FileName) {
    if (FileName.empty() || FileName.front() == '/' || Folder.empty()) return FileName;
    return Folder.back() == '/' ? Folder + FileName : Folder + "/" + FileName;
}

bool IsProgram(const std::string& Path) { return FileExists(Path) && access(Path.c_str(), X_OK) == 0; }

/// The program that opens files with the desktop's associated program, found on PATH;
/// "" when there is none.
std::string FindOpener() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/xdg-open";
        if (IsProgram(candidate)) return candidate;
    }
    return "";
}

std::string CurrentFolder() {
    char path[PATH_MAX];
    if (!getcwd(path, sizeof path))
        throw EInOutError(std::string("現在のフォルダがわかりません（") + std::strerror(errno) + "）。");
    return path;
}

std::vector<std::string> SplitAtBlanks(const std::string& Text) {
    std::istringstream words(Text);
    std::vector<std::string> result;
    for (std::string word; words >> word;) result.push_back(word);
    return result;
}

std::int32_t StartFailure(int error) {
    switch (error) {
        case ENOENT: return SE_ERR_FNF;
        case ENOTDIR: return SE_ERR_PNF;
        case EACCES:
        case EPERM: return SE_ERR_ACCESSDENIED;
        case ENOEXEC: return ERROR_BAD_FORMAT;
        case kEndedInFailure: return SE_ERR_NOASSOC;
        default: return kOutOfResources;
    }
}

/// Runs Program with Arguments in Folder as a process of its own session whose parent
/// is not this process (this process never waits for it, and it leaves no zombie
/// behind). With WatchMs, the go-between that starts it watches it for up to that many
/// milliseconds, and an end in failure within them is reported. Returns 0 when the
/// program was started (and did not end in failure while watched), else the errno of the
/// failed step or kEndedInFailure. Everything the children need is prepared before the
/// fork: they only make system calls.
int StartDetached(const std::string& Program, const std::vector<std::string>& Arguments, const std::string& Folder,
                  int WatchMs = 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(Program.c_str()));
    for (const std::string& argument : Arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const char* folder = Folder.empty() ? nullptr : Folder.c_str();

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (child == 0) {
        close(report[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            int error = 0;
            if (folder && chdir(folder) != 0) error = errno;
            if (error == 0) {
                execve(argv[0], argv.data(), environ);
                error = errno;
            }
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
        }
        // A program that could not be executed has written its errno, which is read first.
        const timespec step = {0, kWatchStepMs * 1000000L};
        for (int watched = 0; grandchild > 0 && watched < WatchMs; watched += kWatchStepMs) {
            int status = 0;
            if (waitpid(grandchild, &status, WNOHANG) == grandchild) {
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                    const int error = kEndedInFailure;
                    (void)!write(report[1], &error, sizeof error);
                }
                break;
            }
            nanosleep(&step, nullptr);
        }
        _exit(0);
    }
    close(report[1]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The write end closes when the program has been executed and its watch is over, or
    // carries the failure.
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

std::int32_t ExecuteFile(const std::string& FileName, const std::string& Parameters, const std::string& Folder,
                         [[maybe_unused]] std::int32_t ShowCmd) {
    const std::string file = ResolveIn(Folder, FileName);
    struct stat info{};
    if (file.empty() || stat(file.c_str(), &info) != 0) return SE_ERR_FNF;
    if (!Folder.empty() && !FolderExists(Folder)) return SE_ERR_PNF;

    // The started program runs in Folder, where a relative name may mean another file.
    const std::string absolute = file.front() == '/' ? file : CurrentFolder() + "/" + file;
    if (IsProgram(absolute)) {
        const int error = StartDetached(absolute, SplitAtBlanks(Parameters), Folder);
        // A file marked executable that the system cannot run is a document after all:
        // every file on a mounted Windows disk carries the mark.
        if (error != ENOEXEC) return error == 0 ? kStarted : StartFailure(error);
    }
    const std::string opener = FindOpener();
    if (opener.empty()) return SE_ERR_NOASSOC;
    const int error = StartDetached(opener, {absolute}, Folder, kOpenerWatchMs);
    return error == 0 ? kStarted : StartFailure(error);
}

// A pipe or a device is no file: reading a picture from one could wait for ever.
bool FileExists(const std::string& FileName) {
    struct stat info{};
    return stat(FileName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& Path) {
    const std::string remembered = CurrentFolder();
    if (Path.empty() || chdir(Path.c_str()) != 0) return false;
    if (chdir(remembered.c_str()) != 0)
        throw EInOutError(remembered + ": フォルダに戻れません（" + std::strerror(errno) + "）。");
    return true;
}
